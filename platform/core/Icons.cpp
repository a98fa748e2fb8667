// Icons from the resources. The icon group resource holds a whole .ico file:
// a directory of images, each a classic DIB (colour rows and an AND mask,
// bottom-up) or a PNG. One image is picked for the asked size, decoded,
// premultiplied and scaled smoothly to that size.
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/GdiObjects.h"
#include "platform/core/Kernel.h"
#include "platform/pixels.h"
#include "platform/presenter.h"

// stb_image's implementation is compiled into this file alone, with internal
// linkage and PNG only, so it cannot meet the one the UI kit compiles.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace platform::core {
namespace {

constexpr int kMaxIconSide = 1024;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB32, top row first
};

std::uint32_t Read32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool DecodePng(const unsigned char* data, size_t size, Image* out) {
  int w, h, channels;
  stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (rgba == nullptr) return false;
  out->width = w;
  out->height = h;
  out->pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    const stbi_uc* p = rgba + i * 4;
    out->pixels[i] = PremultiplyPixel((static_cast<std::uint32_t>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
  }
  stbi_image_free(rgba);
  return true;
}

// A DIB image of an icon: BITMAPINFOHEADER with the height of colour rows
// and mask rows together, a palette up to 8 bits per pixel, the colour rows,
// then the 1-bit AND mask where 1 is transparent.
bool DecodeDib(const unsigned char* data, size_t size, Image* out) {
  if (size < 40) return false;
  const std::uint32_t headerSize = Read32(data);
  const std::int32_t width = static_cast<std::int32_t>(Read32(data + 4));
  const std::int32_t doubleHeight = static_cast<std::int32_t>(Read32(data + 8));
  const unsigned bpp = Read16(data + 14);
  const std::uint32_t compression = Read32(data + 16);
  const std::uint32_t colorsUsed = Read32(data + 32);
  if (headerSize < 40 || headerSize > size || compression != 0 || width <= 0 || width > kMaxIconSide ||
      doubleHeight <= 0 || doubleHeight / 2 > kMaxIconSide || doubleHeight < 2)
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  const int height = doubleHeight / 2;
  const size_t paletteCount = bpp <= 8 ? (colorsUsed ? colorsUsed : 1u << bpp) : 0;
  if (paletteCount > 256) return false;
  const size_t colorStride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t paletteAt = headerSize;
  const size_t colorAt = paletteAt + paletteCount * 4;
  const size_t maskAt = colorAt + colorStride * height;
  if (maskAt > size) return false;
  // A 32-bit image carries its own alpha and may come without a mask.
  const bool hasMask = maskAt + maskStride * height <= size;
  if (!hasMask && bpp != 32) return false;

  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  std::vector<std::uint32_t> rgb(out->pixels.size());
  std::vector<unsigned char> alpha(out->pixels.size());
  std::vector<bool> masked(out->pixels.size());
  bool anyAlpha = false;
  for (int row = 0; row < height; ++row) {
    const unsigned char* line = data + colorAt + colorStride * (height - 1 - row);
    const unsigned char* mask = hasMask ? data + maskAt + maskStride * (height - 1 - row) : nullptr;
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(row) * width + x;
      unsigned b, g, r, a = 255;
      if (bpp == 32) {
        b = line[x * 4], g = line[x * 4 + 1], r = line[x * 4 + 2], a = line[x * 4 + 3];
        anyAlpha = anyAlpha || a != 0;
      } else if (bpp == 24) {
        b = line[x * 3], g = line[x * 3 + 1], r = line[x * 3 + 2];
      } else {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        const unsigned index = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (index >= paletteCount) return false;
        const unsigned char* color = data + paletteAt + index * 4;
        b = color[0], g = color[1], r = color[2];
      }
      rgb[i] = (r << 16) | (g << 8) | b;
      alpha[i] = static_cast<unsigned char>(a);
      masked[i] = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
    }
  }
  // Images below 32 bits, and old 32-bit images whose alpha is all zero,
  // take their transparency from the mask alone.
  const bool ownAlpha = bpp == 32 && anyAlpha;
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    const unsigned a = ownAlpha ? alpha[i] : (masked[i] ? 0 : 255);
    out->pixels[i] = PremultiplyPixel((a << 24) | rgb[i]);
  }
  return true;
}

struct DirectoryEntry {
  int width, height, bitCount;
  const unsigned char* data;
  size_t size;
};

// The images of an .ico file, best first for the asked size: the smallest
// that is at least that large (an exact size first of all), then the largest
// of the smaller ones; deeper colour breaks ties. Size 0 asks for the largest.
std::vector<DirectoryEntry> RankedEntries(const unsigned char* data, size_t size, int cx, int cy) {
  std::vector<DirectoryEntry> entries;
  if (size < 6 || Read16(data) != 0 || Read16(data + 2) != 1) return entries;
  const unsigned count = Read16(data + 4);
  if (6 + static_cast<size_t>(count) * 16 > size) return entries;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* e = data + 6 + i * 16;
    const std::uint32_t bytes = Read32(e + 8);
    const std::uint32_t offset = Read32(e + 12);
    if (offset > size || bytes > size - offset || bytes == 0) continue;
    entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, Read16(e + 6), data + offset, bytes});
  }
  auto key = [cx, cy](const DirectoryEntry& e) {
    const long area = static_cast<long>(e.width) * e.height;
    const bool fits = cx == 0 || cy == 0 || (e.width >= cx && e.height >= cy);
    return std::make_tuple(fits ? 0 : 1, (cx == 0 || !fits) ? -area : area, -e.bitCount);
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const DirectoryEntry& a, const DirectoryEntry& b) { return key(a) < key(b); });
  return entries;
}

Image Scaled(const Image& in, int width, int height) {
  if (in.width == width && in.height == height) return in;
  Image out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<size_t>(width) * height, 0);
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(in.pixels.data())), CAIRO_FORMAT_ARGB32, in.width,
      in.height, in.width * 4);
  cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.pixels.data()),
                                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, static_cast<double>(width) / in.width, static_cast<double>(height) / in.height);
  cairo_set_source_surface(cr, source, 0, 0);
  // GOOD averages the covered pixels when shrinking; PAD keeps the edges
  // from fading into the transparent outside.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
  return out;
}

std::unordered_map<HICON, std::unique_ptr<Image>>& Icons() {
  static auto* icons = new std::unordered_map<HICON, std::unique_ptr<Image>>;
  return *icons;
}

const Image* FindIcon(HICON icon) {
  auto it = Icons().find(icon);
  return it == Icons().end() ? nullptr : it->second.get();
}

bool DecodeIcon(const unsigned char* data, size_t size, int cx, int cy, IconImage* out) {
  for (const DirectoryEntry& entry : RankedEntries(data, size, cx, cy)) {
    Image image;
    static const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = entry.size >= 8 && std::memcmp(entry.data, kPngSignature, 8) == 0;
    if (!(png ? DecodePng(entry.data, entry.size, &image) : DecodeDib(entry.data, entry.size, &image))) continue;
    image = Scaled(image, cx > 0 ? cx : image.width, cy > 0 ? cy : image.height);
    out->width = image.width;
    out->height = image.height;
    out->pixels = std::move(image.pixels);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace platform::core

namespace platform {

bool GetIconImage(HICON icon, IconImage* out) {
  const core::Image* image = core::FindIcon(icon);
  if (image == nullptr || out == nullptr) return false;
  out->width = image->width;
  out->height = image->height;
  out->pixels = image->pixels;
  return true;
}

}  // namespace platform

// Loads an icon of this program's resources; images of other kinds, files
// and the system's own icons are not part of the subset.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT /*flags*/) {
  if (type != IMAGE_ICON || cx < 0 || cy < 0 || instance != platform::core::ProgramModule()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HRSRC resource = FindResourceW(instance, name, RT_GROUP_ICON);
  if (resource == nullptr) return nullptr;
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(instance, resource)));
  platform::IconImage decoded;
  if (!platform::core::DecodeIcon(data, SizeofResource(instance, resource), cx, cy, &decoded)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto image = std::make_unique<platform::core::Image>();
  image->width = decoded.width;
  image->height = decoded.height;
  image->pixels = std::move(decoded.pixels);
  auto icon = reinterpret_cast<HICON>(platform::core::NewGdiHandleValue());
  platform::core::Icons().emplace(icon, std::move(image));
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  if (platform::core::Icons().erase(icon) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  const platform::core::Image* image = platform::core::FindIcon(icon);
  if (image == nullptr || info == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  info->fIcon = TRUE;
  info->xHotspot = static_cast<DWORD>(image->width / 2);
  info->yHotspot = static_cast<DWORD>(image->height / 2);
  info->hbmColor = platform::core::NewTopDownSection(image->width, image->height, image->pixels.data());
  info->hbmMask = platform::core::NewMonochromeBitmap(image->width, image->height);
  return info->hbmColor != nullptr ? TRUE : FALSE;
}
