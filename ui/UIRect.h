// Small rectangle helpers shared by the kit.
#pragma once

#include <algorithm>

#include "platform/win32.h"

namespace ui {

inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Disjoint inputs give an inverted rectangle, not a zeroed one: spans 0..10 and 20..30 yield left
// 20, right 10, which IsEmptyRect reports as empty.
inline RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
inline bool Overlaps(const RECT& a, const RECT& b) { return !IsEmptyRect(Intersect(a, b)); }
// Right and bottom edges are exclusive, so a point on a shared edge belongs to only one of two
// adjacent rectangles.
inline bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
inline bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Negative for an inverted rectangle.
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace ui
