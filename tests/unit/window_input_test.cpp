// Pointer and key input turned into messages: hit testing, capture, click
// activation, double clicks, mouse leave, drags, focus and keys.

#include "RecordingWindow.h"
#include "platform/core/CoreInternal.h"

namespace wmtest {
namespace {

using Pairs = std::vector<std::pair<HWND, UINT>>;

class WindowInputTest : public WindowTest {
 protected:
  // A caption strip: the top 30 pixels answer HTCAPTION, the bottom-right
  // corner HTBOTTOMRIGHT.
  static void UseCaptionHitTest() {
    // An answer from the hook stands as the result of the message; nullopt leaves the message to
    // the usual handling.
    CurrentHook() = [](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (msg != WM_NCHITTEST) return std::nullopt;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_NCHITTEST carries screen coordinates, while the strip and the corner are measured from
      // the window's own origin.
      ScreenToClient(hwnd, &p);
      RECT client{};
      GetClientRect(hwnd, &client);
      // In a 100 by 100 window the corner starts at 96, so (98, 98) sizes the window and (95, 98)
      // is plain client area.
      if (p.x >= client.right - 4 && p.y >= client.bottom - 4) return HTBOTTOMRIGHT;
      return p.y < 30 ? HTCAPTION : HTCLIENT;
    };
  }
};

TEST_F(WindowInputTest, ClicksGoToTheWindowUnderThePointerInClientCoordinates) {
  HWND back = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300});
  HWND front = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 200, 200});
  HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{10, 10, 20, 20}, front);
  Log().clear();
  // The child lies inside front, so its screen origin is (110, 110) and the click arrives as (5,
  // 2).
  screen().Click(POINT{115, 112});
  ASSERT_EQ(EntriesOf(child, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(EntriesOf(child, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(5, 2));
  // The second argument selects the right button.
  screen().Click(POINT{150, 150}, true);
  EXPECT_EQ(EntriesOf(front, WM_RBUTTONDOWN).size(), 1u);
  EXPECT_EQ(EntriesOf(front, WM_RBUTTONUP).size(), 1u);
  // This point lies outside front, which starts at (100, 100), so the click reaches back although
  // front is above it.
  screen().Click(POINT{50, 60});
  ASSERT_EQ(EntriesOf(back, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(EntriesOf(back, WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(50, 60));
  EXPECT_EQ(EntriesOf(back, WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON);
  // On release the key state no longer includes the button that went up.
  EXPECT_EQ(EntriesOf(back, WM_LBUTTONUP)[0].wParam, 0u);
  // The click raised the window it activated: the same point now hits it.
  screen().Click(POINT{150, 150});
  // The log was not cleared, so this counts the click at (50, 60) and the repeated one at (150,
  // 150), which went to front before.
  EXPECT_EQ(EntriesOf(back, WM_LBUTTONDOWN).size(), 2u);
  Log().clear();
  screen().Click(POINT{500, 500});  // over no window
  EXPECT_TRUE(Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

TEST_F(WindowInputTest, ClickingAnInactiveWindowActivatesItFirst) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
  // A visible popup becomes active when created, so the last one made holds the activation.
  ASSERT_EQ(GetActiveWindow(), b);
  Log().clear();
  screen().Click(POINT{50, 50});
  EXPECT_EQ(GetActiveWindow(), a);
  const auto activations = EntriesOf(a, WM_ACTIVATE);
  ASSERT_EQ(activations.size(), 1u);
  // The low word of wParam is the activation state; the high word tells whether the window is
  // minimised.
  EXPECT_EQ(activations[0].wParam & 0xFFFF, WA_CLICKACTIVE);
  EXPECT_EQ(activations[0].lParam, reinterpret_cast<LPARAM>(b));
  const Pairs order = Sequence({WM_ACTIVATE, WM_LBUTTONDOWN});
  // The old window hears of its deactivation first, and the button message comes only after the
  // new window is active.
  EXPECT_EQ(order, (Pairs{{b, WM_ACTIVATE}, {a, WM_ACTIVATE}, {a, WM_LBUTTONDOWN}}));
}

TEST_F(WindowInputTest, FocusChangesComeInKillSetPairs) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, b);
  SetFocus(a);
  ASSERT_EQ(GetFocus(), a);
  Log().clear();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(b), a);
  // Focusing a window that is not active first completes the change of activation, and only then
  // come the two focus messages. Each of those names the other window in wParam.
  const Pairs expected = {{a, WM_NCACTIVATE}, {a, WM_ACTIVATE},  {b, WM_NCACTIVATE},
                          {b, WM_ACTIVATE},   {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
  EXPECT_EQ(Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}), expected);
  EXPECT_EQ(EntriesOf(a, WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(EntriesOf(b, WM_SETFOCUS)[0].wParam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(EntriesOf(a, WM_ACTIVATE)[0].wParam & 0xFFFF, WA_INACTIVE);

  Log().clear();
  SetFocus(child);
  EXPECT_EQ(Sequence({WM_KILLFOCUS, WM_SETFOCUS}), (Pairs{{b, WM_KILLFOCUS}, {child, WM_SETFOCUS}}));
  // Focus moves within the active top-level window, so the activation stays where it was.
  EXPECT_EQ(GetActiveWindow(), b);
  // A hidden focus window passes the focus to its parent.
  Log().clear();
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(Sequence({WM_KILLFOCUS, WM_SETFOCUS}), (Pairs{{child, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  // Another program taking the focus leaves none of ours focused.
  Log().clear();
  // Null stands for no window of this program being active.
  platform::DisplayActivated(nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(Sequence({WM_ACTIVATE, WM_KILLFOCUS}), (Pairs{{b, WM_ACTIVATE}, {b, WM_KILLFOCUS}}));
}

// A popup that hides itself when it loses the focus, like a drop-down menu:
// a click on its owner hides it.
TEST_F(WindowInputTest, PopupHidingOnFocusLossHidesWhenTheOwnerIsClicked) {
  HWND owner = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 400});
  HWND popup = Make(WS_POPUP | WS_VISIBLE, RECT{300, 50, 358, 104}, owner, WS_EX_TOOLWINDOW);
  // The popup must hold the focus here, or the click would never send it the WM_KILLFOCUS that the
  // hook waits for.
  ASSERT_EQ(GetFocus(), popup);
  CurrentHook() = [popup](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (hwnd == popup && msg == WM_KILLFOCUS) {
      // The window is hidden in the middle of the focus change that the click began. The nested
      // call must not send focus or activation anywhere but to the owner.
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    }
    return std::nullopt;
  };
  // This point is inside the owner but outside the popup, which starts at (300, 50).
  screen().Click(POINT{20, 20});
  EXPECT_FALSE(IsWindowVisible(popup));
  EXPECT_TRUE(IsWindow(popup));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
}

TEST_F(WindowInputTest, CaptureTakesThePointerWhereverItIs) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(GetCapture(), a);
  // Delivers what creation left queued, so that the counts below hold only the pointer input.
  screen().Pump();
  Log().clear();
  screen().MoveMouse(POINT{250, 50});
  screen().MouseDown(POINT{250, 50});
  ASSERT_EQ(EntriesOf(a, WM_MOUSEMOVE).size(), 1u);
  // Captured input stays relative to the capturing window, so x is 250 although the window is only
  // 100 wide.
  EXPECT_EQ(EntriesOf(a, WM_MOUSEMOVE)[0].lParam, MAKELPARAM(250, 50));
  EXPECT_EQ(EntriesOf(a, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(MessagesOf(b).empty());

  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(EntriesOf(a, WM_CAPTURECHANGED).size(), 1u);
  // The loser of the capture is told the new holder in lParam, or zero when the capture was simply
  // released.
  EXPECT_EQ(EntriesOf(a, WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(b));
  EXPECT_TRUE(ReleaseCapture());
  ASSERT_EQ(EntriesOf(b, WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(EntriesOf(b, WM_CAPTURECHANGED)[0].lParam, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  screen().MouseUp(POINT{50, 50});
  // With the capture gone, hit testing decides again, and the point lies over a.
  EXPECT_EQ(EntriesOf(a, WM_LBUTTONUP).size(), 1u);
  DestroyWindow(b);
  // Destroying the window that holds the capture must release it, or input would go on to a dead
  // handle.
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowInputTest, DoubleClicksNeedTheClassStyleTimeAndPlace) {
  struct Case {
    const char* name;
    const WCHAR* cls;
    // Milliseconds passed between the two clicks.
    DWORD wait;
    // Horizontal distance in pixels between the two clicks: 2 still counts as the same place, 5
    // does not.
    int dx;
    std::vector<UINT> expected;  // button-down messages of two clicks
  };
  const std::vector<Case> cases = {
      {"with CS_DBLCLKS", kDblClass, 0, 0, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
      {"without CS_DBLCLKS", kPlainClass, 0, 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"too slow", kDblClass, 600, 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"too far", kDblClass, 0, 5, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"near enough", kDblClass, 0, 2, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
  };
  for (const Case& c : cases) {
    // A new window for each row, whose first click must be a plain button-down even though the
    // previous row clicked at the same place with no wait in between.
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, c.cls);
    Log().clear();
    screen().Click(POINT{50, 50});
    screen().AdvanceTime(c.wait);
    screen().Click(POINT{50 + c.dx, 50});
    std::vector<UINT> downs;
    for (UINT m : MessagesOf(hwnd)) {
      if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) downs.push_back(m);
    }
    EXPECT_EQ(downs, c.expected) << c.name;
    DestroyWindow(hwnd);
  }
  // A third click starts a new pair.
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, kDblClass);
  Log().clear();
  // The messages are down, double click, down: the third click must not pair with the second.
  for (int i = 0; i < 3; ++i) screen().Click(POINT{10, 10});
  EXPECT_EQ(EntriesOf(hwnd, WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(EntriesOf(hwnd, WM_LBUTTONDOWN).size(), 2u);
}

TEST_F(WindowInputTest, CaptionDoubleClickMaximisesAndRestoresWithoutClassStyle) {
  UseCaptionHitTest();
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX, RECT{100, 100, 400, 300});
  // Ten pixels below the window's top is within the caption strip. A caption double click needs no
  // CS_DBLCLKS, and the default handling maximises because the style has WS_MAXIMIZEBOX.
  screen().DoubleClick(POINT{200, 110});
  EXPECT_EQ(EntriesOf(hwnd, WM_NCLBUTTONDBLCLK).size(), 1u);
  EXPECT_TRUE(IsZoomed(hwnd));
  // The wait keeps the next click from pairing with the last one.
  screen().AdvanceTime(1000);
  // Maximised, the window starts at the top of the screen, so its caption is now at y below 30.
  screen().DoubleClick(POINT{200, 10});
  EXPECT_FALSE(IsZoomed(hwnd));
  EXPECT_EQ(Str(WindowRect(hwnd)), "100,100,400,300");

  // Without WS_MAXIMIZEBOX the same double click must change nothing.
  HWND fixed = Make(WS_POPUP | WS_VISIBLE, RECT{500, 100, 800, 300});
  screen().AdvanceTime(1000);
  screen().DoubleClick(POINT{600, 110});
  EXPECT_FALSE(IsZoomed(fixed));
}

TEST_F(WindowInputTest, CaptionAndBorderStartDragsThatTheButtonReleaseEnds) {
  UseCaptionHitTest();
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300});
  Log().clear();
  screen().MouseDown(POINT{150, 110});
  EXPECT_EQ(EntriesOf(hwnd, WM_NCLBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(EntriesOf(hwnd, WM_LBUTTONDOWN).empty());
  ASSERT_TRUE(screen().Drag().has_value());
  EXPECT_FALSE(screen().Drag()->resize);
  // The window moves by the pointer's distance from where the button went down: from (150, 110) to
  // (170, 140) is 20 right and 30 down.
  screen().DragTo(POINT{170, 140});
  EXPECT_EQ(Str(WindowRect(hwnd)), "120,130,420,330");
  EXPECT_FALSE(EntriesOf(hwnd, WM_MOVE).empty());
  screen().EndDrag(POINT{180, 150});
  // Distances count from the start of the drag, not from the last step: 30 and 40 from the first
  // position.
  EXPECT_EQ(Str(WindowRect(hwnd)), "130,140,430,340");
  // The drag takes the button release, so the window never sees it.
  EXPECT_TRUE(EntriesOf(hwnd, WM_LBUTTONUP).empty());
  EXPECT_FALSE(screen().Drag().has_value());

  // The bottom-right corner sizes, within the window's minimum track size.
  CurrentHook() = [base = CurrentHook()](HWND h, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{200, 150};
      return 0;
    }
    // The caption hook was copied into base before being replaced, so hit testing still works
    // through it.
    return base(h, msg, w, l);
  };
  // With the origin at (130, 140) this is (298, 198) in a 300 by 200 window, inside the four-pixel
  // corner.
  screen().MouseDown(POINT{428, 338});
  ASSERT_TRUE(screen().Drag().has_value());
  EXPECT_EQ(screen().Drag()->hit, HTBOTTOMRIGHT);
  screen().DragTo(POINT{478, 368});
  EXPECT_EQ(Str(WindowRect(hwnd)), "130,140,480,370");
  // The pointer went back 300 and 200 pixels, which would leave no size at all. The minimum of 200
  // by 150 holds and the top-left corner stays, giving 330 and 290.
  screen().EndDrag(POINT{128, 138});
  EXPECT_EQ(Str(WindowRect(hwnd)), "130,140,330,290");

  // A maximised window does not move.
  ShowWindow(hwnd, SW_MAXIMIZE);
  screen().MouseDown(POINT{500, 10});
  EXPECT_FALSE(screen().Drag().has_value());
  // Releases the button so that the press does not stay open.
  screen().MouseUp(POINT{500, 10});
}

TEST_F(WindowInputTest, LeavingTheClientAreaPostsMouseLeave) {
  UseCaptionHitTest();
  HWND a = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, RECT{200, 0, 300, 100});
  Log().clear();
  screen().MoveMouse(POINT{50, 50});
  screen().MoveMouse(POINT{60, 50});
  // Moves inside the client area must not report a leave.
  EXPECT_TRUE(EntriesOf(a, WM_MOUSELEAVE).empty());
  screen().MoveMouse(POINT{60, 10});  // onto the caption
  // The caption is outside the client area, so entering it counts as leaving even though the
  // pointer is still over the window.
  EXPECT_EQ(EntriesOf(a, WM_MOUSELEAVE).size(), 1u);
  screen().MoveMouse(POINT{60, 50});
  screen().MoveMouse(POINT{250, 50});
  EXPECT_EQ(EntriesOf(a, WM_MOUSELEAVE).size(), 2u);
  // The pointer leaves the display altogether. The position is over no window, so the message must
  // go to the window last entered, which is b.
  platform::InjectMouse(WM_MOUSELEAVE, POINT{999, 999});
  // The leave message is posted, so it arrives only when the queue is pumped.
  screen().Pump();
  EXPECT_EQ(EntriesOf(b, WM_MOUSELEAVE).size(), 1u);
}

TEST_F(WindowInputTest, PointerShapeFollowsTheHitTest) {
  UseCaptionHitTest();
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
  wc.lpszClassName = u"WmTestHandCursor";
  RegisterClassW(&wc);
  // Without this check, a failed load would make the comparison for the client area one of null
  // with null.
  ASSERT_NE(wc.hCursor, nullptr);
  Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0, u"WmTestHandCursor");
  struct Case {
    POINT at;
    LPCWSTR shape;
  };
  // The client area shows the cursor of the window class, while the sizing corner and the caption
  // have shapes of their own.
  for (const Case& c : {Case{{50, 50}, IDC_HAND}, Case{{98, 98}, IDC_SIZENWSE}, Case{{50, 10}, IDC_ARROW}}) {
    screen().MoveMouse(c.at);
    EXPECT_EQ(screen().Cursor(), LoadCursorW(nullptr, c.shape));
  }
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

TEST_F(WindowInputTest, TransparentPixelsAndRegionCornersLetClicksThrough) {
  HWND back = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  // Owned by back, so a click that activates back cannot raise it above this window.
  HWND keyed = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, back, WS_EX_LAYERED);
  SetLayeredWindowAttributes(keyed, RGB(0, 255, 0), 0, LWA_COLORKEY);
  platform::Surface* surface = platform::core::MutableWindowSurface(keyed);
  // Pixels are stored row by row, so this is row 10, column 10 of a surface 100 wide. Green has
  // the same place in a COLORREF and in the pixel format.
  surface->pixels[10 * 100 + 10] = 0xFF00FF00;  // the key colour
  // The ellipse of 40 makes a corner radius of 20. (1, 1) is about 27 pixels from the corner's
  // centre at (20, 20) and so is cut off, while (10, 10) is about 14 away and lets the click
  // through only because of its colour.
  SetWindowRgn(keyed, CreateRoundRectRgn(0, 0, 101, 101, 40, 40), FALSE);
  Log().clear();
  screen().Click(POINT{10, 10});
  screen().Click(POINT{50, 50});
  screen().Click(POINT{1, 1});  // cut off by the rounded corner
  EXPECT_EQ(EntriesOf(back, WM_LBUTTONDOWN).size(), 2u);
  EXPECT_EQ(EntriesOf(keyed, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(WindowInputTest, KeysGoToTheFocusWindowAndTranslateToCharacters) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, hwnd);
  struct Case {
    WPARAM vk;
    // Text delivered with the key press. When it is empty, the character comes from the key code
    // and the shift state.
    std::u16string text;
    bool shift;
    std::u16string chars;
  };
  const std::vector<Case> cases = {
      {'A', u"", false, u"a"},        {'A', u"", true, u"A"},           {'7', u"", false, u"7"},
      {VK_RETURN, u"", false, u"\r"}, {VK_ESCAPE, u"", false, u"\x1b"}, {VK_F8, u"", false, u""},
      {'E', u"é", false, u"é"},
  };
  for (const Case& c : cases) {
    Log().clear();
    platform::SetModifierKeys(c.shift, false, false);
    screen().PressKey(c.vk, c.text);
    std::u16string typed;
    for (const Entry& e : EntriesOf(hwnd, WM_CHAR)) typed += static_cast<char16_t>(e.wParam);
    // F8 has no character, so it must send key messages but no WM_CHAR.
    EXPECT_EQ(typed, c.chars) << c.vk;
    EXPECT_EQ(EntriesOf(hwnd, WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(EntriesOf(hwnd, WM_KEYDOWN)[0].wParam, c.vk);
    EXPECT_EQ(EntriesOf(hwnd, WM_KEYUP).size(), 1u);
  }
  platform::SetModifierKeys(false, false, false);
  EXPECT_GE(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  screen().KeyDown(VK_SHIFT);
  // A pressed key sets the top bit of the SHORT result, which makes it negative.
  EXPECT_LT(GetKeyState(static_cast<int>(VK_SHIFT)), 0);
  screen().KeyUp(VK_SHIFT);

  SetFocus(child);
  Log().clear();
  screen().KeyDown('B');
  screen().KeyDown('B');  // auto-repeat
  screen().KeyUp('B');
  const auto downs = EntriesOf(child, WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  // Bit 30 of lParam tells whether the key was already down, which is how a repeat differs from a
  // first press.
  EXPECT_EQ(downs[0].lParam & (1 << 30), 0);
  EXPECT_NE(downs[1].lParam & (1 << 30), 0);
  EXPECT_TRUE(EntriesOf(hwnd, WM_KEYDOWN).empty());
}

TEST_F(WindowInputTest, AltF4ClosesTheTopLevelWindowUnlessItRefuses) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND child = Make(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, hwnd);
  HWND refusing = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  CurrentHook() = [refusing](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Answering WM_CLOSE here keeps it from the default handling, which would destroy the window.
    if (h == refusing && msg == WM_CLOSE) return 0;
    return std::nullopt;
  };
  auto altF4 = [this] {
    screen().KeyDown(VK_MENU);
    screen().PressKey(VK_F4);
    screen().KeyUp(VK_MENU);
  };
  Log().clear();
  altF4();
  EXPECT_TRUE(IsWindow(refusing));
  // Both Alt and F4 arrive as system keys. The default handling turns F4 into SC_CLOSE and that
  // into WM_CLOSE.
  ASSERT_EQ(EntriesOf(refusing, WM_SYSKEYDOWN).size(), 2u);
  EXPECT_EQ(EntriesOf(refusing, WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
  EXPECT_EQ(EntriesOf(refusing, WM_CLOSE)[0].wParam, 0u);

  // The focus is on a child, but the key closes the top-level window above it, and the child goes
  // with it.
  SetFocus(child);
  altF4();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(IsWindow(child));
}

}  // namespace
}  // namespace wmtest
