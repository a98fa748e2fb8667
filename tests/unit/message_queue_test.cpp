// Retrieval order of the message queue: posted messages, input, WM_QUIT,
// then WM_PAINT; painting and the end of a headless loop.

#include "RecordingWindow.h"

namespace wmtest {
namespace {

// The queue these tests read belongs to the thread, not to a window, so the helper below asks for
// the messages of every window at once.
class MessageQueueTest : public WindowTest {
 protected:
  // The messages GetMessageW hands out until it answers FALSE.
  static std::vector<UINT> DrainWithGetMessage(MSG* last) {
    std::vector<UINT> seen;
    MSG msg{};
    // GetMessageW answers 0 for WM_QUIT but still fills msg, so the copy made after the loop
    // carries the exit code in wParam. WM_QUIT itself is not added to seen.
    while (GetMessageW(&msg, nullptr, 0, 0)) {
      seen.push_back(msg.message);
      // Dispatching is what lets a window paint and become valid. Without it a WM_PAINT would be
      // handed out again and again, because taking it from the queue does not validate the window.
      DispatchMessageW(&msg);
    }
    *last = msg;
    return seen;
  }
};

TEST_F(MessageQueueTest, QuitComesAfterEveryPostedMessageAndBeforePainting) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  screen().Pump();  // the first paint
  // Makes a paint owed before anything is posted, so its absence from the drained list shows its
  // low priority and not its age.
  InvalidateRect(hwnd, nullptr, FALSE);
  PostMessageW(hwnd, WM_USER, 0, 0);
  // Quit is a state of the thread and not an entry in the queue, which is why WM_USER + 1, posted
  // after it, is still delivered first.
  PostQuitMessage(3);
  PostMessageW(hwnd, WM_USER + 1, 0, 0);
  int code = 0;
  EXPECT_TRUE(platform::headless::HeadlessPresenter::QuitPosted(&code));
  EXPECT_EQ(code, 3);
  MSG last{};
  EXPECT_EQ(DrainWithGetMessage(&last), (std::vector<UINT>{WM_USER, WM_USER + 1}));
  EXPECT_EQ(last.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(last.wParam, 3u);
  // Looking with QuitPosted left the quit in place for the loop above; GetMessageW handing out
  // WM_QUIT is what cleared it.
  EXPECT_FALSE(platform::headless::HeadlessPresenter::QuitPosted());
  // The paint is still owed once the loop is over.
  MSG paint{};
  ASSERT_TRUE(PeekMessageW(&paint, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(paint.message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(paint.hwnd, hwnd);
}

TEST_F(MessageQueueTest, PumpStopsBeforeQuitAndLeavesIt) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  PostMessageW(hwnd, WM_USER, 0, 0);
  PostQuitMessage(0);
  // Pump handles the WM_USER and only reports the quit, so an outer GetMessageW loop can still end
  // on it.
  const platform::headless::PumpResult result = screen().Pump();
  EXPECT_TRUE(result.quit);
  EXPECT_EQ(EntriesOf(hwnd, WM_USER).size(), 1u);
  EXPECT_TRUE(platform::headless::HeadlessPresenter::QuitPosted());
}

TEST_F(MessageQueueTest, HeadlessGetMessageEndsWhenNothingCanArrive) {
  HWND hwnd = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 20, 20});
  int idleCalls = 0;
  // True asks the loop to look again, false says that nothing more will come. With no quit posted,
  // GetMessageW then answers with a WM_QUIT of its own, and that counts as one starvation.
  screen().SetIdleHandler([&] {
    // The first time the loop runs dry, input arrives; the second, nothing.
    if (++idleCalls > 1) return false;
    PostMessageW(hwnd, WM_USER + 7, 0, 0);
    return true;
  });
  MSG last{};
  const std::vector<UINT> seen = DrainWithGetMessage(&last);
  // Only the last entry is checked, since the new visible window may bring messages of its own,
  // such as its first paint, before the loop runs dry.
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_USER + 7));
  EXPECT_EQ(last.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(idleCalls, 2);
  EXPECT_EQ(screen().StarvedCount(), 1);
}

TEST_F(MessageQueueTest, FiltersSelectWindowsAndRanges) {
  HWND a = Make(WS_POPUP, RECT{0, 0, 1, 1});
  HWND b = Make(WS_POPUP, RECT{0, 0, 1, 1});
  HWND child = Make(WS_CHILD, RECT{0, 0, 1, 1}, b);
  PostMessageW(a, WM_USER, 0, 0);
  PostMessageW(child, WM_USER + 1, 0, 0);
  PostMessageW(nullptr, WM_USER + 2, 0, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));  // a window takes its children's messages
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  // A window filter of -1 selects messages posted to the thread with no window, so the older
  // message for a is passed over.
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  // Only WM_USER for a is left, below the range 5 to 9. A filter that matches nothing leaves it
  // queued for the next call.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  ASSERT_TRUE(GetMessageW(&msg, nullptr, WM_USER, WM_USER));
  EXPECT_EQ(msg.hwnd, a);
  // A handle that names no window gives -1, which is neither a message nor the 0 of a quit.
  EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(std::uintptr_t{0x99}), 0, 0), -1);
}

TEST_F(MessageQueueTest, PaintingValidatesAndHiddenWindowsWait) {
  HWND visible = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 40});
  HWND hidden = Make(WS_POPUP, RECT{0, 0, 40, 40});
  screen().Pump();
  Log().clear();
  RECT a{1, 2, 5, 6}, b{10, 10, 20, 12};
  // Two invalid areas merge into their bounding box: the smaller left and top (1, 2) and the
  // larger right and bottom (20, 12). One TRUE is enough to keep the erase request, even when a
  // later call passes FALSE.
  InvalidateRect(visible, &a, TRUE);
  InvalidateRect(visible, &b, FALSE);
  InvalidateRect(hidden, nullptr, FALSE);
  PAINTSTRUCT seen{};
  CurrentHook() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_PAINT) return std::nullopt;
    // BeginPaint validates the window, so one WM_PAINT is enough and Pump can come to an end.
    BeginPaint(hwnd, &seen);
    EndPaint(hwnd, &seen);
    return 0;
  };
  screen().Pump();
  EXPECT_EQ(EntriesOf(visible, WM_PAINT).size(), 1u);
  EXPECT_EQ(Str(seen.rcPaint), "1,2,20,12");
  EXPECT_TRUE(seen.fErase);  // nothing answered WM_ERASEBKGND
  EXPECT_TRUE(EntriesOf(hidden, WM_PAINT).empty());
  // The invalid area was kept while the window was hidden; showing it is enough to release the
  // paint.
  ShowWindow(hidden, SW_SHOWNA);
  screen().Pump();
  EXPECT_EQ(EntriesOf(hidden, WM_PAINT).size(), 1u);

  // UpdateWindow paints at once, and only when something is invalid.
  Log().clear();
  UpdateWindow(visible);
  EXPECT_TRUE(EntriesOf(visible, WM_PAINT).empty());
  InvalidateRect(visible, nullptr, FALSE);
  // The paint goes straight to the window procedure without Pump, and it leaves the queue with
  // nothing owed.
  UpdateWindow(visible);
  EXPECT_EQ(EntriesOf(visible, WM_PAINT).size(), 1u);
  MSG msg{};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, MessagesOfADestroyedWindowAreDropped) {
  HWND hwnd = Make(WS_POPUP, RECT{0, 0, 1, 1});
  PostMessageW(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
  MSG msg{};
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace wmtest
