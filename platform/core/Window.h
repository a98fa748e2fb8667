// The state the window manager keeps for one window class and one window.
#pragma once

#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/win32.h"

namespace platform::core {

struct WindowClass {
  std::u16string name;
  WNDCLASSW wc{};  // lpszClassName points into name; the menu name is dropped
  ATOM atom = 0;
};

struct Window {
  HWND hwnd = nullptr;
  const WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  // WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE in the style word are the
  // window's visibility and show state, as IsWindowVisible, IsIconic and
  // IsZoomed read them on Windows; writing the style word changes them.
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // child windows (WS_CHILD)
  HWND owner = nullptr;        // owned top-level windows
  std::vector<HWND> children;  // topmost first

  RECT rect{};        // in the parent's client coordinates; screen for top-level windows
  RECT client{};      // relative to the window's top-left corner
  RECT normalRect{};  // where a restore puts the window
  bool restoreToMaximized = false;
  // Hidden because the owner is minimised; shown again when it is restored.
  bool hiddenByOwner = false;
  bool destroying = false;

  std::u16string text;
  LONG_PTR userData = 0;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;

  bool colorKeyed = false;
  COLORREF colorKey = 0;
  BYTE alpha = 255;
  bool layeredAlpha = false;  // content from UpdateLayeredWindow: no WM_PAINT
  // A layered window shows only once UpdateLayeredWindow or
  // SetLayeredWindowAttributes has been called for it, as on Windows.
  bool layeredReady = false;
  HRGN region = nullptr;      // owned

  bool invalid = false;  // update region (its bounding box), client coordinates
  RECT invalidRect{};
  bool eraseInvalid = false;

  Surface surface;  // sized to the client area
  bool surfaceDrawn = false;  // something has written to the surface
  // Hidden: the surface has given its pixels back and stays empty until the
  // window shows again, when it is painted whole.
  bool surfaceReleased = false;
};

inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }
inline bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace platform::core
