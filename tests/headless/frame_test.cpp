/*
 * Checks how skinned windows behave on a headless window system: shared class names, hit testing,
 * default keys, order of destruction and the program's exit on Alt+F4. Most cases create a
 * TestWindow from a shipped layout, send it messages or key presses, let the queue run with Pump
 * and then ask the window functions for the result. The windows report their end in a log that the
 * fixture owns and that they reach through a file-wide pointer. The last case creates no window
 * itself: it runs the program's own entry function and acts from an idle handler.
 */
#include <string>
#include <vector>

#include "HeadlessFixture.h"
#include "app/startup/Startup.h"
#include "login/MicroClientLogin.h"
#include "login/MircroClientWebFrame.h"
#include "play/MircroClientPlayFrame.h"
#include "ui/ControlUI.h"
#include "ui/WindowImplBase.h"

namespace {

// Points at the running fixture's log_ and is null otherwise, so a writer has to test it before
// pushing.
std::vector<std::string>* g_log = nullptr;

// A skinned window built from one of the shipped layouts.
class TestWindow : public WindowImplBase {
 public:
  // The name is kept as a string, but layout and className are kept as bare pointers and must
  // outlive the window.
  TestWindow(std::string name, const WCHAR* layout, bool defaultKeys = true,
             LPCWSTR className = _T("QumoClientFrame"))
      : name_(std::move(name)), layout_(layout), defaultKeys_(defaultKeys), className_(className) {}
  LPCWSTR GetFrameClassName() const override { return className_; }
  CDuiString GetLayoutFileName() override { return CDuiString(layout_); }
  UILIB_RESOURCETYPE GetResourceType() const override { return UILIB_ZIPRESOURCE; }
  UINT GetResourceID() const override { return 101; }
  // With defaultKeys_ false the base class never sees the key, so Escape does not close the
  // window.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override {
    return defaultKeys_ ? WindowImplBase::ResponseDefaultKeyEvent(wParam) : 0;
  }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    // Logged before the base class handles the message, so the entry stands ahead of anything the
    // base does in response.
    if (g_log && uMsg == WM_DESTROY) g_log->push_back(name_ + ":destroy");
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    if (g_log) g_log->push_back(name_ + ":final");
    // The object frees itself with its window, so it must come from new and must not be touched
    // after DestroyWindow. The log entry is written first because it reads name_.
    delete this;
  }

 private:
  std::string name_;
  const WCHAR* layout_;
  bool defaultKeys_;
  LPCWSTR className_;
};

class FrameTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    g_log = &log_;
  }
  void TearDown() override {
    // Cleared before the base teardown, so a window that ended during it would write nothing.
    g_log = nullptr;
    HeadlessTest::TearDown();
  }

  // A play-window layout at 637 x 523 (its "size"), at 100,100.
  HWND CreatePlayLayoutWindow(TestWindow** out = nullptr) {
    auto* w = new TestWindow("play", _T("playGameWindow.xml"), false);
    // Width and height are passed as 0, so the size comes from the layout; the move that follows
    // keeps it through SWP_NOSIZE.
    HWND hwnd = w->Create(nullptr, _T("QumoClientFrame"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 0, 0);
    ::SetWindowPos(hwnd, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (out) *out = w;
    return hwnd;
  }

  // WM_NCHITTEST carries screen coordinates, so the point is shifted by the 100,100 where
  // CreatePlayLayoutWindow puts the window: 300,2 is sent as 400,102. The answers mean nothing
  // once the window has moved.
  LRESULT HitTest(HWND hwnd, int x, int y) {
    return ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(100 + x, 100 + y));
  }

  std::vector<std::string> log_;
};

// The login window, the overlay and the play window name one window class:
// the first creation registers it, the second and third find it registered
// and are created all the same, each a window of that class.
TEST_F(FrameTest, ThreeWindowsShareOneClassName) {
  // These three are only asked for their class name; the windows themselves are TestWindows.
  const CMicroClientLogin login;
  const CMircroClientWebFrame overlay;
  const CMircroClientPlayFrame play;
  const struct {
    const char* what;
    LPCWSTR className;
    const WCHAR* layout;
  } windows[] = {
      {"login window", login.GetFrameClassName(), _T("login.xml")},
      {"overlay", overlay.GetFrameClassName(), _T("loginWebWnd.xml")},
      {"play window", play.GetFrameClassName(), _T("playGameWindow.xml")},
  };
  std::vector<HWND> created;
  for (const auto& w : windows) {
    SCOPED_TRACE(w.what);
    ASSERT_EQ(std::u16string(w.className), u"QumoClientFrame");
    auto* window = new TestWindow(w.what, w.layout, true, w.className);
    HWND hwnd = window->Create(nullptr, w.className, WS_POPUP, 0);
    ASSERT_NE(hwnd, nullptr);
    WCHAR name[64] = {};
    ASSERT_GT(::GetClassNameW(hwnd, name, 64), 0);
    EXPECT_EQ(std::u16string(name), u"QumoClientFrame");
    created.push_back(hwnd);
  }
  WNDCLASSW wc{};
  ASSERT_TRUE(::GetClassInfoW(::GetModuleHandleW(nullptr), _T("QumoClientFrame"), &wc));
  for (HWND hwnd : created) {
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), wc.lpfnWndProc)
        << "one class, one window procedure";
    ::DestroyWindow(hwnd);
  }
}

TEST_F(FrameTest, HitTestAnswersSizeBoxFirstThenCaptionExceptOnButtons) {
  HWND hwnd = CreatePlayLayoutWindow();
  Pump();
  RECT rc{};
  ::GetClientRect(hwnd, &rc);
  // The points below are worked out from this size, so a mismatch stops the test here.
  ASSERT_EQ(rc.right, 637);
  ASSERT_EQ(rc.bottom, 523);
  struct Case {
    const char* what;
    int x, y;
    LRESULT expected;
  };
  // The layout has sizebox 4,4,6,6 and caption 0,0,0,98.
  const Case cases[] = {
      {"3 from the left, 2 from the top", 3, 2, HTTOPLEFT},
      {"top band, away from the sides", 300, 2, HTTOP},
      {"top band at the right", 633, 2, HTTOPRIGHT},
      {"5 from the bottom, away from the sides", 300, 523 - 5, HTBOTTOM},
      {"bottom left corner", 1, 520, HTBOTTOMLEFT},
      {"bottom right corner", 636, 520, HTBOTTOMRIGHT},
      {"left band", 2, 200, HTLEFT},
      {"right band", 634, 200, HTRIGHT},
      {"title label in the caption", 100, 15, HTCAPTION},
      {"logo cell in the caption", 15, 15, HTCAPTION},
      {"setbtn in the caption", 637 - 349 + 205 + 5, 15, HTCLIENT},
      {"closebtn in the caption", 637 - 91 + 63 + 5, 15, HTCLIENT},
      {"below the caption", 300, 200, HTCLIENT},
  };
  // The point 300,2 lies in both the 4-pixel top band and the caption, and the band wins. The
  // bottom band begins at 523 - 6 = 517, so row 518 is still inside it. The button points are
  // counted back from the right edge: 637 - 349 + 205 + 5 = 498 and 637 - 91 + 63 + 5 = 614.
  for (const Case& c : cases) EXPECT_EQ(HitTest(hwnd, c.x, c.y), c.expected) << c.what;

  ::ShowWindow(hwnd, SW_MAXIMIZE);
  Pump();
  RECT wr{};
  ::GetWindowRect(hwnd, &wr);
  // Taken from the window's real rectangle, since the fixed 100,100 in HitTest no longer holds.
  const LRESULT corner = ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 1, wr.top + 1));
  EXPECT_NE(corner, HTTOPLEFT) << "a maximised window answers no sizing codes";
  ::DestroyWindow(hwnd);
}

TEST_F(FrameTest, EscapeClosesOnlyWindowsThatKeepTheDefaultKeyResponse) {
  auto* keeps = new TestWindow("keeps", _T("setWnd.xml"), true);
  auto* ignores = new TestWindow("ignores", _T("setWnd.xml"), false);
  HWND a = keeps->Create(nullptr, _T("a"), WS_POPUP | WS_VISIBLE, 0);
  HWND b = ignores->Create(nullptr, _T("b"), WS_POPUP | WS_VISIBLE, 0);
  Pump();

  ::SetActiveWindow(b);
  ::SetFocus(b);
  screen().PressKey(VK_ESCAPE);
  screen().PressKey(VK_RETURN);
  Pump();
  // Neither Escape nor Return may end this window, although it had the focus for both.
  EXPECT_TRUE(::IsWindow(b));

  ::SetActiveWindow(a);
  ::SetFocus(a);
  screen().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(::IsWindow(a));
  EXPECT_TRUE(::IsWindow(b));
  ::DestroyWindow(b);
}

TEST_F(FrameTest, OwnedWindowsGoWithTheirOwnerAndFinalMessagesComeLast) {
  auto* owner = new TestWindow("owner", _T("setWnd.xml"));
  auto* popup = new TestWindow("popup", _T("setWnd.xml"));
  HWND o = owner->Create(nullptr, _T("owner"), WS_POPUP | WS_VISIBLE, 0);
  HWND p = popup->Create(o, _T("popup"), WS_POPUP | WS_VISIBLE, 0);
  Pump();
  ::DestroyWindow(o);
  // The owner's destruction takes the owned window with it. Both objects are deleted by now, so
  // only the handles and the log may be used.
  EXPECT_FALSE(::IsWindow(p));
  const std::vector<std::string> expected = {"popup:destroy", "popup:final", "owner:destroy", "owner:final"};
  EXPECT_EQ(log_, expected);
}

TEST_F(FrameTest, AltF4OnTheLoginWindowEndsTheProgramWithoutAQuestion) {
  int step = 0;
  // RunMicroClient stays in its message loop, so the test acts from the idle handler. The first
  // call finds step at 0, raises it to 1 and presses the keys; a second call would raise it to 2
  // and return false, so a final 1 shows that the loop ended by itself.
  screen().SetIdleHandler([&] {
    if (step++ > 0) return false;
    HWND login = LoginWindowInstance()->GetHWND();
    ::SetActiveWindow(login);
    ::SetFocus(login);
    // The third flag is Alt, held only around the F4 press so that it does not colour later input.
    platform::SetModifierKeys(false, false, true);
    screen().KeyDown(VK_F4);
    platform::SetModifierKeys(false, false, false);
    return true;
  });
  const int code = RunMicroClient(::GetModuleHandleW(nullptr));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(step, 1) << "the loop must end by the login window's quit message";
  EXPECT_TRUE(screen().MessageBoxes().empty());
  EXPECT_TRUE(platform::AllWindows().empty());
}

}  // namespace
