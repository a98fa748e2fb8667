// The one place that decodes image files: stb_image, compiled privately into
// this library so that other users of stb elsewhere in the program cannot
// clash with it.
#pragma once

#include <cstddef>
#include <vector>

// Decodes PNG, BMP, JPEG, GIF and TGA into 8-bit
// R, G, B, A bytes, top row first. Images whose width or height exceeds
// maxSide or whose pixel count exceeds maxPixels are refused before any
// pixel memory is allocated.
bool DecodeImageRgba(const unsigned char* data, std::size_t size, int maxSide, std::size_t maxPixels,
                     std::vector<unsigned char>& rgba, int& width, int& height);
