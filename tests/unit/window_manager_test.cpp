// Window lifecycle, show states, geometry and attributes of the core's window
// manager, checked against the order and results Windows gives.

#include <algorithm>
#include <cstdio>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "RecordingWindow.h"
#include "platform/core/CoreInternal.h"
#include "platform/presenter.h"

namespace wmtest {
namespace {

using Pairs = std::vector<std::pair<HWND, UINT>>;

// A window of 300 by 200 at (100, 100); the sizes and positions expected below follow from it.
constexpr RECT kRect{100, 100, 400, 300};
// The lParam of WM_SHOWWINDOW when a window is hidden or shown because of its owner rather than by
// a call of its own.
constexpr LPARAM kParentClosing = 1;
constexpr LPARAM kParentOpening = 3;

class WindowManagerTest : public WindowTest {};

// Compares the full list of messages, so an extra message fails as much as a missing one. Only a
// visible top-level window goes on to activation and focus; a visible child stops after
// WM_SHOWWINDOW.
TEST_F(WindowManagerTest, CreationSendsMessagesInWindowsOrder) {
  struct Case {
    const char* name;
    DWORD style;
    bool child;
    std::vector<UINT> expected;
  };
  const std::vector<Case> cases = {
      {"hidden popup", WS_POPUP, false, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"visible popup",
       WS_POPUP | WS_VISIBLE,
       false,
       {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE,
        WM_SETFOCUS}},
      {"resizable overlapped",
       WS_OVERLAPPEDWINDOW,
       false,
       {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
      {"visible child",
       WS_CHILD | WS_VISIBLE,
       true,
       {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}},
  };
  // Its origin is (0, 0), so the child row can expect the same WM_MOVE position as the popups.
  HWND parent = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 500, 500});
  for (const Case& c : cases) {
    Log().clear();
    HWND hwnd = Make(c.style, kRect, c.child ? parent : nullptr);
    ASSERT_TRUE(hwnd) << c.name;
    EXPECT_EQ(MessagesOf(hwnd), c.expected) << c.name;
    const auto size = EntriesOf(hwnd, WM_SIZE);
    ASSERT_EQ(size.size(), 1u) << c.name;
    EXPECT_EQ(size[0].wParam, SIZE_RESTORED);
    // The client area fills the whole window rectangle even for the overlapped style, so its frame
    // takes nothing from 300 by 200.
    EXPECT_EQ(size[0].lParam, MAKELPARAM(300, 200)) << c.name;
    EXPECT_EQ(EntriesOf(hwnd, WM_MOVE)[0].lParam, MAKELPARAM(100, 100)) << c.name;
    // BOOL is an int, so it is turned into a bool before the comparison.
    EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, (c.style & WS_VISIBLE) != 0) << c.name;
    DestroyWindow(hwnd);
  }
}

// A refused WM_NCCREATE leaves only WM_NCDESTROY to send, since the window was never fully
// created. A refused WM_CREATE comes later, so the window also gets WM_DESTROY.
TEST_F(WindowManagerTest, CreationFailsWhenNcCreateOrCreateRefuses) {
  struct Case {
    UINT refused;
    // WM_NCCREATE refuses with FALSE, WM_CREATE with -1.
    LRESULT answer;
    std::vector<UINT> expected;
  };
  const std::vector<Case> cases = {
      {WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
      {WM_CREATE, -1, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const Case& c : cases) {
    Log().clear();
    CurrentHook() = [&c](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg == c.refused) return c.answer;
      return std::nullopt;
    };
    EXPECT_EQ(Make(WS_POPUP | WS_VISIBLE, kRect), nullptr);
    ASSERT_FALSE(Log().empty());
    // Creation returned null, so the handle can only be taken from the first message logged.
    HWND attempted = Log().front().hwnd;
    EXPECT_EQ(MessagesOf(attempted), c.expected);
    EXPECT_FALSE(IsWindow(attempted));
    EXPECT_TRUE(platform::AllWindows().empty());
  }
}

TEST_F(WindowManagerTest, RegisteringAClassAgainAnswersAlreadyExists) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = u"WmTestShared";
  const ATOM first = RegisterClassW(&wc);
  EXPECT_NE(first, 0);
  // Class names are compared without regard to case.
  for (const WCHAR* name : {u"WmTestShared", u"wmtestSHARED"}) {
    wc.lpszClassName = name;
    // Cleared first so that an error left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  }
  WNDCLASSW info{};
  EXPECT_TRUE(GetClassInfoW(nullptr, u"WmTestShared", &info));
  // The failed registrations must not have changed the first one.
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
  for (int i = 0; i < 3; ++i) {
    HWND hwnd = Make(WS_POPUP, kRect, nullptr, 0, u"WmTestShared");
    ASSERT_TRUE(hwnd);
    WCHAR name[32];
    // The length does not count the terminating zero.
    EXPECT_EQ(GetClassNameW(hwnd, name, 32), 12);
    EXPECT_EQ(std::u16string(name), u"WmTestShared");
  }
  EXPECT_EQ(Make(WS_POPUP, kRect, nullptr, 0, u"WmTestNeverRegistered"), nullptr);
}

// Windows destroys owned windows first, then sends WM_DESTROY to the window
// and its children, and WM_NCDESTROY to the children before the window.
TEST_F(WindowManagerTest, DestructionTakesOwnedWindowsAndChildrenInOrder) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 400});
  HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 50, 50}, owner);
  HWND grandchild = Make(WS_CHILD | WS_VISIBLE, RECT{1, 1, 5, 5}, child);
  HWND owned = Make(WS_POPUP | WS_VISIBLE, RECT{50, 50, 150, 150}, owner);
  HWND ownedChild = Make(WS_CHILD, RECT{1, 1, 5, 5}, owned);
  // For a popup GetParent answers the owner, for a child the parent, whereas GetAncestor climbs to
  // the top-level window.
  ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
  ASSERT_EQ(GetParent(owned), owner);
  ASSERT_EQ(GetParent(child), owner);
  ASSERT_EQ(GetAncestor(grandchild, GA_ROOT), owner);

  // Every window is still valid while it hears of its destruction.
  std::vector<bool> validDuringMessage;
  CurrentHook() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Only records and returns nullopt, so the destruction goes on as usual.
    if (msg == WM_DESTROY || msg == WM_NCDESTROY) validDuringMessage.push_back(IsWindow(hwnd) != FALSE);
    return std::nullopt;
  };
  Log().clear();
  EXPECT_TRUE(DestroyWindow(owner));
  // The owned window and its child are completely gone before the owner hears of anything. Within
  // one tree WM_DESTROY runs from the top down and WM_NCDESTROY from the bottom up.
  const Pairs expected = {
      {owned, WM_DESTROY},   {ownedChild, WM_DESTROY}, {ownedChild, WM_NCDESTROY}, {owned, WM_NCDESTROY},
      {owner, WM_DESTROY},   {child, WM_DESTROY},      {grandchild, WM_DESTROY},   {grandchild, WM_NCDESTROY},
      {child, WM_NCDESTROY}, {owner, WM_NCDESTROY},
  };
  EXPECT_EQ(Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
  EXPECT_TRUE(std::all_of(validDuringMessage.begin(), validDuringMessage.end(), [](bool v) { return v; }));
  for (HWND hwnd : {owner, child, grandchild, owned, ownedChild}) {
    EXPECT_FALSE(IsWindow(hwnd));
    // WM_NCDESTROY is the last message each window receives.
    EXPECT_EQ(MessagesOf(hwnd).back(), static_cast<UINT>(WM_NCDESTROY));
  }
  EXPECT_FALSE(DestroyWindow(owner));
  // Handles are never reused, so the stale ones stay invalid.
  HWND fresh = Make(WS_POPUP, kRect);
  for (HWND stale : {owner, child, grandchild, owned, ownedChild}) EXPECT_NE(fresh, stale);
  // A stale handle is refused quietly: sending answers 0 and posting fails.
  EXPECT_EQ(SendMessageW(owner, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(owner, WM_USER, 0, 0));
}

TEST_F(WindowManagerTest, DestroyingTheActiveOwnedWindowActivatesItsOwner) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, kRect);
  // Made after the owner and also visible, so that a choice by age or position could pick it
  // instead of the owner.
  HWND other = Make(WS_POPUP | WS_VISIBLE, kRect);
  HWND owned = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, owner);
  ASSERT_EQ(GetActiveWindow(), owned);
  Log().clear();
  DestroyWindow(owned);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
  (void)other;
  ASSERT_EQ(EntriesOf(owner, WM_ACTIVATE).size(), 1u);
  // WA_ACTIVE rather than WA_CLICKACTIVE, as no click was involved.
  EXPECT_EQ(EntriesOf(owner, WM_ACTIVATE)[0].wParam & 0xFFFF, WA_ACTIVE);
  // The window being destroyed is already hidden and inactive for WM_DESTROY.
  const Pairs order = Sequence({WM_ACTIVATE, WM_DESTROY});
  // One WM_ACTIVATE for the window losing the activation, one for the owner gaining it, and one
  // WM_DESTROY, which must be last.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order.back(), std::make_pair(owned, static_cast<UINT>(WM_DESTROY)));
}

TEST_F(WindowManagerTest, WmCloseDestroysThroughDefWindowProc) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, kRect);
  PostMessageW(hwnd, WM_CLOSE, 1, 0);
  // A posted message waits in the queue until it is pumped, and only then does the default
  // handling destroy the window.
  screen().Pump();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowManagerTest, ShowWindowCommands) {
  struct Case {
    int cmd;
    bool visible, iconic, zoomed, active;
    std::optional<WPARAM> sizeCode;  // of the last WM_SIZE, if one came
    RECT rect;
  };
  // The work area of the default 1920 by 1080 screen, with 40 pixels at the bottom left out.
  const RECT work{0, 0, 1920, 1040};
  const std::vector<Case> cases = {
      {SW_SHOWNORMAL, true, false, false, true, std::nullopt, kRect},
      {SW_SHOW, true, false, false, true, std::nullopt, kRect},
      {SW_SHOWNA, true, false, false, false, std::nullopt, kRect},
      {SW_SHOWNOACTIVATE, true, false, false, false, std::nullopt, kRect},
      {SW_SHOWMAXIMIZED, true, false, true, true, SIZE_MAXIMIZED, work},
      {SW_MINIMIZE, true, true, false, false, SIZE_MINIMIZED, kRect},
      {SW_SHOWMINIMIZED, true, true, false, true, SIZE_MINIMIZED, kRect},
      {SW_SHOWMINNOACTIVE, true, true, false, false, SIZE_MINIMIZED, kRect},
      {SW_RESTORE, true, false, false, true, std::nullopt, kRect},
      {SW_HIDE, false, false, false, false, std::nullopt, kRect},
  };
  HWND other = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd);
    // Gives the activation to another window before each row, so that the active column shows what
    // the command itself did.
    SetActiveWindow(other);
    HWND hwnd = Make(WS_POPUP | WS_MAXIMIZEBOX, kRect);
    Log().clear();
    // ShowWindow returns whether the window was visible before, not whether the call succeeded.
    EXPECT_FALSE(ShowWindow(hwnd, c.cmd));  // it was hidden
    EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, c.visible);
    EXPECT_EQ(IsIconic(hwnd) != FALSE, c.iconic);
    EXPECT_EQ(IsZoomed(hwnd) != FALSE, c.zoomed);
    EXPECT_EQ(GetActiveWindow() == hwnd, c.active);
    // A minimised window still answers its normal rectangle.
    EXPECT_EQ(Str(WindowRect(hwnd)), Str(c.rect));
    const auto sizes = EntriesOf(hwnd, WM_SIZE);
    if (c.sizeCode) {
      ASSERT_FALSE(sizes.empty());
      EXPECT_EQ(sizes.back().wParam, *c.sizeCode);
    } else {
      // Showing at the unchanged size sends no WM_SIZE, because creation already sent one and the
      // log was cleared since.
      EXPECT_TRUE(sizes.empty());
    }
    const auto shows = EntriesOf(hwnd, WM_SHOWWINDOW);
    // Hiding a window that is already hidden sends nothing.
    EXPECT_EQ(shows.size(), c.visible ? 1u : 0u);
    if (c.visible) {
      EXPECT_EQ(ShowWindow(hwnd, SW_SHOWNA), TRUE);  // now it was visible
    }
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowManagerTest, MaximiseFillsTheWorkAreaAndRestoreReturns) {
  // The first rectangle is the whole screen, the second the work area. With the reserved strip at
  // the top, a maximised window that ignored the work area's origin would be caught.
  screen().SetScreen(RECT{0, 0, 1600, 900}, RECT{0, 40, 1600, 900});
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, kRect);
  Log().clear();
  ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_EQ(Str(WindowRect(hwnd)), "0,40,1600,900");
  RECT client{};
  GetClientRect(hwnd, &client);
  // 900 less the strip of 40 leaves a height of 860, and the client rectangle starts at zero.
  EXPECT_EQ(Str(client), "0,0,1600,860");
  // The window is asked for its limits before anything about it changes.
  EXPECT_EQ(MessagesOf(hwnd).front(), static_cast<UINT>(WM_GETMINMAXINFO));
  ASSERT_EQ(EntriesOf(hwnd, WM_SIZE).size(), 1u);
  EXPECT_EQ(EntriesOf(hwnd, WM_SIZE)[0].lParam, MAKELPARAM(1600, 860));
  const platform::Surface* surface = platform::GetWindowSurface(hwnd);
  // The surface must follow the client area at once, or drawing would use the old size.
  EXPECT_EQ(surface->width, 1600);
  EXPECT_EQ(surface->height, 860);

  // Minimised from maximised, a restore maximises again; the next restores.
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  // A minimised window keeps WS_VISIBLE, so it still counts as visible.
  EXPECT_TRUE(IsWindowVisible(hwnd));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(hwnd));
  // Drops the messages of the minimise and the first restore, so that exactly one WM_SIZE belongs
  // to the last step.
  Log().clear();
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(hwnd));
  EXPECT_EQ(Str(WindowRect(hwnd)), Str(kRect));
  ASSERT_EQ(EntriesOf(hwnd, WM_SIZE).size(), 1u);
  EXPECT_EQ(EntriesOf(hwnd, WM_SIZE)[0].wParam, SIZE_RESTORED);
  EXPECT_EQ(EntriesOf(hwnd, WM_SIZE)[0].lParam, MAKELPARAM(300, 200));
}

TEST_F(WindowManagerTest, MaximiseTakesTheWindowsMinMaxAnswer) {
  CurrentHook() = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (msg == WM_GETMINMAXINFO) {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The window's answer replaces the work area's origin, so the maximised window starts at
      // (10, 20).
      info->ptMaxPosition = POINT{10, 20};
      // The largest track size caps the maximised size: the 1920 by 1040 work area is cut to 800
      // by 600, which ends at (810, 620).
      info->ptMaxTrackSize = POINT{800, 600};
      return 0;
    }
    // A skinned window keeps its client area the work area's size when maximised.
    if (msg == WM_NCCALCSIZE) return 0;
    return std::nullopt;
  };
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, kRect);
  // Sent as a system command, so the default handling must translate it into the matching show
  // state.
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(Str(WindowRect(hwnd)), "10,20,810,620");
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Str(WindowRect(hwnd)), Str(kRect));
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(hwnd));
}

TEST_F(WindowManagerTest, MinimisingAnOwnerHidesItsOwnedPopupUntilRestored) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, kRect);
  HWND popup = Make(WS_POPUP | WS_VISIBLE, RECT{150, 150, 200, 200}, owner);
  // Hidden by its own choice, so restoring the owner must not show it.
  HWND hiddenPopup = Make(WS_POPUP, RECT{150, 150, 200, 200}, owner);
  Log().clear();
  ShowWindow(owner, SW_MINIMIZE);
  // The minimised owner stays visible, while its popup is really hidden.
  EXPECT_TRUE(IsWindowVisible(owner));
  EXPECT_FALSE(IsWindowVisible(popup));
  ASSERT_EQ(EntriesOf(popup, WM_SHOWWINDOW).size(), 1u);
  EXPECT_EQ(EntriesOf(popup, WM_SHOWWINDOW)[0].wParam, static_cast<WPARAM>(FALSE));
  // The lParam tells a window hidden on its owner's account from one hidden by a direct call.
  EXPECT_EQ(EntriesOf(popup, WM_SHOWWINDOW)[0].lParam, kParentClosing);
  EXPECT_NE(GetActiveWindow(), popup);

  // Shown while the owner is minimised, it waits for the owner.
  SetWindowPos(popup, nullptr, 160, 160, 50, 50, SWP_SHOWWINDOW);
  EXPECT_FALSE(IsWindowVisible(popup));
  // The new place is taken at once, although showing is put off.
  EXPECT_EQ(Str(WindowRect(popup)), "160,160,210,210");

  Log().clear();
  ShowWindow(owner, SW_RESTORE);
  EXPECT_FALSE(IsIconic(owner));
  EXPECT_TRUE(IsWindowVisible(popup));
  // The postponed showing happens once, together with the owner's restore.
  ASSERT_EQ(EntriesOf(popup, WM_SHOWWINDOW).size(), 1u);
  EXPECT_EQ(EntriesOf(popup, WM_SHOWWINDOW)[0].lParam, kParentOpening);
  EXPECT_FALSE(IsWindowVisible(hiddenPopup));
  // Owned windows stay above their owner.
  const std::vector<HWND> z = platform::TopLevelWindowsInZOrder();
  // The list runs from the top down, so a smaller index means nearer to the viewer.
  EXPECT_LT(std::find(z.begin(), z.end(), popup) - z.begin(), std::find(z.begin(), z.end(), owner) - z.begin());
}

TEST_F(WindowManagerTest, SetWindowPosWithShowWindowShowsAndActivates) {
  struct Case {
    UINT flags;
    bool activated;
  };
  // SWP_NOACTIVATE holds back the activation and the focus, but the window is still shown and
  // raised.
  for (const Case& c : {Case{SWP_SHOWWINDOW, true}, Case{SWP_SHOWWINDOW | SWP_NOACTIVATE, false}}) {
    // Holds the activation, so that the second row can show that it was not taken away.
    HWND active = Make(WS_POPUP | WS_VISIBLE, kRect);
    HWND hwnd = Make(WS_POPUP, kRect);
    Log().clear();
    // A null window to insert after means the top, as SWP_NOZORDER is not given.
    EXPECT_TRUE(SetWindowPos(hwnd, nullptr, 5, 6, 70, 80, c.flags));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(Str(WindowRect(hwnd)), "5,6,75,86");
    EXPECT_EQ(GetActiveWindow() == hwnd, c.activated);
    EXPECT_EQ(GetFocus() == hwnd, c.activated);
    EXPECT_EQ(platform::TopLevelWindowsInZOrder().front(), hwnd);
    EXPECT_EQ(EntriesOf(hwnd, WM_MOVE).size(), 1u);
    EXPECT_EQ(EntriesOf(hwnd, WM_SIZE).size(), 1u);
    DestroyWindow(hwnd);
    DestroyWindow(active);
  }
}

TEST_F(WindowManagerTest, MovesAndSizesSendOnlyWhatChanged) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, kRect);
  struct Case {
    int x, y, cx, cy;
    UINT flags;
    size_t moves, sizes;
  };
  // The rows build on each other. The first moves to (120, 130) and the second sizes to 50 by 60,
  // so the third asks for what is already there and sends nothing. In the fourth the flags make
  // all four numbers ignored.
  const std::vector<Case> cases = {
      {120, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER, 1, 0},
      {0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER, 0, 1},
      {120, 130, 50, 60, SWP_NOZORDER, 0, 0},
      {1, 2, 3, 4, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE, 0, 0},
  };
  for (const Case& c : cases) {
    Log().clear();
    SetWindowPos(hwnd, nullptr, c.x, c.y, c.cx, c.cy, c.flags);
    EXPECT_EQ(EntriesOf(hwnd, WM_MOVE).size(), c.moves);
    EXPECT_EQ(EntriesOf(hwnd, WM_SIZE).size(), c.sizes);
  }
  // 120 plus 50 and 130 plus 60; the numbers hidden by flags left no trace.
  EXPECT_EQ(Str(WindowRect(hwnd)), "120,130,170,190");
  Log().clear();
  // SWP_FRAMECHANGED forces the frame to be calculated again although neither place nor size
  // changes.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(EntriesOf(hwnd, WM_NCCALCSIZE).size(), 1u);
  EXPECT_TRUE(MoveWindow(hwnd, 0, 0, 10, 10, FALSE));
  EXPECT_EQ(Str(WindowRect(hwnd)), "0,0,10,10");
}

// Full screen by replacing the whole style word, then back: the window is
// shown again by SetWindowPos with SWP_SHOWWINDOW each time.
TEST_F(WindowManagerTest, StyleWordReplacementAndShowWindowFlag) {
  HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, kRect);
  ShowWindow(hwnd, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(hwnd));

  // This word is WS_POPUP alone. Writing it drops WS_VISIBLE and WS_MAXIMIZE, so the window counts
  // as hidden and restored without any ShowWindow call.
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(0x80000000));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(IsZoomed(hwnd));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), 0x80000000u);
  // Uses the whole screen height of 1080, not the work area's 1040.
  SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(Str(WindowRect(hwnd)), "0,0,1920,1080");
  EXPECT_EQ(GetActiveWindow(), hwnd);
  platform::WindowView view;
  ASSERT_TRUE(platform::GetWindowView(hwnd, &view));
  EXPECT_TRUE(view.visible);
  // The view handed to the presenter must agree with the replaced style, not with the earlier
  // maximise.
  EXPECT_FALSE(view.maximized);

  // Now the maximise bit is set without the visible bit: the window is zoomed yet hidden until the
  // next SetWindowPos.
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_MAXIMIZE));
  EXPECT_TRUE(IsZoomed(hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, work.right, work.bottom, SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(Str(WindowRect(hwnd)), "0,0,1920,1040");
  // Showing adds WS_VISIBLE to the word and leaves the other bits as they were written.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), WS_MAXIMIZE | WS_VISIBLE);
}

TEST_F(WindowManagerTest, WindowLongsAndText) {
  HWND hwnd = Make(WS_POPUP, kRect, nullptr, WS_EX_TOOLWINDOW);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
  // Setting returns the previous value, here the initial zero.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 4);
  EXPECT_EQ(std::u16string(text), u"test");
  SetWindowTextW(hwnd, u"a longer title");
  // A buffer of five holds four characters and the terminating zero, so the title is cut to "a
  // lo".
  EXPECT_EQ(GetWindowTextW(hwnd, text, 5), 4);
  EXPECT_EQ(std::u16string(text), u"a lo");
  // Replaces the window procedure with the default one, as subclassing does, and keeps the old one
  // for a direct call.
  const auto old =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW)));
  EXPECT_EQ(old, &RecordingProc);
  Log().clear();
  SendMessageW(hwnd, WM_USER, 0, 0);
  // The recording procedure is out of the path now, so the sent message leaves no entry.
  EXPECT_TRUE(Log().empty());
  // Calling the old procedure directly still reaches it, and this is the one entry in the log.
  EXPECT_EQ(CallWindowProcW(old, hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(WindowManagerTest, DefaultSizesAndCoordinates) {
  HWND popup = CreateWindowExW(0, kPlainClass, u"", WS_POPUP, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               nullptr, nullptr);
  // A popup has no default size to fall back on, so CW_USEDEFAULT gives it zero width and height.
  EXPECT_EQ(Str(WindowRect(popup)), "0,0,0,0");
  HWND parent = Make(WS_POPUP | WS_VISIBLE, kRect);
  HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{10, 20, 30, 40}, parent);
  // A child's place is relative to its parent's client area: 100 plus 10 and 100 plus 20.
  EXPECT_EQ(Str(WindowRect(child)), "110,120,130,140");
  POINT p{1, 2};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 111);
  EXPECT_EQ(p.y, 122);
  // The point is still in screen coordinates, so (111, 122) becomes (11, 22) in the parent, the
  // child's offset plus the first point.
  ScreenToClient(parent, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);
  // Children move with their parent.
  SetWindowPos(parent, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Str(WindowRect(child)), "10,20,30,40");
}

TEST_F(WindowManagerTest, SurfaceFollowsTheClientSizeAndKeepsContent) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 4, 4});
  platform::Surface* surface = platform::core::MutableWindowSurface(hwnd);
  ASSERT_EQ(surface->pixels.size(), 16u);
  // Row 1, column 2 of a surface 4 wide, which is index 6.
  surface->pixels[1 * 4 + 2] = 0xFF112233;
  // Makes the surface wider and lower. The width of a row changes, so the content has to be copied
  // row by row: the pixel moves from index 6 to index 10.
  SetWindowPos(hwnd, nullptr, 0, 0, 8, 3, SWP_NOMOVE | SWP_NOZORDER);
  // The surface is fetched again, as its pixels have been laid out anew.
  const platform::Surface* resized = platform::GetWindowSurface(hwnd);
  EXPECT_EQ(resized->width, 8);
  EXPECT_EQ(resized->height, 3);
  EXPECT_EQ(resized->pixels[1 * 8 + 2], 0xFF112233u);
  // Columns that the resize added start out transparent.
  EXPECT_EQ(resized->pixels[1 * 8 + 6], 0u);
  platform::core::ContentChanged(hwnd, RECT{0, 0, 8, 3});
  // Reporting the change must reach the presenter as one update for this window.
  EXPECT_EQ(screen().ContentUpdates(hwnd), 1);
}

TEST_F(WindowManagerTest, ASurfaceNothingDrewOnStaysTransparentThroughResizes) {
  // A browser's window is covered by its view and never drawn on.
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400});
  SetWindowPos(hwnd, nullptr, 0, 0, 1920, 1040, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(hwnd, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  const platform::Surface* surface = platform::GetWindowSurface(hwnd);
  ASSERT_EQ(surface->pixels.size(), 700u * 500u);
  // Growing and then shrinking must not leave a fill colour behind: each pixel stays zero, alpha
  // included.
  EXPECT_TRUE(std::all_of(surface->pixels.begin(), surface->pixels.end(), [](std::uint32_t p) { return p == 0; }));
  // Once drawn on, a resize keeps what was drawn.
  platform::core::MutableWindowSurface(hwnd)->pixels[15 * 700 + 15] = 0xFF000000;
  SetWindowPos(hwnd, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  surface = platform::GetWindowSurface(hwnd);
  // Row 15, column 15 keeps its place although the index changes with the new width; the pixel ten
  // columns on is still untouched.
  EXPECT_EQ(surface->pixels[15 * 800 + 15], 0xFF000000u);
  EXPECT_EQ(surface->pixels[15 * 800 + 25], 0u);
}

TEST_F(WindowManagerTest, LayeredAttributesRegionsAndIconsReachTheView) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, kRect);
  EXPECT_FALSE(SetLayeredWindowAttributes(hwnd, RGB(0, 255, 0), 0, LWA_COLORKEY));  // not layered yet
  // Layered attributes are accepted only once the window has WS_EX_LAYERED.
  SetWindowLongW(hwnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_LAYERED));
  EXPECT_TRUE(SetLayeredWindowAttributes(hwnd, RGB(0, 255, 0), 0, LWA_COLORKEY));
  // The right and bottom edges of a region are exclusive, hence one more than the 300 by 200
  // window.
  HRGN region = CreateRoundRectRgn(0, 0, 301, 201, 6, 6);
  EXPECT_EQ(SetWindowRgn(hwnd, region, TRUE), 1);
  EXPECT_FALSE(DeleteObject(region));  // the window owns it now
  // An invented handle that is only stored and compared, never drawn.
  HICON icon = reinterpret_cast<HICON>(std::uintptr_t{0x1234});
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

  platform::WindowView view;
  ASSERT_TRUE(platform::GetWindowView(hwnd, &view));
  EXPECT_TRUE(view.colorKeyed);
  EXPECT_EQ(view.colorKey, RGB(0, 255, 0));
  EXPECT_TRUE(view.hasRegion);
  EXPECT_EQ(Str(view.regionRect), "0,0,301,201");
  EXPECT_EQ(view.regionEllipse.cx, 6);
  EXPECT_EQ(view.smallIcon, icon);
  // Setting the small icon must not fill in the big one.
  EXPECT_EQ(view.bigIcon, nullptr);
  EXPECT_EQ(view.title, u"test");
  // The view gives the client area in screen coordinates. The client area fills the window, so it
  // equals the window's rectangle.
  EXPECT_EQ(Str(view.clientRect), Str(kRect));

  // Replacing the region deletes the old one; a free region can be deleted.
  EXPECT_EQ(SetWindowRgn(hwnd, nullptr, TRUE), 1);
  ASSERT_TRUE(platform::GetWindowView(hwnd, &view));
  EXPECT_FALSE(view.hasRegion);
  HRGN loose = CreateRoundRectRgn(0, 0, 10, 10, 2, 2);
  EXPECT_TRUE(DeleteObject(loose));
}

TEST_F(WindowManagerTest, SavedPngHoldsTheSurfaceUnpremultiplied) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 3, 1});
  platform::Surface* surface = platform::core::MutableWindowSurface(hwnd);
  // Surface pixels are premultiplied ARGB, so half-transparent full red is stored with red 0x40,
  // not 0x80.
  const std::uint32_t drawn[] = {0x80400000, 0xFF00FF00, 0x00000000};  // half-transparent red, green, nothing
  std::copy(std::begin(drawn), std::end(drawn), surface->pixels.begin());
  const std::string path = ::testing::TempDir() + "window_manager_test.png";
  ASSERT_TRUE(platform::headless::SaveWindowPng(hwnd, path));
  int width = 0, height = 0, channels = 0;
  // Asks for four channels whatever the file holds, so the buffer has four bytes for each pixel.
  unsigned char* rgba = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 1);
  // Three pixels of four bytes each, copied so that the decoder's buffer can be freed below.
  const std::vector<unsigned char> pixels(rgba, rgba + 12);
  // The first pixel has alpha 128 and red 64; dividing out the alpha gives 64 * 255 / 128 = 127.5,
  // rounded to 128. The fully transparent pixel comes out as zeros, with no division by its alpha.
  EXPECT_EQ(pixels, (std::vector<unsigned char>{128, 0, 0, 128, 0, 255, 0, 255, 0, 0, 0, 0}));
  stbi_image_free(rgba);
  std::remove(path.c_str());
  // A window without any area has nothing to save, so the call reports failure, as it does for a
  // null window.
  EXPECT_FALSE(platform::headless::SaveWindowPng(Make(WS_POPUP, RECT{0, 0, 0, 0}), path));
  EXPECT_FALSE(platform::headless::SaveWindowPng(nullptr, path));
}

TEST_F(WindowManagerTest, SystemMetricsAndMonitorComeFromThePresenter) {
  // The metrics must follow the new screen rather than values taken at start-up.
  screen().SetScreen(RECT{0, 0, 1280, 720}, RECT{0, 0, 1280, 680});
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), 16);
  HWND hwnd = Make(WS_POPUP, kRect);
  MONITORINFO info{};
  // GetMonitorInfoW reads the size to know which structure it was given, so it must be set before
  // the call.
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(Str(info.rcMonitor), "0,0,1280,720");
  EXPECT_EQ(Str(info.rcWork), "0,0,1280,680");
}

TEST_F(WindowManagerTest, MessageBoxesAreRecordedAndAnsweredInOrder) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, kRect);
  // One answer is queued, and the first box uses it up.
  screen().QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(MessageBoxW(owner, u"question", u"caption", MB_YESNO | MB_ICONINFORMATION), IDYES);
  // With no answer queued, a yes/no box answers IDNO and a plain one IDOK, so a test never waits
  // for a person.
  EXPECT_EQ(MessageBoxW(owner, u"question", u"caption", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"note", u"caption", MB_OK), IDOK);
  ASSERT_EQ(screen().MessageBoxes().size(), 3u);
  EXPECT_EQ(screen().MessageBoxes()[0].owner, owner);
  // MB_YESNO is 0x04 and MB_ICONINFORMATION 0x40; the type is recorded with both parts.
  EXPECT_EQ(screen().MessageBoxes()[0].type, static_cast<UINT>(0x44));
  EXPECT_EQ(screen().MessageBoxes()[2].text, u"note");
}

}  // namespace
}  // namespace wmtest
