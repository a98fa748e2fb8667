// UTF-8 <-> UTF-16: valid text both ways without loss, invalid input
// replaced (one U+FFFD per maximal invalid subsequence, per unpaired
// surrogate), and file names that keep every byte.
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdint>
#include <string>

#include "platform/core/Kernel.h"

namespace {

using platform::IsValidUtf16;
using platform::IsValidUtf8;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Bytes and the text they stand for.
struct Case {
  const char* what;
  // The table fills this from a char literal, which stops at a zero byte, so no row can hold
  // U+0000; the iconv test below covers it.
  std::string bytes;
  std::u16string text;
};

// The count of replacements depends on where a sequence stops being a possible prefix. E2 82 could
// still become a character, so together they give one U+FFFD, while in E0 80 AF the 80 may not
// follow E0, so each of the three bytes gets its own.
TEST(UtfTest, Utf8InvalidSequencesBecomeOneReplacementEach) {
  // Literals such as "\xE2\x82" "A" are split because a hex escape takes in each hex digit after
  // it, and A is one.
  const Case cases[] = {
      {"two bytes", "A\xC2\xA9", u"A\u00A9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
      {"a replacement character as written", "\xEF\xBF\xBD", u"\uFFFD"},
      {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong two bytes, largest", "\xC1\xBF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong three bytes, largest", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"low surrogate", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate pair in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead byte past F4", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated, then ASCII", "\xE2\x82" "A", u"\uFFFDA"},
      {"truncated, then a character", "\xE2\x82\xE2\x82\xAC", u"\uFFFD\u20AC"},
      {"truncated four bytes at the end", "\xF0\x9F\x98", u"\uFFFD"},
      {"lead byte at the end", "ab\xC3", u"ab\uFFFD"},
      {"lone continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"five-byte form", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes never in UTF-8", "a\xFE\xFF" "b", u"a\uFFFD\uFFFDb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
    // Bad bytes turn into U+FFFD, which encodes as EF BF BD and so differs from the input. A
    // written U+FFFD comes back unchanged and counts as valid.
    const bool valid = Utf16ToUtf8(c.text) == c.bytes;
    EXPECT_EQ(IsValidUtf8(c.bytes), valid);
  }
}

TEST(UtfTest, UnpairedSurrogatesBecomeReplacements) {
  const std::string replacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"pair", "a\xF0\x9F\x98\x80", u"a\U0001F600"},
      {"high at the end", "a" + replacement, std::u16string{u'a', 0xD800}},
      {"low alone", replacement + "b", std::u16string{0xDC00, u'b'}},
      {"low before high", replacement + replacement, std::u16string{0xDC00, 0xD800}},
      {"high before a pair", replacement + "\xF0\x9F\x98\x80", std::u16string{0xD800, 0xD83D, 0xDE00}},
      {"high before a character", replacement + "x", std::u16string{0xDBFF, u'x'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf16ToUtf8(c.text), c.bytes);
    // The same round trip as for UTF-8: a lone 0xD800 comes back as U+FFFD, so it must be reported
    // invalid.
    EXPECT_EQ(IsValidUtf16(c.text), Utf8ToUtf16(c.bytes) == c.text);
  }
  // The cast selects the pointer overload; a null pointer gives an empty string.
  EXPECT_EQ(Utf16ToUtf8(static_cast<const WCHAR*>(nullptr)), "");
}

// A code point encoded by the C library's iconv, which shares no code with
// the conversions under test.
class Encoder {
 public:
  // Names with a fixed byte order keep iconv from expecting or writing a byte order mark.
  explicit Encoder(const char* to) : cd_(iconv_open(to, "UTF-32LE")) {}
  ~Encoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Returns the encoded bytes, or an empty string when iconv refuses the code point.
  std::string operator()(char32_t cp) {
    // Little-endian UTF-32: U+1F600 becomes 00 F6 01 00. The top byte is zero for all code points
    // up to U+10FFFF.
    char in[4] = {static_cast<char>(cp), static_cast<char>(cp >> 8), static_cast<char>(cp >> 16), 0};
    char out[8];
    char* from = in;
    char* to = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(cd_, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) return {};
    // iconv has moved the output pointer past what it wrote. Building from the two pointers keeps
    // a zero byte, so U+0000 is not mistaken for a failure.
    return std::string(out, to);
  }

 private:
  iconv_t cd_;
};

TEST(UtfTest, EveryCodePointConvertsAsIconvDoes) {
  Encoder utf8("UTF-8"), utf16("UTF-16LE");
  ASSERT_TRUE(utf8.ok() && utf16.ok());
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not characters and have no encoding of their own.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string bytes = utf8(cp);
    const std::string units = utf16(cp);
    ASSERT_FALSE(bytes.empty() || units.empty()) << std::hex << static_cast<std::uint32_t>(cp);
    std::u16string text;
    // The low byte comes first: 3D D8 gives 0xD83D. The unsigned casts stop a byte above 0x7F from
    // spreading its sign into the high half.
    for (size_t i = 0; i + 1 < units.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(units[i]) | static_cast<unsigned char>(units[i + 1]) << 8);
    ASSERT_EQ(Utf8ToUtf16(bytes), text) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_EQ(Utf16ToUtf8(text), bytes) << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_TRUE(IsValidUtf8(bytes) && IsValidUtf16(text)) << std::hex << static_cast<std::uint32_t>(cp);
  }
}

TEST(UtfTest, FileNamesKeepEveryByte) {
  using platform::core::PathFromUtf16;
  using platform::core::Utf16FromPath;
  // Valid UTF-8 reads as text; other bytes as lone surrogates that turn back
  // into the same bytes, so a name read from the system names the same file.
  EXPECT_EQ(Utf16FromPath("/home/\xE5\xBC\xA0/a b"), u"/home/\u5F20/a b");
  // An escape is 0xDC00 plus the byte, so FF gives 0xDCFF. The cut-off E2 82 yields two escapes,
  // not one replacement, because both bytes must come back.
  EXPECT_EQ(Utf16FromPath("/x\xFF\xE2\x82" "A"), (std::u16string{u'/', u'x', 0xDCFF, 0xDCE2, 0xDC82, u'A'}));
  std::string everyByte;
  // Zero is left out because a path cannot contain it. In rising order no lead byte is followed by
  // a fitting continuation byte, so all bytes from 0x80 up are escaped.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  for (const std::string& path : {everyByte, std::string("\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80"), std::string("\xF0\x9F\x98")})
    EXPECT_EQ(PathFromUtf16(Utf16FromPath(path)), path);
  // A surrogate outside the escapes has no byte of its own.
  EXPECT_EQ(PathFromUtf16(std::u16string{u'a', 0xDC7F, 0xD800}), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
