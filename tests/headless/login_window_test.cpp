#include <functional>
#include <vector>

#include "HeadlessFixture.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "login/MircroClientWebFrame.h"
#include "ui/UIControl.h"

namespace {

class LoginWindowTest : public HeadlessTest {
 protected:
  void ClickButton(const WCHAR* name) {
    CMicroClientLogin* login = LoginWindowInstance();
    const RECT r = login->GetPaintManager().FindControl(name)->GetPos();
    screen().ClickClient(login->GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
};

TEST_F(LoginWindowTest, ButtonsSitWhereTheConfigurationSays) {
  Run({[&] {
    auto& pm = LoginWindowInstance()->GetPaintManager();
    const RECT min = pm.FindControl(_T("minbtn"))->GetPos();
    const RECT close = pm.FindControl(_T("closebtn"))->GetPos();
    EXPECT_EQ(min.left, 933);
    EXPECT_EQ(min.top, 218);
    EXPECT_EQ(min.right - min.left, 47);
    EXPECT_EQ(min.bottom - min.top, 50);
    EXPECT_EQ(close.left, 981);
    EXPECT_EQ(close.right - close.left, 60);
    WCHAR title[32] = {};
    ::GetWindowTextW(LoginWindowInstance()->GetHWND(), title, 32);
    EXPECT_EQ(std::u16string(title), u"Morvane");
    // The drag band reaches down to the window's width, below its bottom.
    EXPECT_EQ(pm.GetCaptionRect().bottom, 1158);
  }});
}

TEST_F(LoginWindowTest, MinimiseAndTheCloseQuestion) {
  int steps = 0;
  Run({[&] {
         ClickButton(_T("minbtn"));
         EXPECT_TRUE(::IsIconic(LoginWindowInstance()->GetHWND()));
         EXPECT_FALSE(::IsWindowVisible(LoginWindowInstance()->GetWebFrame()->GetHWND()))
             << "the overlay goes out of sight with its owner";
         ::ShowWindow(LoginWindowInstance()->GetHWND(), SW_RESTORE);
         EXPECT_TRUE(::IsWindowVisible(LoginWindowInstance()->GetWebFrame()->GetHWND()));
         ++steps;
       },
       [&] {
         ClickButton(_T("closebtn"));  // answered No
         ASSERT_EQ(screen().MessageBoxes().size(), 1u);
         const auto& box = screen().MessageBoxes()[0];
         EXPECT_EQ(box.text, u"此操作将退出游戏，是否继续？");
         EXPECT_EQ(box.caption, u"提示");
         EXPECT_EQ(box.type, MB_YESNO | MB_ICONINFORMATION);
         EXPECT_EQ(box.owner, LoginWindowInstance()->GetHWND());
         EXPECT_TRUE(::IsWindowVisible(LoginWindowInstance()->GetHWND()));
         ++steps;
       },
       [&] {
         screen().QueueMessageBoxAnswer(IDYES);
         ClickButton(_T("closebtn"));
         ++steps;
       }});
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(platform::AllWindows().empty()) << "Yes ends the program";
}

TEST_F(LoginWindowTest, TheOverlayRefusesToCloseOnItsOwnAndKeepsFollowing) {
  Run({[&] {
         HWND overlay = LoginWindowInstance()->GetWebFrame()->GetHWND();
         ::PostMessageW(overlay, WM_CLOSE, 1, 0);
         ::PostMessageW(overlay, WM_SYSCOMMAND, SC_CLOSE, 0);
       },
       [&] {
         CMircroClientWebFrame* overlay = LoginWindowInstance()->GetWebFrame();
         ASSERT_TRUE(::IsWindow(overlay->GetHWND()));
         ::SetWindowPos(LoginWindowInstance()->GetHWND(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         RECT rc{};
         ::GetWindowRect(overlay->GetHWND(), &rc);
         EXPECT_EQ(rc.left, 40 + 570);
         EXPECT_EQ(rc.top, 30 + 270);
       }});
}

TEST_F(LoginWindowTest, FollowRecordsOnTheFirstCallAndWhileTheOffsetIsZero) {
  auto* overlay = new CMircroClientWebFrame();
  // Left and top both 0: nothing that marks a recording, so the next call
  // records again.
  overlay->FollowLoginWindow(0, 0, 100, 80);
  EXPECT_EQ(overlay->Width(), 100);
  overlay->FollowLoginWindow(10, 20, 60, 90);
  EXPECT_EQ(overlay->OffsetX(), 10);
  EXPECT_EQ(overlay->OffsetY(), 20);
  EXPECT_EQ(overlay->Width(), 50);
  EXPECT_EQ(overlay->Height(), 70);
  // From now on the rectangle's right and bottom do not matter.
  overlay->FollowLoginWindow(300, 400, 0, 0);
  EXPECT_EQ(overlay->Width(), 50);
  EXPECT_EQ(overlay->OffsetX(), 10);
  delete overlay;
}

}  // namespace
