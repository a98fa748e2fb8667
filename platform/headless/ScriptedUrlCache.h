// The browser cache of the tests: entries a test lays out, the calls the
// system makes recorded, failures on demand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wininet.h"

namespace platform::headless {

struct ScriptedCacheEntry {
  std::u16string url;
  DWORD type = NORMAL_CACHE_ENTRY;
  DWORD extraBytes = 0;  // header data that makes the entry larger
};

// The URL cache functions of the test executables work on the one that
// exists; without one the cache is empty.
class ScriptedUrlCache final {
 public:
  ScriptedUrlCache();
  ~ScriptedUrlCache();
  ScriptedUrlCache(const ScriptedUrlCache&) = delete;
  ScriptedUrlCache& operator=(const ScriptedUrlCache&) = delete;

  HANDLE FindFirst(LPCWSTR pattern, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size);
  BOOL FindNext(HANDLE enumeration, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size);
  BOOL Close(HANDLE enumeration);
  BOOL Delete(LPCWSTR url);

  // The bytes an entry needs in the caller's buffer.
  static DWORD NeededSize(const ScriptedCacheEntry& entry);

  std::vector<ScriptedCacheEntry> entries;
  // The fetch (counting from 0) that fails with failError instead.
  int failAtFetch = -1;
  DWORD failError = ERROR_ACCESS_DENIED;

  std::vector<std::u16string> deleted;
  std::vector<DWORD> offeredSizes;  // the buffer size of every fetch
  int opened = 0;
  int closed = 0;

 private:
  struct Enumeration {
    size_t next = 0;
  };
  bool Fetch(Enumeration* e, INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size);
  std::vector<std::unique_ptr<Enumeration>> open_;
};

}  // namespace platform::headless
