// Rectangle arithmetic of the drawing code: what holes leave of an area.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/RectMath.h"

namespace {

using platform::core::SubtractRects;

long Area(const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

// Every point of area is in exactly one piece unless a hole holds it, then in
// none; checked point by point over a small grid.
void ExpectExactCover(const RECT& area, const std::vector<RECT>& holes, const std::vector<RECT>& pieces) {
  for (int y = -2; y < 24; ++y) {
    for (int x = -2; x < 24; ++x) {
      const POINT p{x, y};
      const auto in = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
      const bool wanted = in(area) && std::none_of(holes.begin(), holes.end(), in);
      const long count = std::count_if(pieces.begin(), pieces.end(), in);
      EXPECT_EQ(count, wanted ? 1 : 0) << "at " << p.x << "," << p.y;
    }
  }
  for (const RECT& piece : pieces) EXPECT_GT(Area(piece), 0) << "no empty pieces";
}

TEST(RectMathTest, SubtractRectsLeavesExactlyWhatNoHoleCovers) {
  const RECT area{0, 0, 20, 20};
  const struct {
    const char* name;
    std::vector<RECT> holes;
    size_t pieces;
  } cases[] = {
      {"no hole", {}, 1},
      {"a hole outside", {{30, 30, 40, 40}}, 1},
      {"an empty hole", {{5, 5, 5, 15}}, 1},
      {"a hole covering all", {{-1, -1, 21, 21}}, 0},
      {"a hole in the middle (a window's page under its frame)", {{2, 3, 18, 19}}, 4},
      {"a hole over the left edge", {{-5, 4, 6, 10}}, 3},
      {"a full-width band", {{0, 5, 20, 8}}, 2},
      {"two overlapping holes", {{2, 2, 10, 10}, {6, 6, 14, 14}}, 7},
      {"two holes apart", {{1, 1, 4, 4}, {12, 12, 16, 16}}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RECT> pieces = SubtractRects(area, c.holes);
    EXPECT_EQ(pieces.size(), c.pieces);
    ExpectExactCover(area, c.holes, pieces);
  }
  EXPECT_TRUE(SubtractRects(RECT{5, 5, 5, 9}, {}).empty()) << "an empty area gives nothing";
}

}  // namespace
