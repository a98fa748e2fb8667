// Activation, keyboard focus and mouse capture.

#include "platform/core/WindowManager.h"

namespace platform::core {

namespace {

WPARAM ActivateParam(WPARAM how, bool minimized) { return (how & 0xFFFF) | (minimized ? 0x10000 : 0); }

}  // namespace

void WindowManager::Activate(HWND hwnd, WPARAM how) {
  if (hwnd) {
    hwnd = Root(hwnd);
    Window* w = Find(hwnd);
    if (!w || w->destroying) return;
  }
  if (hwnd == active_) {
    if (hwnd) {
      BringToTop(hwnd);
      Notify(hwnd, kZOrder);
    }
    return;
  }
  const HWND old = active_;
  // The new state is in place before the messages go out, so a handler that
  // activates yet another window leaves that one active.
  active_ = hwnd;
  if (hwnd) {
    BringToTop(hwnd);
    Notify(hwnd, kZOrder);
  }
  if (Window* ow = Find(old)) {
    const bool minimized = (ow->style & WS_MINIMIZE) != 0;
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if (Find(old)) Send(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, minimized), reinterpret_cast<LPARAM>(hwnd));
  }
  if (hwnd && active_ == hwnd && Find(hwnd)) {
    const bool minimized = (Find(hwnd)->style & WS_MINIMIZE) != 0;
    Send(hwnd, WM_NCACTIVATE, TRUE, 0);
    // DefWindowProc gives the focus to a window activated while not minimised.
    if (active_ == hwnd && Find(hwnd)) {
      Send(hwnd, WM_ACTIVATE, ActivateParam(how, minimized), reinterpret_cast<LPARAM>(old));
    }
  }
  // A focus left behind in a window that is no longer active is taken away.
  if (focus_ && (!active_ || Root(focus_) != active_)) {
    const HWND lost = focus_;
    focus_ = nullptr;
    Send(lost, WM_KILLFOCUS, 0, 0);
  }
  if (active_ && active_ == hwnd) GetPresenter().OnActivate(hwnd);
}

bool WindowManager::CanActivate(HWND hwnd, HWND leaving) const {
  Window* w = Find(hwnd);
  if (!w || w->destroying || w->parent || hwnd == leaving) return false;
  if (IsDescendant(leaving, hwnd)) return false;
  return (w->style & WS_VISIBLE) && !(w->style & (WS_MINIMIZE | WS_DISABLED));
}

void WindowManager::ActivateOther(HWND leaving) {
  Window* w = Find(leaving);
  if (w && w->owner && CanActivate(w->owner, leaving)) {
    Activate(w->owner, WA_ACTIVE);
    return;
  }
  for (HWND hwnd : zOrder_) {
    if (CanActivate(hwnd, leaving)) {
      Activate(hwnd, WA_ACTIVE);
      return;
    }
  }
  Activate(nullptr, WA_INACTIVE);
}

void WindowManager::DropFocusFrom(HWND hwnd) {
  if (!focus_ || !IsDescendant(hwnd, focus_)) return;
  Window* w = Find(hwnd);
  // A child that hides passes the focus to its parent; a top-level window
  // that hides has passed it on with the activation already.
  if (w && w->parent && !w->destroying && IsVisible(w->parent)) {
    SetFocus(w->parent);
  } else {
    SetFocus(nullptr);
  }
}

HWND WindowManager::SetFocus(HWND hwnd) {
  const HWND previous = focus_;
  if (!hwnd) {
    if (!focus_) return nullptr;
    focus_ = nullptr;
    Send(previous, WM_KILLFOCUS, 0, 0);
    return previous;
  }
  Window* w = Find(hwnd);
  if (!w || w->destroying) {
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  if (hwnd == focus_) return previous;
  const HWND root = Root(hwnd);
  if (root != active_) {
    Activate(root, WA_ACTIVE);
    if (!Find(hwnd) || active_ != root) return nullptr;
    if (focus_ == hwnd) return previous;
  }
  const HWND lost = focus_;
  focus_ = hwnd;
  if (lost && Find(lost)) Send(lost, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (focus_ == hwnd && Find(hwnd)) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(lost), 0);
  if (focus_ == hwnd) GetPresenter().OnActivate(hwnd);
  return previous;
}

HWND WindowManager::SetCapture(HWND hwnd) {
  const HWND previous = capture_;
  if (!Find(hwnd)) return nullptr;
  if (hwnd == previous) return previous;
  capture_ = hwnd;
  if (previous && Find(previous)) Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  GetPresenter().OnCapture(capture_);
  return previous;
}

bool WindowManager::ReleaseCapture() {
  const HWND previous = capture_;
  if (!previous) return true;
  capture_ = nullptr;
  if (Find(previous)) Send(previous, WM_CAPTURECHANGED, 0, 0);
  GetPresenter().OnCapture(capture_);
  return true;
}

}  // namespace platform::core
