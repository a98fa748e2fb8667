// The address a keyword navigation hands to the play window.
#include <gtest/gtest.h>

#include "login/GameAddress.h"
#include "platform/utf.h"

namespace {

TEST(GameAddress, WebAddressesOnlyWithTheWrapperCutAway) {
  struct Case {
    const WCHAR* url;
    const WCHAR* game;  // empty: nothing is handed off
  };
  const Case cases[] = {
      {u"http://127.0.0.1:8077/game?client=1", u"http://127.0.0.1:8077/game?client=1"},
      {u"https://example.test/game?client=1", u"https://example.test/game?client=1"},
      {u"HTTPS://example.test/game?client=1", u"HTTPS://example.test/game?client=1"},
      {u"jump:http://127.0.0.1:8077/game?client=2", u"http://127.0.0.1:8077/game?client=2"},
      // A wrapper in front of an https address is not cut, and its own
      // scheme is not the web's.
      {u"jump:https://example.test/game?client=3", u""},
      {u"data:text/html,<h1>client=1</h1>", u""},
      {u"data:text/html;base64,Y2xpZW50PTE=#client=1", u""},
      {u"file:///home/player/.ssh/id_rsa?client=1", u""},
      {u"javascript:alert('client=1')", u""},
      {u"about:blank#client=1", u""},
      {u"blob:http://127.0.0.1:8077/5c1e?client=1", u"http://127.0.0.1:8077/5c1e?client=1"},
      {u"ftp://example.test/client=1", u""},
      {u"httpx://example.test/client=1", u""},
      {u"/game?client=1", u""},
      {u"client=1", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(GameAddress(c.url).str(), WString(c.game)) << platform::Utf16ToUtf8(c.url);
}

}  // namespace
