/*
 * Mouse and Key record the button or key state first, then choose a target window and post the
 * resulting message to the queue. Hit testing, cursor setting and activation run window code at
 * once, which may destroy the target, so Mouse looks it up again after each of them. Characters
 * are made later, when Translate gets a key message back and reads the text that Key stored for
 * that key. The hover window, last click and drag flag carry over between events, so events have
 * to arrive in the order they happened.
 */
#include "platform/core/InputRouter.h"

#include <cstdlib>

#include "platform/core/MessageQueue.h"
#include "platform/core/WindowManager.h"

namespace platform::core {

namespace {

// Bits of a key message's lParam: 29 says Alt is held, 30 that the key was already down, 31 that
// this is a release.
constexpr LPARAM kKeyAltDown = 1 << 29;
constexpr LPARAM kKeyWasDown = 1 << 30;
constexpr LPARAM kKeyReleased = static_cast<LPARAM>(1u << 31);

bool IsButtonDown(UINT message) { return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN; }
bool IsButtonUp(UINT message) { return message == WM_LBUTTONUP || message == WM_RBUTTONUP; }

}  // namespace

InputRouter& InputRouter::Instance() {
  static InputRouter router;
  return router;
}

// Mouse records a button before calling this, so a press carries its own button flag and a release
// no longer does.
WPARAM InputRouter::MouseKeys() const {
  WPARAM keys = 0;
  if (down_[kVkLButton]) keys |= MK_LBUTTON;
  if (down_[kVkRButton]) keys |= MK_RBUTTON;
  if (down_[VK_SHIFT]) keys |= MK_SHIFT;
  if (down_[VK_CONTROL]) keys |= MK_CONTROL;
  return keys;
}

// The high bit means held and bit 0 toggled: a key both held and toggled gives 0x8001, which is
// negative as a short.
short InputRouter::KeyState(int vk) const {
  if (vk < 0 || vk > 255) return 0;
  return static_cast<short>((down_[vk] ? 0x8000 : 0) | (toggled_[vk] ? 1 : 0));
}

// Overwrites the held state only: no message is posted and no toggle flips.
void InputRouter::SetModifiers(bool shift, bool control, bool alt) {
  down_[VK_SHIFT] = shift;
  down_[VK_CONTROL] = control;
  down_[VK_MENU] = alt;
}

void InputRouter::DragStarted() {
  // Without a held button no release would come to end the drag.
  if (down_[kVkLButton]) dragging_ = true;
}

void InputRouter::SetHover(HWND hwnd, DWORD time, POINT screen) {
  if (hover_ && hover_ != hwnd && Wm().Find(hover_)) {
    Queue().PostInput(MSG{hover_, WM_MOUSELEAVE, 0, 0, time, screen});
  }
  hover_ = hwnd;
}

// Not a pure test: each call also records or clears the last click. A press at (100,100) at time
// 1000 and one at (102,99) at 1400 make a pair; at x = 103 the second would count as a new first
// click. The unsigned time difference stays right when the clock wraps.
bool InputRouter::IsDoubleClick(HWND hwnd, UINT message, POINT screen, DWORD time) {
  const Click& last = lastClick_;
  if (last.hwnd == hwnd && last.message == message && time - last.time <= kDoubleClickTime &&
      std::abs(screen.x - last.point.x) <= kDoubleClickDistance &&
      std::abs(screen.y - last.point.y) <= kDoubleClickDistance) {
    // A third click starts a new pair.
    lastClick_ = Click{};
    return true;
  }
  lastClick_ = Click{hwnd, message, time, screen};
  return false;
}

void InputRouter::Mouse(UINT message, POINT screen, int wheelDelta, DWORD time) {
  if (!time) time = MessageQueue::Now();
  if (message == WM_MOUSELEAVE) {
    // A window holding the capture keeps the pointer even outside its area, so it gets no leave
    // message.
    if (!Wm().Capture()) SetHover(nullptr, time, screen);
    return;
  }
  // This comes before the drag check so that a release swallowed by a drag still clears the
  // button.
  switch (message) {
    case WM_LBUTTONDOWN:
      down_[kVkLButton] = true;
      break;
    case WM_LBUTTONUP:
      down_[kVkLButton] = false;
      break;
    case WM_RBUTTONDOWN:
      down_[kVkRButton] = true;
      break;
    case WM_RBUTTONUP:
      down_[kVkRButton] = false;
      break;
    default:
      break;
  }
  // A press means the release that ended an earlier drag went astray.
  if (message == WM_LBUTTONDOWN) dragging_ = false;
  if (dragging_) {
    // Windows' move and size loop takes the pointer until the button is up.
    if (message == WM_LBUTTONUP) dragging_ = false;
    if (message == WM_LBUTTONUP || message == WM_MOUSEMOVE) return;
  }

  // A captured window skips the hit test and cursor update and is treated as a client hit,
  // wherever the pointer is.
  HWND target = Wm().Capture();
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = Wm().WindowFromPoint(screen);
    if (!target) {
      SetHover(nullptr, time, screen);
      return;
    }
    hit = Wm().Send(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (!Wm().Find(target)) return;
    if (message != WM_MOUSEWHEEL && !IsButtonUp(message)) {
      Wm().Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), message));
      if (!Wm().Find(target)) return;
    }
  }
  const WPARAM keys = MouseKeys();
  if (message == WM_MOUSEWHEEL) {
    // The delta goes through WORD so that its sign does not spill over: -120 with Shift held gives
    // 0xFF880004.
    const WPARAM wParam = (keys & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(wheelDelta)) << 16);
    Queue().PostInput(MSG{target, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x, screen.y), time, screen});
    return;
  }
  // Activation precedes the posting of the press, so the window is already active when it reads
  // the click.
  if (IsButtonDown(message) && !Wm().Capture()) {
    const HWND root = Wm().Root(target);
    if (root != Wm().Active()) {
      Wm().Activate(root, WA_CLICKACTIVE);
      if (!Wm().Find(target)) return;
    }
  }
  if (hit == HTCLIENT) {
    SetHover(target, time, screen);
    const POINT origin = Wm().ClientOrigin(target);
    UINT posted = message;
    // IsDoubleClick comes first in the condition so that the click is recorded even for a class
    // without CS_DBLCLKS.
    if (IsButtonDown(message) && IsDoubleClick(target, message, screen, time) &&
        (Wm().Find(target)->cls->wc.style & CS_DBLCLKS)) {
      posted = message + (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
    }
    Queue().PostInput(MSG{target, posted, keys, MAKELPARAM(screen.x - origin.x, screen.y - origin.y), time, screen});
    return;
  }
  // The non-client area counts as outside for WM_MOUSELEAVE.
  SetHover(nullptr, time, screen);
  if (message == WM_LBUTTONDOWN) {
    // Non-client double clicks need no CS_DBLCLKS.
    const UINT posted = IsDoubleClick(target, WM_NCLBUTTONDOWN, screen, time) ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN;
    Queue().PostInput(MSG{target, posted, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y), time, screen});
  }
}

void InputRouter::Key(WPARAM vk, bool down, std::u16string_view text, DWORD time) {
  if (!time) time = MessageQueue::Now();
  vk &= 0xFF;
  // Read before the overwrite: a repeat of a held key must not flip the toggle again.
  const bool wasDown = down_[vk];
  down_[vk] = down;
  if (down && !wasDown) toggled_[vk] = !toggled_[vk];
  if (down) {
    typed_[vk] = std::u16string(text);
    typedGiven_[vk] = !text.empty();
  }
  const bool alt = down_[VK_MENU] || (vk == VK_MENU && !down);
  const bool control = down_[VK_CONTROL];
  HWND target = Wm().Focus();
  // Ctrl+Alt does not count as a system key, because AltGr combinations type characters and
  // Translate makes those from WM_KEYDOWN alone.
  bool system = (alt && !control) || vk == VK_MENU;
  if (!target) {
    // Without a focus window the active window gets the keys as system keys.
    target = Wm().Active();
    system = true;
  }
  if (!target) return;
  // The low bits are a repeat count of 1. Without Alt, an auto-repeat gives 0x40000001 and a
  // release 0xC0000001.
  LPARAM lParam = 1;
  if (alt && !control) lParam |= kKeyAltDown;
  if (wasDown) lParam |= kKeyWasDown;
  if (!down) lParam |= kKeyWasDown | kKeyReleased;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  Queue().PostInput(MSG{target, message, vk, lParam, time, GetPresenter().CursorPos()});
}

// Text from the display wins; the rest is a US layout fallback. Ctrl+C, for example, becomes
// character 3.
std::u16string InputRouter::Typed(WPARAM vk) const {
  if (typedGiven_[vk]) return typed_[vk];
  const bool shift = down_[VK_SHIFT], control = down_[VK_CONTROL];
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    return std::u16string(1, static_cast<char16_t>(shift ? vk : vk - 'A' + 'a'));
  }
  if (control) return {};
  if (vk >= '0' && vk <= '9') {
    static constexpr char16_t kShifted[] = u")!@#$%^&*(";
    return std::u16string(1, shift ? kShifted[vk - '0'] : static_cast<char16_t>(vk));
  }
  switch (vk) {
    case VK_SPACE:
      return u" ";
    case VK_RETURN:
      return u"\r";
    case VK_BACK:
      return u"\b";
    case VK_TAB:
      return u"\t";
    case VK_ESCAPE:
      return u"\x1b";
    default:
      return {};
  }
}

bool InputRouter::Translate(const MSG& msg) {
  if (msg.message < WM_KEYDOWN || msg.message > WM_KEYLAST) return false;
  if (msg.message != WM_KEYDOWN) return true;
  const std::u16string text = Typed(msg.wParam & 0xFF);
  // Characters come next, before anything else in the queue, in typing order.
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    Queue().PostNext(MSG{msg.hwnd, WM_CHAR, static_cast<WPARAM>(*it), msg.lParam, msg.time, msg.pt});
  }
  return true;
}

void InputRouter::ForgetWindow(HWND hwnd) {
  if (hover_ == hwnd) hover_ = nullptr;
  if (lastClick_.hwnd == hwnd) lastClick_ = Click{};
}

// Assigning a fresh router resets every field, including any added later.
void InputRouter::Reset() { *this = InputRouter(); }

}  // namespace platform::core
