/*
 * Checks the painter's blending, clipping and bitmap drawing pixel by pixel on small surfaces held
 * in memory. Colours are 32-bit words with alpha in the top byte and the colour channels already
 * multiplied by it. The slow reference blend is first pinned to values worked out by hand, then
 * serves as the measure for the fast and scalar rows and for whole bitmaps. Drawing tests wrap a
 * pixel vector in a surface, draw through a painter that writes straight into it, and read the
 * vector back, checking the pixels outside the target as well.
 */
#include "ui/Painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The painter from painter() and the views from View() point into vectors they do not own, so the
// vector must outlive them and must not be resized meanwhile. Rows lie end to end without padding,
// so the stride equals the width.
struct Surface {
  Surface(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  // There is no range check: x must be below width and y below height, or the access lands in
  // another row or outside the vector.
  std::uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  Painter painter() { return Painter(pixels.data(), width, height, width); }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

BitmapView View(const std::vector<std::uint32_t>& pixels, int w, int h) { return BitmapView{pixels.data(), w, h, w}; }

// One traced row: 0x80800000 over 0x80008000 at 255 leaves 127/255 of the destination. Alpha is
// 128 + 128 * 127 / 255 = 128 + 64 = 0xC0, red stays 0x80, green falls to 64 = 0x40, giving
// 0xC0804000.
struct BlendCase {
  std::uint32_t src, dst;
  std::uint8_t opacity;
  std::uint32_t expected;
};

// Expected values worked out by hand: out = s' + d * (255 - s'.a) / 255 per
// channel, s' = s * opacity / 255, both rounded to nearest.
const BlendCase kBlendCases[] = {
    {0xFF102030, 0xFF405060, 255, 0xFF102030},  // opaque source replaces
    {0x00000000, 0x80402010, 255, 0x80402010},  // empty source keeps
    {0x80400000, 0xFF0000FF, 255, 0xFF40007F},  // half alpha over opaque blue
    {0x80800000, 0x80008000, 255, 0xC0804000},  // half over half
    {0x80808080, 0x00000000, 255, 0x80808080},  // over nothing
    {0xFFFF0000, 0xFF0000FF, 128, 0xFF80007F},  // fade turns opaque red into half
    {0xFFFF0000, 0xFF0000FF, 0, 0xFF0000FF},    // fade 0 draws nothing
    {0xFFFFFFFF, 0x00000000, 1, 0x01010101},   {0x01010101, 0xFFFFFFFF, 255, 0xFFFFFFFF},
    {0x00FF0000, 0xFFFF0000, 255, 0xFFFF0000},  // malformed source saturates, never wraps
};

TEST(PainterTest, BlendTableAgreesAcrossImplementations) {
  for (const BlendCase& c : kBlendCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.src << " over " << c.dst << " at " << std::dec << int(c.opacity));
    EXPECT_EQ(Painter::BlendPixelReference(c.src, c.dst, c.opacity), c.expected);
    EXPECT_EQ(Painter::BlendPixel(c.src, c.dst, c.opacity), c.expected);
    // Rows long enough to go through the vector loop and its scalar tail.
    std::vector<std::uint32_t> src(7, c.src), dst(7, c.dst), dst2(7, c.dst);
    // Rows are blended in place, so each implementation gets a destination of its own; sharing one
    // would blend the source twice.
    Painter::BlendRow(dst.data(), src.data(), 7, c.opacity);
    Painter::BlendRowScalar(dst2.data(), src.data(), 7, c.opacity);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(dst[i], c.expected);
      EXPECT_EQ(dst2[i], c.expected);
    }
  }
}

TEST(PainterTest, BlendRowMatchesReferenceOnRandomPixels) {
  // The fixed seed makes a failure repeat with the same pixels.
  std::mt19937 rng(1234);
  // A quarter of the pixels are empty and a quarter opaque, so blends with shortcuts for those
  // values meet them in mixed rows. The rest get a random alpha.
  auto premultiplied = [&]() -> std::uint32_t {
    switch (rng() % 4) {
      case 0:
        return 0;
      case 1:
        return 0xFF000000u | (rng() & 0xFFFFFF);
      default: {
        const std::uint32_t a = rng() & 0xFF;
        std::uint32_t p = a << 24;
        // Taking the remainder by a + 1 keeps each channel between 0 and alpha, which a
        // premultiplied colour requires. With alpha 128 a channel can be 0 to 128.
        for (int c = 0; c < 3; ++c) p |= (a ? rng() % (a + 1) : 0) << (8 * c);
        return p;
      }
    }
  };
  for (std::uint8_t opacity : {0, 1, 127, 128, 200, 254, 255}) {
    // The widths lie below, on and just past multiples of four, so rows with and without leftover
    // pixels are covered: 37 is nine fours and one more.
    for (int n : {1, 3, 4, 5, 16, 37}) {
      std::vector<std::uint32_t> src(n), dst(n);
      for (auto& p : src) p = premultiplied();
      for (auto& p : dst) p = premultiplied();
      // Both copies are taken before any blend, and dst stays untouched because the reference
      // below needs the old pixels.
      std::vector<std::uint32_t> fast = dst, scalar = dst;
      Painter::BlendRow(fast.data(), src.data(), n, opacity);
      Painter::BlendRowScalar(scalar.data(), src.data(), n, opacity);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t want = Painter::BlendPixelReference(src[i], dst[i], opacity);
        ASSERT_EQ(fast[i], want) << "opacity " << int(opacity) << " n " << n << " i " << i;
        ASSERT_EQ(scalar[i], want) << "opacity " << int(opacity) << " n " << n << " i " << i;
      }
    }
  }
}

TEST(PainterTest, ClipStackIntersectsAndRestores) {
  Surface s(8, 8, 0);
  Painter p = s.painter();
  {
    // Its destructor takes back both clips at the closing brace; nothing in the block pops them.
    PainterStateSaver saver(p);
    p.PushClip(RECT{2, 2, 10, 10});
    // Each clip is cut by the one before. The surface and the first clip leave 2,2,8,8, and this
    // one cuts that to 2,2,5,4.
    p.PushClip(RECT{0, 0, 5, 4});
    EXPECT_EQ(Str(p.ClipRect()), "2,2,5,4");
    p.FillRect(RECT{0, 0, 8, 8}, 0xFFFFFFFF);
  }
  EXPECT_EQ(Str(p.ClipRect()), "0,0,8,8");
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Right and bottom edges are exclusive, so columns 2 to 4 and rows 2 and 3 are filled.
      const bool inside = x >= 2 && x < 5 && y >= 2 && y < 4;
      EXPECT_EQ(s.at(x, y), inside ? 0xFFFFFFFFu : 0u) << x << "," << y;
    }
  }
  p.PopClip();  // the surface's own bounds are never popped
  EXPECT_EQ(Str(p.ClipRect()), "0,0,8,8");
  // This clip misses the surface altogether. The resulting empty clip must stop all drawing and
  // not be taken for no clip.
  p.PushClip(RECT{20, 20, 30, 30});
  p.FillRect(RECT{0, 0, 8, 8}, 0x12345678);
  EXPECT_EQ(s.at(0, 0), 0u);
}

TEST(PainterTest, BlendRectBlendsAColour) {
  Surface s(3, 1, 0xFF0000FF);
  Painter p = s.painter();
  // The colour is premultiplied: alpha 0x80 with red 0x40. Over opaque blue, alpha is 128 + 127 =
  // 255 and blue 127, hence 0xFF40007F. Column 0 lies outside the rectangle and keeps its blue.
  p.BlendRect(RECT{1, 0, 3, 1}, 0x80400000);
  EXPECT_EQ(s.at(0, 0), 0xFF0000FFu);
  EXPECT_EQ(s.at(1, 0), 0xFF40007Fu);
  EXPECT_EQ(s.at(2, 0), 0xFF40007Fu);
}

TEST(PainterTest, EqualSizesCopyPixelForPixel) {
  std::vector<std::uint32_t> img(6 * 4);
  // Every pixel gets a different opaque colour, so a shift by a single row or column shows.
  for (size_t i = 0; i < img.size(); ++i) img[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
  Surface s(10, 10, 0);
  Painter p = s.painter();
  ASSERT_TRUE(p.DrawBitmap(RECT{3, 4, 6, 6}, View(img, 6, 4), RECT{2, 1, 5, 3}, Painter::Mode::Copy));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 3 && x < 6 && y >= 4 && y < 6;
      // Destination (3, 4) takes source (2, 1), which is index 1 * 6 + 2 = 8.
      EXPECT_EQ(s.at(x, y), inside ? img[(y - 4 + 1) * 6 + (x - 3 + 2)] : 0u) << x << "," << y;
    }
  }
}

TEST(PainterTest, RefusesSourcesOutsideTheBitmap) {
  std::vector<std::uint32_t> img(4, 0xFFFFFFFF);
  Surface s(4, 4, 0);
  Painter p = s.painter();
  // In order: left of the bitmap, past its right edge, past its bottom, zero width, and right
  // before left.
  for (RECT bad : {RECT{-1, 0, 2, 2}, RECT{0, 0, 3, 2}, RECT{0, 0, 2, 3}, RECT{1, 1, 1, 2}, RECT{2, 0, 1, 2}}) {
    EXPECT_FALSE(p.DrawBitmap(RECT{0, 0, 4, 4}, View(img, 2, 2), bad, Painter::Mode::Copy));
  }
  // A refusal must come before the first write, so no pixel may have changed.
  for (std::uint32_t px : s.pixels) EXPECT_EQ(px, 0u);
}

TEST(PainterTest, StretchKeepsUniformColourAndStaysInsideTheSource) {
  // A red frame around a green middle: stretching only the middle must never
  // pull red in at its edges, neither copied nor blended.
  std::vector<std::uint32_t> img(5 * 5, 0xFFFF0000);
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) img[y * 5 + x] = 0xFF00FF00;
  for (auto mode : {Painter::Mode::Copy, Painter::Mode::Blend}) {
    Surface s(40, 30, 0);
    Painter p = s.painter();
    // The source rectangle is the green 3 by 3 middle, enlarged to 37 by 27. Interpolation at its
    // border has red neighbours in the bitmap and must not read them.
    ASSERT_TRUE(p.DrawBitmap(RECT{1, 2, 38, 29}, View(img, 5, 5), RECT{1, 1, 4, 4}, mode));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 1 && x < 38 && y >= 2 && y < 29;
        ASSERT_EQ(s.at(x, y), inside ? 0xFF00FF00u : 0u) << x << "," << y;
      }
    }
  }
}

TEST(PainterTest, StretchInterpolatesBetweenNeighbours) {
  // Two columns, black and white, stretched to eight: values rise
  // monotonically from black to white; the ends keep the source colours.
  std::vector<std::uint32_t> img = {0xFF000000, 0xFFFFFFFF};
  Surface s(8, 1, 0);
  Painter p = s.painter();
  ASSERT_TRUE(p.DrawBitmap(RECT{0, 0, 8, 1}, View(img, 2, 1), RECT{0, 0, 2, 1}, Painter::Mode::Copy));
  EXPECT_EQ(s.at(0, 0), 0xFF000000u);
  EXPECT_EQ(s.at(7, 0), 0xFFFFFFFFu);
  for (int x = 1; x < 8; ++x) {
    const std::uint32_t prev = s.at(x - 1, 0) & 0xFF, cur = s.at(x, 0) & 0xFF;
    EXPECT_LE(prev, cur);
    EXPECT_EQ(s.at(x, 0) >> 24, 0xFFu);
    EXPECT_EQ((s.at(x, 0) >> 8) & 0xFF, cur);  // grey stays grey
  }
  // These bounds only place the change from dark to light near the middle; they do not fix the
  // exact weights of the filter.
  EXPECT_GT(s.at(4, 0) & 0xFF, 0x40u);
  EXPECT_LT(s.at(3, 0) & 0xFF, 0xC0u);
}

TEST(PainterTest, ClippedStretchMatchesTheUnclippedOne) {
  // The mapping belongs to the whole destination, so drawing it through a
  // small clip gives exactly the pixels of the full drawing there.
  std::vector<std::uint32_t> img(7 * 5);
  std::mt19937 rng(7);
  for (auto& px : img) px = 0xFF000000u | (rng() & 0xFFFFFF);
  Surface full(50, 40, 0), part(50, 40, 0);
  Painter pf = full.painter(), pp = part.painter();
  // The destination starts three columns left of the surface, so even the full drawing is clipped.
  const RECT dest{-3, 2, 47, 39};
  pf.DrawBitmap(dest, View(img, 7, 5), RECT{0, 0, 7, 5}, Painter::Mode::Copy);
  pp.PushClip(RECT{10, 11, 23, 17});
  // Column 10 must show what lies 13 columns into the destination. A mapping restarted at the
  // corner of the clip would give other pixels here.
  pp.DrawBitmap(dest, View(img, 7, 5), RECT{0, 0, 7, 5}, Painter::Mode::Copy);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) {
      const bool inside = x >= 10 && x < 23 && y >= 11 && y < 17;
      ASSERT_EQ(part.at(x, y), inside ? full.at(x, y) : 0u) << x << "," << y;
    }
  }
}

TEST(PainterTest, StretchedBlendUsesTheOpacity) {
  std::vector<std::uint32_t> img(4, 0xFFFF0000);
  Surface s(6, 6, 0xFF0000FF);
  Painter p = s.painter();
  // Opacity 128 turns the red into 0x80800000. Over blue that gives alpha 128 + 127, red 0x80 and
  // blue 0x7F. The source has one colour, so stretching adds no differences.
  p.DrawBitmap(RECT{0, 0, 6, 6}, View(img, 2, 2), RECT{0, 0, 2, 2}, Painter::Mode::Blend, 128);
  for (std::uint32_t px : s.pixels) EXPECT_EQ(px, 0xFF80007Fu);
}

// A full-opacity blend into pixels just filled with 0 may be done as a copy;
// whatever wrote the pixels in between must make it blend again.
TEST(PainterTest, BlendsIntoClearedPixelsEqualTheBlendWhateverCameBetween) {
  const int w = 8, h = 4;
  std::vector<std::uint32_t> img(w * h);
  const std::uint32_t kinds[] = {0x00000000u, 0x80402010u, 0xFF102030u, 0x40404040u};
  // The width is a multiple of four, so each column holds one kind: transparent, partly
  // transparent, opaque, or channels equal to alpha.
  for (size_t i = 0; i < img.size(); ++i) img[i] = kinds[i % 4];
  const RECT all{0, 0, w, h};
  struct Case {
    const char* name;
    RECT cleared;
    std::uint8_t opacity;
    // A plain function pointer, so the lambdas in the table cannot capture; they get the surface
    // and the painter as arguments.
    void (*between)(Surface&, Painter&);
  };
  const Case cases[] = {
      {"nothing", all, 255, [](Surface&, Painter&) {}},
      {"half opacity", all, 128, [](Surface&, Painter&) {}},
      {"a smaller clear", RECT{0, 0, w, h / 2}, 255, [](Surface&, Painter&) {}},
      {"a colour filled", all, 255, [](Surface&, Painter& p) { p.FillRect(RECT{1, 1, 3, 3}, 0xFF00FF00u); }},
      {"a colour blended", all, 255, [](Surface&, Painter& p) { p.BlendRect(RECT{2, 0, 5, 2}, 0x80008000u); }},
      {"text through the DC",
       all, 255,
       [](Surface& s, Painter& p) {
         // This write goes past the painter, which cannot notice it. The call after it tells the
         // painter that its pixels are no longer known to be zero.
         s.at(4, 1) = 0xFFFFFFFFu;
         p.PixelsWrittenElsewhere();
       }},
      {"a bitmap drawn",
       all, 255,
       [](Surface&, Painter& p) {
         static const std::vector<std::uint32_t> dot(4, 0xFF0000FFu);
         p.DrawBitmap(RECT{5, 2, 7, 4}, View(dot, 2, 2), RECT{0, 0, 2, 2}, Painter::Mode::Copy);
       }},
  };
  for (const Case& c : cases) {
    // The grey start matters for the smaller clear: the lower half stays grey, and a copy there
    // would lose it.
    Surface s(w, h, 0xFF808080u);
    Painter p = s.painter();
    p.FillRect(c.cleared, 0);
    c.between(s, p);
    // Taken after the step in between and before the drawing, so the reference blends over what is
    // really on the surface.
    std::vector<std::uint32_t> want = s.pixels;
    for (size_t i = 0; i < want.size(); ++i) want[i] = Painter::BlendPixelReference(img[i], want[i], c.opacity);
    ASSERT_TRUE(p.DrawBitmap(all, View(img, w, h), all, Painter::Mode::Blend, c.opacity));
    EXPECT_EQ(s.pixels, want) << c.name;
    // Drawn once, the pixels are no longer transparent: a second blend blends.
    for (size_t i = 0; i < want.size(); ++i) want[i] = Painter::BlendPixelReference(img[i], want[i], c.opacity);
    ASSERT_TRUE(p.DrawBitmap(all, View(img, w, h), all, Painter::Mode::Blend, c.opacity));
    EXPECT_EQ(s.pixels, want) << c.name << ", drawn twice";
  }
}

}  // namespace
