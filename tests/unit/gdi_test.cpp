// DCs, DIB sections, BitBlt, clipping, fonts and DrawTextW on memory DCs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// A plain view of a bitmap and its pixels. It has no destructor, so each test deletes the bitmap
// itself, and bits must not be used after that.
struct Section {
  HBITMAP bitmap = nullptr;
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  bool topDown = true;

  // Pixel (x, y) counted from the top, whatever the row order in memory.
  std::uint32_t& At(int x, int y) const { return bits[(topDown ? y : height - 1 - y) * width + x]; }
};

Section MakeSection(int width, int height, bool topDown) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, a positive one for bottom-up. At 32 bits a pixel the
  // rows need no padding, so At can step by width alone.
  info.bmiHeader.biHeight = topDown ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  Section s;
  void* bits = nullptr;
  s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  s.bits = static_cast<std::uint32_t*>(bits);
  s.width = width;
  s.height = height;
  s.topDown = topDown;
  return s;
}

// A memory DC with a section selected, released at the end of the scope.
struct MemoryDc {
  // The section's bitmap must outlive this object. Tests put it in an inner scope so that the
  // bitmap is deselected before they delete it.
  explicit MemoryDc(const Section& section) : dc(CreateCompatibleDC(nullptr)) {
    old = SelectObject(dc, section.bitmap);
  }
  ~MemoryDc() {
    // The earlier bitmap goes back in first, because a bitmap that is still selected cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  HDC dc;
  HGDIOBJ old;
};

TEST(DibSection, DescribesItselfAndStartsClear) {
  for (bool topDown : {true, false}) {
    Section s = MakeSection(7, 3, topDown);
    ASSERT_NE(s.bitmap, nullptr);
    ASSERT_NE(s.bits, nullptr);
    // 7 x 3 gives 21 pixels, stored without gaps.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(s.bits[i], 0u);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(s.bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmHeight, 3);
    // 7 pixels of 4 bytes make a 28-byte row.
    EXPECT_EQ(bm.bmWidthBytes, 28);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, s.bits);
    EXPECT_TRUE(DeleteObject(s.bitmap));
  }
}

TEST(DibSection, RefusesWhatIsNotA32BitSection) {
  BITMAPINFO info{};
  // A 4 x 4 section with one plane and 24 bits a pixel: only the depth is unacceptable.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // A refused call also clears the caller's bits pointer.
  EXPECT_EQ(bits, nullptr);
  // With the depth corrected, the zero width alone causes the second refusal.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biWidth = 0;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(DeviceContext, SelectionRules) {
  Section s = MakeSection(2, 2, true);
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HGDIOBJ stock = SelectObject(a, s.bitmap);
  ASSERT_NE(stock, nullptr);
  BITMAP bm{};
  ASSERT_NE(GetObjectW(stock, sizeof(bm), &bm), 0);
  EXPECT_EQ(bm.bmBitsPixel, 1) << "a new memory DC holds a monochrome bitmap";

  // One DC at a time; a selected bitmap cannot be deleted.
  EXPECT_EQ(SelectObject(b, s.bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(s.bitmap));
  // SelectObject returns what was selected before. Putting the stock bitmap back frees the section
  // for the other DC.
  EXPECT_EQ(SelectObject(a, stock), s.bitmap);
  EXPECT_NE(SelectObject(b, s.bitmap), nullptr);
  // Deleting the DC also lets go of the bitmap selected into it, so the deletion that follows
  // succeeds.
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(s.bitmap));
  EXPECT_FALSE(DeleteObject(s.bitmap));
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_FALSE(DeleteDC(a));
}

TEST(BitBlt, CopiesBetweenRowOrders) {
  for (bool fromTopDown : {true, false}) {
    for (bool toTopDown : {true, false}) {
      SCOPED_TRACE(testing::Message() << fromTopDown << toTopDown);
      Section from = MakeSection(4, 3, fromTopDown);
      Section to = MakeSection(5, 4, toTopDown);
      // Each source pixel carries its own position, e.g. (3,2) is 0x80000203. The top bit keeps
      // even (0,0) different from the cleared destination.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) from.At(x, y) = 0x80000000u | (y << 8) | x;
      {
        MemoryDc src(from), dst(to);
        // Source (1,1)-(4,3) to destination (2,1); the last column falls off
        // the source and leaves the destination alone.
        EXPECT_TRUE(BitBlt(dst.dc, 2, 1, 4, 2, src.dc, 1, 1, SRCCOPY));
      }
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
          // Destination x comes from source x - 1 and y from the same y, so (4,2) must hold
          // 0x80000203. Column 5 would need source column 4, which does not exist.
          const bool copied = y >= 1 && y < 3 && x >= 2 && x < 5;
          const std::uint32_t expected = copied ? (0x80000000u | ((y) << 8) | (x - 1)) : 0;
          EXPECT_EQ(to.At(x, y), expected) << x << "," << y;
        }
      }
      DeleteObject(from.bitmap);
      DeleteObject(to.bitmap);
    }
  }
}

// Successive clip rectangles narrow each other, and a null region lifts them all.
TEST(BitBlt, HonoursTheDestinationClip) {
  Section from = MakeSection(6, 6, true);
  Section to = MakeSection(6, 6, true);
  for (int i = 0; i < 36; ++i) from.bits[i] = 0xFFFFFFFFu;
  {
    MemoryDc src(from), dst(to);
    EXPECT_EQ(IntersectClipRect(dst.dc, 1, 1, 5, 5), SIMPLEREGION);
    // (1,1)-(5,5) and (2,0)-(6,4) leave (2,1)-(5,4), the area tested below.
    EXPECT_EQ(IntersectClipRect(dst.dc, 2, 0, 6, 4), SIMPLEREGION);
    BitBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(to.At(x, y) != 0, x >= 2 && x < 5 && y >= 1 && y < 4) << x << "," << y;

    EXPECT_EQ(SelectClipRgn(dst.dc, nullptr), SIMPLEREGION);
    BitBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(to.bits[i], 0xFFFFFFFFu);
    // Equal left and right edges enclose no pixels, so the clip becomes empty.
    EXPECT_EQ(IntersectClipRect(dst.dc, 3, 3, 3, 5), NULLREGION);
  }
  DeleteObject(from.bitmap);
  DeleteObject(to.bitmap);
}

// ---- fonts and text -----------------------------------------------------------

TEST(Fonts, DefaultGuiFont) {
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
  // A negative height gives the character height without internal leading, so the whole cell
  // measured below may be taller than 12.
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_TRUE(DeleteObject(font)) << "deleting a stock object is harmless";
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);

  // A new DC draws with it.
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  DeleteDC(dc);
}

TEST(Fonts, HeightsAndWeights) {
  HDC dc = CreateCompatibleDC(nullptr);
  // Measured before any font is selected, so these are the default font's metrics; the first case
  // must match them exactly.
  TEXTMETRICW base{};
  GetTextMetricsW(dc, &base);
  struct Case {
    const char16_t* face;
    LONG height;
    LONG weight;
    // Expected cell height: exact for positive heights, else at least em.
    LONG minCell, maxCell;
    // The weight the metrics report. 400 + 700 = 1100 is capped at 1000, and a requested weight of
    // 0 comes out as normal.
    LONG tmWeight;
  } cases[] = {
      {u"微软雅黑", -12, FW_NORMAL, base.tmHeight, base.tmHeight, FW_NORMAL},
      {u"新宋体", -15, FW_NORMAL + FW_BOLD, 15, 25, 1000},
      {u"Arial", -24, FW_BOLD, 24, 40, FW_BOLD},
      {u"", 20, 0, 19, 21, FW_NORMAL},
      {u"Nonexistent Face", 30, FW_NORMAL, 29, 31, FW_NORMAL},
      // Heights no screen shows (a careless layout's) are taken at the largest
      // the fonts are made at, not overflowed.
      {u"Arial", std::numeric_limits<LONG>::min(), FW_NORMAL, 16384, 2 * 16384, FW_NORMAL},
      {u"Arial", std::numeric_limits<LONG>::max(), FW_NORMAL, 16384, 2 * 16384, FW_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    LOGFONTW lf{};
    lf.lfHeight = c.height;
    lf.lfWeight = c.weight;
    // Only the characters are copied; the zeroed LOGFONTW supplies the terminator.
    std::char_traits<char16_t>::copy(lf.lfFaceName, c.face, std::char_traits<char16_t>::length(c.face));
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTW back{};
    GetObjectW(font, sizeof(back), &back);
    // The font hands back the height as requested, even for the extreme values; only the drawn
    // size is limited.
    EXPECT_EQ(back.lfHeight, c.height);
    EXPECT_EQ(std::u16string(back.lfFaceName), c.face);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_GE(tm.tmHeight, c.minCell);
    EXPECT_LE(tm.tmHeight, c.maxCell);
    EXPECT_EQ(tm.tmWeight, c.tmWeight);
    EXPECT_FALSE(DeleteObject(font)) << "still selected";
    // The previous font must be selected again before this one can be deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(font));
  }
  DeleteDC(dc);
}

// Measures without drawing. DT_CALCRECT makes DrawTextW write the text's extent into the empty
// rect, and -1 means the text runs to its terminator.
int Width(HDC dc, const std::u16string& text, UINT format) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), -1, &r, format | DT_CALCRECT | DT_SINGLELINE);
  return r.right - r.left;
}

TEST(DrawText, CalcRectAndPrefixes) {
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The rect starts empty away from the origin, showing that measuring moves the right and bottom
  // edges and keeps left and top.
  RECT r{10, 20, 10, 20};
  const int height = DrawTextW(dc, u"Morvane 微端", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_GT(r.right, 10 + 40);
  EXPECT_EQ(r.bottom - r.top, height);
  EXPECT_NEAR(height, tm.tmHeight, 2);

  // DT_NOPREFIX draws "&" as it is; otherwise "&" marks the next letter and
  // "&&" is one ampersand.
  EXPECT_GT(Width(dc, u"A&B", DT_NOPREFIX), Width(dc, u"AB", DT_NOPREFIX));
  EXPECT_EQ(Width(dc, u"A&B", 0), Width(dc, u"AB", 0));
  EXPECT_EQ(Width(dc, u"A&&B", 0), Width(dc, u"A&B", DT_NOPREFIX));
  // The count limits the text.
  RECT part{0, 0, 0, 0};
  // A count of 2 measures just "AB" out of the six letters.
  DrawTextW(dc, u"ABCDEF", 2, &part, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(part.right, Width(dc, u"AB", 0));
  DeleteDC(dc);
}

// The bounding box of the pixels the text touched.
struct Ink {
  // The starting values lie beyond any real pixel, so the first one found replaces all four. Right
  // and bottom are exclusive, so one pixel at (0,0) gives 0, 0, 1, 1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int opaque = 0;
  bool empty() const { return right < 0; }
};

// Any non-zero pixel counts as ink, black text included, since its alpha is set. This relies on
// the section starting clear.
Ink InkOf(const Section& s) {
  Ink ink;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const std::uint32_t p = s.At(x, y);
      if (p == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x + 1);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y + 1);
      if ((p >> 24) == 0xFF) ++ink.opaque;
    }
  }
  return ink;
}

TEST(DrawText, OpaqueColouredPixelsInsideTheRectOnly) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    Section s = MakeSection(160, 40, topDown);
    {
      MemoryDc dc(s);
      SetBkMode(dc.dc, TRANSPARENT);
      // SetTextColor returns the previous colour, so this also checks that a new DC starts with
      // black text.
      EXPECT_EQ(SetTextColor(dc.dc, RGB(0xFF, 0xFB, 0xF0)), RGB(0, 0, 0));
      // A rect narrower than the text: everything past it is clipped.
      RECT rect{10, 5, 70, 35};
      DrawTextW(dc.dc, u"Morvane 微端 & more text", -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    const Ink ink = InkOf(s);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 35);
    // Thin strokes are partly covered pixels; the hinted horizontal strokes
    // of the Chinese characters are fully covered.
    EXPECT_GT(ink.opaque, 0);
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const std::uint32_t p = s.At(x, y);
        // Premultiplied colour: full coverage is exactly the colour, partial
        // coverage never exceeds its alpha.
        if ((p >> 24) == 0xFF) {
          // COLORREF keeps red in the low byte while the pixel keeps it in bits 16 to 23, so
          // RGB(0xFF, 0xFB, 0xF0) appears as 0xFFFFFBF0.
          EXPECT_EQ(p, 0xFFFFFBF0u) << x << "," << y;
        }
        // Red is the text colour's largest channel, at 0xFF, so it is the one that comes closest
        // to the alpha.
        EXPECT_LE((p >> 16) & 0xFF, p >> 24);
      }
    }
    DeleteObject(s.bitmap);
  }
}

TEST(DrawText, Alignment) {
  struct Case {
    UINT format;
    const char* what;
  } cases[] = {
      {DT_LEFT | DT_TOP, "left top"},
      {DT_CENTER | DT_VCENTER, "centre"},
      {DT_RIGHT | DT_BOTTOM, "right bottom"},
  };
  const RECT rect{20, 10, 180, 70};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Section s = MakeSection(200, 80, true);
    {
      MemoryDc dc(s);
      SetBkMode(dc.dc, TRANSPARENT);
      RECT r = rect;
      DrawTextW(dc.dc, u"MMMM", -1, &r, c.format | DT_SINGLELINE);
    }
    const Ink ink = InkOf(s);
    ASSERT_FALSE(ink.empty());
    // Gaps between the ink and the rect's edges. Ink edges are exclusive like a RECT's, so ink
    // touching an edge gives 0.
    const int leftGap = ink.left - rect.left, rightGap = rect.right - ink.right;
    const int topGap = ink.top - rect.top, bottomGap = rect.bottom - ink.bottom;
    // DT_LEFT and DT_TOP are zero and cannot be tested as bits, so that case is the final else.
    // Vertical limits are looser because the letters do not fill the font's cell.
    if (c.format & DT_CENTER) {
      EXPECT_NEAR(leftGap, rightGap, 3);
      EXPECT_NEAR(topGap, bottomGap, 6);
    } else if (c.format & DT_RIGHT) {
      EXPECT_LT(rightGap, 4);
      EXPECT_LT(bottomGap, 6);
      // The rect is 160 wide, so a gap above 60 on the far side shows that the text was really
      // moved to one edge.
      EXPECT_GT(leftGap, 60);
    } else {
      EXPECT_LT(leftGap, 4);
      EXPECT_LT(topGap, 8);
      EXPECT_GT(rightGap, 60);
    }
    DeleteObject(s.bitmap);
  }
}

TEST(DrawText, EndEllipsisKeepsTheTextInsideTheRect) {
  Section s = MakeSection(200, 30, true);
  {
    MemoryDc dc(s);
    SetBkMode(dc.dc, TRANSPARENT);
    RECT rect{0, 0, 60, 30};
    // DT_NOCLIP turns off clipping to the rect, so only shortening the text can keep its ink
    // within 60 pixels.
    DrawTextW(dc.dc, u"A rather long page title", -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  }
  const Ink ink = InkOf(s);
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(ink.right, 60);
  DeleteObject(s.bitmap);
}

TEST(DrawText, OpaqueBackgroundFillsBehindTheText) {
  Section s = MakeSection(100, 30, true);
  {
    MemoryDc dc(s);
    // The value returned is the previous mode, so this also shows that a new DC starts out opaque.
    EXPECT_EQ(SetBkMode(dc.dc, OPAQUE), OPAQUE);
    RECT rect{0, 0, 100, 30};
    DrawTextW(dc.dc, u"ab", -1, &rect, DT_SINGLELINE);
  }
  EXPECT_EQ(s.At(0, 1), 0xFFFFFFFFu) << "white behind the first letter";
  // The rect reaches column 99, yet the fill stops with the text: the background covers the text's
  // extent, not the whole rect.
  EXPECT_EQ(s.At(99, 1), 0u) << "nothing past the text";
  DeleteObject(s.bitmap);
}

}  // namespace
