// A tray icon and the tray menu on a real display, made directly through the
// Win32 interface: icon 103 of the resources with a tip in the desktop's
// system tray; every callback message it receives is written to standard
// output, a right press pops up the first popup of menu 105 at the cursor,
// and the chosen command is written when its WM_COMMAND arrives. Command
// 40007 removes the icon and ends the program.
//
//   tray_demo [TIP]
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>

#include "DemoLog.h"
#include "platform/gtk/GtkPresenter.h"
#include "platform/shellapi.h"
#include "platform/utf.h"
#include "platform/win32.h"

namespace {

constexpr UINT kTrayMessage = WM_USER + 1;
constexpr UINT kShowCommand = 40006;
constexpr UINT kExitCommand = 40007;

NOTIFYICONDATAW g_icon{};


const char* MouseName(LPARAM message) {
  switch (message) {
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP: return "WM_MBUTTONUP";
    default: return "other";
  }
}

void ShowMenu(HWND hwnd) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(105));
  POINT cursor{};
  GetCursorPos(&cursor);
  HMENU popup = GetSubMenu(menu, 0);
  Log("menu at %d,%d", static_cast<int>(cursor.x), static_cast<int>(cursor.y));
  const BOOL shown = TrackPopupMenu(popup, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
  Log("menu closed %d", shown);
  DestroyMenu(menu);
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayMessage) {
    Log("callback id=%u %s %ld", static_cast<unsigned>(wParam), MouseName(lParam), static_cast<long>(lParam));
    if (lParam == WM_RBUTTONDOWN) ShowMenu(hwnd);
    return 1;
  }
  if (message == WM_COMMAND) {
    Log("command %u", LOWORD(wParam));
    if (LOWORD(wParam) == kExitCommand) {
      Log("removed %d", Shell_NotifyIconW(NIM_DELETE, &g_icon));
      PostQuitMessage(0);
    } else if (LOWORD(wParam) == kShowCommand) {
      Log("show");
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!platform::gtk::InstallGtkPresenter(&argc, &argv)) {
    std::fprintf(stderr, "tray_demo: no display\n");
    return 1;
  }
  const std::u16string tip = platform::Utf8ToUtf16(argc > 1 ? argv[1] : "tray demo");
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = module;
  wc.lpszClassName = u"TrayDemo";
  RegisterClassW(&wc);
  // The icon's owner stays hidden, as the play window does after "hide to tray".
  HWND hwnd = CreateWindowExW(0, u"TrayDemo", u"tray demo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, module, nullptr);
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(103), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));

  g_icon.cbSize = sizeof(g_icon);
  g_icon.hWnd = hwnd;
  g_icon.uID = 0;
  g_icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  g_icon.uCallbackMessage = kTrayMessage;
  g_icon.hIcon = icon;
  const size_t n = std::min(tip.size(), std::size(g_icon.szTip) - 1);
  tip.copy(g_icon.szTip, n);
  g_icon.szTip[n] = 0;
  Log("icon %s", icon ? "loaded" : "missing");
  Log("added %d", Shell_NotifyIconW(NIM_ADD, &g_icon));

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DestroyWindow(hwnd);
  Log("quit");
  return 0;
}
