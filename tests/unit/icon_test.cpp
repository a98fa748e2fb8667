// Icons from an .ico file in the resources: choosing the image, decoding DIB
// and PNG images, scaling, and the icon's bitmap for the UI kit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/headless/PngEncoder.h"
#include "platform/presenter.h"
#include "platform/resources.h"
#include "platform/win32.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, because the multi-byte fields of ICO and DIB data are little-endian.
void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
// Sends the low half first, so 40 comes out as the bytes 28 00 00 00.
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An icon image: colour given top row first as 0xAARRGGBB (straight alpha),
// mask as true for transparent.
struct Picture {
  int width, height;
  std::function<std::uint32_t(int x, int y)> color;
  std::function<bool(int x, int y)> masked = [](int, int) { return false; };
};

// Builds an image as an .ico stores it: a 40-byte header with no file header before it, then the
// colour rows, then a 1-bit mask. Both blocks run from the bottom row up, which is why the two row
// loops count down. With 24 bits per pixel the alpha of the colour is dropped.
Bytes Dib(const Picture& p, int bpp) {
  Bytes b;
  Put32(b, 40);
  Put32(b, p.width);
  // The header counts colour rows and mask rows together, so a 16-row picture stores 32.
  Put32(b, p.height * 2);
  Put16(b, 1);
  Put16(b, bpp);
  // These fields stay zero for an uncompressed image without a palette. The first of them, at byte
  // 16 of the header, is the compression field that the "compressed" case below changes.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Rows are padded to a multiple of 4 bytes. Eight pixels at 24 bits are 192 bits, giving 24
  // bytes; the mask row of the same picture needs 1 byte and takes 4.
  const size_t colorStride = (p.width * bpp + 31) / 32 * 4;
  const size_t maskStride = (p.width + 31) / 32 * 4;
  for (int row = p.height - 1; row >= 0; --row) {
    Bytes line;
    for (int x = 0; x < p.width; ++x) {
      std::uint32_t c = p.color(x, row);
      line.push_back(c & 0xFF);
      line.push_back((c >> 8) & 0xFF);
      line.push_back((c >> 16) & 0xFF);
      if (bpp == 32) line.push_back(c >> 24);
    }
    line.resize(colorStride, 0);
    b.insert(b.end(), line.begin(), line.end());
  }
  for (int row = p.height - 1; row >= 0; --row) {
    Bytes line(maskStride, 0);
    // The leftmost pixel is the highest bit of its byte: x = 0 sets 0x80 in byte 0 and x = 9 sets
    // 0x40 in byte 1.
    for (int x = 0; x < p.width; ++x)
      if (p.masked(x, row)) line[x / 8] |= 0x80 >> (x % 8);
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

// The encoder gets the rows from the top down, unlike the DIB, and the picture's mask is not used
// here.
Bytes Png(const Picture& p) {
  std::vector<std::uint32_t> argb;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) argb.push_back(p.color(x, y));
  return platform::headless::EncodePng(p.width, p.height, argb);
}

struct Image {
  int width, height, bpp;
  Bytes data;
};

// Lays out a 6-byte header, one 16-byte directory entry per image, and then the image data in the
// same order as the entries. The offsets are only right while both loops walk the images in that
// order.
Bytes Ico(const std::vector<Image>& images) {
  Bytes b;
  Put16(b, 0);
  // Type 1 marks an icon file; the "cursor file" case turns it into 2.
  Put16(b, 1);
  Put16(b, images.size());
  // Image data starts behind the whole directory: at byte 22 for one image, at byte 54 for three.
  std::uint32_t offset = 6 + 16 * images.size();
  for (const Image& i : images) {
    // The size field is a single byte, in which 0 stands for 256.
    b.push_back(i.width >= 256 ? 0 : i.width);
    b.push_back(i.height >= 256 ? 0 : i.height);
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, i.bpp);
    Put32(b, i.data.size());
    Put32(b, offset);
    offset += i.data.size();
  }
  for (const Image& i : images) b.insert(b.end(), i.data.begin(), i.data.end());
  return b;
}

// Top half opaque red, bottom half blue at half opacity: shows the row order.
const Picture kSixteen{16, 16, [](int, int y) { return y < 8 ? 0xFFFF0000u : 0x800000FFu; }};
const Picture kGreen{32, 32, [](int, int) { return 0xFF00FF00u; }};
// The colour has alpha 0 on purpose. Written at 24 bits it loses that byte, so the expected
// opacity can only come from the mask, which hides just the top left pixel.
const Picture kMasked{8, 8, [](int, int) { return 0x000A141Eu; }, [](int x, int y) { return x == 0 && y == 0; }};

class IconTest : public ::testing::Test {
 protected:
  // The entry points into ico_ and the table points at the entry, so all three are members that
  // outlive the override. Calling this again swaps the bytes and rebuilds both links.
  void Use(Bytes ico) {
    ico_ = std::move(ico);
    entry_ = {nullptr, 14, nullptr, 103, 2052, ico_.data(), ico_.size()};
    table_ = {&entry_, 1};
    platform::OverrideResources(&table_);
  }
  // Drops the override before the fixture is destroyed, so no later lookup follows a pointer into
  // it.
  void TearDown() override { platform::OverrideResources(nullptr); }

  HICON Load(int cx, int cy) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(103), IMAGE_ICON, cx, cy, LR_DEFAULTCOLOR));
  }

  static platform::IconImage Pixels(HICON icon) {
    platform::IconImage image;
    EXPECT_TRUE(platform::GetIconImage(icon, &image));
    return image;
  }

  Bytes ico_;
  platform::ResourceEntry entry_{};
  platform::ResourceTable table_{};
};

std::uint32_t At(const platform::IconImage& image, int x, int y) { return image.pixels[y * image.width + x]; }

// Compares the four channels one by one. A difference of 1 in alpha would be 0x01000000 in the
// whole value, which no single tolerance could cover.
void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), tolerance)
        << std::hex << actual << " vs " << expected;
}

// The three images differ in size, encoding and colour, so the pixels show which one was chosen. A
// request for 0x0 is expected to give the 32x32 image.
TEST_F(IconTest, PicksAndDecodesTheImageForTheSize) {
  Use(Ico({{32, 32, 32, Png(kGreen)}, {16, 16, 32, Dib(kSixteen, 32)}, {8, 8, 24, Dib(kMasked, 24)}}));
  struct Case {
    int cx, cy;
    int width, height;
    std::function<void(const platform::IconImage&)> check;
  } cases[] = {
      {16, 16, 16, 16,
       [](const platform::IconImage& i) {
         EXPECT_EQ(At(i, 3, 0), 0xFFFF0000u);
         // Blue 255 at alpha 128 is stored as 255 * 128 / 255 = 128, hence 0x80 in both channels.
         EXPECT_EQ(At(i, 3, 15), 0x80000080u) << "premultiplied, bottom rows last";
       }},
      {0, 0, 32, 32, [](const platform::IconImage& i) { EXPECT_EQ(At(i, 5, 5), 0xFF00FF00u); }},
      {32, 32, 32, 32, [](const platform::IconImage& i) { EXPECT_EQ(At(i, 31, 31), 0xFF00FF00u); }},
      {8, 8, 8, 8,
       [](const platform::IconImage& i) {
         EXPECT_EQ(At(i, 0, 0), 0u) << "masked";
         EXPECT_EQ(At(i, 1, 0), 0xFF0A141Eu);
       }},
      // No exact size: the smallest larger image is scaled down.
      {12, 12, 12, 12,
       [](const platform::IconImage& i) {
         // Red proves that the 16x16 image was the source, as the 8x8 one would give 0A141E. The
         // tolerance leaves room for rounding in the scaler.
         ExpectNear(At(i, 6, 0), 0xFFFF0000u, 2);
         ExpectNear(At(i, 6, 11), 0x80000080u, 2);
       }},
      // Larger than all: the largest is scaled up.
      {48, 48, 48, 48, [](const platform::IconImage& i) { ExpectNear(At(i, 47, 0), 0xFF00FF00u, 1); }},
      {20, 10, 20, 10, [](const platform::IconImage& i) { ExpectNear(At(i, 10, 5), 0xFF00FF00u, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy);
    HICON icon = Load(c.cx, c.cy);
    ASSERT_NE(icon, nullptr);
    platform::IconImage image = Pixels(icon);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // This has to stop the test on failure, because the check below indexes into the pixels.
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.width * c.height));
    c.check(image);
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

// An old-style 32-bit image has no alpha of its own; its mask says what is
// transparent.
TEST_F(IconTest, ThirtyTwoBitImageWithoutAlphaUsesItsMask) {
  // Alpha is 0 in all pixels and the mask hides columns 2 and 3, so column 0 must become opaque
  // and column 3 must become zero, colour included.
  Picture noAlpha{4, 4, [](int, int) { return 0x00102030u; }, [](int x, int) { return x >= 2; }};
  Use(Ico({{4, 4, 32, Dib(noAlpha, 32)}}));
  HICON icon = Load(0, 0);
  ASSERT_NE(icon, nullptr);
  platform::IconImage image = Pixels(icon);
  EXPECT_EQ(At(image, 0, 0), 0xFF102030u);
  EXPECT_EQ(At(image, 3, 0), 0u);
  DestroyIcon(icon);
}

TEST_F(IconTest, RefusesBrokenFiles) {
  const Bytes good = Ico({{16, 16, 32, Dib(kSixteen, 32)}});
  struct Case {
    const char* what;
    // Offsets count from the file layout: bytes 6 to 21 are the directory entry and the DIB header
    // starts at 22. Setting the third byte of the entry's offset field turns 22 into 0x7F0016, and
    // the third byte of the DIB width turns 16 into 0x7F0010.
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"cut in the directory", [](Bytes& b) { b.resize(10); }},
      {"cut in the image", [](Bytes& b) { b.resize(b.size() - 200); }},
      {"cursor file", [](Bytes& b) { b[2] = 2; }},
      {"offset past the end", [](Bytes& b) { b[6 + 12 + 2] = 0x7F; }},
      {"huge width", [](Bytes& b) { b[22 + 6] = 0x7F; }},
      {"compressed", [](Bytes& b) { b[22 + 16] = 1; }},
      {"bad png", [](Bytes& b) {
         const unsigned char sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
         // Overwrites the first 8 bytes of the DIB header, so the data has a PNG signature with no
         // PNG chunks behind it.
         std::copy(std::begin(sig), std::end(sig), b.begin() + 22);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.damage(bad);
    Use(bad);
    EXPECT_EQ(Load(16, 16), nullptr);
  }
  // The file is intact again, so these refusals come from the arguments alone: no module, an
  // unknown id, and a type other than icon.
  Use(good);
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(103), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_EQ(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(104), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_EQ(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(103), 0, 16, 16, 0), nullptr);
}

// The UI kit turns an icon into a bitmap through GetIconInfo.
TEST_F(IconTest, IconInfoGivesTheColourBitmap) {
  Use(Ico({{16, 16, 32, Dib(kSixteen, 32)}}));
  HICON icon = Load(16, 16);
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  BITMAP color{}, mask{};
  ASSERT_EQ(GetObjectW(info.hbmColor, sizeof(color), &color), static_cast<int>(sizeof(BITMAP)));
  ASSERT_EQ(GetObjectW(info.hbmMask, sizeof(mask), &mask), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(color.bmWidth, 16);
  EXPECT_EQ(color.bmHeight, 16);
  EXPECT_EQ(color.bmBitsPixel, 32);
  EXPECT_EQ(mask.bmBitsPixel, 1);
  const platform::IconImage image = Pixels(icon);
  const auto* bits = static_cast<const std::uint32_t*>(color.bmBits);
  ASSERT_NE(bits, nullptr);
  // A row is 16 * 4 = 64 bytes with no padding, so the bitmap can be compared with the pixels as
  // one run.
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), bits)) << "top-down, premultiplied";
  // The bitmaps from GetIconInfo belong to the caller, who has to delete them separately from the
  // icon.
  EXPECT_TRUE(DeleteObject(info.hbmColor));
  EXPECT_TRUE(DeleteObject(info.hbmMask));

  EXPECT_TRUE(DestroyIcon(icon));
  // A destroyed handle must stay refused, both by a second destroy and by the two functions that
  // read icons.
  EXPECT_FALSE(DestroyIcon(icon));
  platform::IconImage gone;
  EXPECT_FALSE(platform::GetIconImage(icon, &gone));
  EXPECT_FALSE(GetIconInfo(icon, &info));
}

}  // namespace
