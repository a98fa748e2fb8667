// The build-time constants of a game whose values hold quotation marks,
// backslashes, trigraphs and control characters come out of the compiler as
// the text constants.cmake gives, character for character.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/BuildConstants.h"

namespace {

using Text = std::basic_string_view<WCHAR>;

// The whole array but its terminating NUL, so that a NUL inside would show.
template <size_t N>
Text Whole(const WCHAR (&text)[N]) {
  return Text(text, N - 1);
}

std::u16string Utf16(Text text) { return std::u16string(text.begin(), text.end()); }

TEST(BuildConstants, HoldTheTextOfConstantsCmakeExactly) {
  const struct {
    const char* name;
    Text compiled;
    Text want;
  } cases[] = {
      {"GameTitle", Whole(GameTitle),
       _T("Frost \"Ember\" \\ \x3F\x3F= \x3F\x3F/ \x3F\x3F' \x3F\x3F( \x3F\x3F) \x3F\x3F! \x3F\x3F< \x3F\x3F> ")
           _T("\x3F\x3F- \x3F\x3F \x3F ${X} @GameTitle@ ;# \u4E8C \U0001F600")},
      {"OfficialSiteUrl", Whole(OfficialSiteUrl), _T("http://a.example/\x3F\x3F=b\x3Fx=\"y\"&z=\x3F\x3F/")},
      {"ForumUrl", Whole(ForumUrl), _T("")},
      {"RechargeUrl", Whole(RechargeUrl), _T("\t1\n7\r0end")},
      {"SupportChatUrl", Whole(SupportChatUrl), _T("\\\\server\\share\\")},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16(c.compiled), Utf16(c.want)) << c.name;
}

}  // namespace
