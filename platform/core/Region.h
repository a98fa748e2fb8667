// Window regions. A region is a GDI object (HRGN is an HGDIOBJ): the window
// manager creates and owns them, and DeleteObject hands region handles here.
#pragma once

#include "platform/win32.h"

namespace platform::core {

// The only shape the system makes: a rounded rectangle as CreateRoundRectRgn
// describes it (right and bottom edges excluded, corners cut by an ellipse).
struct Region {
  RECT rect{};
  SIZE ellipse{};
  bool ownedByWindow = false;  // set by SetWindowRgn; the window deletes it
};

HRGN NewRegion(const RECT& rect, SIZE ellipse);
// The region behind a handle, or null when the handle is not a live region.
Region* FindRegion(HGDIOBJ handle);
bool IsRegion(HGDIOBJ handle);
// DeleteObject for a region: false for a region that a window owns, which
// only the window may delete (as on Windows after SetWindowRgn).
bool DeleteRegion(HGDIOBJ handle);
// Used by the window manager when a window gives up its region.
void DeleteOwnedRegion(HRGN handle);

}  // namespace platform::core
