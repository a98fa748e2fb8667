/*
 * Pins down how the ui parsers turn text into booleans, rectangles, sizes, colours and integers,
 * above all for malformed or oversized input.
 */
#include "ui/ValueParse.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueParse, BooleansAreTrueOnlyForExactlyTrue) {
  EXPECT_TRUE(ui::ParseBool(_T("true")));
  for (const WCHAR* v : {_T("True"), _T("TRUE"), _T("false"), _T("1"), _T("true "), _T(""), _T("yes")}) EXPECT_FALSE(ui::ParseBool(v));
  EXPECT_FALSE(ui::ParseBool(nullptr));
}

TEST(ValueParse, ListsReadOneSeparatorAfterEachNumber) {
  struct Case {
    const WCHAR* text;
    RECT expected;
  };
  // A field without a number reads as 0 and one character is still skipped. In "10 ,20,30,40" the
  // space is the separator after 10, the comma then reads as 0, and 20 and 30 fill the last two
  // fields.
  const Case cases[] = {
      {_T("0,0,0,98"), {0, 0, 0, 98}},  {_T("4,4,6,6"), {4, 4, 6, 6}},     {_T("-3,2,x,9"), {-3, 2, 0, 0}},
      {_T("1;2;3;4"), {1, 2, 3, 4}},    {_T("10,20"), {10, 20, 0, 0}},    {_T(""), {0, 0, 0, 0}},
      {_T("10 ,20,30,40"), {10, 0, 20, 30}},
  };
  for (const Case& c : cases) {
    const RECT r = ui::ParseRect(c.text);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  const SIZE s = ui::ParseSize(_T("637,523"));
  EXPECT_EQ(s.cx, 637);
  EXPECT_EQ(s.cy, 523);
}

TEST(ValueParse, ColoursAreHexAARRGGBB) {
  EXPECT_EQ(ui::ParseColor(_T("#FF000000")), 0xFF000000u);
  EXPECT_EQ(ui::ParseColor(_T("#00FFFBF0")), 0x00FFFBF0u);
  EXPECT_EQ(ui::ParseColor(_T("0xffff00ff")), 0xFFFF00FFu);
  EXPECT_EQ(ui::ParseColor(_T("FFA7A6AA")), 0xFFA7A6AAu);
  EXPECT_EQ(ui::ParseColor(_T("#")), 0u);
}

TEST(ValueParse, DecimalsClampToThirtyTwoBits) {
  EXPECT_EQ(ui::ParseInt(_T("99999999999")), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign applies.
  EXPECT_EQ(ui::ParseInt(_T("-99999999999")), -2147483647 - 1);
  EXPECT_EQ(ui::ParseInt(_T("  +12x")), 12);
  EXPECT_EQ(ui::ParseInt(_T("x12")), 0);
}

}  // namespace
