// The URL cache of the web browser engine, with the WinINet names, numbers
// and semantics the launcher relies on. On Linux the entries are the records
// of the engine's on-disk HTTP cache; the cookies are one entry of their own,
// of type COOKIE_CACHE_ENTRY, which a deletion never removes.
#pragma once

#include "platform/win32.h"

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

constexpr DWORD NORMAL_CACHE_ENTRY = 0x00000001;
constexpr DWORD COOKIE_CACHE_ENTRY = 0x00100000;

// One cache entry, followed in the caller's buffer by the strings it points
// to. dwStructSize is the size of this structure.
struct INTERNET_CACHE_ENTRY_INFOW {
  DWORD dwStructSize;
  LPWSTR lpszSourceUrlName;
  LPWSTR lpszLocalFileName;
  DWORD CacheEntryType;
  DWORD dwUseCount;
  DWORD dwHitRate;
  DWORD dwSizeLow;
  DWORD dwSizeHigh;
  FILETIME LastModifiedTime;
  FILETIME ExpireTime;
  FILETIME LastAccessTime;
  FILETIME LastSyncTime;
  LPWSTR lpHeaderInfo;
  DWORD dwHeaderInfoSize;
  LPWSTR lpszFileExtension;
  DWORD dwExemptDelta;
};
using LPINTERNET_CACHE_ENTRY_INFOW = INTERNET_CACHE_ENTRY_INFOW*;

// Starts an enumeration of the cache and fetches its first entry into
// entry, whose size in bytes *size gives (a successful fetch leaves *size
// as it was). pattern: null or "*.*" for every entry, "cookie:" for the
// cookie entry only, else a prefix of the source URLs. Answers the enumeration handle, or null with GetLastError:
// ERROR_NO_MORE_ITEMS for an empty cache, ERROR_INSUFFICIENT_BUFFER with the
// needed size in *size (nothing is consumed: the same entry comes again).
HANDLE FindFirstUrlCacheEntryW(LPCWSTR pattern, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size);
// The next entry of the enumeration, with the failures of
// FindFirstUrlCacheEntryW.
BOOL FindNextUrlCacheEntryW(HANDLE enumeration, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size);
BOOL FindCloseUrlCache(HANDLE enumeration);
// Removes every record of url from the cache; ERROR_FILE_NOT_FOUND when
// there is none. The cookie entry cannot be deleted (ERROR_ACCESS_DENIED):
// cookies are the engine's own store.
BOOL DeleteUrlCacheEntryW(LPCWSTR url);

