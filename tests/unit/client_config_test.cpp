/*
 * Tests the client configuration from the bottom up: the number rules, then single entries, then
 * whole XML documents and finally the resource lookup. The parse functions return plain values,
 * while ApplyConfigEntry and the two load functions write to one shared record that
 * GetClientConfig hands back. A load changes just the fields it has accepted values for, so loops
 * that fill the record reset it before each case, and the fixture resets it around each test.
 * Expected records start as a default ClientConfig, which means that a field no entry sets is
 * checked to have kept its default.
 */
#include "config/ClientConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

#include "platform/resources.h"

// The comparisons and printers stand outside the unnamed namespace because GoogleTest finds them
// by argument-dependent lookup, which searches the namespace of RECT and SIZE.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
// GoogleTest calls this for a failed comparison; without it the rectangle would be shown as raw
// bytes.
static void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
static void PrintTo(const SIZE& s, std::ostream* os) { *os << "{" << s.cx << "," << s.cy << "}"; }

namespace {

// For failure messages only. A unit outside ASCII becomes one question mark, so a character stored
// as a surrogate pair shows as two.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Compares field by field so that a failure names the field, with the trace naming the case. A
// field added to ClientConfig has to be added here too, or its value goes unchecked.
void ExpectConfig(const ClientConfig& actual, const ClientConfig& expected, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(actual.loginURL.str(), expected.loginURL.str());
  EXPECT_EQ(actual.playGamekeyWord.str(), expected.playGamekeyWord.str());
  EXPECT_EQ(actual.clientName.str(), expected.clientName.str());
  EXPECT_EQ(actual.officialRect, expected.officialRect);
  EXPECT_EQ(actual.forumRect, expected.forumRect);
  EXPECT_EQ(actual.supportRect, expected.supportRect);
  EXPECT_EQ(actual.rechargeRect, expected.rechargeRect);
  EXPECT_EQ(actual.closeRect, expected.closeRect);
  EXPECT_EQ(actual.miniRect, expected.miniRect);
  EXPECT_EQ(actual.loginWebRect, expected.loginWebRect);
  EXPECT_EQ(actual.loginFrameSize, expected.loginFrameSize);
}

// The configuration and the resource override outlast a single test, so both are put back at the
// end. The override matters because its tables are locals of the test body.
class ClientConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientConfig(); }
  void TearDown() override {
    ResetClientConfig();
    platform::OverrideResources(nullptr);
  }
  // Passes the size separately and without the terminator, so a document is bounded by its length.
  static void LoadText(const std::string& utf8) {
    LoadClientConfigFromBytes(reinterpret_cast<const BYTE*>(utf8.data()), utf8.size());
  }
};

// A number is read after optional white space, then exactly one character is skipped, whatever it
// is. In "10 ,20,30,40" the blank after 10 is the one skipped, so the next number starts at the
// comma and reads 0; then come 20 and 30, and 40 is never reached. Missing numbers read 0, and
// numbers beyond 32 bits stop at the nearest limit.
TEST_F(ClientConfigTest, ParseConfigRectReadsNumberBySkippingOneCharacter) {
  struct Case {
    std::u16string text;
    RECT rect;
  };
  const Case cases[] = {
      {u"565,276,685,318", {565, 276, 685, 318}},
      {u"10,,30,40", {10, 0, 30, 40}},
      {u"10 ,20,30,40", {10, 0, 20, 30}},
      {u"10, 20, 30, 40", {10, 20, 30, 40}},
      {u"\t10,\r\n20,\v30,\f40", {10, 20, 30, 40}},
      {u"10,20", {10, 20, 0, 0}},
      {u"10,20,30,", {10, 20, 30, 0}},
      {u"10", {10, 0, 0, 0}},
      {u"", {0, 0, 0, 0}},
      {u"abc", {0, 0, 0, 0}},
      {u",,,7", {0, 0, 0, 7}},
      {u"1;2x3 4", {1, 2, 3, 4}},
      {u"-5,+6,-0,- 7", {-5, 6, 0, 0}},
      {u"1,2,3,4,5", {1, 2, 3, 4}},
      {u"12ab34", {12, 0, 34, 0}},  // "a" is skipped, "b" reads 0 and is skipped in turn
      {u"2147483647,2147483648,-2147483648,-2147483649", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
      {u"99999999999999999999999,-99999999999999999999999", {INT32_MAX, INT32_MIN, 0, 0}},
      {u"0010,000", {10, 0, 0, 0}},
      {u"\uFF11,2", {0, 0, 2, 0}},  // only ASCII digits are digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseConfigRect(c.text.c_str()), c.rect) << "\"" << Narrow(c.text) << "\"";
  }
  // Null is checked outside the table because the cases hold a std::u16string, which cannot be
  // made from a null pointer.
  EXPECT_EQ(ParseConfigRect(nullptr), (RECT{0, 0, 0, 0}));
}

// Follows the same skipping rule as rectangles: " 5 ,6" gives 5, skips the blank and reads 0 at
// the comma. Numbers after the second are ignored.
TEST_F(ClientConfigTest, ParseConfigSizeTakesTwoNumbers) {
  const std::pair<std::u16string, SIZE> cases[] = {
      {u"1158,730", {1158, 730}}, {u"1158x730", {1158, 730}}, {u"1158", {1158, 0}},
      {u"", {0, 0}},              {u" 5 ,6", {5, 0}},          {u"1,2,3", {1, 2}},
  };
  for (const auto& [text, size] : cases) EXPECT_EQ(ParseConfigSize(text.c_str()), size) << Narrow(text);
}

// The skipped character after the last number is never the terminating NUL:
// each text stands in a buffer that goes on with more numbers behind its
// NUL, which a read past the end would take in (and AddressSanitizer would
// report for the exactly sized buffers).
TEST_F(ClientConfigTest, NumberRulesStopAtTheEndOfTheText) {
  struct Case {
    std::u16string text;
    RECT rect;
    SIZE size;
  };
  const Case cases[] = {
      {u"10", {10, 0, 0, 0}, {10, 0}},       {u"10,", {10, 0, 0, 0}, {10, 0}},
      {u"1,2,3,4", {1, 2, 3, 4}, {1, 2}},    {u"1,2,3,", {1, 2, 3, 0}, {1, 2}},
      {u"-", {0, 0, 0, 0}, {0, 0}},          {u" ", {0, 0, 0, 0}, {0, 0}},
      {u"", {0, 0, 0, 0}, {0, 0}},           {u"7x", {7, 0, 0, 0}, {7, 0}},
  };
  for (const Case& c : cases) {
    // Makes an overrun visible in the result: if the NUL after "10" were skipped like a separator,
    // the rectangle would come out as 10,5,6,7 instead of 10,0,0,0.
    const std::u16string trailing = u"5,6,7,8";
    std::u16string followed = c.text;
    // The NUL is appended as a character of its own, since appending a literal stops at its first
    // NUL.
    followed.push_back(0);
    followed += trailing;
    EXPECT_EQ(ParseConfigRect(followed.c_str()), c.rect) << "followed: \"" << Narrow(c.text) << "\"";
    EXPECT_EQ(ParseConfigSize(followed.c_str()), c.size) << "followed: \"" << Narrow(c.text) << "\"";

    // Allocated by hand to the exact length plus the NUL, because a std::u16string may have spare
    // room behind its text that would hide a read past the end.
    auto exact = std::make_unique<WCHAR[]>(c.text.size() + 1);
    std::copy(c.text.begin(), c.text.end(), exact.get());
    exact[c.text.size()] = 0;
    EXPECT_EQ(ParseConfigRect(exact.get()), c.rect) << "exact: \"" << Narrow(c.text) << "\"";
    EXPECT_EQ(ParseConfigSize(exact.get()), c.size) << "exact: \"" << Narrow(c.text) << "\"";
  }
}

// Keys must match in case, so "forumrect" does not overwrite the rectangle stored before it. An
// unknown key, a null key and a null value change nothing, and the blanks around the address are
// kept.
TEST_F(ClientConfigTest, ApplyConfigEntryStoresKnownKeysOnly) {
  ApplyConfigEntry(u"forumRect", u"1,2,3,4");
  ApplyConfigEntry(u"loginFrameSize", u"5,6");
  ApplyConfigEntry(u"loginURL", u" http://x/ ");
  ApplyConfigEntry(u"forumrect", u"9,9,9,9");
  ApplyConfigEntry(u"unknown", u"1");
  ApplyConfigEntry(nullptr, u"1");
  ApplyConfigEntry(u"clientName", nullptr);
  ClientConfig expected;
  expected.forumRect = {1, 2, 3, 4};
  expected.loginFrameSize = {5, 6};
  expected.loginURL = u" http://x/ ";
  ExpectConfig(GetClientConfig(), expected, "entries");
}

// A size needs both numbers from 1 to 8192. A rectangle needs its edges in order and within 0 to
// 8192; an empty one such as 0,0,0,0 is allowed, while a small one at 30000,30000 is refused for
// its position. The last row has edges whose difference does not fit in 32 bits.
TEST_F(ClientConfigTest, SizesAndPlacesOutOfBoundsKeepWhatTheFieldHad) {
  struct Case {
    const char16_t* size;
    bool sizeKept;  // the text's size is stored
    const char16_t* rect;
    bool rectKept;
  };
  const Case cases[] = {
      {u"1158,730", true, u"570,270,1052,640", true},
      {u"1,1", true, u"0,0,0,0", true},
      {u"8192,8192", true, u"0,0,8192,8192", true},
      {u"8193,730", false, u"0,0,8193,10", false},
      {u"1158,8193", false, u"0,0,10,8193", false},
      {u"30000,30000", false, u"30000,30000,30001,30001", false},
      {u"2147483647,2147483647", false, u"0,0,2147483647,2147483647", false},
      {u"-1,1080", false, u"1052,270,570,640", false},      // right < left
      {u"1158,-730", false, u"570,640,1052,270", false},    // bottom < top
      {u"0,0", false, u"-5,270,1052,640", false},           // left < 0
      {u"1158", false, u"570,-270,1052,640", false},        // top < 0
      {u"", false, u"10,20", false},                        // 10,20,0,0
      {u"-2147483648,5", false, u"-2147483648,0,2147483647,1", false},
  };
  for (const Case& c : cases) {
    ResetClientConfig();
    // Stores acceptable values first, so that a refused entry can be seen to leave them in place.
    ApplyConfigEntry(u"loginFrameSize", u"500,400");
    ApplyConfigEntry(u"closeRect", u"1,2,3,4");
    ApplyConfigEntry(u"loginFrameSize", c.size);
    ApplyConfigEntry(u"closeRect", c.rect);
    const ClientConfig& config = GetClientConfig();
    EXPECT_EQ(config.loginFrameSize, (c.sizeKept ? ParseConfigSize(c.size) : SIZE{500, 400})) << Narrow(c.size);
    EXPECT_EQ(config.closeRect, (c.rectKept ? ParseConfigRect(c.rect) : RECT{1, 2, 3, 4})) << Narrow(c.rect);
    // The bounds functions are asked directly as well, so that their answer and what
    // ApplyConfigEntry really stores cannot drift apart.
    EXPECT_EQ(IsConfigSizeInBounds(ParseConfigSize(c.size)), c.sizeKept) << Narrow(c.size);
    EXPECT_EQ(IsConfigRectInBounds(ParseConfigRect(c.rect)), c.rectKept) << Narrow(c.rect);
  }
}

// Entries are the direct children of the root; the element name is the key, and the value is taken
// from the first attribute if that is named "value". An empty expected record means that the
// document must leave the defaults alone.
TEST_F(ClientConfigTest, DocumentCases) {
  struct Case {
    const char* what;
    std::string document;
    ClientConfig expected;
  };
  // Sets one field on a default record, so the comparison also proves that the document touched
  // nothing else.
  auto named = [](const char16_t* name) {
    ClientConfig c;
    c.clientName = name;
    return c;
  };
  auto withRect = [](RECT rect) {
    ClientConfig c;
    c.closeRect = rect;
    return c;
  };
  // A document that fails to parse has no effect at all: with single quotes in a later entry, or
  // an unclosed root, even the good clientName before it is dropped. Named entities are decoded
  // but numeric ones stay as written, so "&#38;" comes through unchanged. An empty value for a
  // rectangle is not skipped: it reads as 0,0,0,0, which is in bounds and replaces the earlier
  // one.
  const Case cases[] = {
      {"every key", 
       "<c><officialRect value=\"1,2,3,4\"/><forumRect value=\"5,6,7,8\"/><supportRect value=\"9,10,11,12\"/>"
       "<rechargeRect value=\"13,14,15,16\"/><closeRect value=\"17,18,19,20\"/><miniRect value=\"21,22,23,24\"/>"
       "<loginWebRect value=\"25,26,27,28\"/><loginFrameSize value=\"29,30\"/><loginURL value=\"u\"/>"
       "<playGamekeyWord value=\"k\"/><clientName value=\"n\"/></c>",
       [] {
         // The numbers run from 1 to 30 without repeating, so two swapped fields or edges would
         // show.
         ClientConfig c;
         c.officialRect = {1, 2, 3, 4};
         c.forumRect = {5, 6, 7, 8};
         c.supportRect = {9, 10, 11, 12};
         c.rechargeRect = {13, 14, 15, 16};
         c.closeRect = {17, 18, 19, 20};
         c.miniRect = {21, 22, 23, 24};
         c.loginWebRect = {25, 26, 27, 28};
         c.loginFrameSize = {29, 30};
         c.loginURL = u"u";
         c.playGamekeyWord = u"k";
         c.clientName = u"n";
         return c;
       }()},
      {"first attribute has another name", "<c><clientName name=\"x\" value=\"n\"/></c>", {}},
      {"attribute name differs in case", "<c><clientName Value=\"n\"/></c>", {}},
      {"key differs in case", "<c><ClientName value=\"n\"/><clientname value=\"n\"/></c>", {}},
      {"second entry wins", "<c><clientName value=\"a\"/><clientName value=\"b\"/></c>", named(u"b")},
      {"any root name", "<anything><clientName value=\"n\"/></anything>", named(u"n")},
      {"deeper entries ignored", "<c><group><clientName value=\"deep\"/></group></c>", {}},
      {"text content ignored", "<c><clientName value=\"n\">text<x/></clientName></c>", named(u"n")},
      {"entry without attributes", "<c><clientName/><clientName></clientName></c>", {}},
      {"single quotes anywhere", "<c><clientName value=\"n\"/><loginURL value='u'/></c>", {}},
      {"unclosed root", "<c><clientName value=\"n\"/>", {}},
      {"no element", "<?xml version=\"1.0\"?><!-- nothing -->", {}},
      {"empty bytes", "", {}},
      {"root is the entry holder, not an entry", "<clientName value=\"n\"/>", {}},
      {"entities", "<c><clientName value=\"a&amp;b &#38; &lt;\"/></c>", named(u"a&b &#38; <")},
      {"strings are not trimmed", "<c><clientName value=\" n \t\"/></c>", named(u" n \t")},
      {"blank before the comma", "<c><closeRect value=\"10 ,20,30,40\"/></c>", withRect({10, 0, 20, 30})},
      {"empty rectangle", "<c><closeRect value=\"1,2,3,4\"/><closeRect value=\"\"/></c>", withRect({0, 0, 0, 0})},
      {"a place out of bounds is skipped", "<c><closeRect value=\"1,2,3,4\"/><closeRect value=\"5,6,-7,8\"/></c>",
       withRect({1, 2, 3, 4})},
      {"a window too large keeps its default", "<c><loginFrameSize value=\"30000,30000\"/></c>", {}},
      {"byte-order mark and UTF-8", "\xEF\xBB\xBF<c><clientName value=\"\xE5\xBE\xAE\xE7\xAB\xAF\"/></c>",
       named(u"微端")},
  };
  for (const Case& c : cases) {
    // Needed for each case, since values left by the previous document would otherwise show up
    // where defaults are expected.
    ResetClientConfig();
    LoadText(c.document);
    ExpectConfig(GetClientConfig(), c.expected, c.what);
  }
}

// The values that res/microClient.xml is expected to hold, written out by hand. Both tests of the
// shipped document compare against them, so a change to that document has to be made here as well.
ClientConfig ShippedValues() {
  ClientConfig c;
  // Edges, not a position and a size: this one is 120 wide and 42 high.
  c.officialRect = {565, 276, 685, 318};
  c.forumRect = {687, 276, 807, 318};
  c.supportRect = {809, 276, 929, 318};
  c.rechargeRect = {930, 276, 1050, 318};
  c.loginFrameSize = {1158, 730};
  c.loginWebRect = {570, 270, 1052, 640};
  c.miniRect = {933, 218, 980, 268};
  c.closeRect = {981, 218, 1041, 268};
  c.loginURL = u"http://127.0.0.1:8077/client";
  c.playGamekeyWord = u"client=";
  c.clientName = u"Morvane";
  return c;
}

// Reads in binary so that the bytes, including the byte-order mark, arrive unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string ShippedDocument() {
  std::ifstream file(MC_SOURCE_DIR "/res/microClient.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(ClientConfigTest, ShippedDocumentGivesTheShippedValues) {
  const std::string bytes = ShippedDocument();
  // Stops here when the file was missing or nearly empty, before its first three bytes are
  // examined.
  ASSERT_GT(bytes.size(), 3u);
  // Makes sure that the document really starts with the UTF-8 byte-order mark, so the load below
  // has to cope with one.
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  LoadText(bytes);
  ExpectConfig(GetClientConfig(), ShippedValues(), "shipped document");
}

// Puts an entry with a neighbouring id first, so a lookup that took the first XML resource would
// load "wrong id" instead. The two type names differ in case, and the entry wanted is the one in
// lower case.
TEST_F(ClientConfigTest, LoadClientConfigReadsResource104OfTypeXml) {
  const std::string bytes = ShippedDocument();
  // Points into the string above, which has to stay alive and unchanged while the table is in use.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  static constexpr char kOther[] = "<c><clientName value=\"wrong id\"/></c>";
  // The size of the literal is reduced by one to leave out its terminating NUL, which is not part
  // of the document.
  const platform::ResourceEntry entries[] = {
      {u"XML", 0, nullptr, 105, 2052, reinterpret_cast<const unsigned char*>(kOther), sizeof kOther - 1},
      {u"xml", 0, nullptr, 104, 2052, data, bytes.size()},
  };
  const platform::ResourceTable table{entries, 2};
  platform::OverrideResources(&table);
  LoadClientConfig();
  ExpectConfig(GetClientConfig(), ShippedValues(), "resource");

  // Without the resource the record keeps its defaults.
  ResetClientConfig();
  // The same array with a count of 1 ends before the entry with id 104, so the lookup finds
  // nothing although another XML resource is present.
  const platform::ResourceTable none{entries, 1};
  platform::OverrideResources(&none);
  LoadClientConfig();
  ExpectConfig(GetClientConfig(), ClientConfig{}, "no resource");
}

}  // namespace
