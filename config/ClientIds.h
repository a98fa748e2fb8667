// The numbers and names that tie the program to its resources and its
// windows to each other. The resource build reads the resource ids from this
// file (CMakeLists.txt), so each is written once; the tray menu's commands
// are numbered in each game's menu.txt and must stay these.
#pragma once

#include "platform/win32.h"

// Resources of the executable.
inline constexpr UINT kSkinPackageResource = 101;  // type "ZIPRES": layouts and images
inline constexpr UINT kIconResource = 103;         // the program's icon group
inline constexpr UINT kConfigResource = 104;       // type "xml": the configuration
inline constexpr UINT kTrayMenuResource = 105;     // the tray menu

// Commands of the tray menu, and the message the tray icon calls back with.
inline constexpr WORD kCommandShowGame = 40006;
inline constexpr WORD kCommandExitGame = 40007;
inline constexpr UINT kTrayCallbackMessage = WM_USER + 1;

// The class of the login window, the web overlay and the play window, and
// the settings popup's.
inline constexpr WCHAR kClientFrameClass[] = _T("QumoClientFrame");
inline constexpr WCHAR kSettingsPopupClass[] = _T("ColorSkinWindow");

// The titles the windows are created with.
inline constexpr WCHAR kLoginWindowTitle[] = _T("QumoClient");
inline constexpr WCHAR kWebOverlayTitle[] = _T("QumoWindow");
inline constexpr WCHAR kPlayWindowTitle[] = _T("QumoClientFrame");
inline constexpr WCHAR kSettingsPopupTitle[] = _T("colorskin");

// The style the login window and its web overlay are created with
// (0x96C80000). The frame takes the caption away from the login window, and
// the overlay reshapes its own while it is created.
inline constexpr DWORD kClientWindowStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
