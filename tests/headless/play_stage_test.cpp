// The tray icon, the tray menu and the settings popup of the play window.
#include <memory>
#include <string>

#include "HeadlessFixture.h"
#include "SkinWindow.h"
#include "platform/headless/ScriptedUrlCache.h"
#include "play/BrowserCache.h"
#include "play/ColorSkinWindow.h"
#include "play/TrayIcon.h"

namespace {

using platform::headless::ScriptedCacheEntry;
using platform::headless::ScriptedUrlCache;

TEST(BrowserCacheTest, DeletesEverythingButCookiesAndReleasesWhatItTook) {
  ScriptedUrlCache cache;
  cache.entries = {{u"http://127.0.0.1:8077/static/game.js"},
                   {u"Cookie:player@127.0.0.1/", COOKIE_CACHE_ENTRY},
                   {u"http://127.0.0.1:8077/static/big.png", NORMAL_CACHE_ENTRY, 9000},
                   {u"http://127.0.0.1:8077/client"}};
  ClearBrowserCache();
  ASSERT_EQ(cache.entries.size(), 1u);
  EXPECT_EQ(cache.entries[0].type, COOKIE_CACHE_ENTRY);
  EXPECT_EQ(cache.deleted.size(), 3u) << "the large entry is fetched again, not skipped";
  EXPECT_EQ(cache.opened, cache.closed);
  // The buffer only grows: 4096 bytes, then the large entry's size.
  ASSERT_GE(cache.offeredSizes.size(), 2u);
  EXPECT_EQ(cache.offeredSizes.front(), 4096u);
  EXPECT_EQ(cache.offeredSizes.back(), ScriptedUrlCache::NeededSize(ScriptedCacheEntry{u"http://127.0.0.1:8077/static/big.png", NORMAL_CACHE_ENTRY, 9000}));
}

TEST(BrowserCacheTest, AnEmptyCacheEndsAfterTheFirstFetch) {
  ScriptedUrlCache cache;
  ClearBrowserCache();
  EXPECT_EQ(cache.offeredSizes.size(), 1u);
  EXPECT_EQ(cache.opened, 0);
  EXPECT_TRUE(cache.deleted.empty());
}

TEST(BrowserCacheTest, AnErrorEndsTheWalkWithEverythingReleased) {
  ScriptedUrlCache cache;
  cache.entries = {{u"http://a/1"}, {u"http://a/2"}, {u"http://a/3"}};
  cache.failAtFetch = 1;
  ClearBrowserCache();
  EXPECT_EQ(cache.deleted, std::vector<std::u16string>{u"http://a/1"});
  EXPECT_EQ(cache.opened, 1);
  EXPECT_EQ(cache.closed, 1);
}

}  // namespace
