/*
 * Works out window shapes as one-pixel-high rectangles, row by row from the top, either from a
 * surface's pixels or from a rounded rectangle's geometry, and makes pixels opaque for displays
 * that can't blend. Nothing is kept between calls, and unusable sizes give an empty result.
 */
#include "platform/gtk/WindowShape.h"

#include <algorithm>
#include <cmath>

#include "platform/pixels.h"

namespace platform::gtk {

Runs OpaqueRuns(const Surface& surface, POINT offset, BYTE minAlpha, bool byColorKey, COLORREF colorKey) {
  // Surface words are 0xAARRGGBB; a COLORREF is 0x00BBGGRR.
  const std::uint32_t key = ((colorKey & 0xFF) << 16) | (colorKey & 0xFF00) | ((colorKey >> 16) & 0xFF);
  // A pixel has to pass both tests. The key is compared without the alpha byte, after swapping red
  // and blue: COLORREF 0x00FF8040 is matched as 0x4080FF.
  auto shows = [&](std::uint32_t pixel) {
    if ((pixel >> 24) < minAlpha) return false;
    if (byColorKey && (pixel & 0xFFFFFF) == key) return false;
    return true;
  };
  Runs runs;
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() < static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height))
    return runs;
  for (int y = 0; y < surface.height; ++y) {
    const std::uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * surface.width;
    int x = 0;
    while (x < surface.width) {
      while (x < surface.width && !shows(row[x])) ++x;
      if (x == surface.width) break;
      const int start = x;
      while (x < surface.width && shows(row[x])) ++x;
      // Right and bottom are exclusive: pixels 2 to 4 of row 1 at offset (10, 20) give {12, 21,
      // 15, 22}.
      runs.push_back(RECT{start + offset.x, y + offset.y, x + offset.x, y + offset.y + 1});
    }
  }
  return runs;
}

std::vector<std::uint32_t> SolidPixels(const Surface& surface, const RECT& area) {
  std::vector<std::uint32_t> out;
  const size_t count = static_cast<size_t>(std::max(surface.width, 0)) * static_cast<size_t>(std::max(surface.height, 0));
  if (surface.pixels.size() < count || area.left < 0 || area.top < 0 || area.right > surface.width ||
      area.bottom > surface.height || area.right <= area.left || area.bottom <= area.top)
    return out;
  out.resize(static_cast<size_t>(area.right - area.left) * static_cast<size_t>(area.bottom - area.top));
  std::uint32_t* to = out.data();
  for (LONG y = area.top; y < area.bottom; ++y) {
    const std::uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * surface.width;
    // Every pixel that isn't fully transparent becomes opaque, even below kSolidAlpha; this loop
    // cuts nothing away.
    for (LONG x = area.left; x < area.right; ++x)
      *to++ = (row[x] >> 24) == 0 ? 0 : 0xFF000000 | UnpremultiplyPixel(row[x]);
  }
  return out;
}

Runs RoundRectRuns(const RECT& rect, SIZE ellipse) {
  Runs runs;
  const LONG width = rect.right - rect.left;
  const LONG height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return runs;
  // Half axes, limited to half the rectangle so that opposite corners can't overlap.
  const double a = std::min<double>(ellipse.cx, width) / 2.0;
  const double b = std::min<double>(ellipse.cy, height) / 2.0;
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    LONG inset = 0;
    // An ellipse under two pixels either way leaves square corners, which also keeps b from being
    // zero in the division.
    if (a >= 1.0 && b >= 1.0) {
      // Distance of the pixel row's centre from the corner ellipse's centre
      // line; rows outside the corner bands are not cut.
      const double cy = y + 0.5;
      double dy = 0;
      if (cy < rect.top + b)
        dy = rect.top + b - cy;
      else if (cy > rect.bottom - b)
        dy = cy - (rect.bottom - b);
      if (dy > 0) {
        const double t = std::min(1.0, dy / b);
        // For a 100 by 40 rectangle at the origin and a 20 by 20 ellipse, row 0 has dy 9.5 and t
        // 0.95, so the inset is 10 - 3.12, rounded to 7, and the run spans 7 to 93.
        inset = static_cast<LONG>(std::lround(a - a * std::sqrt(1.0 - t * t)));
      }
    }
    // A row whose insets meet is left out, so no empty rectangle gets into the list.
    if (rect.left + inset < rect.right - inset) runs.push_back(RECT{rect.left + inset, y, rect.right - inset, y + 1});
  }
  return runs;
}

}  // namespace platform::gtk
