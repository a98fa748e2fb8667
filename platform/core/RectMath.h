// Rectangle arithmetic of the GDI part: half-open rectangles, right and
// bottom edges excluded.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/win32.h"

namespace platform::core {

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The common part; an empty rectangle at a's or b's corner when none.
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// What of area no hole covers, as rectangles that do not overlap: for each
// hole, every piece so far gives up to four bands around it (above, below,
// left, right).
inline std::vector<RECT> SubtractRects(const RECT& area, const std::vector<RECT>& holes) {
  std::vector<RECT> pieces;
  if (!IsEmpty(area)) pieces.push_back(area);
  for (const RECT& hole : holes) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) {
      const RECT cut = Intersect(p, hole);
      if (IsEmpty(cut)) {
        next.push_back(p);
        continue;
      }
      const RECT bands[] = {{p.left, p.top, p.right, cut.top},
                            {p.left, cut.bottom, p.right, p.bottom},
                            {p.left, cut.top, cut.left, cut.bottom},
                            {cut.right, cut.top, p.right, cut.bottom}};
      for (const RECT& band : bands) {
        if (!IsEmpty(band)) next.push_back(band);
      }
    }
    pieces = std::move(next);
  }
  return pieces;
}

}  // namespace platform::core
