#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/headless/PngEncoder.h"
#include "platform/resources.h"
#include "ui/ImageTable.h"
#include "ui/Painter.h"
#include "ui/RenderEngine.h"

namespace {

using platform::headless::EncodePng;

// A window's images served from memory, counting the fetches (prefetches
// fetch on threads of their own).
struct Files {
  std::mutex lock;
  std::map<std::u16string, std::vector<unsigned char>> files;
  std::map<std::u16string, int> fetches;

  void Install(CImageTable& table) {
    table.SetFileFetcher([this](const CDuiString& name, std::vector<unsigned char>& bytes) {
      std::lock_guard<std::mutex> hold(lock);
      ++fetches[name.str()];
      auto it = files.find(name.str());
      if (it == files.end()) return false;
      bytes = it->second;
      return true;
    });
  }
  void Add(const std::u16string& name, int w, int h, const std::vector<std::uint32_t>& argb) {
    std::lock_guard<std::mutex> hold(lock);
    files[name] = EncodePng(w, h, argb);
  }
  int Fetches(const std::u16string& name) {
    std::lock_guard<std::mutex> hold(lock);
    return fetches[name];
  }
};

struct Surface {
  Surface(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int width, height;
  std::vector<std::uint32_t> pixels;
};

// Distinct opaque colours, one per pixel.
std::vector<std::uint32_t> Pattern(int w, int h) {
  std::vector<std::uint32_t> p(static_cast<size_t>(w) * h);
  for (int i = 0; i < w * h; ++i) p[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x030507 + 0x102030);
  return p;
}

class RenderTest : public testing::Test {
 protected:
  void SetUp() override { files.Install(table); }

  bool Draw(Surface& s, const RECT& control, LPCWSTR str) {
    return Draw(s, control, RECT{0, 0, s.width, s.height}, str);
  }
  bool Draw(Surface& s, const RECT& control, const RECT& paint, LPCWSTR str) {
    Painter painter(s.pixels.data(), s.width, s.height, s.width);
    return CRenderEngine::DrawImageString(painter, table, control, paint, str);
  }

  Files files;
  CImageTable table;
};

constexpr std::uint32_t kBack = 0xFF204060;

TEST_F(RenderTest, StripCellDrawnPixelForPixel) {
  const auto strip = Pattern(114, 18);
  files.Add(u"shuaxin.png", 114, 18, strip);
  Surface s(50, 30, kBack);
  ASSERT_TRUE(Draw(s, RECT{5, 3, 43, 21}, u"file='shuaxin.png' source='38,0,76,18'"));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 50; ++x) {
      const bool inside = x >= 5 && x < 43 && y >= 3 && y < 21;
      ASSERT_EQ(s.at(x, y), inside ? strip[(y - 3) * 114 + 38 + (x - 5)] : kBack) << x << "," << y;
    }
  }
}

TEST_F(RenderTest, OnlyThePaintedAreaChanges) {
  const auto img = Pattern(20, 10);
  files.Add(u"a.png", 20, 10, img);
  Surface s(20, 10, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 20, 10}, RECT{4, 2, 9, 7}, u"a.png"));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 4 && x < 9 && y >= 2 && y < 7;
      ASSERT_EQ(s.at(x, y), inside ? img[y * 20 + x] : kBack) << x << "," << y;
    }
  }
  // A paint area beside the control draws nothing, and does not fail.
  Surface t(20, 10, kBack);
  EXPECT_TRUE(Draw(t, RECT{0, 0, 5, 5}, RECT{10, 0, 20, 10}, u"a.png"));
  for (std::uint32_t px : t.pixels) ASSERT_EQ(px, kBack);
}

// A 6x6 nine-grid fixture with 2-pixel borders: each corner has its own
// pattern, each edge and the middle one colour, so stretching them must give
// that colour exactly.
std::vector<std::uint32_t> NineGridImage() {
  std::vector<std::uint32_t> img(36);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      const int col = x < 2 ? 0 : x < 4 ? 1 : 2, row = y < 2 ? 0 : y < 4 ? 1 : 2;
      std::uint32_t c = 0xFF000000u | static_cast<std::uint32_t>((row * 3 + col + 1) * 0x1C1C1C);
      if (col != 1 && row != 1) c += static_cast<std::uint32_t>((y % 2) * 2 + x % 2);  // corners vary
      img[y * 6 + x] = c;
    }
  }
  return img;
}

TEST_F(RenderTest, NineGridPieces) {
  const auto img = NineGridImage();
  files.Add(u"panel.png", 6, 6, img);
  for (bool hole : {false, true}) {
    Surface s(14, 12, kBack);
    ASSERT_TRUE(Draw(s, RECT{1, 1, 13, 11},
                     hole ? u"file='panel.png' corner='2,2,2,2' hole='true'" : u"file='panel.png' corner='2,2,2,2'"));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 14; ++x) {
        std::uint32_t want = kBack;
        if (x >= 1 && x < 13 && y >= 1 && y < 11) {
          const int dx = x - 1, dy = y - 1;  // 12x10 destination
          const int sx = dx < 2 ? dx : dx >= 10 ? dx - 6 : 2;
          const int sy = dy < 2 ? dy : dy >= 8 ? dy - 4 : 2;
          want = img[sy * 6 + sx];
          if (hole && dx >= 2 && dx < 10 && dy >= 2 && dy < 8) want = kBack;
        }
        ASSERT_EQ(s.at(x, y), want) << "hole " << hole << " at " << x << "," << y;
      }
    }
  }
}

TEST(RenderEngineTest, NineGridOfThePlayWindowBackground) {
  const auto pieces =
      CRenderEngine::NineGridPieces(RECT{0, 0, 1286, 768}, RECT{0, 0, 126, 101}, RECT{10, 32, 10, 10}, false);
  ASSERT_EQ(pieces.size(), 9u);
  auto find = [&](const RECT& dest) -> const ImagePiece* {
    for (const ImagePiece& p : pieces)
      if (ui::operator==(p.dest, dest)) return &p;
    return nullptr;
  };
  const ImagePiece* topLeft = find(RECT{0, 0, 10, 32});
  ASSERT_NE(topLeft, nullptr);
  EXPECT_TRUE(ui::operator==(topLeft->source, (RECT{0, 0, 10, 32})));
  const ImagePiece* top = find(RECT{10, 0, 1276, 32});
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(ui::operator==(top->source, (RECT{10, 0, 116, 32})));
  const ImagePiece* middle = find(RECT{10, 32, 1276, 758});
  ASSERT_NE(middle, nullptr);
  EXPECT_TRUE(middle->middle);
  EXPECT_TRUE(ui::operator==(middle->source, (RECT{10, 32, 116, 91})));
  EXPECT_EQ(CRenderEngine::NineGridPieces(RECT{0, 0, 9, 9}, RECT{0, 0, 3, 3}, RECT{0, 1, 0, 0}, true).size(), 1u);
}

TEST_F(RenderTest, MaskMakesAPixelTransparentAndTheImageBlended) {
  auto img = Pattern(3, 2);
  img[4] = 0xFFFF00FF;
  files.Add(u"m.png", 3, 2, img);
  Surface s(3, 2, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 3, 2}, u"file='m.png' mask='0xffff00ff'"));
  const TImageInfo* info = table.FindImage(u"m.png");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->hasAlpha);
  EXPECT_EQ(info->pixels[4], 0u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.pixels[i], i == 4 ? kBack : img[i]) << i;
}

TEST_F(RenderTest, OpaqueImageWithoutMaskMatchIsCopied) {
  // Half-transparent destination pixels show whether the image was copied
  // (replaced) or blended (an opaque source also replaces, but the has-alpha
  // flag tells the two apart).
  files.Add(u"o.png", 2, 1, {0xFF112233, 0xFF445566});
  Surface s(2, 1, 0x40404040);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"file='o.png' mask='0xffff00ff'"));
  EXPECT_FALSE(table.FindImage(u"o.png")->hasAlpha);
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{0xFF112233, 0xFF445566}));
}

TEST_F(RenderTest, DecodedPixelsArePremultipliedWithIntegerDivision) {
  files.Add(u"t.png", 4, 1, {0x80FF8001, 0x00FFFFFF, 0xFF102030, 0x01FFFFFF});
  const TImageInfo* info = table.GetImage(u"t.png");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->hasAlpha);
  // 255 * 128 / 255 = 128, 128 * 128 / 255 = 64.25 -> 64, 1 * 128 / 255 -> 0.
  EXPECT_EQ(info->pixels, (std::vector<std::uint32_t>{0x80804000, 0x00000000, 0xFF102030, 0x01010101}));
}

TEST_F(RenderTest, FadeBlendsAnOpaqueImage) {
  files.Add(u"red.png", 2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000));
  Surface half(2, 2, 0xFF0000FF);
  ASSERT_TRUE(Draw(half, RECT{0, 0, 2, 2}, u"file='red.png' fade='128'"));
  for (std::uint32_t px : half.pixels) EXPECT_EQ(px, 0xFF80007Fu);

  // At 255 the opaque image is copied, even over see-through pixels.
  Surface full(2, 2, 0x10101010);
  ASSERT_TRUE(Draw(full, RECT{0, 0, 2, 2}, u"file='red.png' fade='255'"));
  for (std::uint32_t px : full.pixels) EXPECT_EQ(px, 0xFFFF0000u);
}

TEST_F(RenderTest, LayeredWindowDrawsEveryImageBlended) {
  files.Add(u"red.png", 1, 1, {0xFFFF0000});
  files.Add(u"late.png", 1, 1, {0xFFFF0000});
  ASSERT_NE(table.GetImage(u"red.png"), nullptr);
  EXPECT_FALSE(table.FindImage(u"red.png")->hasAlpha);
  table.SetLayered(true);
  EXPECT_TRUE(table.FindImage(u"red.png")->hasAlpha);
  ASSERT_NE(table.GetImage(u"late.png"), nullptr);
  EXPECT_TRUE(table.FindImage(u"late.png")->hasAlpha);
  EXPECT_TRUE(table.AddImage(u"Logo.png", {0xFF00FF00}, 1, 1, false));
  EXPECT_TRUE(table.FindImage(u"Logo.png")->hasAlpha);
}

TEST_F(RenderTest, TilesStartTopLeftAndAreCutAtTheEdge) {
  // Middle source of 3x2 pixels tiled over 8x5: columns at 0, 3, 6 (the last
  // cut to 2 pixels), rows at 0, 2, 4 (the last cut to 1).
  const auto img = Pattern(3, 2);
  files.Add(u"tile.png", 3, 2, img);
  Surface s(10, 7, kBack);
  ASSERT_TRUE(Draw(s, RECT{1, 1, 9, 6}, u"file='tile.png' xtiled='true' ytiled='true'"));
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 1 && x < 9 && y >= 1 && y < 6;
      ASSERT_EQ(s.at(x, y), inside ? img[((y - 1) % 2) * 3 + (x - 1) % 3] : kBack) << x << "," << y;
    }
  }
}

TEST_F(RenderTest, ColumnsAreStretchedDownward) {
  // A one-row source tiled across and stretched to the full height.
  const auto img = Pattern(3, 1);
  files.Add(u"row.png", 3, 1, img);
  Surface s(8, 4, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 8, 4}, u"file='row.png' xtiled='true'"));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(s.at(x, y), img[x % 3]) << x << "," << y;
}

TEST_F(RenderTest, TilingAnEmptyMiddleDrawsNoMiddle) {
  files.Add(u"c.png", 4, 4, Pattern(4, 4));
  Surface s(10, 10, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 10, 10}, u"file='c.png' corner='2,2,2,2' xtiled='true'"));
  EXPECT_EQ(s.at(5, 5), kBack);
  EXPECT_NE(s.at(0, 0), kBack);
  EXPECT_NE(s.at(9, 9), kBack);
}

TEST_F(RenderTest, DestIsCutToTheControl) {
  // dest 2,2,100,100 on a 10x10 control at 3,3 leaves an 8x8 destination, so
  // the 8x8 image lands pixel for pixel.
  const auto img = Pattern(8, 8);
  files.Add(u"d.png", 8, 8, img);
  Surface s(20, 20, kBack);
  ASSERT_TRUE(Draw(s, RECT{3, 3, 13, 13}, u"file='d.png' dest='2,2,100,100'"));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 13 && y >= 5 && y < 13;
      ASSERT_EQ(s.at(x, y), inside ? img[(y - 5) * 8 + (x - 5)] : kBack) << x << "," << y;
    }
  }
  // A destination right of the control draws nothing.
  Surface t(20, 20, kBack);
  ASSERT_TRUE(Draw(t, RECT{3, 3, 13, 13}, u"file='d.png' dest='10,0,18,8'"));
  for (std::uint32_t px : t.pixels) ASSERT_EQ(px, kBack);
}

TEST_F(RenderTest, SourceIsCutToTheImage) {
  const auto img = Pattern(4, 3);
  files.Add(u"s.png", 4, 3, img);
  const std::pair<LPCWSTR, RECT> cases[] = {
      {u"file='s.png' source='0,0,100,100'", RECT{0, 0, 4, 3}},  // cut to 4x3: pixel for pixel
      {u"file='s.png' source='-5,-5,4,3'", RECT{0, 0, 4, 3}},
      {u"file='s.png' source='2,1,9,9'", RECT{2, 1, 4, 3}},
  };
  for (const auto& [str, src] : cases) {
    const int w = src.right - src.left, h = src.bottom - src.top;
    Surface s(w, h, kBack);
    ASSERT_TRUE(Draw(s, RECT{0, 0, w, h}, str));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(s.at(x, y), img[(src.top + y) * 4 + src.left + x]);
  }
  // A source that lies wholly outside the image, or is inverted, draws nothing.
  for (LPCWSTR str : {u"file='s.png' source='10,0,20,3'", u"file='s.png' source='3,0,1,3'"}) {
    Surface s(4, 3, kBack);
    EXPECT_TRUE(Draw(s, RECT{0, 0, 4, 3}, str));
    for (std::uint32_t px : s.pixels) ASSERT_EQ(px, kBack);
  }
}

TEST_F(RenderTest, CornersWiderThanTheSourceStayInsideIt) {
  // The middle cell of a strip with corners wider than the cell: pieces that
  // would read the neighbouring cells are left out.
  std::vector<std::uint32_t> strip(9 * 3, 0xFFFF0000);
  for (int y = 0; y < 3; ++y)
    for (int x = 3; x < 6; ++x) strip[y * 9 + x] = 0xFF00FF00;
  files.Add(u"strip.png", 9, 3, strip);
  Surface s(12, 12, kBack);
  EXPECT_TRUE(Draw(s, RECT{0, 0, 12, 12}, u"file='strip.png' source='3,0,6,3' corner='5,5,5,5'"));
  for (std::uint32_t px : s.pixels) ASSERT_NE(px, 0xFFFF0000u);
}

TEST_F(RenderTest, StringWithoutAnImageNameDrawsNothing) {
  Surface s(4, 4, kBack);
  EXPECT_FALSE(Draw(s, RECT{0, 0, 4, 4}, u"mask='0xffff00ff' corner='4,4,2,2'"));
  EXPECT_EQ(files.fetches[u"mask='0xffff00ff' corner='4,4,2,2'"], 1);
  for (std::uint32_t px : s.pixels) ASSERT_EQ(px, kBack);
  EXPECT_TRUE(Draw(s, RECT{0, 0, 4, 4}, u""));
}

TEST_F(RenderTest, FirstMaskWinsAndImagesLoadOnce) {
  files.Add(u"k.png", 2, 1, {0xFFFF00FF, 0xFFFFFFFF});
  Surface s(2, 1, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"file='k.png' mask='0xffff00ff'"));
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"file='k.png' mask='0xffffffff'"));
  EXPECT_EQ(files.fetches[u"k.png"], 1);
  const TImageInfo* info = table.FindImage(u"k.png");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->mask, 0xffff00ffu);
  EXPECT_EQ(info->pixels, (std::vector<std::uint32_t>{0, 0xFFFFFFFF}));
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{kBack, 0xFFFFFFFF}));
  // Names are exact: another spelling is another image.
  EXPECT_EQ(table.GetImage(u"K.png"), nullptr);
}

TEST_F(RenderTest, FailedLoadsAreTriedAgain) {
  Surface s(2, 2, kBack);
  EXPECT_FALSE(Draw(s, RECT{0, 0, 2, 2}, u"file='late.png'"));
  files.files[u"broken.png"] = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(Draw(s, RECT{0, 0, 2, 2}, u"file='broken.png'"));
  // A 16-bit netpbm image is no skin format and is refused, not misread.
  const char pgm16[] = "P5\n5\n4\n5458\n~.";
  files.files[u"deep.pgm"] = std::vector<unsigned char>(pgm16, pgm16 + sizeof pgm16);
  EXPECT_FALSE(Draw(s, RECT{0, 0, 2, 2}, u"file='deep.pgm'"));
  EXPECT_EQ(table.GetCount(), 0u);
  files.Add(u"late.png", 1, 1, {0xFF0000FF});
  EXPECT_TRUE(Draw(s, RECT{0, 0, 2, 2}, u"file='late.png'"));
  EXPECT_EQ(files.fetches[u"late.png"], 2);
  for (std::uint32_t px : s.pixels) EXPECT_EQ(px, 0xFF0000FFu);
}

// A prefetch is used only by the draw that asks for what it decoded; any
// other draw loads the file as if nothing had been prefetched.
TEST_F(RenderTest, PrefetchedImagesServeOnlyTheSameFileAndMask) {
  files.Add(u"k.png", 2, 1, {0xFFFF00FF, 0xFFFFFFFF});
  files.Add(u"j.png", 2, 1, {0xFFFF00FF, 0xFFFFFFFF});
  table.Prefetch(u"k.png", 0xffff00ff);
  table.Prefetch(u"k.png", 0xffff00ff);  // already on its way
  table.Prefetch(u"j.png", 0xffff00ff);
  table.Prefetch(u"gone.png", 0);
  Surface s(2, 1, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"file='k.png' mask='0xffff00ff'"));
  EXPECT_EQ(files.Fetches(u"k.png"), 1);
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{kBack, 0xFFFFFFFF}));
  // Another mask: decoded again with the mask the draw names.
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"file='j.png'"));
  EXPECT_EQ(files.Fetches(u"j.png"), 2);
  EXPECT_EQ(table.FindImage(u"j.png")->mask, 0u);
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{0xFFFF00FF, 0xFFFFFFFF}));
  // A file missing when prefetched is looked for again when next asked for.
  EXPECT_EQ(table.GetImage(u"gone.png"), nullptr);
  files.Add(u"gone.png", 1, 1, {0xFF0000FF});
  ASSERT_TRUE(Draw(s, RECT{0, 0, 1, 1}, u"file='gone.png'"));
  EXPECT_EQ(files.Fetches(u"gone.png"), 3);  // the prefetch, the ask, the draw
  EXPECT_EQ(s.pixels[0], 0xFF0000FFu);
  // A table that goes away with a prefetch on its way waits for it.
  CImageTable other;
  files.Install(other);
  other.Prefetch(u"k.png", 0);
}

TEST_F(RenderTest, RegisteredImagesDrawAndAreNeverReplaced) {
  EXPECT_TRUE(table.AddImage(u"Logo.png", {0xFF010203, 0x80400000, 0, 0xFF0A0B0C}, 2, 2, true));
  EXPECT_FALSE(table.AddImage(u"Logo.png", {0xFFFFFFFF}, 1, 1, false));
  EXPECT_FALSE(table.AddImage(u"short.png", {0xFFFFFFFF}, 2, 2, false));
  EXPECT_FALSE(table.AddImage(u"", {0xFFFFFFFF}, 1, 1, false));
  Surface s(2, 2, 0xFF0000FF);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 2}, u"Logo.png"));
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{0xFF010203, 0xFF40007F, 0xFF0000FF, 0xFF0A0B0C}));
  EXPECT_EQ(files.fetches.count(u"Logo.png"), 0u);
}

// A hidden window gives back the pixels of decoded images; the next draw
// decodes them again as first loaded (same mask), registered ones stay.
TEST_F(RenderTest, ReleasedPixelsAreDecodedAgainAsFirstLoaded) {
  files.Add(u"k.png", 2, 1, {0xFFFF00FF, 0xFFFFFFFF});
  ASSERT_TRUE(table.AddImage(u"Logo.png", {0xFF010203}, 1, 1, false));
  Surface s(2, 1, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"file='k.png' mask='0xffff00ff'"));
  table.ReleaseDecodedPixels();
  EXPECT_TRUE(table.FindImage(u"k.png")->pixels.empty());
  EXPECT_EQ(table.FindImage(u"Logo.png")->pixels, (std::vector<std::uint32_t>{0xFF010203}));

  Surface again(2, 1, kBack);
  ASSERT_TRUE(Draw(again, RECT{0, 0, 2, 1}, u"file='k.png'"));
  EXPECT_EQ(files.fetches[u"k.png"], 2);
  EXPECT_EQ(again.pixels, s.pixels) << "decoded with the first mask";
  EXPECT_EQ(table.FindImage(u"k.png")->mask, 0xffff00ffu);

  // A file gone meanwhile: nothing is drawn and nothing empty is kept.
  table.ReleaseDecodedPixels();
  files.files.erase(u"k.png");
  EXPECT_FALSE(Draw(again, RECT{0, 0, 2, 1}, u"file='k.png'"));
  EXPECT_EQ(table.FindImage(u"k.png"), nullptr);
  EXPECT_EQ(table.GetCount(), 1u);
}

TEST_F(RenderTest, SeveralImagesInOneString) {
  files.Add(u"a.png", 1, 1, {0xFFFF0000});
  files.Add(u"b.png", 1, 1, {0xFF00FF00});
  Surface s(4, 1, kBack);
  ASSERT_TRUE(Draw(s, RECT{0, 0, 4, 1}, u"file='a.png' dest='0,0,2,1' file='b.png' dest='2,0,3,1'"));
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF00FF00, kBack}));
}

TEST_F(RenderTest, ResourceImagesComeFromTheExecutable) {
  const auto png = EncodePng(2, 1, {0xFF112233, 0xFF445566});
  const platform::ResourceEntry entries[] = {{u"PNG", 0, nullptr, 101, 0, png.data(), png.size()}};
  const platform::ResourceTable resources{entries, 1};
  platform::OverrideResources(&resources);
  Surface s(2, 1, kBack);
  EXPECT_FALSE(Draw(s, RECT{0, 0, 2, 1}, u"res='x101' restype='PNG'"));  // the id must come first
  EXPECT_FALSE(Draw(s, RECT{0, 0, 2, 1}, u"res='102' restype='PNG'"));
  EXPECT_FALSE(Draw(s, RECT{0, 0, 2, 1}, u"res='101' restype='JPG'"));
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{kBack, kBack}));
  EXPECT_TRUE(Draw(s, RECT{0, 0, 2, 1}, u"res='101' restype='png'"));
  platform::OverrideResources(nullptr);
  EXPECT_EQ(s.pixels, (std::vector<std::uint32_t>{0xFF112233, 0xFF445566}));
  EXPECT_EQ(table.FindImage(u"101")->resType, u"png");
  EXPECT_TRUE(files.fetches.empty());  // resource images never ask for files
}

TEST(ImageTableTest, RefusesAbsurdSizes) {
  // A PNG header claiming 100000 x 100000 pixels must be refused before any
  // pixel memory is taken.
  std::vector<unsigned char> png = EncodePng(1, 1, {0xFFFFFFFF});
  png[16] = 0x00, png[17] = 0x01, png[18] = 0x86, png[19] = 0xA0;  // width
  png[20] = 0x00, png[21] = 0x01, png[22] = 0x86, png[23] = 0xA0;  // height
  EXPECT_EQ(CImageTable::DecodeImage(png.data(), png.size(), 0), nullptr);
  EXPECT_EQ(CImageTable::DecodeImage(nullptr, 0, 0), nullptr);
}

}  // namespace
