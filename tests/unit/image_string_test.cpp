/*
 * Checks how an image string, written as key='value' items, is split into draw items. Each case
 * passes through Parse, which runs ParseImageString and turns each resulting item into one line of
 * text, and the lines are compared with the expected ones. Since a line shows only fields that
 * differ from their defaults, an unexpected value appears as extra text. The tests cover the
 * grammar, strings that hold several images, and the conversion of values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ImageString.h"

namespace {

// Replaces each code unit from 0x80 up with a question mark, so that names can go into plain
// strings and failure messages.
std::string Narrow(WStringView text) {
  std::string out;
  for (WCHAR c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// One line per image with every field that differs from its default.
std::string Describe(const ImageDrawItem& item) {
  std::string s = "name=" + Narrow(item.name.view());
  if (!item.resType.IsEmpty()) s += " restype=" + Narrow(item.resType.view());
  // Asks the flag and not the numbers, so a destination of 0,0,0,0 that was given still shows up.
  // The source and corner rectangles below have no such flag here, and all zeros count as unset.
  if (item.hasDest) s += " dest=" + Rect(item.dest);
  if (item.source.left || item.source.top || item.source.right || item.source.bottom)
    s += " source=" + Rect(item.source);
  if (item.corner.left || item.corner.top || item.corner.right || item.corner.bottom)
    s += " corner=" + Rect(item.corner);
  if (item.mask) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(item.mask));
    s += std::string(" mask=") + buf;
  }
  // The default is 255, so a line without a fade also stands for a value that was clamped to 255.
  if (item.fade != 255) s += " fade=" + std::to_string(item.fade);
  if (item.hole) s += " hole";
  if (item.xtiled) s += " xtiled";
  if (item.ytiled) s += " ytiled";
  return s;
}

std::vector<std::string> Parse(WStringView text) {
  std::vector<std::string> out;
  for (const ImageDrawItem& item : ParseImageString(text)) out.push_back(Describe(item));
  return out;
}

struct SyntaxCase {
  WString input;
  std::vector<std::string> expected;
};

// An item that breaks the grammar stops the reading, so in the case with the unquoted mask the
// valid fade after it is lost as well. An unknown key is merely skipped. When no image is named,
// or the name is empty, the whole string becomes the name while the other keys still take effect.
// Keys are case-sensitive, so "File" names nothing.
TEST(ImageStringTest, Syntax) {
  // The cases with a NUL inside pass an explicit length, so that the text behind the NUL is part
  // of the input.
  const SyntaxCase cases[] = {
      {_T("loginBg.png"), {"name=loginBg.png"}},
      {_T(""), {"name="}},
      {_T("file='loginBg.png'  mask='0xffff00ff'"), {"name=loginBg.png mask=ffff00ff"}},
      {_T("file='PlayGameBg.png' corner='10,32,10,10' mask='0xffff00ff'"),
       {"name=PlayGameBg.png corner=10,32,10,10 mask=ffff00ff"}},
      {_T("file='shuaxin.png' source='38,0,76,18'"), {"name=shuaxin.png source=38,0,76,18"}},
      // A tab right after a closing apostrophe ends the reading; after a space
      // it is skipped like any other blank.
      {_T("file='a.png'\tmask='0xff'"), {"name=a.png"}},
      {_T("file='a.png' \t\r\nmask='0xff'"), {"name=a.png mask=000000ff"}},
      {_T("  file='a.png' "), {"name=a.png"}},
      {_T("file = \t'a.png'"), {"name=a.png"}},
      // Without an image named, the whole string is the name.
      {_T("mask='0xffff00ff' corner='4,4,2,2'"), {"name=mask='0xffff00ff' corner='4,4,2,2' corner=4,4,2,2 mask=ffff00ff"}},
      {_T("File='a.png'"), {"name=File='a.png'"}},
      {_T("file='' fade='9'"), {"name=file='' fade='9' fade=9"}},
      // Malformed items end the reading and keep what came before.
      {_T("file='a.png' fade='9' mask"), {"name=a.png fade=9"}},
      {_T("file='a.png' mask=0xff fade='9'"), {"name=a.png"}},
      {_T("file='a.png' mask='0xff"), {"name=a.png"}},
      {_T("file='a.png'mask='0xff'"), {"name=a.png"}},
      {_T("file='a.png' bogus='1' hole='true'"), {"name=a.png hole"}},
      // The kit's strings end at their first NUL.
      {WString(_T("file='a.png' mask='0xff'\0 fade='1'"), 35), {"name=a.png mask=000000ff"}},
      {WString(_T("file='a.png'\0 fade='1'"), 22), {"name=a.png"}},
  };
  for (const SyntaxCase& c : cases) {
    EXPECT_EQ(Parse(c.input), c.expected) << Narrow(c.input);
  }
}

// In the last case "restype" comes after a named image, so it closes a.png and goes on with a copy
// that has the type PNG. Then "res" closes that copy too and names the next one 7, which makes
// three images out of three items.
TEST(ImageStringTest, SeveralImages) {
  const SyntaxCase cases[] = {
      // Other keys carry over to the next image.
      {_T("file='a.png' fade='128' file='b.png' hole='true'"), {"name=a.png fade=128", "name=b.png fade=128 hole"}},
      // "res" names without starting, so "res" then "restype" is one image.
      {_T("res='101' restype='PNG' mask='#ff000000'"), {"name=101 restype=PNG mask=ff000000"}},
      {_T("file='a.png' res='b.png'"), {"name=a.png", "name=b.png"}},
      // The resource type carries over as well.
      {_T("file='a.png' restype='PNG' res='7'"), {"name=a.png", "name=a.png restype=PNG", "name=7 restype=PNG"}},
  };
  for (const SyntaxCase& c : cases) {
    EXPECT_EQ(Parse(c.input), c.expected) << Narrow(c.input);
  }
}

// Missing or blank numbers become 0, one character of any kind may separate them, and values out
// of range stop at the limits of int. A mask is read as hex up to the first other character, so
// 0xff00zz gives ff00, and nine digits saturate to ffffffff. Fade is clamped to 0 to 255. Only the
// exact word "true" switches a flag on.
TEST(ImageStringTest, Values) {
  const SyntaxCase cases[] = {
      {_T("file='a' source='1,2'"), {"name=a source=1,2,0,0"}},
      {_T("file='a' corner='1,,3,4'"), {"name=a corner=1,0,3,4"}},
      {_T("file='a' dest='-1;2 3x4'"), {"name=a dest=-1,2,3,4"}},
      {_T("file='a' dest='0,0,0,0'"), {"name=a dest=0,0,0,0"}},
      {_T("file='a' dest='1, 2, 3, 4'"), {"name=a dest=1,2,3,4"}},
      {_T("file='a' source='99999999999,-99999999999,0,0'"), {"name=a source=2147483647,-2147483648,0,0"}},
      {_T("file='a' mask='#FF00FF00'"), {"name=a mask=ff00ff00"}},
      {_T("file='a' mask='ffffffff'"), {"name=a mask=ffffffff"}},
      {_T("file='a' mask='0x'"), {"name=a"}},
      {_T("file='a' mask='123456789'"), {"name=a mask=ffffffff"}},
      {_T("file='a' mask='0xff00zz'"), {"name=a mask=0000ff00"}},
      {_T("file='a' fade='300'"), {"name=a"}},
      {_T("file='a' fade='-5'"), {"name=a fade=0"}},
      {_T("file='a' fade='128'"), {"name=a fade=128"}},
      {_T("file='a' hole='True' xtiled='true' ytiled='1'"), {"name=a xtiled"}},
  };
  for (const SyntaxCase& c : cases) {
    EXPECT_EQ(Parse(c.input), c.expected) << Narrow(c.input);
  }
}

}  // namespace
