// The visible and clickable shape of a window as rows of rectangles, worked
// out from its pixels and its window region. Pure functions: no display.
#pragma once

#include <vector>

#include "platform/presenter.h"
#include "platform/win32.h"

namespace platform::gtk {

// Horizontal runs, one rectangle per run, in window coordinates; an empty
// list means "nothing is left", a window without shape is not described here.
using Runs = std::vector<RECT>;

// Runs of the pixels that a layered window shows: with per-pixel alpha the
// pixels whose alpha is at least minAlpha (0 ignores alpha), with a colour
// key the pixels whose colour is not exactly the key. The surface lies at
// offset within the window.
Runs OpaqueRuns(const Surface& surface, POINT offset, BYTE minAlpha, bool byColorKey, COLORREF colorKey);

// Where nothing composites per-pixel alpha, a layered window shows its
// pixels of at least half opacity at their full colour and cuts the rest
// away: the pixels of area (a part of the surface) with the premultiplied
// colours undone, row by row; nothing when area is not inside the surface.
std::vector<std::uint32_t> SolidPixels(const Surface& surface, const RECT& area);

// The least alpha a pixel needs to be shown without a compositor.
constexpr BYTE kSolidAlpha = 128;

// Runs of a rounded rectangle (CreateRoundRectRgn): rect minus its right and
// bottom edge, with corners cut by an ellipse of ellipse.cx by ellipse.cy.
Runs RoundRectRuns(const RECT& rect, SIZE ellipse);

}  // namespace platform::gtk
