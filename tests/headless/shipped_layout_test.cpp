/*
 * Opens the shipped layout files in real headless windows and checks where the layout engine puts
 * their controls, to the pixel. The numbers are those of the XML files, so a change to a layout or
 * to the layout rules shows up here. Positions are client coordinates, read after SkinWindow::Open
 * has given the window its size, and each window test destroys its window at the end. The last
 * test needs no window and calls SetupFloatingButton directly.
 */
#include <vector>

#include "HeadlessFixture.h"
#include "SkinWindow.h"
#include "login/MicroClientLogin.h"
#include "ui/UIRect.h"

namespace {

using ui::operator==;

::testing::AssertionResult At(const RECT& r, int left, int top, int right, int bottom) {
  // Answers a result instead of a bool, so that a failed check prints both rectangles.
  if (r.left == left && r.top == top && r.right == right && r.bottom == bottom) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rectangle " << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                       << " instead of " << left << "," << top << "," << right << "," << bottom;
}

class ShippedLayoutTest : public HeadlessTest {};

TEST_F(ShippedLayoutTest, PlayWindowAt1286x768) {
  SkinWindow* w = SkinWindow::Open(_T("playGameWindow.xml"), 1286, 768);
  const int W = 1286;
  // The browser leaves 32 pixels for the title bar and a 2 pixel border: 1286 - 2 = 1284 and 768 -
  // 2 = 766.
  EXPECT_TRUE(At(w->Pos(_T("WebBrowser")), 2, 32, 1284, 766));
  EXPECT_TRUE(At(w->Pos(_T("setbtn")), 1142, 7, 1180, 25));
  EXPECT_TRUE(At(w->Pos(_T("logo")), 10, 9, 26, 25));
  EXPECT_TRUE(At(w->Pos(_T("titelLabel")), 30, 0, 330, 32));
  const WCHAR* links[] = {_T("reenterbtn"), _T("chargebtn"), _T("guanfangbtn"), _T("luntanbtn"), _T("kefubtn"), _T("setbtn")};
  // Buttons 38 wide with gaps of 3 give a step of 41.
  const int linkX[] = {937, 978, 1019, 1060, 1101, 1142};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(At(w->Pos(links[i]), linkX[i], 7, linkX[i] + 38, 25)) << i;
  const WCHAR* buttons[] = {_T("hidebtn"), _T("minbtn"), _T("restorebtn"), _T("closebtn")};
  for (int i = 0; i < 4; ++i) {
    // Four buttons 18 wide with gaps of 3: x is 1195, 1216, 1237 and 1258.
    const int x = W - 91 + 21 * i;
    EXPECT_TRUE(At(w->Pos(buttons[i]), x, 7, x + 18, 25)) << i;
  }
  EXPECT_FALSE(w->Find(_T("maxbtn"))->IsVisible());

  // The pair swaps in place; the close button stays.
  w->Find(_T("restorebtn"))->SetVisible(false);
  w->Find(_T("maxbtn"))->SetVisible(true);
  ::UpdateWindow(w->GetHWND());
  // Offset 42 is the third place, which restorebtn held in the loop above.
  EXPECT_TRUE(At(w->Pos(_T("maxbtn")), W - 91 + 42, 7, W - 91 + 60, 25));
  EXPECT_TRUE(At(w->Pos(_T("closebtn")), W - 91 + 63, 7, W - 91 + 81, 25));
  ::DestroyWindow(w->GetHWND());
}

TEST_F(ShippedLayoutTest, PlayWindowBelow679PixelsOverflowsToTheRight) {
  SkinWindow* w = SkinWindow::Open(_T("playGameWindow.xml"), 600, 400);
  // The spacer is gone: the link column starts right after the title column.
  EXPECT_EQ(w->Pos(_T("reenterbtn")).left, 330);
  // The six links take 6 * 41 - 3 = 243, a gap of 15 follows, and closebtn is 63 into its group:
  // 651, beyond the window's 600. With the group's 91 the columns need 330 + 243 + 15 + 91 = 679.
  EXPECT_EQ(w->Pos(_T("closebtn")).left, 330 + 243 + 15 + 63);
  EXPECT_TRUE(At(w->Pos(_T("WebBrowser")), 2, 32, 598, 398));
  ::DestroyWindow(w->GetHWND());
}

TEST_F(ShippedLayoutTest, SettingsPopupStacksThreeButtons) {
  SkinWindow* w = SkinWindow::Open(_T("setWnd.xml"));
  RECT rc{};
  ::GetClientRect(w->GetHWND(), &rc);
  EXPECT_TRUE(At(rc, 0, 0, 58, 54));
  EXPECT_TRUE(At(w->Pos(_T("quanping")), 0, 0, 58, 18));
  EXPECT_TRUE(At(w->Pos(_T("kaijiqidong")), 0, 18, 58, 36));
  EXPECT_TRUE(At(w->Pos(_T("qinglihuancun")), 0, 36, 58, 54));
  EXPECT_EQ(w->GetPaintManager().GetFontCount(), 2);
  EXPECT_EQ(w->GetPaintManager().GetMinInfo().cx, 58);
  ::DestroyWindow(w->GetHWND());
}

TEST_F(ShippedLayoutTest, LoginButtonsHaveNoSizeUntilPlaced) {
  SkinWindow* w = SkinWindow::Open(_T("login.xml"), 1158, 730);
  EXPECT_TRUE(At(w->Pos(_T("minbtn")), 0, 0, 0, 0));
  EXPECT_TRUE(At(w->Pos(_T("closebtn")), 0, 0, 0, 0));
  EXPECT_EQ(w->Find(_T("officialbtn")), nullptr) << "the link buttons are commented out";
  ASSERT_TRUE(SetupFloatingButton(w->Find(_T("minbtn")), 933, 218, 47, 50));
  Pump();
  // 933 + 47 = 980 and 218 + 50 = 268.
  EXPECT_TRUE(At(w->Pos(_T("minbtn")), 933, 218, 980, 268)) << "maxwidth and maxheight do not limit a float control";
  EXPECT_TRUE(w->GetPaintManager().IsLayered());
  ::DestroyWindow(w->GetHWND());
}

TEST_F(ShippedLayoutTest, TheRootFillsTheClientAreaWhateverItsOwnSize) {
  // setWnd.xml's root says pos 0,0,58,54 and width/height 58x54.
  SkinWindow* w = SkinWindow::Open(_T("setWnd.xml"), 120, 90);
  EXPECT_TRUE(At(w->GetPaintManager().GetRoot()->GetPos(), 0, 0, 120, 90));
  ::DestroyWindow(w->GetHWND());
}

TEST(SetupFloatingButton, NullControlAndNegativeSizes) {
  EXPECT_FALSE(SetupFloatingButton(nullptr, 1, 2, 3, 4));
  CControlUI c;
  c.SetFixedWidth(30);
  c.SetFixedHeight(20);
  // A negative size keeps the width and height set before, while the position is still applied.
  EXPECT_TRUE(SetupFloatingButton(&c, 5, 6, -1, -7));
  EXPECT_TRUE(c.IsFloat());
  EXPECT_EQ(c.GetFixedXY().cx, 5);
  EXPECT_EQ(c.GetFixedXY().cy, 6);
  EXPECT_EQ(c.GetFixedWidth(), 30);
  EXPECT_EQ(c.GetFixedHeight(), 20);
}

}  // namespace
