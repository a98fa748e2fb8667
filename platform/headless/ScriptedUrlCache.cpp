/*
 * Plays the system's URL cache from a list of entries laid out by a test. The global functions
 * forward to the cache in g_cache, the one constructed last, and answer with an error when there
 * is none. FindFirst opens a walk, and both it and FindNext go through Fetch, which records the
 * offered size, applies the scripted failure and copies out one entry. A walk stays in open_ until
 * Close.
 */
#include "platform/headless/ScriptedUrlCache.h"

#include <cstring>

namespace platform::headless {
namespace {
ScriptedUrlCache* g_cache = nullptr;
}  // namespace

ScriptedUrlCache::ScriptedUrlCache() { g_cache = this; }

ScriptedUrlCache::~ScriptedUrlCache() {
  // A cache constructed later may have taken over g_cache, and its pointer must stay.
  if (g_cache == this) g_cache = nullptr;
}

// A URL of 10 characters with no extra bytes needs the structure plus 22 bytes, terminator
// included.
DWORD ScriptedUrlCache::NeededSize(const ScriptedCacheEntry& entry) {
  return static_cast<DWORD>(sizeof(INTERNET_CACHE_ENTRY_INFOW) + (entry.url.size() + 1) * sizeof(WCHAR) +
                            entry.extraBytes);
}

bool ScriptedUrlCache::Fetch(Enumeration* e, INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Numbers the fetches across all walks, and failed ones count too. A scripted failure does not
  // advance the walk, so the next call tries the same entry.
  const int fetch = static_cast<int>(offeredSizes.size());
  offeredSizes.push_back(*size);
  if (fetch == failAtFetch) {
    SetLastError(failError);
    return false;
  }
  if (e->next >= entries.size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return false;
  }
  const ScriptedCacheEntry& source = entries[e->next];
  const DWORD needed = NeededSize(source);
  if (!entry || *size < needed) {
    // The entry that does not fit stays the next one.
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::memset(entry, 0, needed);
  entry->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOW);
  // The URL is laid directly behind the structure, so lpszSourceUrlName points into the caller's
  // own buffer.
  auto* text = reinterpret_cast<WCHAR*>(entry + 1);
  std::memcpy(text, source.url.c_str(), (source.url.size() + 1) * sizeof(WCHAR));
  entry->lpszSourceUrlName = text;
  entry->CacheEntryType = source.type;
  entry->dwHeaderInfoSize = source.extraBytes;
  // Like the engine's disk cache, a fetch that fits leaves the size alone.
  ++e->next;
  return true;
}

HANDLE ScriptedUrlCache::FindFirst(LPCWSTR, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  auto e = std::make_unique<Enumeration>();
  // A failed first fetch discards the walk, so a retry with a larger buffer starts again at the
  // first entry.
  if (!Fetch(e.get(), entry, size)) return nullptr;
  ++opened;
  open_.push_back(std::move(e));
  return open_.back().get();
}

BOOL ScriptedUrlCache::FindNext(HANDLE enumeration, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  for (auto& e : open_)
    if (e.get() == enumeration) return Fetch(e.get(), entry, size) ? TRUE : FALSE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL ScriptedUrlCache::Close(HANDLE enumeration) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->get() != enumeration) continue;
    open_.erase(it);
    ++closed;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL ScriptedUrlCache::Delete(LPCWSTR url) {
  if (!url) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].url != url) continue;
    // Later entries move down one place. A walk with next at 3 goes to 2 when entry 1 is deleted,
    // while one with next at 1 stays and meets the successor.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    deleted.push_back(url);
    // Open walks keep their place.
    for (auto& e : open_)
      if (e->next > i) --e->next;
    return TRUE;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

}  // namespace platform::headless

// The functions the system calls, on the scripted cache.
using platform::headless::g_cache;

HANDLE FindFirstUrlCacheEntryW(LPCWSTR pattern, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  if (!g_cache) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return nullptr;
  }
  return g_cache->FindFirst(pattern, entry, size);
}

BOOL FindNextUrlCacheEntryW(HANDLE enumeration, LPINTERNET_CACHE_ENTRY_INFOW entry, DWORD* size) {
  if (!g_cache) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return g_cache->FindNext(enumeration, entry, size);
}

BOOL FindCloseUrlCache(HANDLE enumeration) {
  if (!g_cache) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return g_cache->Close(enumeration);
}

BOOL DeleteUrlCacheEntryW(LPCWSTR url) {
  if (!g_cache) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return g_cache->Delete(url);
}
