/*
 * Checks the XML-like dialect that CMarkup reads. Each test loads a text with Load, or UTF-8 bytes
 * with LoadFromMem, and then walks the tree through CMarkupNode by child, sibling and parent.
 * Walking past an end gives an invalid node that can still be asked questions. A text is taken or
 * refused as a whole, and a further load on the same object replaces what it held.
 */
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

// Makes a null result visible as text, so a missing attribute can be told from an empty value, and
// strings are compared by content and not by address.
WString Str(LPCWSTR text) { return text ? WString(text) : WString(_T("(null)")); }

// Passes the length along, so a NUL inside the bytes reaches the loader.
bool LoadUtf8(CMarkup& markup, const std::string& bytes) {
  return markup.LoadFromMem(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

TEST(MarkupTest, BuildsTheElementTree) {
  CMarkup markup;
  // The encoding in the declaration has no effect on text that is already wide. The commented-out
  // button and the loose text must leave no nodes behind, or the sibling checks below would meet
  // them.
  ASSERT_TRUE(markup.Load(
      _T("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n")
      _T("<Window size=\"637,523\" caption=\"0,0,0,98\">\r\n")
      _T("  <Font name=\"x\" size=\"15\" bold=\"true\"/>\r\n")
      _T("  <!-- <Button name=\"old\"/> -->\r\n")
      _T("  <VerticalLayout name=\"root\">some text\r\n")
      _T("    <Button name=\"a\"/><Label name=\"b\"></Label>\r\n")
      _T("  </VerticalLayout>\r\n")
      _T("</Window>\r\n")));
  EXPECT_TRUE(markup.IsValid());

  CMarkupNode root = markup.GetRoot();
  ASSERT_TRUE(root.IsValid());
  EXPECT_EQ(Str(root.GetName()), _T("Window"));
  EXPECT_FALSE(root.GetParent().IsValid());
  EXPECT_FALSE(root.GetSibling().IsValid());
  ASSERT_EQ(root.GetAttributeCount(), 2);
  EXPECT_EQ(Str(root.GetAttributeName(1)), _T("caption"));
  EXPECT_EQ(Str(root.GetAttributeValue(1)), _T("0,0,0,98"));
  EXPECT_EQ(Str(root.GetAttributeValue(_T("size"))), _T("637,523"));
  // An index outside 0 to count - 1, negative ones included, gives null.
  EXPECT_EQ(root.GetAttributeName(2), nullptr);
  EXPECT_EQ(root.GetAttributeValue(-1), nullptr);

  CMarkupNode font = root.GetChild();
  EXPECT_EQ(Str(font.GetName()), _T("Font"));
  EXPECT_FALSE(font.HasChildren());
  CMarkupNode layout = font.GetSibling();
  EXPECT_EQ(Str(layout.GetName()), _T("VerticalLayout"));
  EXPECT_FALSE(layout.GetSibling().IsValid());
  EXPECT_TRUE(layout.HasChildren());
  EXPECT_EQ(Str(layout.GetParent().GetName()), _T("Window"));

  CMarkupNode button = layout.GetChild();
  EXPECT_EQ(Str(button.GetAttributeValue(_T("name"))), _T("a"));
  CMarkupNode label = button.GetSibling();
  EXPECT_EQ(Str(label.GetName()), _T("Label"));
  EXPECT_FALSE(label.GetSibling().IsValid());
  EXPECT_EQ(Str(label.GetParent().GetAttributeValue(_T("name"))), _T("root"));

  EXPECT_EQ(Str(root.GetChild(_T("VerticalLayout")).GetAttributeValue(_T("name"))), _T("root"));
  EXPECT_FALSE(root.GetChild(_T("Button")).IsValid());  // only direct children
}

// Two attributes that differ only in case are separate, and an end tag must match its start tag in
// case as well.
TEST(MarkupTest, NamesAreCaseSensitive) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(_T("<Window><Font Name=\"a\" name=\"b\"/></Window>")));
  CMarkupNode root = markup.GetRoot();
  EXPECT_FALSE(root.GetChild(_T("font")).IsValid());
  CMarkupNode font = root.GetChild(_T("Font"));
  ASSERT_TRUE(font.IsValid());
  EXPECT_EQ(Str(font.GetAttributeValue(_T("name"))), _T("b"));
  EXPECT_EQ(Str(font.GetAttributeValue(_T("Name"))), _T("a"));
  EXPECT_FALSE(font.HasAttribute(_T("NAME")));
  EXPECT_TRUE(font.HasAttribute(_T("Name")));

  EXPECT_FALSE(markup.Load(_T("<Window></window>")));
}

// The first element is the root even with text before it. Later top-level elements are reached
// through GetSibling and have no parent.
TEST(MarkupTest, TopLevelElementsAfterTheRootAreItsSiblings) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(_T("text <a/> more <b><c/></b>")));
  CMarkupNode root = markup.GetRoot();
  EXPECT_EQ(Str(root.GetName()), _T("a"));
  EXPECT_EQ(Str(root.GetSibling().GetName()), _T("b"));
  EXPECT_FALSE(root.GetSibling().GetParent().IsValid());
}

// Documents that follow the dialect, and how many attributes the root ends up with.
TEST(MarkupTest, AcceptsTheDialect) {
  struct Case {
    const char* what;
    WString text;
    // False together with a successful load means an empty document, which is valid but has no
    // root.
    bool hasRoot;
    WString rootName;  // empty when there is no root
  };
  // Quotes mean nothing inside a declaration, so it ends at the first ?> even within them, and
  // what is left before the next tag counts as stray text. A comment likewise ends at the first
  // ->, with one dash being enough. Inside an attribute value, however, angle brackets are
  // ordinary characters.
  const Case cases[] = {
      {"empty text", _T(""), false, _T("")},
      {"only a declaration and a comment", _T("<?xml version=\"1.0\"?><!-- nothing -->"), false, _T("")},
      {"declaration ends at the first ?>", _T("<? a=\"?>\" <b/>"), true, _T("b")},
      {"comment runs to the first ->", _T("<!-- <a> -- -> <b/>"), true, _T("b")},
      {"<!-> is a whole comment", _T("<!-><b/>"), true, _T("b")},
      {"doctype-like comment needs ->", _T("<!DOCTYPE x -><b/>"), true, _T("b")},
      {"stray > and & in text", _T("a > b & c <r/> d > e"), true, _T("r")},
      {"digits, underscore and colon in names", _T("<x:1_y a:b_2=\"v\"></x:1_y>"), true, _T("x:1_y")},
      {"white space around = and before >", _T("<r\r\n\ta \t=\n \"1\"\r\n   b=\"2\"  ></r >"), true, _T("r")},
      {"self-closing with space before /", _T("<r a=\"1\" />"), true, _T("r")},
      {"attributes without space between", _T("<r a=\"1\"b=\"2\"/>"), true, _T("r")},
      {"angle brackets inside a value", _T("<r a=\"<x/>\"/>"), true, _T("r")},
      {"comment between children", _T("<r><!-- <a '> --><c/></r>"), true, _T("r")},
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
  const std::pair<const char*, WString> cases[] = {
      {"single-quoted value", _T("<r><a v=\"1\"/><b v='2'/></r>")},
      {"unclosed element", _T("<r><a/>")},
      {"end tag of another element", _T("<r><a></r></a>")},
      {"end tag without an element", _T("<r/></r>")},
      {"unterminated comment", _T("<r/><!-- x >")},
      {"unterminated declaration", _T("<?xml ?<r/>")},
      {"unterminated value", _T("<r a=\"1/>")},
      {"< at the end", _T("<r/><")},
      {"white space after <", _T("< r/>")},
      {"white space after </", _T("<r></ r>")},
      {"empty element name", _T("<>")},
      {"attribute without value", _T("<r a/>")},
      {"attribute without quotes", _T("<r a=1/>")},
      {"character outside names", _T("<r-x/>")},
      {"/ not followed by >", _T("<r / >")},
      {"end tag with attributes", _T("<r></r a=\"1\">")},
      {"unclosed start tag", _T("<r a=\"1\"")},
  };
  for (const auto& [what, text] : cases) {
    CMarkup markup;
    // Loads a good document first, so the checks below also prove that a failed load does not
    // leave the old tree in place.
    ASSERT_TRUE(markup.Load(_T("<ok/>")));
    EXPECT_FALSE(markup.Load(text.c_str())) << what;
    EXPECT_FALSE(markup.IsValid()) << what;
    EXPECT_FALSE(markup.GetRoot().IsValid()) << what;
  }
}

// Replacement is a single pass: "&amp;lt;" becomes "&lt;" and is not read again. Numeric
// references, unknown or upper-case names and a lone ampersand stay as written, and white space is
// not normalised.
TEST(MarkupTest, ReplacesOnlyThePredefinedEntities) {
  const std::pair<WString, WString> cases[] = {
      {_T("a&amp;b"), _T("a&b")},
      {_T("&lt;&gt;&quot;&apos;"), _T("<>\"'")},
      {_T("&#38;&#x26;"), _T("&#38;&#x26;")},
      {_T("&amp;lt;"), _T("&lt;")},
      {_T("&&amp;"), _T("&&")},
      {_T("&amp"), _T("&amp")},
      {_T("&AMP; &nbsp;"), _T("&AMP; &nbsp;")},
      {_T("tail&"), _T("tail&")},
      {_T("  two\t words \r\n "), _T("  two\t words \r\n ")},
      {_T(""), _T("")},
  };
  for (const auto& [written, read] : cases) {
    CMarkup markup;
    WString text = _T("<r v=\"") + written + _T("\"/>");
    ASSERT_TRUE(markup.Load(text.c_str())) << Narrow(written.c_str());
    EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(_T("v"))), read) << Narrow(written.c_str());
  }
}

// Attributes count from a0, so a63 is the 64th and last one kept. The child after the tag shows
// that reading goes on past the dropped ones.
TEST(MarkupTest, KeepsTheFirst64AttributesAndDropsTheRest) {
  WString text = _T("<r");
  for (int i = 0; i < 70; ++i) {
    std::string n = std::to_string(i);
    text += _T(" a") + WString(n.begin(), n.end()) + _T("=\"") + WString(n.begin(), n.end()) + _T("\"");
  }
  text += _T("><child/></r>");
  CMarkup markup;
  ASSERT_TRUE(markup.Load(text.c_str()));
  CMarkupNode root = markup.GetRoot();
  EXPECT_EQ(root.GetAttributeCount(), 64);
  EXPECT_EQ(Str(root.GetAttributeValue(_T("a63"))), _T("63"));
  EXPECT_FALSE(root.HasAttribute(_T("a64")));
  EXPECT_EQ(Str(root.GetChild().GetName()), _T("child"));

  // The dropped attributes still have to follow the dialect.
  text.replace(text.find(_T("a66=\"66\"")), 8, _T("a66='66'"));
  // The item at a66 is beyond the limit, yet its single quotes still fail the whole load.
  EXPECT_FALSE(markup.Load(text.c_str()));
}

// A parser that called itself for each level could run out of stack at this depth. Loading,
// walking and releasing the tree all have to manage without that.
TEST(MarkupTest, DeepNestingNeedsNoCallStack) {
  constexpr int kDepth = 200000;
  WString text;
  for (int i = 0; i < kDepth; ++i) text += _T("<e>");
  for (int i = 0; i < kDepth; ++i) text += _T("</e>");
  CMarkup markup;
  ASSERT_TRUE(markup.Load(text.c_str()));
  int depth = 0;
  CMarkupNode last;
  for (CMarkupNode node = markup.GetRoot(); node.IsValid(); node = node.GetChild()) {
    ++depth;
    // Keeps the deepest valid node, since the loop ends on an invalid one; the walk back up starts
    // here.
    last = node;
  }
  EXPECT_EQ(depth, kDepth);
  int up = 0;
  for (CMarkupNode node = last; node.IsValid(); node = node.GetParent()) ++up;
  EXPECT_EQ(up, kDepth);

  // Cuts off the last end tag, 4 characters, which leaves only the outermost element open.
  text.resize(text.size() - 4);
  EXPECT_FALSE(markup.Load(text.c_str()));
}

TEST(MarkupTest, LoadFromMemDecodesUtf8) {
  CMarkup markup;
  // Byte-order mark, a CJK name (新宋体) and a character outside the BMP (U+1F600).
  ASSERT_TRUE(LoadUtf8(markup, "\xEF\xBB\xBF<Font name=\"\xE6\x96\xB0\xE5\xAE\x8B\xE4\xBD\x93\" e=\"\xF0\x9F\x98\x80\"/>"));
  EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(_T("name"))), _T("新宋体"));
  // This character takes two UTF-16 units, so it checks that a surrogate pair is produced.
  EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(_T("e"))), _T("\U0001F600"));

  ASSERT_TRUE(LoadUtf8(markup, "<r/>"));
  EXPECT_EQ(Str(markup.GetRoot().GetName()), _T("r"));

  // A byte-order mark alone leaves an empty document.
  ASSERT_TRUE(LoadUtf8(markup, "\xEF\xBB\xBF"));
  EXPECT_FALSE(markup.GetRoot().IsValid());

  // A NUL ends the text.
  ASSERT_TRUE(LoadUtf8(markup, std::string("<r/>\0<unclosed>", 15)));
  // The text ends after the first element. Had the rest been read, its unclosed element would have
  // failed the load.
  EXPECT_FALSE(markup.GetRoot().GetSibling().IsValid());
  // Here the NUL hides the end tag, so the element counts as unclosed.
  EXPECT_FALSE(LoadUtf8(markup, std::string("<r>\0</r>", 8)));

  // An invalid sequence inside a name breaks the dialect; inside a value it is kept as U+FFFD.
  EXPECT_FALSE(LoadUtf8(markup, "<r\xFF/>"));
  // The byte C3 announces a two-byte sequence, but the bracket cannot continue it. Only the bad
  // byte is replaced and the bracket is kept.
  ASSERT_TRUE(LoadUtf8(markup, "<r v=\"a\xC3(\"/>"));
  EXPECT_EQ(Str(markup.GetRoot().GetAttributeValue(_T("v"))), _T("a\uFFFD("));
}

TEST(MarkupTest, ReleaseEmptiesTheDocument) {
  CMarkup markup;
  ASSERT_TRUE(markup.Load(_T("<r/>")));
  markup.Release();
  EXPECT_FALSE(markup.IsValid());
  EXPECT_FALSE(markup.GetRoot().IsValid());
  // A null text is refused, unlike an empty one, which loads as an empty document.
  EXPECT_FALSE(markup.Load(nullptr));

  // A node that belongs to no document answers each question without failing: the name is empty
  // and not null, while a missing attribute value is null.
  CMarkupNode invalid;
  EXPECT_EQ(Str(invalid.GetName()), _T(""));
  EXPECT_EQ(invalid.GetAttributeCount(), 0);
  EXPECT_EQ(invalid.GetAttributeValue(_T("x")), nullptr);
  EXPECT_FALSE(invalid.GetChild().IsValid());
  EXPECT_FALSE(invalid.GetChild(_T("x")).IsValid());
}

}  // namespace
