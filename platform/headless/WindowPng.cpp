// The only translation unit with stb_image_write's implementation in this
// library; static, so a test that also compiles it links without clashes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <vector>

#include "platform/headless/HeadlessPresenter.h"

namespace platform::headless {

bool SaveWindowPng(HWND hwnd, const std::string& path) {
  const Surface* surface = GetWindowSurface(hwnd);
  if (!surface || surface->width <= 0 || surface->height <= 0) return false;
  std::vector<unsigned char> rgba(surface->pixels.size() * 4);
  for (std::size_t i = 0; i < surface->pixels.size(); ++i) {
    const std::uint32_t p = surface->pixels[i];
    const unsigned a = p >> 24;
    auto channel = [a](unsigned c) {
      return static_cast<unsigned char>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
    };
    rgba[i * 4 + 0] = channel((p >> 16) & 0xFF);
    rgba[i * 4 + 1] = channel((p >> 8) & 0xFF);
    rgba[i * 4 + 2] = channel(p & 0xFF);
    rgba[i * 4 + 3] = static_cast<unsigned char>(a);
  }
  return stbi_write_png(path.c_str(), surface->width, surface->height, 4, rgba.data(), surface->width * 4) != 0;
}

}  // namespace platform::headless
