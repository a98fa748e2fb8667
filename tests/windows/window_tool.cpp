// Reads the state of windows from inside the prefix, where the X windows do
// not show it: a full-screen popup and a maximised window look alike, and
// the foreground window is the system's, not the X server's, focus.
//
//   window_tool style TITLE   prints the style of the top-level window of
//                             that title in hexadecimal (nothing: none)
//   window_tool foreground    prints the title of the foreground window
//   window_tool click TITLE X Y
//                             posts a left click at X, Y (window coordinates)
//                             to the top-level window of that title
#include <cstdio>
#include <cwchar>
#include <cstdlib>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"foreground") == 0) {
    WCHAR title[256] = {};
    ::GetWindowTextW(::GetForegroundWindow(), title, 256);
    char text[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, title, -1, text, sizeof(text), nullptr, nullptr);
    std::printf("%s\n", text);
    return 0;
  }
  if (argc == 5 && std::wcscmp(argv[1], L"click") == 0) {
    HWND window = ::FindWindowW(nullptr, argv[2]);
    if (!window) return 1;
    const LPARAM at = MAKELPARAM(std::wcstol(argv[3], nullptr, 10), std::wcstol(argv[4], nullptr, 10));
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    return 0;
  }
  if (argc != 3 || std::wcscmp(argv[1], L"style") != 0) {
    std::fwprintf(stderr, L"usage: window_tool style TITLE | foreground | click TITLE X Y\n");
    return 2;
  }
  HWND window = ::FindWindowW(nullptr, argv[2]);
  if (!window) return 1;
  std::printf("0x%08lX\n", static_cast<unsigned long>(::GetWindowLongW(window, GWL_STYLE)));
  return 0;
}
