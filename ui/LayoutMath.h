// The distribution of a box layout's space along its primary axis, written
// once for both axes and free of controls so it can be tested with tables.
#pragma once

#include <vector>

namespace ui {

struct LayoutItem {
  int wanted = 0;  // fixed extent along the axis; 0 makes the item adjustable
  int min = 0;
  int max = 9999;
};

// Extents given to items (in order) sharing `available` pixels: fixed items
// get their wanted extent, adjustable ones an equal integer share, and the
// last adjustable one whatever is left; every extent is clamped to the
// item's minimum and maximum.
std::vector<int> DistributeAxis(const std::vector<LayoutItem>& items, int available);

// The cross-axis extent: the fixed extent if any, else all of it, clamped.
int CrossExtent(int fixed, int available, int min, int max);

}  // namespace ui
