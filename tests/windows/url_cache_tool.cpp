// Puts entries into the user's URL cache and counts them, for the scenarios
// that clear the cache from the settings popup.
//
//   url_cache_tool add N   adds N cached pages
//   url_cache_tool count   prints the number of entries (cookies apart)
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/wininet.h"

namespace {

bool Add(int n) {
  for (int i = 0; i < n; ++i) {
    const std::wstring url = L"http://127.0.0.1:8077/static/cached-" + std::to_wstring(i) + L".txt";
    WCHAR file[MAX_PATH] = {};
    if (!::CreateUrlCacheEntryW(url.c_str(), 0, L"txt", file, 0)) return false;
    HANDLE h = ::CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    ::WriteFile(h, "cached", 6, &written, nullptr);
    ::CloseHandle(h);
    const FILETIME never{};
    if (!::CommitUrlCacheEntryW(url.c_str(), file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
      return false;
  }
  return true;
}

int Count() {
  std::vector<BYTE> buffer(4096);
  DWORD size = static_cast<DWORD>(buffer.size());
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  HANDLE find = ::FindFirstUrlCacheEntryW(nullptr, entry, &size);
  if (!find) return 0;
  int count = 0;
  do {
    if (!(entry->CacheEntryType & COOKIE_CACHE_ENTRY)) ++count;
    size = static_cast<DWORD>(buffer.size());
  } while (::FindNextUrlCacheEntryW(find, entry, &size));
  ::FindCloseUrlCache(find);
  return count;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"add") == 0) return Add(std::wcstol(argv[2], nullptr, 10)) ? 0 : 1;
  if (argc == 2 && std::wcscmp(argv[1], L"count") == 0) {
    std::printf("%d\n", Count());
    return 0;
  }
  std::fprintf(stderr, "usage: url_cache_tool add N | count\n");
  return 2;
}
