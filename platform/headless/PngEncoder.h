// PNG files of the headless presenter, the tests and the tools.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::headless {

// The PNG file bytes of width x height straight-alpha 0xAARRGGBB pixels, top
// row first; empty when the sizes do not match the pixels.
std::vector<unsigned char> EncodePng(int width, int height, const std::vector<std::uint32_t>& argb);

}  // namespace platform::headless
