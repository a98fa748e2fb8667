// The WinINet URL cache over the engine's disk cache: one entry per address
// that has records in the cache, and one entry for the cookie store.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/utf.h"
#include "platform/webkit/CacheRecord.h"
#include "platform/webkit/EnginePaths.h"
#include "platform/wininet.h"

namespace fs = std::filesystem;

namespace {

// One address may have several records, and they are merged here: localFile names the first one
// found, while size adds up records and bodies.
struct CacheEntry {
  std::u16string url;
  std::u16string localFile;
  DWORD type = NORMAL_CACHE_ENTRY;
  std::uint64_t size = 0;
  fs::file_time_type modified{};
  // Every file that holds the entry: its records and their bodies.
  std::vector<fs::path> files;
};

// A snapshot of the scan with a cursor. Entries deleted while it is open are still returned,
// because the list is not read again.
struct Enumeration {
  std::vector<CacheEntry> entries;
  std::size_t next = 0;
};

// Holds each handle that is open. The find functions look a handle up here before they dereference
// it, so a closed or unknown one is answered with an error.
std::set<Enumeration*>& OpenEnumerations() {
  static std::set<Enumeration*> open;
  return open;
}

// The content entries of the last scan by address, so that a deletion
// inside an enumeration does not read the whole cache again.
std::map<std::u16string, std::vector<fs::path>>& KnownRecords() {
  static std::map<std::u16string, std::vector<fs::path>> known;
  return known;
}

// The enumeration and the deletion check both build the cookie entry's address here, so the two
// strings compare equal.
std::u16string CookieEntryUrl() {
  return u"Cookie:" + platform::Utf8ToUtf16(platform::webkit::CookieStorePath().string());
}

// Large bodies live in the cache's Blobs folder, shared by content; a
// record's "<hash>-blob" file is a hard link to one of them.
std::map<std::pair<std::uintmax_t, std::uintmax_t>, fs::path> BlobsByInode(const fs::path& cache) {
  // Device and inode number together identify a file, so hard links to the same content share one
  // key.
  std::map<std::pair<std::uintmax_t, std::uintmax_t>, fs::path> blobs;
  std::error_code error;
  for (const auto& version : fs::directory_iterator(cache, error)) {
    for (const auto& blob : fs::directory_iterator(version.path() / "Blobs", error)) {
      struct stat info {};
      if (::stat(blob.path().c_str(), &info) == 0)
        blobs[{static_cast<std::uintmax_t>(info.st_dev), static_cast<std::uintmax_t>(info.st_ino)}] = blob.path();
    }
  }
  return blobs;
}

std::vector<CacheEntry> ScanContent() {
  const fs::path folder = platform::webkit::EngineCacheDirectory();
  if (folder.empty()) return {};
  const fs::path cache = folder / "WebKitCache";
  std::map<std::u16string, CacheEntry> byUrl;
  std::error_code error;
  // Built once before the walk, so that finding a record's shared body is a map lookup rather than
  // another pass over the Blobs folder.
  const auto blobs = BlobsByInode(cache);
  for (const auto& version : fs::directory_iterator(cache, error)) {
    std::error_code walkError;
    // An error ends the walk of this version folder only; records already found are kept and the
    // next version folder is still visited.
    for (auto it = fs::recursive_directory_iterator(version.path() / "Records", walkError);
         !walkError && it != fs::recursive_directory_iterator(); it.increment(walkError)) {
      // The name test also skips the "-blob" files, whose names are longer than 40 characters.
      // They are picked up below through their record.
      if (!it->is_regular_file() || !platform::webkit::IsCacheRecordName(it->path().filename().string())) continue;
      const auto url = platform::webkit::CacheRecordUrl(it->path());
      if (!url) continue;
      // Grouping uses the address alone, so records that differ in partition, type or version
      // folder end up in one entry.
      CacheEntry& entry = byUrl[platform::Utf8ToUtf16(*url)];
      if (entry.files.empty()) {
        entry.url = platform::Utf8ToUtf16(*url);
        entry.localFile = platform::Utf8ToUtf16(it->path().string());
      }
      std::error_code statError;
      entry.files.push_back(it->path());
      entry.size += fs::file_size(it->path(), statError);
      entry.modified = std::max(entry.modified, fs::last_write_time(it->path(), statError));
      fs::path body = it->path();
      body += "-blob";
      struct stat info {};
      if (::stat(body.c_str(), &info) == 0) {
        entry.files.push_back(body);
        entry.size += static_cast<std::uint64_t>(info.st_size);
        auto shared = blobs.find({static_cast<std::uintmax_t>(info.st_dev), static_cast<std::uintmax_t>(info.st_ino)});
        // Listing the Blobs name as well matters for deletion: the disk space is freed only when
        // the last hard link goes. Another record with the same content keeps its own link and so
        // its body.
        if (shared != blobs.end()) entry.files.push_back(shared->second);
      }
    }
  }
  std::vector<CacheEntry> entries;
  auto& known = KnownRecords();
  known.clear();
  for (auto& [url, entry] : byUrl) {
    // The file list is copied before the entry is moved from; the other order would store an empty
    // list.
    known[url] = entry.files;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<CacheEntry> Scan(LPCWSTR pattern) {
  const std::u16string filter = pattern ? pattern : u"";
  // Null, an empty string, "*" and "*.*" all mean every entry; other text is an exact,
  // case-sensitive prefix of the address.
  const bool all = filter.empty() || filter == u"*.*" || filter == u"*";
  std::vector<CacheEntry> entries;
  std::error_code error;
  const fs::path cookies = platform::webkit::CookieStorePath();
  if ((all || filter == u"cookie:") && fs::is_regular_file(cookies, error)) {
    CacheEntry entry;
    entry.url = CookieEntryUrl();
    entry.localFile = platform::Utf8ToUtf16(cookies.string());
    entry.type = COOKIE_CACHE_ENTRY;
    entry.size = fs::file_size(cookies, error);
    entry.modified = fs::last_write_time(cookies, error);
    entries.push_back(std::move(entry));
  }
  // These two filters never reach the page cache, so "visited:" gives an empty list and "cookie:"
  // at most one entry.
  if (filter == u"cookie:" || filter == u"visited:") return entries;
  for (auto& entry : ScanContent())
    if (all || entry.url.compare(0, filter.size(), filter) == 0) entries.push_back(std::move(entry));
  return entries;
}

FILETIME FileTime(fs::file_time_type time) {
  // Windows file times count 100-nanosecond steps from 1601-01-01.
  constexpr std::int64_t kUnixEpochIn1601Steps = 116444736000000000LL;
  const auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
  const auto steps = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100 + kUnixEpochIn1601Steps;
  if (time == fs::file_time_type{} || steps < 0) return FILETIME{0, 0};
  return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(static_cast<std::uint64_t>(steps) >> 32)};
}

// Copies entry into the caller's buffer, or reports the size it needs.
bool Fill(const CacheEntry& entry, LPINTERNET_CACHE_ENTRY_INFOW out, DWORD* size) {
  const std::size_t urlBytes = (entry.url.size() + 1) * sizeof(WCHAR);
  const std::size_t fileBytes = (entry.localFile.size() + 1) * sizeof(WCHAR);
  // The block is the structure followed by both strings with their NULs. A 20-character address
  // and a 50-character path add 42 and 102 bytes to the structure's size.
  const std::size_t needed = sizeof(INTERNET_CACHE_ENTRY_INFOW) + urlBytes + fileBytes;
  // A null buffer is a way to ask for the size, but size itself must point to a DWORD because it
  // is written here.
  if (!out || *size < needed) {
    *size = static_cast<DWORD>(needed);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memset(out, 0, sizeof *out);
  out->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOW);
  // Both string pointers lead into the caller's own buffer, right behind the structure, so they
  // are valid only as long as that buffer is and need no separate freeing.
  auto* strings = reinterpret_cast<WCHAR*>(out + 1);
  std::memcpy(strings, entry.url.c_str(), urlBytes);
  out->lpszSourceUrlName = strings;
  WCHAR* file = strings + entry.url.size() + 1;
  std::memcpy(file, entry.localFile.c_str(), fileBytes);
  out->lpszLocalFileName = file;
  out->CacheEntryType = entry.type;
  out->dwSizeLow = static_cast<DWORD>(entry.size);
  // A 5 GiB entry is split into a high part of 1 and a low part of 1073741824.
  out->dwSizeHigh = static_cast<DWORD>(entry.size >> 32);
  out->LastModifiedTime = FileTime(entry.modified);
  out->LastAccessTime = out->LastModifiedTime;
  // *size keeps the caller's buffer size: a loop that passes the same
  // variable to every fetch never sees its buffer shrink.
  return true;
}

bool FetchNext(Enumeration* enumeration, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  if (enumeration->next >= enumeration->entries.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return false;
  }
  // An entry that does not fit stays the next one.
  if (!Fill(enumeration->entries[enumeration->next], entry, size)) return false;
  ++enumeration->next;
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace

HANDLE FindFirstUrlCacheEntryW(LPCWSTR pattern, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto enumeration = std::make_unique<Enumeration>();
  enumeration->entries = Scan(pattern);
  // On failure the snapshot is freed and no handle exists. A caller whose buffer was too small
  // calls this function again, which scans anew; FetchNext has already set the last error.
  if (!FetchNext(enumeration.get(), entry, size)) return nullptr;
  OpenEnumerations().insert(enumeration.get());
  return enumeration.release();
}

BOOL FindNextUrlCacheEntryW(HANDLE handle, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  auto* enumeration = static_cast<Enumeration*>(handle);
  if (!OpenEnumerations().count(enumeration)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return FetchNext(enumeration, entry, size) ? TRUE : FALSE;
}

BOOL FindCloseUrlCache(HANDLE handle) {
  auto* enumeration = static_cast<Enumeration*>(handle);
  // Erasing doubles as the validity check, so closing a handle twice fails with
  // ERROR_INVALID_HANDLE instead of deleting it twice.
  if (!OpenEnumerations().erase(enumeration)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete enumeration;
  return TRUE;
}

BOOL DeleteUrlCacheEntryW(LPCWSTR url) {
  if (!url || !*url) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string address = url;
  // The cookie store is listed by the enumeration but refused here, so a loop that deletes each
  // entry it finds leaves the cookies in place.
  if (address == CookieEntryUrl()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto& known = KnownRecords();
  auto it = known.find(address);
  if (it == known.end()) {
    // Called for its side effect of refilling the known records, to which known still refers; the
    // returned list is dropped. An address that is not cached therefore costs a full scan.
    ScanContent();
    it = known.find(address);
  }
  if (it == known.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The network process finds a record gone as it finds one never written:
  // the address is fetched from the network again.
  bool removed = false;
  std::error_code error;
  // The removal stands left of the || so that it runs for each file; the other way round, the loop
  // would stop deleting after its first success.
  for (const fs::path& file : it->second) removed = fs::remove(file, error) || removed;
  // The address is forgotten even when nothing was removed, so the next request for it looks at
  // the disk again.
  known.erase(it);
  if (!removed) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
