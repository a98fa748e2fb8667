/*
 * Compiles stb_image into this source file with static linkage and wraps it in a single decode
 * call. The image header is probed first and its dimensions are held against the caller's limits;
 * then the pixels are decoded and handed over in an owner that releases them through the library.
 */
#include "ui/StbImage.h"

#include <climits>
#include <cstdint>

#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Not skin formats. The netpbm reader of the packaged stb_image also writes
// 16-bit samples into an 8-bit buffer (a heap overflow on a 16-bit image).
#define STBI_NO_PNM
#define STBI_NO_PSD
#define STBI_NO_PIC
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The buffer comes from stb_image's allocator, so it must go back through stbi_image_free, not
// delete.
void RgbaPixels::Free::operator()(unsigned char* bytes) const { stbi_image_free(bytes); }

RgbaPixels DecodeImageRgba(const unsigned char* data, std::size_t size, int maxSide, std::size_t maxPixels) {
  RgbaPixels out;
  // stb_image takes the length as an int, so a larger size could not be passed intact.
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return out;
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return out;
  // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
  auto fits = [&](int cw, int ch) {
    return cw > 0 && ch > 0 && cw <= maxSide && ch <= maxSide &&
           static_cast<std::uint64_t>(cw) * static_cast<std::uint64_t>(ch) <= maxPixels;
  };
  if (!fits(w, h)) return out;
  // The final 4 forces RGBA output whatever the file holds; channels still receives the file's own
  // count.
  out.bytes.reset(stbi_load_from_memory(data, length, &w, &h, &channels, 4));
  if (!out.bytes || !fits(w, h)) {
    out.bytes.reset();
    return out;
  }
  out.width = w;
  out.height = h;
  return out;
}
