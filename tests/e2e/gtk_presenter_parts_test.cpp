// The display-free parts of the GTK presenter: window shapes from pixels and
// regions, the key translation, menu labels, tray pictures, the menu a
// StatusNotifierItem host reads, which of the display's geometry reports
// answer the program's requests, and window titles.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "platform/gtk/DbusMenu.h"
#include "platform/gtk/GeometryRequests.h"
#include "platform/gtk/GtkPopupMenu.h"
#include "platform/gtk/IconPixbuf.h"
#include "platform/gtk/KeyMap.h"
#include "platform/gtk/StatusNotifierItem.h"
#include "platform/gtk/WindowShape.h"
#include "platform/gtk/WindowTitle.h"

namespace platform::gtk {
namespace {

// Feeds hand-made pixels, rectangles, key values, menus and titles to the presenter's functions
// and compares what comes back with literal expected values. The helpers either build such input
// (MakeSurface, Item, NestedMenu) or make a result comparable and printable (Same, RunsAre, Text);
// they keep no state, so the tests do not depend on each other's order. In the GeometryRequests
// test the order of calls matters, because the object judges a report by what was asked and
// answered before it. The DbusMenuLayout tests share NestedMenu and refer to its items by number.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RunsAre(const Runs& got, const Runs& want) {
  // The sizes are compared first and `same` guards the loop, so neither list is read past its end.
  // The order counts as well: runs are compared position by position.
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i) same = Same(got[i], want[i]);
  if (same) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  // EXPECT_TRUE alone would only say that the result was false, so the runs that came back go into
  // the message.
  for (const RECT& r : got) failure << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "} ";
  return failure;
}

// Pixels are listed row by row from the top. The buffer is sized from the list, not from width and
// height, so a test must pass exactly width * height values.
Surface MakeSurface(int width, int height, const std::vector<std::uint32_t>& pixels) {
  Surface s{width, height, platform::PixelBuffer(pixels.size())};
  std::copy(pixels.begin(), pixels.end(), s.pixels.begin());
  return s;
}

TEST(GeometryRequests, ReportsOfWhatTheProgramAskedAreNeverTheUsersDoing) {
  using Report = GeometryRequests::Report;
  // placed is 482 by 370, and moved is the same size shifted by 30,30: it differs from the request
  // in position alone.
  const RECT layout{0, 0, 637, 523}, placed{570, 270, 1052, 640}, moved{600, 300, 1082, 670};
  GeometryRequests requests;
  EXPECT_EQ(requests.Classify(layout), Report::kDisplays) << "nothing asked: the display's word";

  // The overlay is made at its layout's size and then placed; under load the
  // first answer comes after the second request.
  requests.Asked(layout);
  requests.Asked(placed);
  EXPECT_EQ(requests.Classify(layout), Report::kOnTheWay);
  // This is placed's corner with layout's size: 570 + 637 = 1207 and 270 + 523 = 793. Position and
  // size come from two different requests, which counts as a step between them.
  EXPECT_EQ(requests.Classify(RECT{570, 270, 1207, 793}), Report::kOnTheWay) << "moved, not yet resized";
  EXPECT_EQ(requests.Classify(placed), Report::kAnswer);
  // A busy window manager carries out the older request last: ask again,
  // twice; a window manager that insists a third time wins.
  for (int round = 0; round < 2; ++round) {
    // The same rectangle was kOnTheWay before placed was answered and is kStale after it. The
    // verdict depends on the history, not on the rectangle alone.
    EXPECT_EQ(requests.Classify(layout), Report::kStale);
    requests.Asked(placed);
    EXPECT_EQ(requests.Classify(layout), Report::kOnTheWay) << "the request asked again is still on its way";
    EXPECT_EQ(requests.Classify(placed), Report::kAnswer);
  }
  // The third return of layout after an answer. The two repeats are used up, so the program no
  // longer has a reason to ask again, and the two sides cannot go on correcting each other without
  // end.
  EXPECT_EQ(requests.Classify(layout), Report::kDisplays);
  EXPECT_EQ(requests.Classify(RECT{570, 270, 1207, 793}), Report::kDisplays) << "no step on the way once answered";

  // A place and size nobody asked for is the window manager's or the user's.
  requests.Forget();
  requests.Asked(placed);
  // The size matches the request but the place does not; a match in size alone makes no kAnswer.
  EXPECT_EQ(requests.Classify(moved), Report::kDisplays);
  requests.Forget();
  EXPECT_FALSE(requests.HasLatest());
  EXPECT_EQ(requests.Classify(placed), Report::kDisplays) << "forgotten once the display's word was taken";
}

TEST(WindowShape, PerPixelAlphaLeavesOutFullyTransparentPixelsOnly) {
  // h has alpha 1, the lowest that is not zero. With 1 as the lowest alpha kept, it still belongs
  // to the window and only t is left out.
  const std::uint32_t o = 0xFF112233, h = 0x01000000, t = 0x00000000;
  const Surface s = MakeSurface(4, 3, {t, o, o, t,   //
                                       o, t, h, o,   //
                                       t, t, t, t});
  // A run is one row high, with right and bottom exclusive. Row 0 has pixels 1 and 2, giving
  // {1,0,3,1}; row 1 is split by the t at x = 1 into two runs; row 2 gives none.
  EXPECT_TRUE(RunsAre(OpaqueRuns(s, POINT{0, 0}, 1, false, 0),
                      {{1, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 4, 2}}));
  // The surface sits at the client area's offset inside the window.
  EXPECT_TRUE(RunsAre(OpaqueRuns(s, POINT{10, 20}, 1, false, 0),
                      {{11, 20, 13, 21}, {10, 21, 11, 22}, {12, 21, 14, 22}}));
}

TEST(WindowShape, WithoutCompositorHalfTransparentPixelsShowAtFullColour) {
  const std::uint32_t half = 0x80402010, faint = 0x10080402;
  const Surface s = MakeSurface(3, 1, {half, faint, 0xFF102030});
  // Alpha 0x80 reaches kSolidAlpha and 0x10 does not, so the row breaks into two runs around x =
  // 1.
  EXPECT_TRUE(RunsAre(OpaqueRuns(s, POINT{0, 0}, kSolidAlpha, false, 0), {{0, 0, 1, 1}, {2, 0, 3, 1}}));
  const std::vector<std::uint32_t> solid = SolidPixels(s, RECT{0, 0, 3, 1});
  ASSERT_EQ(solid.size(), 3u);
  // Dividing the premultiplied colour by its alpha restores it: 0x40 * 255 / 0x80 is 127.5,
  // rounded to 0x80. solid[1] is not checked, since that pixel lies outside the runs.
  EXPECT_EQ(solid[0], 0xFF804020u);
  EXPECT_EQ(solid[2], 0xFF102030u);
  // A part gives its own pixels only; a part reaching outside gives none.
  EXPECT_EQ(SolidPixels(s, RECT{2, 0, 3, 1}), std::vector<std::uint32_t>{0xFF102030u});
  EXPECT_TRUE(SolidPixels(s, RECT{2, 0, 4, 1}).empty());
}

TEST(WindowShape, ColourKeyMatchesTheExactColourWhateverTheAlpha) {
  const COLORREF green = RGB(0, 255, 0);
  const std::uint32_t key = 0xFF00FF00, keyNoAlpha = 0x0000FF00, nearly = 0xFF00FE00;
  const Surface s = MakeSurface(3, 1, {key, nearly, keyNoAlpha});
  // The lowest alpha kept is 0 here, so the holes come from the key alone. keyNoAlpha is cut like
  // key, while nearly, one step off in green, stays.
  EXPECT_TRUE(RunsAre(OpaqueRuns(s, POINT{0, 0}, 0, true, green), {{1, 0, 2, 1}}));
  // Red and blue are not swapped: COLORREF is 0x00BBGGRR, pixels 0xAARRGGBB.
  const Surface red = MakeSurface(2, 1, {0xFFFF0000, 0xFF0000FF});
  // RGB(255, 0, 0) is the number 0x000000FF, which equals the colour bits of the blue pixel. A
  // comparison without swapping would cut the blue pixel and keep the red one.
  EXPECT_TRUE(RunsAre(OpaqueRuns(red, POINT{0, 0}, 0, true, RGB(255, 0, 0)), {{1, 0, 2, 1}}));
}

TEST(WindowShape, RoundRectangleCutsOnlyTheCorners) {
  const Runs runs = RoundRectRuns(RECT{0, 0, 20, 10}, SIZE{8, 8});
  // One run per row, so runs[i] is row i below. ASSERT ends the test here because a shorter list
  // would be indexed past its end.
  ASSERT_EQ(runs.size(), 10u);
  EXPECT_GT(runs[0].left, 0);
  EXPECT_EQ(runs[0].left, 20 - runs[0].right);    // symmetric left and right
  EXPECT_TRUE(Same(runs[5], RECT{0, 5, 20, 6}));  // the middle is whole
  EXPECT_EQ(runs[0].left, runs[9].left);          // symmetric top and bottom
  // Down rows 0 to 3 the left edge may only move outwards. Equal neighbours are allowed, as two
  // rows of a small corner can round to the same column.
  for (size_t i = 1; i < 4; ++i) EXPECT_LE(runs[i].left, runs[i - 1].left);
  // Without an ellipse the region is the plain rectangle.
  EXPECT_TRUE(RunsAre(RoundRectRuns(RECT{2, 3, 5, 5}, SIZE{0, 0}), {{2, 3, 5, 4}, {2, 4, 5, 5}}));
  // No width gives no runs, although the rectangle is 5 high.
  EXPECT_TRUE(RoundRectRuns(RECT{0, 0, 0, 5}, SIZE{4, 4}).empty());
}

TEST(KeyMap, VirtualKeys) {
  // Letters give the capital's code in either case, Shift_R gives the code without a side, and
  // both Enter keys give VK_RETURN. Keypad 3 has a code of its own, and 0 means that the key has
  // no virtual key.
  struct {
    unsigned keyval;
    WPARAM vk;
  } const cases[] = {
      {GDK_KEY_a, 'A'},           {GDK_KEY_Z, 'Z'},           {GDK_KEY_7, '7'},
      {GDK_KEY_F1, 0x70},         {GDK_KEY_F8, VK_F8},        {GDK_KEY_F12, 0x7B},
      {GDK_KEY_Return, VK_RETURN}, {GDK_KEY_KP_Enter, VK_RETURN}, {GDK_KEY_Escape, VK_ESCAPE},
      {GDK_KEY_Tab, VK_TAB},      {GDK_KEY_ISO_Left_Tab, VK_TAB}, {GDK_KEY_space, VK_SPACE},
      {GDK_KEY_BackSpace, VK_BACK}, {GDK_KEY_Delete, 0x2E},   {GDK_KEY_Left, VK_LEFT},
      {GDK_KEY_Down, VK_DOWN},    {GDK_KEY_Shift_R, VK_SHIFT}, {GDK_KEY_Control_L, VK_CONTROL},
      {GDK_KEY_Alt_L, VK_MENU},   {GDK_KEY_KP_3, 0x63},       {GDK_KEY_comma, 0xBC},
      {GDK_KEY_EuroSign, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeyval(c.keyval), c.vk) << std::hex << c.keyval;
}

TEST(KeyMap, TypedCharacters) {
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_a, false), u"a");
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_A, false), u"A");
  // With the flag set, a letter types its control character: 'a' is the first letter, so 1.
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_a, true), u"\x01");
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_Return, false), u"\r");
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_Escape, false), u"\x1B");
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_BackSpace, false), u"\b");
  // An empty string means that the key types nothing. Delete still has a virtual key in the table
  // above, unlike BackSpace, which has both.
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_Delete, false), u"");
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_F8, false), u"");
  // The euro sign has no virtual key in the table above and still types its character, so a 0
  // there must not suppress the text.
  EXPECT_EQ(CharactersFromKeyval(GDK_KEY_EuroSign, false), u"\u20AC");
  // Outside the basic plane a key types a surrogate pair.
  EXPECT_EQ(CharactersFromKeyval(0x0101F600, false), u"\U0001F600");
}

TEST(MenuLabel, AmpersandsBecomeMnemonics) {
  struct Case {
    std::u16string text;
    const char* label;
  };
  // A single & marks the mnemonic and becomes _, while && is a plain &. An underscore of the text
  // is doubled, as GTK would otherwise read it as a mnemonic. The shortcut after the tab is
  // dropped, and so is an & with nothing after it.
  const Case cases[] = {
      {u"显示游戏界面", "显示游戏界面"}, {u"&Open", "_Open"},         {u"Save &As", "Save _As"},
      {u"Fish && Chips", "Fish & Chips"}, {u"snake_case", "snake__case"}, {u"&Exit\tAlt+F4", "_Exit"},
      {u"trailing&", "trailing"},         {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MnemonicLabel(c.text), c.label) << c.label;
}

TEST(TrayPicture, PremultipliedPixelsBecomeStraightAlpha) {
  IconImage image{2, 1, {0x80402010, 0x00000000}};
  GdkPixbuf* pixbuf = PixbufFromIcon(image);
  ASSERT_NE(pixbuf, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 2);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf));
  // Four bytes per pixel in the order red, green, blue, alpha, whereas image holds 0xAARRGGBB
  // numbers.
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  EXPECT_EQ(p[0], 0x80);  // 0x40 at alpha 0x80
  EXPECT_EQ(p[1], 0x40);
  EXPECT_EQ(p[2], 0x20);
  EXPECT_EQ(p[3], 0x80);
  // Byte 7 is the second pixel's alpha. Its colour bytes are not checked, since they show nothing
  // at alpha 0.
  EXPECT_EQ(p[7], 0x00);
  g_object_unref(pixbuf);
  EXPECT_EQ(PixbufFromIcon(IconImage{}), nullptr);
  // Two pixels for a 4 by 4 icon: the size has to be covered by the list, or the answer is null.
  EXPECT_EQ(PixbufFromIcon(IconImage{4, 4, {1, 2}}), nullptr);
}

TEST(TrayPicture, StatusNotifierPixmapIsStraightArgbInNetworkOrder) {
  // Each pixel gives alpha, red, green, blue. The first is also divided by its alpha, so 0x40
  // becomes 0x80; the opaque blue one keeps its values.
  EXPECT_EQ(ArgbBigEndian(IconImage{2, 1, {0x80402010, 0xFF0000FF}}),
            (std::vector<unsigned char>{0x80, 0x80, 0x40, 0x20, 0xFF, 0x00, 0x00, 0xFF}));
  EXPECT_TRUE(ArgbBigEndian(IconImage{}).empty());
}

// The text form of a GVariant, for comparing whole layouts.
std::string Text(GVariant* value) {
  if (!value) return "null";
  // Sinking takes over the floating reference of a newly built variant, so the unref below frees
  // it. A floating value passed in is therefore used up.
  g_variant_ref_sink(value);
  // FALSE leaves the type off the outermost value only; inside <...> the printer adds it where
  // needed. An empty item list thus reads [] at the top and @av [] within an item.
  gchar* text = g_variant_print(value, FALSE);
  std::string out = text;
  g_free(text);
  g_variant_unref(value);
  return out;
}

MenuItemView Item(UINT id, std::u16string text) {
  MenuItemView item;
  item.id = id;
  item.text = std::move(text);
  return item;
}

// The ids given here are commands. The numbers used by the tests follow from the order: 1 the
// first item, 2 the separator, 3 the popup, 4 and 5 its items, 6 the last item. Moving or adding
// an item shifts them.
std::vector<MenuItemView> NestedMenu() {
  MenuItemView separator;
  separator.separator = true;
  MenuItemView popup = Item(0, u"More");
  popup.popup = true;
  MenuItemView grayed = Item(7, u"Off");
  grayed.grayed = true;
  // The underscore and the tab are there for the label: it has to come out as On__it, without the
  // shortcut.
  MenuItemView checked = Item(8, u"On_it\tCtrl+O");
  checked.checked = true;
  popup.items = {grayed, checked};
  return {Item(40006, u"显示游戏界面(&S)"), separator, popup, Item(40007, u"退出游戏")};
}

TEST(DbusMenuLayout, ItemsAreNumberedDepthFirstUnderTheRoot) {
  const std::vector<DbusMenuNode> menu = FlattenMenu(NestedMenu());
  ASSERT_EQ(menu.size(), 7u);
  // An item's number is its place in the list, with the root at 0. The popup's items 4 and 5 come
  // before its next sibling, which is why the root's children jump from 3 to 6.
  EXPECT_EQ(menu[0].children, (std::vector<std::int32_t>{1, 2, 3, 6}));
  EXPECT_EQ(menu[3].children, (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(menu[1].command, 40006u);
  EXPECT_EQ(menu[6].command, 40007u);
  EXPECT_EQ(menu[3].command, 0u) << "a popup chooses nothing";
  EXPECT_EQ(FlattenMenu({}).size(), 1u) << "a root without items";
}

TEST(DbusMenuLayout, PropertiesLeaveDefaultsOut) {
  const std::vector<DbusMenuNode> menu = FlattenMenu(NestedMenu());
  struct Case {
    int id;
    const char* properties;
  } cases[] = {
      {0, "{'children-display': <'submenu'>}"},
      {1, "{'label': <'显示游戏界面(_S)'>}"},
      {2, "{'type': <'separator'>}"},
      {3, "{'label': <'More'>, 'children-display': <'submenu'>}"},
      {4, "{'label': <'Off'>, 'enabled': <false>}"},
      {5, "{'label': <'On__it'>, 'toggle-type': <'checkmark'>, 'toggle-state': <1>}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(MenuNodeProperties(menu[c.id], {})), c.properties) << c.id;
  // The empty list above asks for every property; names narrow the answer. "visible" is asked for
  // and still missing, because the item has the default value.
  EXPECT_EQ(Text(MenuNodeProperties(menu[5], {"label", "visible"})), "{'label': <'On__it'>}");
}

TEST(DbusMenuLayout, LayoutFollowsTheAskedParentAndDepth) {
  const std::vector<DbusMenuNode> menu = FlattenMenu(NestedMenu());
  // Depth -1 takes in all levels below the parent, 0 the parent alone.
  EXPECT_EQ(Text(MenuLayout(menu, 3, -1, {"label"})),
            "(3, {'label': <'More'>}, [<(4, {'label': <'Off'>}, @av [])>, <(5, {'label': <'On__it'>}, @av [])>])");
  EXPECT_EQ(Text(MenuLayout(menu, 3, 0, {"label"})), "(3, {'label': <'More'>}, [])");
  // One level from the root: the popup without its items.
  const std::string one = Text(MenuLayout(menu, 0, 1, {"label"}));
  EXPECT_NE(one.find("<(3, {'label': <'More'>}, @av [])>"), std::string::npos) << one;
  EXPECT_EQ(one.find("Off"), std::string::npos) << one;
  // The numbers run from 0 to 6, so 7 and -1 are the nearest ones outside the list at either end.
  EXPECT_EQ(Text(MenuLayout(menu, 7, -1, {})), "null");
  EXPECT_EQ(Text(MenuLayout(menu, -1, -1, {})), "null");
}

TEST(WindowTitle, CutsAtCharacterBoundaries) {
  const std::u16string_view grin = u"\U0001F600";  // one character, two units
  struct Case {
    std::u16string title;
    std::size_t maxUnits;
    std::u16string want;
  };
  // In the mixed title the pair fills units 3 and 4. A limit of 4 would keep just its first half,
  // so 3 units remain; a limit of 5 keeps both.
  const Case cases[] = {
      {u"short", 8, u"short"},
      {u"exactly8", 8, u"exactly8"},
      {u"ninechars", 8, u"ninechar"},
      {u"", 0, u""},
      {u"abc", 0, u""},
      // The cut lands between the halves of a pair: the whole pair goes.
      {u"abc" + std::u16string(grin) + u"d", 4, u"abc"},
      {u"abc" + std::u16string(grin) + u"d", 5, u"abc" + std::u16string(grin)},
      {std::u16string(grin), 1, u""},
      // A lone second half is no pair of the kept text; it stays as it was.
      {u"ab\xDC00" u"c", 3, u"ab\xDC00"},
  };
  for (const Case& c : cases) EXPECT_EQ(BoundedTitle(c.title, c.maxUnits), c.want) << c.maxUnits;
}

TEST(WindowTitle, Utf8CutsBeforeAPartialCharacter) {
  struct Case {
    std::string title;
    std::size_t maxBytes;
    std::string want;
  };
  // The limit counts bytes. Limits 4 and 5 end inside the second three-byte character and fall
  // back to 3; 6 takes both. The four-byte character after "a" needs a limit of 5.
  const Case cases[] = {
      {"plain", 3, "pla"},
      {"\xE6\xB0\xB8\xE6\x81\x92", 3, "\xE6\xB0\xB8"},  // two three-byte characters
      {"\xE6\xB0\xB8\xE6\x81\x92", 4, "\xE6\xB0\xB8"},
      {"\xE6\xB0\xB8\xE6\x81\x92", 5, "\xE6\xB0\xB8"},
      {"\xE6\xB0\xB8\xE6\x81\x92", 6, "\xE6\xB0\xB8\xE6\x81\x92"},
      {"a\xF0\x9F\x98\x80", 4, "a"},
      {"a\xF0\x9F\x98\x80", 5, "a\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(BoundedTitle(std::string_view(c.title), c.maxBytes), c.want) << c.maxBytes;
}

TEST(WindowTitle, HugeTitlesReachTheDisplayBoundedAndWhole) {
  // A page's title of twenty million units; with an odd prefix the bound
  // falls inside a surrogate pair.
  std::u16string title = u"Hostile";
  for (int i = 0; i < 10'000'000; ++i) title += u"\U0001F600";
  const std::string shown = DisplayTitle(title);
  ASSERT_FALSE(shown.empty()) << "a cut pair would make the whole conversion fail";
  // A UTF-16 unit needs at most 3 bytes of UTF-8: a character of one unit takes up to 3, and a
  // pair takes 4 for its two units.
  EXPECT_LE(shown.size(), 3 * kMaxTitleUnits);
  EXPECT_EQ(shown.rfind("Hostile", 0), 0u);
  EXPECT_TRUE(g_utf8_validate(shown.data(), static_cast<gssize>(shown.size()), nullptr));
  // Counted in characters: 7 for the prefix, then whole pairs in the other kMaxTitleUnits - 7
  // units. With an even limit that rest is odd and its last unit stays unused, hence
  // (kMaxTitleUnits - 8) / 2 pairs.
  EXPECT_EQ(g_utf8_strlen(shown.data(), -1), 7 + (kMaxTitleUnits - 8) / 2);
}

}  // namespace
}  // namespace platform::gtk
