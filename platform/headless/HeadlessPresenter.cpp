/*
 * Plays the display for the core: input calls such as MouseDown stamp an event with the next tick
 * of a private clock, inject it and then run Pump, so the resulting messages are normally handled
 * before the call returns. In the other direction the core calls in, and those methods record
 * menus, message boxes and tray changes and take scripted answers from lists, oldest first. A drag
 * joins both sides: BeginMoveDrag or BeginResizeDrag stores the starting state, DragTo computes
 * from it, and EndDrag or the window's destruction clears it.
 */
#include "platform/headless/HeadlessPresenter.h"

#include <algorithm>

#include "platform/core/MessageQueue.h"
#include "platform/core/WindowManager.h"

namespace platform::headless {

HeadlessPresenter::HeadlessPresenter() {
  SetPresenter(this);
  core::ResetWindowSystem();
}

HeadlessPresenter::~HeadlessPresenter() {
  // The reset runs while this object is still installed, so whatever the core reports as windows
  // go away still finds a presenter with all its members alive.
  core::ResetWindowSystem();
  SetPresenter(nullptr);
}

void HeadlessPresenter::SetScreen(const RECT& screen, const RECT& workArea) {
  screen_ = screen;
  workArea_ = workArea;
}

// ---- message queue ---------------------------------------------------------------

bool HeadlessPresenter::WaitForEvents() {
  // True sends the caller back to look at the queue. The count rises only when there is no handler
  // or the handler had nothing to offer.
  if (idle_ && idle_()) return true;
  ++starved_;
  return false;
}

bool HeadlessPresenter::QuitPosted(int* exitCode) { return core::Queue().QuitPending(exitCode); }

// Each message is peeked first and removed only once it is certain to be handled, so WM_QUIT or
// the message beyond the limit stays queued. With a limit of 2 and three messages waiting, two are
// dispatched and limited is set; with exactly two waiting, the third peek finds nothing and
// limited stays false.
PumpResult HeadlessPresenter::Pump(int limit) {
  PumpResult result;
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) {
      result.quit = true;
      // Going through the signed LPARAM keeps negative exit codes: a posted -1 comes back as -1.
      result.exitCode = static_cast<int>(static_cast<LPARAM>(msg.wParam));
      return result;
    }
    if (result.dispatched >= limit) {
      result.limited = true;
      return result;
    }
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    // Counted before the filter is asked, so consumed messages use up the limit as well.
    ++result.dispatched;
    if (preTranslate_ && preTranslate_(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return result;
}

// ---- input ----------------------------------------------------------------------

void HeadlessPresenter::MoveMouse(POINT screen) {
  // Set before the pump, so a handler that asks for the cursor position during it gets the new
  // point.
  cursor_ = screen;
  InjectMouse(WM_MOUSEMOVE, screen, 0, NextTime());
  Pump();
}

void HeadlessPresenter::MouseDown(POINT screen, bool right) {
  cursor_ = screen;
  InjectMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, screen, 0, NextTime());
  Pump();
}

void HeadlessPresenter::MouseUp(POINT screen, bool right) {
  cursor_ = screen;
  InjectMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, screen, 0, NextTime());
  Pump();
}

void HeadlessPresenter::Click(POINT screen, bool right) {
  MoveMouse(screen);
  MouseDown(screen, right);
  MouseUp(screen, right);
}

// With the clock at 1000, the move gets 1010, the first press 1020, its release 1030 and the
// second press 1040, so the presses lie only 20 ms apart.
void HeadlessPresenter::DoubleClick(POINT screen) {
  Click(screen);
  MouseDown(screen);
  MouseUp(screen);
}

POINT HeadlessPresenter::ClientToScreenPoint(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

void HeadlessPresenter::ClickClient(HWND hwnd, POINT client, bool right) {
  Click(ClientToScreenPoint(hwnd, client), right);
}

void HeadlessPresenter::KeyDown(WPARAM vk, std::u16string_view text) {
  InjectKey(vk, true, text, NextTime());
  Pump();
}

void HeadlessPresenter::KeyUp(WPARAM vk) {
  InjectKey(vk, false, {}, NextTime());
  Pump();
}

void HeadlessPresenter::PressKey(WPARAM vk, std::u16string_view text) {
  KeyDown(vk, text);
  KeyUp(vk);
}

// ---- drags ----------------------------------------------------------------------------

void HeadlessPresenter::BeginMoveDrag(HWND hwnd, POINT screen) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  drag_ = DragRecord{hwnd, false, HTCAPTION, screen, rect};
}

void HeadlessPresenter::BeginResizeDrag(HWND hwnd, LRESULT hit, POINT screen) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  drag_ = DragRecord{hwnd, true, hit, screen, rect};
}

// Works from the stored start and not from the last position, so repeated calls do not add up. If
// the drag began at x 100 with the window at 50, DragTo x 130 puts it at 80, and a later DragTo x
// 110 puts it at 60. Without a live drag only the cursor moves.
void HeadlessPresenter::DragTo(POINT screen) {
  cursor_ = screen;
  if (!drag_ || !IsWindow(drag_->hwnd)) return;
  const int dx = screen.x - drag_->start.x, dy = screen.y - drag_->start.y;
  RECT r = drag_->startRect;
  if (!drag_->resize) {
    SetWindowPos(drag_->hwnd, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  const LRESULT hit = drag_->hit;
  // A corner code sets two of these flags, so HTTOPLEFT moves both the left and the top edge.
  const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
  const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
  if (left) r.left += dx;
  if (right) r.right += dx;
  if (top) r.top += dy;
  if (bottom) r.bottom += dy;
  const MINMAXINFO limits = GetMinMaxInfo(drag_->hwnd);
  // std::clamp needs its low bound not above its high one; taking the larger as the upper bound
  // ensures that, and the minimum wins if the two conflict.
  const int width = std::clamp<int>(r.right - r.left, limits.ptMinTrackSize.x,
                                    std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
  const int height = std::clamp<int>(r.bottom - r.top, limits.ptMinTrackSize.y,
                                     std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
  // The size limit is applied to the dragged edge while the opposite one stays put. With edges 100
  // and 400, a minimum width of 200 and the left edge dragged by 150, the width of 150 becomes 200
  // and left ends at 200, not 250.
  if (left) {
    r.left = r.right - width;
  } else {
    r.right = r.left + width;
  }
  if (top) {
    r.top = r.bottom - height;
  } else {
    r.bottom = r.top + height;
  }
  SetWindowPos(drag_->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The last position is applied while the drag still exists. The drag is cleared before the release
// is pumped, so handlers of the button message already see it ended.
void HeadlessPresenter::EndDrag(POINT screen) {
  DragTo(screen);
  drag_.reset();
  MouseUp(screen);
}

// ---- the notification area ---------------------------------------------------------------

void HeadlessPresenter::OnTrayIcon(TrayChange change, const TrayIconView& icon) {
  // Every change is logged, even the deletion of an icon that is not shown. Window and id together
  // identify an icon; an update replaces it in place, which keeps the order of adding.
  trayEvents_.push_back(TrayEvent{change, icon});
  auto same = [&](const TrayIconView& shown) { return shown.hwnd == icon.hwnd && shown.id == icon.id; };
  auto it = std::find_if(trayIcons_.begin(), trayIcons_.end(), same);
  if (change == TrayChange::kDeleted) {
    if (it != trayIcons_.end()) trayIcons_.erase(it);
  } else if (it != trayIcons_.end()) {
    *it = icon;
  } else {
    trayIcons_.push_back(icon);
  }
}

void HeadlessPresenter::PressTrayIcon(HWND hwnd, UINT id, UINT message) {
  TrayIconInput(hwnd, id, message, NextTime());
  Pump();
}

void HeadlessPresenter::ClickTrayIcon(HWND hwnd, UINT id, bool right) {
  PressTrayIcon(hwnd, id, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
  PressTrayIcon(hwnd, id, right ? WM_RBUTTONUP : WM_LBUTTONUP);
}

void HeadlessPresenter::DoubleClickTrayIcon(HWND hwnd, UINT id) {
  ClickTrayIcon(hwnd, id);
  ClickTrayIcon(hwnd, id);
}

// ---- popup menus ---------------------------------------------------------------------------

bool HeadlessPresenter::TrackPopupMenu(const std::vector<MenuItemView>& items, POINT screen, HWND owner, UINT flags,
                                       UINT* chosen) {
  // Failing here leaves the queued choices and the menu records untouched.
  if (!menusAvailable_) return false;
  UINT answer = 0;
  if (!menuChoices_.empty()) {
    answer = menuChoices_.front();
    menuChoices_.erase(menuChoices_.begin());
  }
  menus_.push_back(MenuRecord{owner, screen, flags, items, answer});
  *chosen = answer;
  return true;
}

// ---- what reached the screen -------------------------------------------------------------

int HeadlessPresenter::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  // The low four bits select the buttons, so icon flags must be masked off: MB_YESNO with
  // MB_ICONQUESTION is 0x24, which leaves 4, MB_YESNO.
  int answer = (type & 0xF) == MB_YESNO ? IDNO : IDOK;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.erase(answers_.begin());
  }
  boxes_.push_back(MessageBoxRecord{owner, text, caption, type, answer});
  return answer;
}

void HeadlessPresenter::OnWindowDestroyed(HWND hwnd) {
  // State keyed by the handle is dropped, or a later window given the same handle value would
  // inherit the old count.
  contentUpdates_.erase(hwnd);
  if (drag_ && drag_->hwnd == hwnd) drag_.reset();
  if (lastActivated_ == hwnd) lastActivated_ = nullptr;
}

void HeadlessPresenter::OnWindowContent(HWND hwnd, const RECT&) { ++contentUpdates_[hwnd]; }

int HeadlessPresenter::ContentUpdates(HWND hwnd) const {
  auto it = contentUpdates_.find(hwnd);
  return it == contentUpdates_.end() ? 0 : it->second;
}

}  // namespace platform::headless
