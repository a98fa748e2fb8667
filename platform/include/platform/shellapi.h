// The notification-area (tray) icon of the shell. On Linux the core keeps the
// icons and the presenter shows them in the desktop's system tray; clicks
// come back as the icon's callback message.
#pragma once

#include <cstddef>

#include "platform/com.h"
#include "platform/win32.h"

constexpr DWORD NIM_ADD = 0x0;
constexpr DWORD NIM_MODIFY = 0x1;
constexpr DWORD NIM_DELETE = 0x2;

constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// The complete record of Windows Vista and later, laid out as 64-bit Windows
// lays it out (pointer-sized handles, natural alignment).
struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
static_assert(sizeof(void*) != 8 || sizeof(NOTIFYICONDATAW) == 976, "the layout of 64-bit Windows");
static_assert(sizeof(void*) != 4 || sizeof(NOTIFYICONDATAW) == 956, "the layout of 32-bit Windows");

// NIM_ADD needs a live window and a (window, uID) pair not yet added;
// NIM_MODIFY and NIM_DELETE need an added one. An added icon stays until it is
// deleted, also while no notification area is on the desktop, and the tray
// that comes later shows it. NIM_MODIFY answers whether a notification area
// shows the icon now (so a modify with uFlags 0 asks just that), as Windows
// answers whether its taskbar holds it. Only the members named in
// uFlags are taken: the callback message, the icon (its picture is copied,
// so the caller may destroy the handle afterwards) and the tip (at most 127
// code units, up to its NUL). An icon goes away with its window. With
// NIF_MESSAGE, presses on the icon are posted to hWnd as uCallbackMessage
// with wParam = uID and lParam = the mouse message (WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, ...).
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
