// The one place that decodes image files: stb_image, compiled privately into
// this library so that other users of stb elsewhere in the program cannot
// clash with it.
#pragma once

#include <cstddef>
#include <memory>

// Decoded pixels: 8-bit R, G, B, A bytes, top row first, as the decoder
// allocated them (no copy: a fresh buffer of a skin's size costs page faults
// by the hundred).
struct RgbaPixels {
  struct Free {
    void operator()(unsigned char* bytes) const;
  };
  std::unique_ptr<unsigned char, Free> bytes;
  int width = 0;
  int height = 0;
};

// Decodes PNG, BMP, JPEG, GIF and TGA. Images whose width or height exceeds
// maxSide or whose pixel count exceeds maxPixels are refused before any
// pixel memory is allocated; a refusal or a broken file gives no bytes.
RgbaPixels DecodeImageRgba(const unsigned char* data, std::size_t size, int maxSide, std::size_t maxPixels);
