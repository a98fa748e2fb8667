// Clicks the icons that Wine's system tray shows, from inside the prefix.
// Wine docks every icon in a window of its own (a child of the X tray's
// foreign window); a click posted to that window takes the same way through
// Wine's tray as one from the pointer: Wine turns it into the icon's
// callback message to the program.
//
//   tray_tool count          prints how many icons the tray shows
//   tray_tool click left     left button down and up on every icon
//   tray_tool click right    right button down and up on every icon
#include <cstdio>
#include <cwchar>
#include <vector>

#include <windows.h>

namespace {

BOOL CALLBACK Collect(HWND hwnd, LPARAM found) {
  WCHAR name[64] = {};
  if (::GetClassNameW(hwnd, name, 64) && std::wcscmp(name, L"__winex11_tray_icon") == 0)
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectWithChildren(HWND hwnd, LPARAM found) {
  Collect(hwnd, found);
  ::EnumChildWindows(hwnd, &Collect, found);
  return TRUE;
}

std::vector<HWND> TrayIcons() {
  std::vector<HWND> icons;
  ::EnumWindows(&CollectWithChildren, reinterpret_cast<LPARAM>(&icons));
  return icons;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::vector<HWND> icons = TrayIcons();
  if (argc == 2 && std::wcscmp(argv[1], L"count") == 0) {
    std::printf("%zu\n", icons.size());
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"click") == 0) {
    const bool right = std::wcscmp(argv[2], L"right") == 0;
    if (!right && std::wcscmp(argv[2], L"left") != 0) return 2;
    if (icons.empty()) return 1;
    const LPARAM centre = MAKELPARAM(8, 8);
    for (HWND icon : icons) {
      ::PostMessageW(icon, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, centre);
      ::PostMessageW(icon, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, centre);
    }
    return 0;
  }
  return 2;
}
