// The notification-area icons, shared inside platform/core: the window
// manager drops a window's icons when the window goes away.
#pragma once

#include "platform/win32.h"

namespace platform::core {

void RemoveTrayIconsOf(HWND hwnd);
// Clicks went elsewhere (into a popup menu): the next press on an icon
// starts a new click, not a double click.
void ForgetTrayClicks();

}  // namespace platform::core
