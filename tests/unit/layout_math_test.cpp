/*
 * Checks how the extent of a container is divided among its children along its main axis, and how
 * the extent of one child across it is found. Both are plain functions of numbers, so each case
 * gives items and available space and compares the result, with no window needed.
 */
#include "ui/LayoutMath.h"

#include <gtest/gtest.h>

namespace {

using ui::DistributeAxis;
using ui::LayoutItem;

struct Case {
  const char* what;
  std::vector<LayoutItem> items;
  int available;
  std::vector<int> expected;
};

TEST(LayoutMath, DistributesLikeTheShippedLayouts) {
  // No wanted extent makes a child adjustable; a single number, as in the button, fixes it.
  const LayoutItem spacer{};
  const LayoutItem button{38};
  // Fixed extents are taken off first. Six buttons use 228 of 243 pixels, and the 15 left give
  // each of the five spacers 3. Dividing 10 among three spacers gives 3, 3 and then 4.
  const Case cases[] = {
      {"button row between two spacers in the 32-pixel title bar", {spacer, {18}, spacer}, 32, {7, 18, 7}},
      {"six 38-pixel buttons and five spacers in 243 pixels",
       {button, spacer, button, spacer, button, spacer, button, spacer, button, spacer, button},
       243,
       {38, 3, 38, 3, 38, 3, 38, 3, 38, 3, 38}},
      {"title bar at 1286: the spacer takes what the columns leave",
       {{330}, spacer, {243}, {15}, {81}, {10}},
       1286,
       {330, 607, 243, 15, 81, 10}},
      {"title bar below 679: the spacer shrinks to nothing and the rest overflows",
       {{330}, spacer, {243}, {15}, {81}, {10}},
       600,
       {330, 0, 243, 15, 81, 10}},
      {"the last adjustable child takes the remainder of the integer division", {spacer, spacer, spacer}, 10, {3, 3, 4}},
      {"fixed children after the last adjustable one are kept", {spacer, {5}, spacer, {5}}, 21, {5, 5, 6, 5}},
      {"adjustable children are clamped to their maximum", {{0, 0, 4}, spacer}, 20, {4, 16}},
      {"wanted extents are clamped before they are summed", {{50, 0, 20}, spacer}, 30, {20, 10}},
      {"a minimum beats the share", {{0, 12, 9999}, spacer}, 10, {12, 0}},
      {"no room at all", {spacer, {8}}, 0, {0, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(DistributeAxis(c.items, c.available), c.expected) << c.what;
}

// The arguments are wanted, available, minimum and maximum. A wanted extent of 0 takes all that is
// available, so 32 is cut to the maximum of 26.
TEST(LayoutMath, CrossExtentIsFixedOrAllClamped) {
  EXPECT_EQ(ui::CrossExtent(0, 32, 0, 9999), 32);
  EXPECT_EQ(ui::CrossExtent(18, 32, 0, 9999), 18);
  EXPECT_EQ(ui::CrossExtent(0, 32, 0, 26), 26);
  EXPECT_EQ(ui::CrossExtent(40, 32, 0, 9999), 40);  // overflows; drawn clipped
}

}  // namespace
