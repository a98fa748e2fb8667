// Pixel arithmetic of the program's one pixel convention: 32-bit words
// 0xAARRGGBB whose colour is premultiplied by their alpha. Images are
// premultiplied once when they are decoded, drawn and blended in that form,
// and turned back into straight alpha only where they leave the program (a
// PNG file, a tray icon, a window shape). Every helper is exact integer
// arithmetic, checked against a slow reference for every pair of bytes.
#pragma once

#include <cstdint>

namespace platform {

// x * a / 255 rounded to the nearest integer, for bytes x and a.
constexpr std::uint32_t MulDiv255(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Every channel of a premultiplied pixel, alpha included, multiplied by
// a / 255 and rounded: the pixel at opacity a. Two channels at a time, each
// in its own 16-bit lane.
constexpr std::uint32_t ScalePixel(std::uint32_t p, std::uint32_t a) {
  std::uint32_t rb = (p & 0x00ff00ffu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
  std::uint32_t ag = ((p >> 8) & 0x00ff00ffu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
  return rb | ag;
}

// A straight colour channel premultiplied by alpha a: c * a / 255 with the
// remainder dropped, the rule of the image decoders (a colour at full alpha
// stays as it is).
constexpr std::uint32_t Premultiply(std::uint32_t c, std::uint32_t a) { return c * a / 255; }

// A straight 0xAARRGGBB pixel in premultiplied form.
constexpr std::uint32_t PremultiplyPixel(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  if (a == 255) return argb;
  return (a << 24) | (Premultiply((argb >> 16) & 0xFF, a) << 16) | (Premultiply((argb >> 8) & 0xFF, a) << 8) |
         Premultiply(argb & 0xFF, a);
}

// A premultiplied channel back to straight: c * 255 / a rounded to the
// nearest integer (halves up); 0 where alpha is 0, and at most 255 for a
// malformed channel larger than its alpha.
constexpr std::uint32_t Unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  const std::uint32_t straight = (c * 255 + a / 2) / a;
  return straight < 255 ? straight : 255;
}

// A premultiplied pixel as straight 0xAARRGGBB.
constexpr std::uint32_t UnpremultiplyPixel(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 255) return p;
  return (a << 24) | (Unpremultiply((p >> 16) & 0xFF, a) << 16) | (Unpremultiply((p >> 8) & 0xFF, a) << 8) |
         Unpremultiply(p & 0xFF, a);
}

}  // namespace platform
