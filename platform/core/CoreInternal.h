// Shared inside platform/core: the window manager's services that the GDI
// and shell parts of the core use.
#pragma once

#include <vector>

#include "platform/presenter.h"
#include "platform/win32.h"

namespace platform::core {

// The window's content pixels, sized to its client area (null for an
// unknown window). Writers call ContentChanged afterwards.
Surface* MutableWindowSurface(HWND hwnd);
void ContentChanged(HWND hwnd, const RECT& dirty);
// For a WS_CLIPCHILDREN window, the places of its visible children in its
// client area, where its own drawing does not reach; empty otherwise.
std::vector<RECT> ClippedChildAreas(HWND hwnd);
// Marks the window's content as coming from UpdateLayeredWindow (per-pixel
// alpha) and resizes/moves the window when the given size or position differs.
void SetLayeredContent(HWND hwnd, const POINT* position, const SIZE* size);

// The GDI part's services to the window manager: a DC that draws into the
// window's surface in client coordinates (for BeginPaint; the caller may
// narrow it with IntersectClipRect), and its release (for EndPaint).
HDC CreateWindowDC(HWND hwnd);
void ReleaseWindowDC(HDC hdc);

}  // namespace platform::core
