// Turns the display's pointer and key events into window messages the way
// Windows does (hit test, capture, click activation, double clicks, mouse
// leave, key messages to the focus window) and keeps the key state that
// GetKeyState reports.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace platform::core {

constexpr DWORD kDoubleClickTime = 500;  // GetDoubleClickTime
constexpr int kDoubleClickDistance = 2;  // half of SM_CXDOUBLECLK / SM_CYDOUBLECLK
constexpr int kVkLButton = 0x01;
constexpr int kVkRButton = 0x02;

class InputRouter {
 public:
  static InputRouter& Instance();

  void Mouse(UINT message, POINT screen, int wheelDelta, DWORD time);
  void Key(WPARAM vk, bool down, std::u16string_view text, DWORD time);
  void SetModifiers(bool shift, bool control, bool alt);
  short KeyState(int vk) const;
  WPARAM MouseKeys() const;

  // TranslateMessage: WM_CHAR for a WM_KEYDOWN that types something.
  bool Translate(const MSG& msg);

  // DefWindowProc started a move or size drag with the left button down: the
  // button's release belongs to the drag.
  void DragStarted();

  void ForgetWindow(HWND hwnd);
  void Reset();

 private:
  InputRouter() = default;
  void SetHover(HWND hwnd, DWORD time, POINT screen);
  bool IsDoubleClick(HWND hwnd, UINT message, POINT screen, DWORD time);
  std::u16string Typed(WPARAM vk) const;

  bool down_[256]{};
  bool toggled_[256]{};
  // What the last press of each key typed, as the display reported it.
  std::u16string typed_[256];
  bool typedGiven_[256]{};
  HWND hover_ = nullptr;
  struct Click {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    POINT point{};
  } lastClick_;
  bool dragging_ = false;
};

inline InputRouter& Input() { return InputRouter::Instance(); }

}  // namespace platform::core
