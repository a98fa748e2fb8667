// The URL cache over the engine's disk cache, on a cache folder made by the
// test in the layout and record format WebKit writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "platform/webkit/CacheRecord.h"
#include "platform/webkit/EnginePaths.h"
#include "platform/wininet.h"

namespace fs = std::filesystem;

namespace {

// Appends the value least significant byte first, whatever the byte order of the host, so 17
// becomes 11 00 00 00 in hex.
void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A string is its length, a flag byte of 1 and then one byte per character. Empty text still takes
// five bytes: four of length and the flag.
void PutLatin1(std::vector<unsigned char>& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.push_back(1);
  out.insert(out.end(), text.begin(), text.end());
}

// The flag byte 0 marks two-byte characters. The length counts UTF-16 units, not bytes, so a
// reader has to take twice that many bytes after the flag.
void PutUtf16(std::vector<unsigned char>& out, const std::u16string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.push_back(0);
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
}

// The start of a record as WebKit writes it: format version, then the key
// (partition, type, identifier, range), then the key's hashes and the rest.
std::vector<unsigned char> Record(const std::string& url, bool wide = false) {
  std::vector<unsigned char> bytes;
  PutU32(bytes, 17);
  PutLatin1(bytes, "");
  PutLatin1(bytes, "Resource");
  if (wide) {
    PutUtf16(bytes, platform::Utf8ToUtf16(url));
  } else {
    PutLatin1(bytes, url);
  }
  // The range is only this value in the place of a length, with no flag byte or characters after
  // it.
  PutU32(bytes, 0xFFFFFFFFu);
  // Filler in place of the hashes and the rest of the record; the tests compare nothing in it.
  bytes.insert(bytes.end(), 64, 0xAB);
  return bytes;
}

class UrlCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // the removal below clears what an earlier process with the same id left behind.
    root_ = fs::temp_directory_path() / ("url-cache-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Redirect("XDG_CACHE_HOME", root_ / "cache", &oldCache_);
    Redirect("XDG_DATA_HOME", root_ / "data", &oldData_);
    // Asked for only after the redirection above, because the engine's cache folder follows
    // XDG_CACHE_HOME. Asked earlier, it would lead to the real cache of whoever runs the test.
    records_ = platform::webkit::EngineCacheDirectory() / "WebKitCache" / "Version 17" / "Records" /
               "22EF0A45BB4C26D5796230A15A7731754BB56C7C" / "Resource";
    fs::create_directories(records_);
    // Three steps up from Resource pass the hash folder and Records and end at the version folder,
    // so Blobs lies beside Records.
    fs::create_directories(records_.parent_path().parent_path().parent_path() / "Blobs");
  }
  void TearDown() override {
    Restore("XDG_CACHE_HOME", oldCache_);
    Restore("XDG_DATA_HOME", oldData_);
    fs::remove_all(root_);
  }

  static void Redirect(const char* variable, const fs::path& to, std::optional<std::string>* old) {
    // The value is copied into a string before setenv runs, since the pointer from getenv may not
    // outlive a change of the variable. A variable that was not set is kept as nullopt, apart from
    // one set to empty text.
    const char* value = std::getenv(variable);
    *old = value ? std::optional<std::string>(value) : std::nullopt;
    setenv(variable, to.c_str(), 1);
  }
  static void Restore(const char* variable, const std::optional<std::string>& old) {
    if (old) {
      setenv(variable, old->c_str(), 1);
    } else {
      unsetenv(variable);
    }
  }

  fs::path AddRecord(const std::string& hash, const std::string& url, bool wide = false) {
    const auto bytes = Record(url, wide);
    const fs::path file = records_ / hash;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete when its path is returned.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  void AddCookies() {
    fs::create_directories(platform::webkit::EngineDataDirectory());
    std::ofstream(platform::webkit::CookieStorePath()) << "cookies";
  }

  // The settings popup's "clear cache" loop: every entry but the cookies is
  // deleted; a too small buffer grows to the reported size and the same
  // entry is fetched again. Answers the URLs seen, in order.
  std::vector<std::u16string> ClearCache(int* fetches) {
    std::vector<std::u16string> seen;
    std::vector<unsigned char> buffer;
    DWORD size = 4096;
    HANDLE enumeration = nullptr;
    // Starting with this status sends the first pass to the branch that allocates, so the entry
    // pointer over the still empty buffer is not read.
    DWORD status = ERROR_INSUFFICIENT_BUFFER;
    *fetches = 0;
    for (;;) {
      auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
      if (status == 0) {
        seen.push_back(entry->lpszSourceUrlName);
        // The deletion comes before the next fetch because that fetch writes into the same entry;
        // the address was copied into the list just above.
        if (!(entry->CacheEntryType & COOKIE_CACHE_ENTRY)) DeleteUrlCacheEntryW(entry->lpszSourceUrlName);
        ++*fetches;
        status = FindNextUrlCacheEntryW(enumeration, entry, &size) ? 0 : GetLastError();
      } else if (status == ERROR_INSUFFICIENT_BUFFER) {
        // The size is 4096 at first and later what the failed call reported. Assigning may move
        // the storage, so the entry pointer is taken again.
        buffer.assign(size, 0);
        entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
        entry->dwStructSize = size;
        ++*fetches;
        // Without a handle the enumeration has yet to start; with one, the same entry is asked for
        // again through the handle.
        if (!enumeration) {
          enumeration = FindFirstUrlCacheEntryW(nullptr, entry, &size);
          status = enumeration ? 0 : GetLastError();
        } else {
          status = FindNextUrlCacheEntryW(enumeration, entry, &size) ? 0 : GetLastError();
        }
      } else {
        break;
      }
    }
    // An empty cache ends with this error too, but then no handle was given out, hence the check
    // before closing.
    EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
    if (enumeration) {
      EXPECT_TRUE(FindCloseUrlCache(enumeration));
    }
    return seen;
  }

  fs::path root_;
  fs::path records_;
  std::optional<std::string> oldCache_;
  std::optional<std::string> oldData_;
};

TEST(CacheRecord, ReadsTheAddressOfARecordKey) {
  const auto narrow = Record("http://127.0.0.1:8077/static/js/game.js?v=2");
  EXPECT_EQ(platform::webkit::CacheRecordUrl(narrow.data(), narrow.size()),
            "http://127.0.0.1:8077/static/js/game.js?v=2");
  // These characters lie outside Latin-1, so this key needs the two-byte form; the address still
  // comes back as UTF-8.
  const auto wide = Record("http://127.0.0.1:8077/公告", true);
  EXPECT_EQ(platform::webkit::CacheRecordUrl(wide.data(), wide.size()), "http://127.0.0.1:8077/公告");
}

TEST(CacheRecord, RefusesWhatIsNotARecordKey) {
  const auto whole = Record("http://example.test/page.html");
  // The version ends at byte 4, the empty partition at 9, the type at 22 and the address's length
  // and flag at 27. The cuts thus leave nothing, part of the version, no type, part of the type,
  // and three characters of the address.
  for (std::size_t cut : {0u, 3u, 9u, 20u, 30u})
    EXPECT_FALSE(platform::webkit::CacheRecordUrl(whole.data(), cut)) << cut;
  const std::vector<unsigned char> salt(8, 0x5A);
  EXPECT_FALSE(platform::webkit::CacheRecordUrl(salt.data(), salt.size()));
  EXPECT_TRUE(platform::webkit::IsCacheRecordName("FA49798E5D7B6865530330E0F1417081AEDC177F"));
  // A body's file carries its record's name plus a suffix, and must not be taken for a record
  // itself.
  EXPECT_FALSE(platform::webkit::IsCacheRecordName("FA49798E5D7B6865530330E0F1417081AEDC177F-blob"));
  EXPECT_FALSE(platform::webkit::IsCacheRecordName("salt"));
}

TEST_F(UrlCacheTest, AnEmptyCacheEndsAtTheFirstFetch) {
  int fetches = 0;
  EXPECT_TRUE(ClearCache(&fetches).empty());
  EXPECT_EQ(fetches, 1);
}

TEST_F(UrlCacheTest, ClearingDeletesEveryContentEntryAndKeepsTheCookies) {
  const fs::path page = AddRecord("FA49798E5D7B6865530330E0F1417081AEDC177F", "http://127.0.0.1:8077/client");
  const fs::path script = AddRecord("0434D688C620912DA7C55EF66E7772D10A8E00BD", "http://127.0.0.1:8077/login.js");
  // A large body: the record's blob is a hard link into the shared Blobs.
  const fs::path image = AddRecord("A03F413746E04E8D4C9862E1B6BCB25B542A1A83", "http://127.0.0.1:8077/bg.png");
  const fs::path shared = records_.parent_path().parent_path().parent_path() / "Blobs" / "B10B";
  std::ofstream(shared) << "png bytes";
  fs::path blob = image;
  blob += "-blob";
  fs::create_hard_link(shared, blob);
  // A very long address does not fit the first buffer.
  const std::string longUrl = "http://127.0.0.1:8077/game?ticket=" + std::string(5000, 'x');
  // The address has 34 + 5000 characters, which is 10068 bytes in UTF-16 against a first buffer of
  // 4096.
  const fs::path game = AddRecord("DDD760FB45D39171EC3A2C456918160935AAF484", longUrl);
  AddCookies();

  // Five fetches return an entry, one reports the buffer too small and one finds the end, which
  // makes seven.
  int fetches = 0;
  const auto seen = ClearCache(&fetches);

  // Stops the test on a wrong count, since the first element is read below.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].rfind(u"Cookie:", 0), 0u);
  // Four content entries, one cookie entry, one fetch again of the long
  // entry, the first fetch and the final one.
  EXPECT_EQ(fetches, 5 + 1 + 1);
  // The image's body has two names, and removing one hard link would leave the data under the
  // other, so both must be gone.
  for (const fs::path& file : {page, script, image, blob, shared, game}) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(platform::webkit::CookieStorePath()));
  EXPECT_FALSE(DeleteUrlCacheEntryW(seen[0].c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(UrlCacheTest, EntriesCarryTheirAddressFileAndType) {
  const fs::path page = AddRecord("FA49798E5D7B6865530330E0F1417081AEDC177F", "http://127.0.0.1:8077/client");
  // Sixteen bytes cannot hold even the fixed structure, so the first call must fail and report the
  // full size, which includes room for the strings.
  std::vector<unsigned char> buffer(16);
  DWORD size = static_cast<DWORD>(buffer.size());
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  EXPECT_EQ(FindFirstUrlCacheEntryW(nullptr, entry, &size), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_GT(size, sizeof(INTERNET_CACHE_ENTRY_INFOW));
  buffer.assign(size, 0);
  entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
  HANDLE enumeration = FindFirstUrlCacheEntryW(nullptr, entry, &size);
  ASSERT_NE(enumeration, nullptr);
  // The buffer was zeroed, so this value was written by the call.
  EXPECT_EQ(entry->dwStructSize, sizeof(INTERNET_CACHE_ENTRY_INFOW));
  EXPECT_EQ(std::u16string(entry->lpszSourceUrlName), u"http://127.0.0.1:8077/client");
  EXPECT_EQ(platform::Utf16ToUtf8(entry->lpszLocalFileName), page.string());
  EXPECT_EQ(entry->CacheEntryType, NORMAL_CACHE_ENTRY);
  EXPECT_EQ(entry->dwSizeLow, fs::file_size(page));
  EXPECT_FALSE(FindNextUrlCacheEntryW(enumeration, entry, &size));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_TRUE(FindCloseUrlCache(enumeration));
  // A handle is good for one close; the second is refused.
  EXPECT_FALSE(FindCloseUrlCache(enumeration));
  EXPECT_FALSE(DeleteUrlCacheEntryW(u"http://127.0.0.1:8077/never-cached"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
