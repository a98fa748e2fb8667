/*
 * Shares out a length among items in two passes: the first sums the fixed extents and counts the
 * adjustable items, the second hands out extents in order while tracking what was given.
 */
#include "ui/LayoutMath.h"

#include <algorithm>

namespace ui {
namespace {

int Clamp(int v, int lo, int hi) {
  if (v < lo) v = lo;
  // Tested last, so the maximum wins if it is below the minimum.
  if (v > hi) v = hi;
  return v;
}

}  // namespace

std::vector<int> DistributeAxis(const std::vector<LayoutItem>& items, int available) {
  std::vector<int> wanted(items.size());
  std::vector<bool> fixed(items.size());
  int fixedSum = 0;
  int adjustable = 0;
  int lastAdjustable = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& it = items[i];
    fixed[i] = it.wanted != 0;
    wanted[i] = fixed[i] ? Clamp(it.wanted, it.min, it.max) : 0;
    if (!fixed[i]) {
      ++adjustable;
      lastAdjustable = static_cast<int>(i);
    } else {
      fixedSum += wanted[i];
    }
  }
  // Division rounds down: three adjustable items in 100 get 33 each, and the last takes 34.
  const int share = adjustable > 0 ? std::max(0, (available - fixedSum) / adjustable) : 0;

  std::vector<int> out(items.size());
  int given = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    int extent;
    if (fixed[i]) {
      extent = wanted[i];
    } else if (static_cast<int>(i) == lastAdjustable) {
      int fixedAfter = 0;
      // Only fixed items can follow the last adjustable one, so their room is set aside here.
      for (size_t j = i + 1; j < items.size(); ++j) fixedAfter += wanted[j];
      extent = std::max(0, available - given - fixedAfter);
    } else {
      extent = share;
    }
    extent = Clamp(extent, items[i].min, items[i].max);
    out[i] = extent;
    // Counts the clamped extent, so the last adjustable item absorbs what earlier limits changed.
    given += extent;
  }
  return out;
}

int CrossExtent(int fixed, int available, int min, int max) {
  return Clamp(fixed != 0 ? fixed : available, min, max);
}

}  // namespace ui
