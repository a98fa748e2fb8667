/*
 * Saves a window's surface as a PNG file, converting its premultiplied pixels first because PNG
 * stores colour without alpha multiplied in.
 */
#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/headless/HeadlessPresenter.h"
#include "platform/headless/PngEncoder.h"
#include "platform/pixels.h"

namespace platform::headless {

bool SaveWindowPng(HWND hwnd, const std::string& path) {
  const Surface* surface = GetWindowSurface(hwnd);
  if (!surface || surface->width <= 0 || surface->height <= 0) return false;
  std::vector<std::uint32_t> straight(surface->pixels.size());
  std::transform(surface->pixels.begin(), surface->pixels.end(), straight.begin(), UnpremultiplyPixel);
  const std::vector<unsigned char> png = EncodePng(surface->width, surface->height, straight);
  if (png.empty()) return false;
  // Opened only once there is data to write, since trunc empties an existing file. A failed open
  // also makes the final stream check false.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(file);
}

}  // namespace platform::headless
