// Position, size, show state and the attributes a presenter draws with.

#include <algorithm>

#include "platform/core/Region.h"
#include "platform/core/WindowManager.h"

namespace platform::core {

namespace {

// Tells whether a point, relative to the window's corner, lies in the rounded shape. The pixel's
// centre is clamped to the inner box between the corner ellipses' centres, and its distance from
// there is measured in radii. For a 101 by 101 rectangle at 0,0 with a 20 by 20 ellipse, pixel
// (0,0) gives 0.95² + 0.95² = 1.805 and is outside, while (50,0) gives 0 + 0.9025 and is inside.
bool InRoundRect(const Region& region, POINT p) {
  // The right and bottom edges are not part of a region made this way.
  const RECT& r = region.rect;
  if (p.x < r.left || p.y < r.top || p.x >= r.right - 1 || p.y >= r.bottom - 1) return false;
  const double a = region.ellipse.cx / 2.0, b = region.ellipse.cy / 2.0;
  // An ellipse without width or height means square corners; returning here also keeps the
  // divisions below from dividing by zero.
  if (a <= 0 || b <= 0) return true;
  const double cx = p.x + 0.5 < r.left + a ? r.left + a : (p.x + 0.5 > r.right - 1 - a ? r.right - 1 - a : p.x + 0.5);
  const double cy = p.y + 0.5 < r.top + b ? r.top + b : (p.y + 0.5 > r.bottom - 1 - b ? r.bottom - 1 - b : p.y + 0.5);
  const double dx = (p.x + 0.5 - cx) / a, dy = (p.y + 0.5 - cy) / b;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace

// Every change of place, size or visibility made through Show and the state helpers ends here. The
// order is: let the window edit the request, store the geometry, place it in the z-order, switch
// visibility, tell the presenter, move activation, then report the result. A window procedure run
// on the way may destroy the window, so w is looked up again after such steps. The result is false
// if the window is gone before its geometry is stored.
bool WindowManager::SetPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return false;
  }
  // Showing a shown window or hiding a hidden one is dropped here, so such a request from the
  // caller does not redo the surface and visibility work below.
  if (w->style & WS_VISIBLE) {
    flags &= ~SWP_SHOWWINDOW;
  } else {
    flags &= ~SWP_HIDEWINDOW;
  }
  if ((flags & SWP_SHOWWINDOW) && OwnerMinimized(*w)) {
    // Shown with its owner when the owner is restored.
    w->hiddenByOwner = true;
    flags = (flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
  }
  WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = Width(w->rect);
    pos.cy = Height(w->rect);
  }
  // The window procedure may rewrite pos, so position, size, z-order place and flags are taken
  // from pos afterwards and not from the arguments.
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  w = Find(hwnd);
  if (!w) return false;
  flags = pos.flags;
  const RECT oldRect = w->rect;
  const RECT oldClient = w->client;
  // A negative size becomes zero: x = 10 with cx = -5 gives left = right = 10.
  const RECT newRect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  const bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);

  RECT client = oldClient;
  // A minimised window keeps its old client rectangle, so restoring it has a sensible one to
  // compare with. Otherwise a new size or a frame change has the client area worked out again.
  if ((sized || (flags & SWP_FRAMECHANGED)) && !(w->style & WS_MINIMIZE)) {
    client = CalcClient(hwnd, newRect, (flags & SWP_FRAMECHANGED) != 0);
    w = Find(hwnd);
    if (!w) return false;
  }
  w->rect = newRect;
  // normalRect is where Restore returns to, so a minimised or maximised rectangle must not reach
  // it. This relies on ChangeState setting the state bits before it calls here.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = newRect;
  ApplyClient(*w, client);
  const bool clientSized = Width(w->client) != Width(oldClient) || Height(w->client) != Height(oldClient);
  // The client rectangle is relative to the window's corner, so the two are added before
  // comparing. A frame that grows by 5 on the left while the window moves 5 to the left leaves the
  // client where it was: 100 + 8 equals 95 + 13.
  const bool clientMoved = newRect.left + w->client.left != oldRect.left + oldClient.left ||
                           newRect.top + w->client.top != oldRect.top + oldClient.top;

  unsigned changes = 0;
  if (moved || sized || !SameRect(w->client, oldClient)) changes |= kGeometry;
  if (!(flags & SWP_NOZORDER)) {
    PlaceAfter(hwnd, pos.hwndInsertAfter);
    changes |= kZOrder;
  }
  // A shown child that moves, changes size or hides uncovers part of its
  // parent, which paints that part again.
  if (w->parent && (w->style & WS_VISIBLE) && (moved || sized || (flags & SWP_HIDEWINDOW)) &&
      !(flags & SWP_NOREDRAW))
    Invalidate(w->parent, &oldRect, true);
  // Style bit and surface are set before Notify, so the presenter hears of a state that is already
  // in place.
  if (flags & SWP_SHOWWINDOW) {
    w->style |= WS_VISIBLE;
    w->hiddenByOwner = false;
    changes |= kVisibility;
    RestoreSurface(*w);
  }
  if (flags & SWP_HIDEWINDOW) {
    w->style &= ~WS_VISIBLE;
    changes |= kVisibility;
    // A hidden window keeps no pixels, as on Windows. Unlike Windows, a
    // layered window gives back what UpdateLayeredWindow gave it too (a
    // login window hidden for the whole game would keep megabytes): it shows
    // nothing until UpdateLayeredWindow gives it content again, which the
    // kit does when it shows such a window.
    ReleaseSurface(*w);
  }
  if (flags & kSwpStateChanged) changes |= kVisibility;
  Notify(hwnd, changes);
  // Children are placed relative to their parent and are visible only with it, so both kinds of
  // change concern the whole subtree. A change of z-order does not.
  if (changes & (kGeometry | kVisibility)) NotifySubtree(hwnd, changes & (kGeometry | kVisibility));
  // A plain move keeps its pixels and asks for no repaint of the window itself.
  if (!(flags & SWP_NOREDRAW) && (clientSized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)))) {
    Invalidate(hwnd, nullptr, true);
  }

  // The visible bit is already off here, so the search for another active window starts from the
  // new state. focus_ is tested after ActivateOther, because activation may already have moved it
  // elsewhere.
  if (flags & SWP_HIDEWINDOW) {
    if (active_ && IsDescendant(hwnd, active_)) ActivateOther(hwnd);
    if (focus_ && IsDescendant(hwnd, focus_)) DropFocusFrom(hwnd);
  } else if (!(flags & SWP_NOACTIVATE) && Find(hwnd) && !Find(hwnd)->parent && IsVisible(hwnd)) {
    Activate(hwnd, WA_ACTIVE);
  }

  // Activation runs window procedures too. If the window is gone now, the request itself was still
  // carried out, hence true.
  w = Find(hwnd);
  if (!w) return true;
  WINDOWPOS done{hwnd, pos.hwndInsertAfter, w->rect.left, w->rect.top, Width(w->rect), Height(w->rect), flags};
  // The two client flags are worked out afresh from what really happened. Minimising keeps the
  // rectangle, so clientSized is false, yet kSwpNoClientSize stays off because the state changed,
  // and WM_SIZE is still sent.
  done.flags &= ~(kSwpNoClientMove | kSwpNoClientSize | kSwpStateChanged);
  if (!clientMoved) done.flags |= kSwpNoClientMove;
  if (!clientSized && !(flags & kSwpStateChanged)) done.flags |= kSwpNoClientSize;
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return true;
}

// Returns whether the window was visible before, not whether the call worked. The state helpers
// are called with SWP_NOACTIVATE, so that activation happens once, at the end, after the new state
// is in place.
bool WindowManager::Show(HWND hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(kErrorInvalidWindowHandle);
    return false;
  }
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool topLevel = w->parent == nullptr;
  if (cmd == SW_HIDE) {
    // Cleared even when the window is already hidden: an explicit hide must keep ShowOwnedWindows
    // from bringing it back with its owner.
    w->hiddenByOwner = false;
    if (!wasVisible) return false;
    Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }
  if (!wasVisible && OwnerMinimized(*w)) {
    w->hiddenByOwner = true;
    return false;
  }
  if (!wasVisible) {
    Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!Find(hwnd)) return false;
  }
  // Carries the show request into the state change, so that a hidden window appears and changes
  // state in one SetPos. It is 0 for a window already shown.
  const UINT show = wasVisible ? 0 : SWP_SHOWWINDOW;
  const UINT plainShow = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  bool activate = false;
  switch (cmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (topLevel && !GetPresenter().CanMinimize()) {
        // The window stays as it is, as if the user restored it at once.
        if (show) SetPos(hwnd, nullptr, 0, 0, 0, 0, plainShow);
        activate = cmd == SW_SHOWMINIMIZED;
        break;
      }
      Minimize(hwnd, show | SWP_NOACTIVATE);
      if (cmd == SW_SHOWMINIMIZED) {
        // SW_MINIMIZE hands activation on only if this window held it, and SW_SHOWMINNOACTIVE
        // leaves activation alone.
        activate = true;
      } else if (cmd == SW_MINIMIZE && active_ == hwnd) {
        ActivateOther(hwnd);
      }
      break;
    case SW_SHOWMAXIMIZED:
      Maximize(hwnd, show | SWP_NOACTIVATE);
      activate = true;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        Restore(hwnd, show | SWP_NOACTIVATE);
      } else if (show) {
        SetPos(hwnd, nullptr, 0, 0, 0, 0, plainShow);
      }
      activate = cmd != SW_SHOWNOACTIVATE;
      break;
    case SW_SHOW:
    case SW_SHOWNA:
    default:
      if (show) SetPos(hwnd, nullptr, 0, 0, 0, 0, plainShow);
      activate = cmd == SW_SHOW;
      break;
  }
  if (activate && topLevel && Find(hwnd) && IsVisible(hwnd)) {
    Activate(hwnd, WA_ACTIVE);
    // A window activated while minimised got no focus; once restored it takes it.
    Window* shown = Find(hwnd);
    if (shown && active_ == hwnd && !focus_ && !(shown->style & WS_MINIMIZE)) SetFocus(hwnd);
  }
  return wasVisible;
}

bool WindowManager::OwnerMinimized(const Window& w) const {
  Window* owner = Find(w.owner);
  return owner && (owner->style & WS_MINIMIZE);
}

// The state bits go into the style before SetPos, which reads them to decide whether to recompute
// the client area and whether to update normalRect. The window must exist, as the pointer is not
// tested.
void WindowManager::ChangeState(HWND hwnd, DWORD stateBits, const RECT& target, UINT extraFlags) {
  Window* w = Find(hwnd);
  w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | stateBits;
  UINT flags = SWP_NOZORDER | kSwpStateChanged | extraFlags;
  if (!(stateBits & WS_MINIMIZE)) flags |= SWP_FRAMECHANGED;
  SetPos(hwnd, nullptr, target.left, target.top, Width(target), Height(target), flags);
}

void WindowManager::Minimize(HWND hwnd, UINT extraFlags) {
  Window* w = Find(hwnd);
  if (w->style & WS_MINIMIZE) {
    if (extraFlags & SWP_SHOWWINDOW) {
      SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  // Must be read before ChangeState clears WS_MAXIMIZE; Restore uses it to choose between the
  // maximised and the normal rectangle.
  w->restoreToMaximized = (w->style & WS_MAXIMIZE) != 0;
  HideOwnedWindows(hwnd);
  w = Find(hwnd);
  if (!w) return;
  // The window keeps its rectangle while minimised; only the state changes.
  ChangeState(hwnd, WS_MINIMIZE, w->rect, extraFlags);
}

void WindowManager::Maximize(HWND hwnd, UINT extraFlags) {
  Window* w = Find(hwnd);
  const bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
  const MINMAXINFO limits = MinMaxInfo(hwnd);
  w = Find(hwnd);
  if (!w) return;
  // The track limit caps the wanted size, but the minimum wins over both. A wanted 1920 with a
  // track limit of 1600 and a minimum of 800 gives 1600; with a track limit of 600 it gives 800.
  const int maxWidth = std::max(limits.ptMinTrackSize.x, std::min(limits.ptMaxSize.x, limits.ptMaxTrackSize.x));
  const int maxHeight = std::max(limits.ptMinTrackSize.y, std::min(limits.ptMaxSize.y, limits.ptMaxTrackSize.y));
  const RECT target{limits.ptMaxPosition.x, limits.ptMaxPosition.y, limits.ptMaxPosition.x + maxWidth,
                    limits.ptMaxPosition.y + maxHeight};
  if ((w->style & WS_MAXIMIZE) && SameRect(w->rect, target)) {
    if (extraFlags & SWP_SHOWWINDOW) {
      SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  w->restoreToMaximized = false;
  ChangeState(hwnd, WS_MAXIMIZE, target, extraFlags);
  // Minimize is what hid the owned windows, so they come back only when the window leaves that
  // state, not when a normal window is maximised.
  if (wasMinimized) ShowOwnedWindows(hwnd);
}

// A window minimised while maximised goes back to maximised first. Maximize clears
// restoreToMaximized, and a further Restore then leads to normalRect.
void WindowManager::Restore(HWND hwnd, UINT extraFlags) {
  Window* w = Find(hwnd);
  const bool wasMinimized = (w->style & WS_MINIMIZE) != 0;
  if (wasMinimized && w->restoreToMaximized) {
    Maximize(hwnd, extraFlags);
    return;
  }
  const RECT target = w->normalRect;
  ChangeState(hwnd, 0, target, extraFlags);
  if (wasMinimized && Find(hwnd)) ShowOwnedWindows(hwnd);
}

// Windows hides the owned windows of a window that is minimised and shows
// them again when it is restored.
void WindowManager::HideOwnedWindows(HWND owner) {
  // A copy, because the messages sent in the loop may create or destroy windows and so change
  // creationOrder_. Each handle is looked up again for the same reason.
  const std::vector<HWND> order = creationOrder_;
  for (HWND hwnd : order) {
    Window* w = Find(hwnd);
    if (!w || w->owner != owner || !(w->style & WS_VISIBLE) || w->destroying) continue;
    Send(hwnd, WM_SHOWWINDOW, FALSE, kSwParentClosing);
    SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only windows that were visible get this mark, so one the program had hidden itself stays
    // hidden when the owner returns.
    if (Window* hidden = Find(hwnd)) hidden->hiddenByOwner = true;
  }
}

void WindowManager::ShowOwnedWindows(HWND owner) {
  const std::vector<HWND> order = creationOrder_;
  for (HWND hwnd : order) {
    Window* w = Find(hwnd);
    if (!w || w->owner != owner || !w->hiddenByOwner) continue;
    // The owner must have lost WS_MINIMIZE before this runs, or SetPos would put the window off
    // again and set the mark anew.
    w->hiddenByOwner = false;
    if (w->style & WS_VISIBLE) continue;
    Send(hwnd, WM_SHOWWINDOW, TRUE, kSwParentOpening);
    SetPos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Fills in defaults, then lets the window change them through WM_GETMINMAXINFO. A maximised
// top-level window fills the work area, while its track limit is the whole screen; a child uses
// its parent's client area for both. With a 40 pixel bar on top of a 1920 by 1080 screen the
// position is (0,40) and the size 1920 by 1040. An unknown window gives all zeros.
MINMAXINFO WindowManager::MinMaxInfo(HWND hwnd) {
  MINMAXINFO info{};
  Window* w = Find(hwnd);
  if (!w) return info;
  RECT area = GetPresenter().WorkArea();
  RECT screen = GetPresenter().ScreenRect();
  if (w->parent) {
    Window* parent = Find(w->parent);
    area = screen = RECT{0, 0, Width(parent->client), Height(parent->client)};
  }
  info.ptMaxSize = POINT{Width(area), Height(area)};
  info.ptMaxPosition = POINT{area.left, area.top};
  info.ptMinTrackSize = POINT{0, 0};
  info.ptMaxTrackSize = POINT{Width(screen), Height(screen)};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

// ---- style and attributes ------------------------------------------------------------------

void WindowManager::SetStyle(HWND hwnd, DWORD style) {
  Window* w = Find(hwnd);
  if (!w) return;
  const DWORD old = w->style;
  w->style = style;
  unsigned changes = kStyle;
  // The exclusive or leaves just the bits that differ, so setting the same state again is not
  // reported as a visibility change.
  if ((old ^ style) & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE)) changes |= kVisibility;
  if ((style & WS_VISIBLE) && !(old & WS_VISIBLE)) {
    w->hiddenByOwner = false;
    RestoreSurface(*w);
    Invalidate(hwnd, nullptr, true);
  }
  Notify(hwnd, changes);
  if ((old ^ style) & WS_VISIBLE) NotifySubtree(hwnd, kVisibility);
}

void WindowManager::SetExStyle(HWND hwnd, DWORD exStyle) {
  Window* w = Find(hwnd);
  if (!w) return;
  const DWORD old = w->exStyle;
  w->exStyle = exStyle;
  unsigned changes = kStyle;
  // A window that has just become layered is not ready until SetLayeredAttributes or
  // SetLayeredContent supplies something to show.
  if (!(old & WS_EX_LAYERED) && (exStyle & WS_EX_LAYERED)) w->layeredReady = false;
  if ((old & WS_EX_LAYERED) && !(exStyle & WS_EX_LAYERED)) {
    w->colorKeyed = false;
    w->alpha = 255;
    w->layeredAlpha = false;
    Invalidate(hwnd, nullptr, true);
  }
  if (((old ^ exStyle) & WS_EX_TOPMOST) && !w->parent) {
    NormalizeZOrder();
    changes |= kZOrder;
  }
  Notify(hwnd, changes);
}

void WindowManager::SetLayeredAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->colorKeyed = (flags & LWA_COLORKEY) != 0;
  // The top byte is cut off so that the key can equal the 24-bit colour WindowFromPoint builds
  // from a pixel.
  w->colorKey = key & 0xFFFFFF;
  w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->layeredReady = true;
  // Back to WM_PAINT: a window with layered attributes is painted as usual.
  if (w->layeredAlpha) {
    w->layeredAlpha = false;
    Invalidate(hwnd, nullptr, true);
  }
  Notify(hwnd, kStyle);
}

void WindowManager::SetLayeredContent(HWND hwnd, const POINT* position, const SIZE* size) {
  Window* w = Find(hwnd);
  if (!w) return;
  // Content makes a layered window ready to show (layeredAlpha implies it).
  if (!w->layeredAlpha) {
    w->layeredAlpha = true;
    w->layeredReady = true;
    // The pixels now come from the caller, so a pending WM_PAINT is dropped. SWP_NOREDRAW below
    // keeps the resize from asking for a new one.
    w->invalid = false;
    Notify(hwnd, kStyle);
  }
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  POINT p{w->rect.left, w->rect.top};
  SIZE s{Width(w->rect), Height(w->rect)};
  if (position && (position->x != p.x || position->y != p.y)) {
    p = *position;
  } else {
    flags |= SWP_NOMOVE;
  }
  if (size && (size->cx != s.cx || size->cy != s.cy)) {
    s = *size;
  } else {
    flags |= SWP_NOSIZE;
  }
  // When neither position nor size differs SetPos is skipped, so a mere change of content sends no
  // position messages.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
    SetPos(hwnd, nullptr, p.x, p.y, s.cx, s.cy, flags);
  // The content is the window's from now on, hidden or not: a window hidden
  // before it became layered gets its surface back to hold it.
  if ((w = Find(hwnd))) RestoreSurface(*w);
}

void WindowManager::SetRegion(HWND hwnd, HRGN region) {
  Window* w = Find(hwnd);
  if (!w) return;
  // The window takes the region over. The one it replaces is deleted unless it is the same handle,
  // and a handle that names no region clears the shape.
  if (Region* r = FindRegion(region)) r->ownedByWindow = true;
  HRGN old = w->region;
  w->region = FindRegion(region) ? region : nullptr;
  if (old && old != w->region) DeleteOwnedRegion(old);
  Notify(hwnd, kShape);
}

// Walks the top-level windows from the topmost down and takes the first that is solid at the
// point; a see-through spot moves on to the next window.
HWND WindowManager::WindowFromPoint(POINT screen) const {
  for (HWND hwnd : zOrder_) {
    Window* w = Find(hwnd);
    if (!(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || w->destroying) continue;
    const RECT rect = ScreenRect(hwnd);
    if (!Contains(rect, screen)) continue;
    if (const Region* region = FindRegion(w->region)) {
      if (!InRoundRect(*region, POINT{screen.x - rect.left, screen.y - rect.top})) continue;
    }
    if (w->colorKeyed || w->layeredAlpha) {
      const POINT origin = ClientOrigin(hwnd);
      const int px = screen.x - origin.x, py = screen.y - origin.y;
      // A point outside the surface, such as one on the frame, has no pixel to test and counts as
      // solid.
      if (px >= 0 && py >= 0 && px < w->surface.width && py < w->surface.height) {
        const std::uint32_t pixel = w->surface.pixels[static_cast<std::size_t>(py) * w->surface.width + px];
        // The surface holds 0xAARRGGBB; a COLORREF is 0x00BBGGRR.
        const COLORREF rgb = ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
        if (w->colorKeyed && rgb == w->colorKey) continue;
        if (w->layeredAlpha && (pixel >> 24) == 0) continue;
      }
    }
    // The deepest visible child under the point takes it.
    HWND target = hwnd;
    // Each pass goes one level down, to the first child in the list that contains the point, and
    // the loop ends when no child does.
    for (bool descended = true; descended;) {
      descended = false;
      for (HWND child : Find(target)->children) {
        Window* c = Find(child);
        if ((c->style & WS_VISIBLE) && !c->destroying && Contains(ScreenRect(child), screen)) {
          target = child;
          descended = true;
          break;
        }
      }
    }
    return target;
  }
  return nullptr;
}

}  // namespace platform::core
