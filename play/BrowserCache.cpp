/*
 * Walks the URL cache in a loop where the status of the last call picks the next step: use the
 * entry, grow the buffer or stop.
 */
#include "play/BrowserCache.h"

#include <cstdlib>

#include "platform/wininet.h"

void ClearBrowserCache() {
  INTERNET_CACHE_ENTRY_INFOW* entry = nullptr;
  DWORD size = 4096;
  HANDLE enumeration = nullptr;
  // Starting as if a buffer were too small makes the first pass allocate one and open the
  // enumeration, so the success branch has an entry to read.
  DWORD status = ERROR_INSUFFICIENT_BUFFER;
  for (;;) {
    bool fetched;
    if (status == ERROR_SUCCESS) {
      if ((entry->CacheEntryType & COOKIE_CACHE_ENTRY) == 0) ::DeleteUrlCacheEntryW(entry->lpszSourceUrlName);
      fetched = ::FindNextUrlCacheEntryW(enumeration, entry, &size) != FALSE;
    } else if (status == ERROR_INSUFFICIENT_BUFFER) {
      std::free(entry);
      // The call that failed has left the needed byte count in size.
      entry = static_cast<INTERNET_CACHE_ENTRY_INFOW*>(std::calloc(1, size));
      if (!entry) break;
      entry->dwStructSize = size;
      if (!enumeration) {
        enumeration = ::FindFirstUrlCacheEntryW(nullptr, entry, &size);
        fetched = enumeration != nullptr;
      } else {
        // The entry that did not fit is fetched again, not skipped.
        fetched = ::FindNextUrlCacheEntryW(enumeration, entry, &size) != FALSE;
      }
    } else {
      break;
    }
    status = fetched ? ERROR_SUCCESS : ::GetLastError();
  }
  std::free(entry);
  if (enumeration) ::FindCloseUrlCache(enumeration);
}
