#include "ui/Markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(LPCWSTR text) {
  std::string out;
  if (!text) return "(null)";
  for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

std::u16string Str(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

bool LoadUtf8(CMarkup& markup, const std::string& bytes) {
  return markup.LoadFromMem(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

TEST(MarkupTest, BuildsTheElementTree) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(
      u"<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
      u"<Window size=\"637,523\" caption=\"0,0,0,98\">\r\n"
      u"  <Font name=\"x\" size=\"15\" bold=\"true\"/>\r\n"
      u"  <!-- <Button name=\"old\"/> -->\r\n"
      u"  <VerticalLayout name=\"root\">some text\r\n"
      u"    <Button name=\"a\"/><Label name=\"b\"></Label>\r\n"
      u"  </VerticalLayout>\r\n"
      u"</Window>\r\n"));
  EXPECT_TRUE(markup.IsValid());

  CMarkupNode root = markup.GetRoot();
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(Str(root.GetName()), u"Window");
  EXPECT_FALSE(root.GetParent().IsValid());
  EXPECT_FALSE(root.GetSibling().IsValid());
  ASSERT_EQ(root.GetAttributeCount(), 2);
  EXPECT_EQ(Str(root.GetAttributeName(1)), u"caption");
  EXPECT_EQ(Str(root.GetAttributeValue(1)), u"0,0,0,98");
  EXPECT_EQ(Str(root.GetAttributeValue(u"size")), u"637,523");
  EXPECT_EQ(root.GetAttributeName(2), nullptr);
  EXPECT_EQ(root.GetAttributeValue(-1), nullptr);

  CMarkupNode font = root.GetChild();
  EXPECT_EQ(Str(font.GetName()), u"Font");
  EXPECT_FALSE(font.HasChildren());
  CMarkupNode layout = font.GetSibling();
  EXPECT_EQ(Str(layout.GetName()), u"VerticalLayout");
  EXPECT_FALSE(layout.GetSibling().IsValid());
  EXPECT_TRUE(layout.HasChildren());
  EXPECT_EQ(Str(layout.GetParent().GetName()), u"Window");

  CMarkupNode button = layout.GetChild();
  EXPECT_EQ(Str(button.GetAttributeValue(u"name")), u"a");
  CMarkupNode label = button.GetSibling();
  EXPECT_EQ(Str(label.GetName()), u"Label");
  EXPECT_FALSE(label.GetSibling().IsValid());
  EXPECT_EQ(Str(label.GetParent().GetAttributeValue(u"name")), u"root");

  EXPECT_EQ(Str(root.GetChild(u"VerticalLayout").GetAttributeValue(u"name")), u"root");
  EXPECT_FALSE(root.GetChild(u"Button").IsValid());  // only direct children
}

TEST(MarkupTest, NamesAreCaseSensitive) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(u"<Window><Font Name=\"a\" name=\"b\"/></Window>"));
  CMarkupNode root = markup.GetRoot();
  EXPECT_FALSE(root.GetChild(u"font").IsValid());
  CMarkupNode font = root.GetChild(u"Font");
  ASSERT_TRUE(font.IsValid());
  EXPECT_EQ(Str(font.GetAttributeValue(u"name")), u"b");
  EXPECT_EQ(Str(font.GetAttributeValue(u"Name")), u"a");
  EXPECT_FALSE(font.HasAttribute(u"NAME"));
  EXPECT_TRUE(font.HasAttribute(u"Name"));

  EXPECT_FALSE(markup.Load(u"<Window></window>"));
}

TEST(MarkupTest, TopLevelElementsAfterTheRootAreItsSiblings) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(u"text <a/> more <b><c/></b>"));
  CMarkupNode root = markup.GetRoot();
  EXPECT_EQ(Str(root.GetName()), u"a");
  EXPECT_EQ(Str(root.GetSibling().GetName()), u"b");
  EXPECT_FALSE(root.GetSibling().GetParent().IsValid());
}

// Documents that follow the dialect, and how many attributes the root ends up with.
TEST(MarkupTest, AcceptsTheDialect) {
  struct Case {
    const char* what;
    std::u16string text;
    bool hasRoot;
    std::u16string rootName;  // empty when there is no root
  };
  const Case cases[] = {
      {"empty text", u"", false, u""},
      {"only a declaration and a comment", u"<?xml version=\"1.0\"?><!-- nothing -->", false, u""},
      {"declaration ends at the first ?>", u"<? a=\"?>\" <b/>", true, u"b"},
      {"comment runs to the first ->", u"<!-- <a> -- -> <b/>", true, u"b"},
      {"<!-> is a whole comment", u"<!-><b/>", true, u"b"},
      {"doctype-like comment needs ->", u"<!DOCTYPE x -><b/>", true, u"b"},
      {"stray > and & in text", u"a > b & c <r/> d > e", true, u"r"},
      {"digits, underscore and colon in names", u"<x:1_y a:b_2=\"v\"></x:1_y>", true, u"x:1_y"},
      {"white space around = and before >", u"<r\r\n\ta \t=\n \"1\"\r\n   b=\"2\"  ></r >", true, u"r"},
      {"self-closing with space before /", u"<r a=\"1\" />", true, u"r"},
      {"attributes without space between", u"<r a=\"1\"b=\"2\"/>", true, u"r"},
      {"angle brackets inside a value", u"<r a=\"<x/>\"/>", true, u"r"},
      {"comment between children", u"<r><!-- <a '> --><c/></r>", true, u"r"},
  };
  for (const Case& c : cases) {
    CMarkup markup;
    EXPECT_TRUE(markup.Load(c.text.c_str())) << c.what;
    EXPECT_TRUE(markup.IsValid()) << c.what;
    CMarkupNode root = markup.GetRoot();
    EXPECT_EQ(root.IsValid(), c.hasRoot) << c.what;
    EXPECT_EQ(Str(root.GetName()), c.rootName) << c.what;
  }
}

TEST(MarkupTest, RejectsAnyBreakOfTheDialectAsAWhole) {
  const std::pair<const char*, std::u16string> cases[] = {
      {"single-quoted value", u"<r><a v=\"1\"/><b v='2'/></r>"},
      {"unclosed element", u"<r><a/>"},
      {"end tag of another element", u"<r><a></r></a>"},
      {"end tag without an element", u"<r/></r>"},
      {"unterminated comment", u"<r/><!-- x >"},
      {"unterminated declaration", u"<?xml ?<r/>"},
      {"unterminated value", u"<r a=\"1/>"},
      {"< at the end", u"<r/><"},
      {"white space after <", u"< r/>"},
      {"white space after </", u"<r></ r>"},
      {"empty element name", u"<>"},
      {"attribute without value", u"<r a/>"},
      {"attribute without quotes", u"<r a=1/>"},
      {"character outside names", u"<r-x/>"},
      {"/ not followed by >", u"<r / >"},
      {"end tag with attributes", u"<r></r a=\"1\">"},
      {"unclosed start tag", u"<r a=\"1\""},
  };
  for (const auto& [what, text] : cases) {
    CMarkup markup;
    ASSERT_TRUE(markup.Load(u"<ok/>"));
    EXPECT_FALSE(markup.Load(text.c_str())) << what;
    EXPECT_FALSE(markup.IsValid()) << what;
    EXPECT_FALSE(markup.GetRoot().IsValid()) << what;
  }
}

TEST(MarkupTest, ReplacesOnlyThePredefinedEntities) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"a&amp;b", u"a&b"},
      {u"&lt;&gt;&quot;&apos;", u"<>\"'"},
      {u"&#38;&#x26;", u"&#38;&#x26;"},
      {u"&amp;lt;", u"&lt;"},
      {u"&&amp;", u"&&"},
      {u"&amp", u"&amp"},
      {u"&AMP; &nbsp;", u"&AMP; &nbsp;"},
      {u"tail&", u"tail&"},
      {u"  two\t words \r\n ", u"  two\t words \r\n "},
      {u"", u""},
  };
  for (const auto& [written, read] : cases) {
    CMarkup markup;
    std::u16string text = u"<r v=\"" + written + u"\"/>";
    ASSERT_TRUE(markup.Load(text.c_str())) << Narrow(written.c_str());
    EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(u"v")), read) << Narrow(written.c_str());
  }
}

TEST(MarkupTest, KeepsTheFirst64AttributesAndDropsTheRest) {
  std::u16string text = u"<r";
  for (int i = 0; i < 70; ++i) {
    std::string n = std::to_string(i);
    text += u" a" + std::u16string(n.begin(), n.end()) + u"=\"" + std::u16string(n.begin(), n.end()) + u"\"";
  }
  text += u"><child/></r>";
  CMarkup markup;
  ASSERT_TRUE(markup.Load(text.c_str()));
  CMarkupNode root = markup.GetRoot();
  EXPECT_EQ(root.GetAttributeCount(), 64);
  EXPECT_EQ(Str(root.GetAttributeValue(u"a63")), u"63");
  EXPECT_FALSE(root.HasAttribute(u"a64"));
  EXPECT_EQ(Str(root.GetChild().GetName()), u"child");

  // The dropped attributes still have to follow the dialect.
  text.replace(text.find(u"a66=\"66\""), 8, u"a66='66'");
  EXPECT_FALSE(markup.Load(text.c_str()));
}

TEST(MarkupTest, DeepNestingNeedsNoCallStack) {
  constexpr int kDepth = 200000;
  std::u16string text;
  for (int i = 0; i < kDepth; ++i) text += u"<e>";
  for (int i = 0; i < kDepth; ++i) text += u"</e>";
  CMarkup markup;
  ASSERT_TRUE(markup.Load(text.c_str()));
  int depth = 0;
  CMarkupNode last;
  for (CMarkupNode node = markup.GetRoot(); node.IsValid(); node = node.GetChild()) {
    ++depth;
    last = node;
  }
  EXPECT_EQ(depth, kDepth);
  int up = 0;
  for (CMarkupNode node = last; node.IsValid(); node = node.GetParent()) ++up;
  EXPECT_EQ(up, kDepth);

  text.resize(text.size() - 4);
  EXPECT_FALSE(markup.Load(text.c_str()));
}

TEST(MarkupTest, LoadFromMemDecodesUtf8) {
  CMarkup markup;
  // Byte-order mark, a CJK name (新宋体) and a character outside the BMP (U+1F600).
  ASSERT_TRUE(LoadUtf8(markup, "\xEF\xBB\xBF<Font name=\"\xE6\x96\xB0\xE5\xAE\x8B\xE4\xBD\x93\" e=\"\xF0\x9F\x98\x80\"/>"));
  EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(u"name")), u"新宋体");
  EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(u"e")), u"\U0001F600");

  ASSERT_TRUE(LoadUtf8(markup, "<r/>"));
  EXPECT_EQ(Str(markup.GetRoot().GetName()), u"r");

  // A byte-order mark alone leaves an empty document.
  ASSERT_TRUE(LoadUtf8(markup, "\xEF\xBB\xBF"));
  EXPECT_FALSE(markup.GetRoot().IsValid());

  // A NUL ends the text.
  ASSERT_TRUE(LoadUtf8(markup, std::string("<r/>\0<unclosed>", 15)));
  EXPECT_FALSE(markup.GetRoot().GetSibling().IsValid());
  EXPECT_FALSE(LoadUtf8(markup, std::string("<r>\0</r>", 8)));

  // An invalid sequence inside a name breaks the dialect; inside a value it is kept as U+FFFD.
  EXPECT_FALSE(LoadUtf8(markup, "<r\xFF/>"));
  ASSERT_TRUE(LoadUtf8(markup, "<r v=\"a\xC3(\"/>"));
  EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(u"v")), u"a\uFFFD(");
}

TEST(MarkupTest, Utf8InvalidSequencesBecomeOneReplacementEach) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"A\xC2\xA9", u"A\u00A9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},              // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},    // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},    // surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE2\x82" "A", u"\uFFFDA"},              // truncated, then ASCII
      {"\xF0\x9F\x98", u"\uFFFD"},               // truncated at the end
      {"\x80\xBF", u"\uFFFD\uFFFD"},             // lone continuation bytes
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Utf8ToUtf16(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), text)
        << "bytes of length " << bytes.size();
  }
}

TEST(MarkupTest, ReleaseEmptiesTheDocument) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(u"<r/>"));
  markup.Release();
  EXPECT_FALSE(markup.IsValid());
  EXPECT_FALSE(markup.GetRoot().IsValid());
  EXPECT_FALSE(markup.Load(nullptr));

  CMarkupNode invalid;
  EXPECT_EQ(Str(invalid.GetName()), u"");
  EXPECT_EQ(invalid.GetAttributeCount(), 0);
  EXPECT_EQ(invalid.GetAttributeValue(u"x"), nullptr);
  EXPECT_FALSE(invalid.GetChild().IsValid());
  EXPECT_FALSE(invalid.GetChild(u"x").IsValid());
}

}  // namespace
