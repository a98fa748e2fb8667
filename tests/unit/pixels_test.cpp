// The pixel helpers against slow references written from their definitions,
// for every pair of bytes.
#include "platform/pixels.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::MulDiv255;
using platform::Premultiply;
using platform::PremultiplyPixel;
using platform::ScalePixel;
using platform::Unpremultiply;
using platform::UnpremultiplyPixel;

// The largest q with q * 255 <= c * a: c * a / 255 with the remainder dropped.
std::uint32_t SlowPremultiply(std::uint32_t c, std::uint32_t a) {
  std::uint32_t q = 0;
  while ((q + 1) * 255 <= c * a) ++q;
  return q;
}

// The integer nearest to c * 255 / a, halves up (the smallest q with
// c * 255 < q + 1/2 of a), at most 255; 0 for a = 0.
std::uint32_t SlowUnpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  std::uint32_t q = 0;
  while ((2 * q + 1) * a <= 2 * c * 255) ++q;
  return q < 255 ? q : 255;
}

TEST(PixelsTest, MulDiv255RoundsExactlyForAllBytes) {
  for (std::uint32_t x = 0; x < 256; ++x) {
    for (std::uint32_t a = 0; a < 256; ++a) {
      ASSERT_EQ(MulDiv255(x, a), (2 * x * a + 255) / 510) << x << " * " << a;
    }
  }
}

TEST(PixelsTest, ScalePixelScalesEveryChannelOnItsOwn) {
  // Four different values in the four channels, so that a carry from one
  // 16-bit lane into the next, or a mixed-up channel, shows.
  for (std::uint32_t v = 0; v < 256; ++v) {
    const std::uint32_t channels[4] = {v, 255 - v, (v * 7) & 0xFF, (v + 128) & 0xFF};  // B, G, R, A
    std::uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) pixel |= channels[c] << (8 * c);
    for (std::uint32_t a = 0; a < 256; ++a) {
      const std::uint32_t scaled = ScalePixel(pixel, a);
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ((scaled >> (8 * c)) & 0xFF, MulDiv255(channels[c], a)) << std::hex << pixel << " at " << a;
    }
  }
}

TEST(PixelsTest, PremultiplyDropsTheRemainderForAllBytes) {
  for (std::uint32_t c = 0; c < 256; ++c) {
    for (std::uint32_t a = 0; a < 256; ++a) ASSERT_EQ(Premultiply(c, a), SlowPremultiply(c, a)) << c << " at " << a;
  }
}

TEST(PixelsTest, UnpremultiplyRoundsToNearestAndClampsForAllBytes) {
  for (std::uint32_t c = 0; c < 256; ++c) {
    for (std::uint32_t a = 0; a < 256; ++a)
      ASSERT_EQ(Unpremultiply(c, a), SlowUnpremultiply(c, a)) << c << " at " << a;
  }
}

TEST(PixelsTest, WholePixelsKeepTheirChannelsInPlace) {
  struct Case {
    std::uint32_t straight, premultiplied;
  };
  const Case cases[] = {
      {0xFF102030, 0xFF102030},  // opaque: unchanged both ways
      {0x80FF8001, 0x80804000},  // 255 * 128 / 255 = 128, 128 * 128 / 255 = 64.25, 1 * 128 / 255 = 0.5 -> 0
      {0x00FFFFFF, 0x00000000},  // fully transparent: no colour left
      {0x01FFFFFF, 0x01010101},
  };
  for (const Case& c : cases) EXPECT_EQ(PremultiplyPixel(c.straight), c.premultiplied) << std::hex << c.straight;

  const Case back[] = {
      {0xFF102030, 0xFF102030},
      {0x80804020, 0x80402010},  // 0x40 * 255 / 128 = 127.5 -> 128
      {0x00000000, 0x00000000},
      {0x10FF0000, 0x10FF0000},  // a malformed channel above its alpha stops at 255
  };
  for (const Case& c : back) EXPECT_EQ(UnpremultiplyPixel(c.premultiplied), c.straight) << std::hex << c.premultiplied;
}

}  // namespace
