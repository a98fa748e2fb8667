// The only translation unit with stb_image_write's implementation; static,
// so that nothing else in a program can clash with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "platform/headless/PngEncoder.h"

namespace platform::headless {

std::vector<unsigned char> EncodePng(int width, int height, const std::vector<std::uint32_t>& argb) {
  std::vector<unsigned char> png;
  // Both factors are widened before multiplying, so large sizes do not overflow int.
  if (width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return png;
  std::vector<unsigned char> rgba;
  rgba.reserve(argb.size() * 4);
  for (const std::uint32_t p : argb) {
    // Shifts fix the R, G, B, A byte order on any machine: 0x80FF4020 becomes FF 40 20 80.
    rgba.insert(rgba.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
  }
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  // Rows are packed, so the stride is four bytes per pixel. A failed write clears partial output
  // and gives the same empty result as mismatched sizes.
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) png.clear();
  return png;
}

}  // namespace platform::headless
