// The Win32 window functions, on top of the window manager.

#include <algorithm>

#include "platform/core/CoreInternal.h"
#include "platform/core/InputRouter.h"
#include "platform/core/Region.h"
#include "platform/core/WindowManager.h"

using platform::core::Window;
using platform::core::Wm;

namespace {

// The failure path records the invalid-handle error, so callers just return their own failure
// value. The pointer is borrowed and dies with the window: look the handle up again after anything
// that can run a window procedure.
Window* Lookup(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  if (!w) SetLastError(platform::core::kErrorInvalidWindowHandle);
  return w;
}

// Cuts the text to size - 1 characters so the terminator fits, and returns the count without it:
// "abcdef" with size 4 stores "abc" and returns 3. A size of 1 stores just the terminator and
// returns 0.
int CopyText(const std::u16string& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return n;
}

// A fixed non-null token that GetMonitorInfoW compares against; there is no object behind it, so
// it must not be dereferenced.
HMONITOR TheMonitor() { return reinterpret_cast<HMONITOR>(std::uintptr_t{1}); }

}  // namespace

// ---- classes and windows --------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Wm().RegisterClass(*wc);
}

// A null wc turns the call into a test for existence. The copied lpszClassName points at the
// string the registered class holds, and the atom serves as the nonzero success value.
BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
  const platform::core::WindowClass* cls = Wm().FindClass(className);
  if (!cls) {
    SetLastError(platform::core::kErrorCannotFindWindowClass);
    return FALSE;
  }
  if (wc) *wc = cls->wc;
  return cls->atom;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return Wm().Create(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) { return Wm().Destroy(hwnd) ? TRUE : FALSE; }

// Goes through Find and not Lookup, so asking about a dead handle is an ordinary question and
// leaves the last error alone.
BOOL IsWindow(HWND hwnd) { return Wm().Find(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) { return Wm().IsVisible(hwnd) ? TRUE : FALSE; }

BOOL IsIconic(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) { return Wm().Show(hwnd, cmd) ? TRUE : FALSE; }

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  // The bits Windows keeps for itself are not the caller's to give.
  flags &= ~(platform::core::kSwpNoClientMove | platform::core::kSwpNoClientSize | platform::core::kSwpStateChanged);
  return Wm().SetPos(hwnd, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

// SWP_NOZORDER is what makes the null insertAfter harmless: without it null reads as HWND_TOP and
// each move would also raise the window.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!Lookup(hwnd) || !rect) return FALSE;
  *rect = Wm().ScreenRect(hwnd);
  return TRUE;
}

// The stored client rectangle is relative to the window's corner, so it is shifted to start at
// zero: {8, 31, 808, 631} is reported as {0, 0, 800, 600}.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = Lookup(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, platform::core::Width(w->client), platform::core::Height(w->client)};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  if (!Lookup(hwnd) || !pt) return FALSE;
  const POINT origin = Wm().ClientOrigin(hwnd);
  pt->x += origin.x;
  pt->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  if (!Lookup(hwnd) || !pt) return FALSE;
  const POINT origin = Wm().ClientOrigin(hwnd);
  pt->x -= origin.x;
  pt->y -= origin.y;
  return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // The cast through LONG sign-extends, as a 32-bit caller expects: with a 64-bit LONG_PTR, a
      // style of 0x80000000 comes back as 0xFFFFFFFF80000000.
      return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Lookup(hwnd);
  if (!w) return 0;
  // Read before the switch because the cases below overwrite it. Zero can be a genuine old value,
  // so a zero result alone does not prove failure.
  const LONG_PTR previous = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      Wm().SetStyle(hwnd, static_cast<DWORD>(value));
      break;
    case GWL_EXSTYLE:
      Wm().SetExStyle(hwnd, static_cast<DWORD>(value));
      break;
    case GWLP_USERDATA:
      w->userData = value;
      break;
    case GWLP_WNDPROC:
      // Send reads the procedure afresh for each message, so the new one takes over from the next
      // message while a call already running finishes in the old one.
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return previous;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  // Style words are bit masks and widen without a sign; other values keep theirs, so user data of
  // -1 stays -1 and does not become 4294967295.
  const LONG_PTR wide = index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                   : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, wide));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!Lookup(hwnd)) return FALSE;
  // The text travels as a message so the window procedure can act on it or refuse it; its answer
  // decides the result.
  return Wm().Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// Reads the stored text directly and sends no WM_GETTEXT, so a procedure that answers that message
// itself is not consulted. A bad handle still leaves an empty string in a usable buffer.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  Window* w = Lookup(hwnd);
  if (!w) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return CopyText(w->text, buffer, size);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  Window* w = Lookup(hwnd);
  return w ? CopyText(w->cls->name, buffer, size) : 0;
}

// For a top-level window GetParent answers its owner, as on Windows.
HWND GetParent(HWND hwnd) {
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  // The owner is reported just for WS_POPUP windows; an owned overlapped window gets null here,
  // and GetWindow with GW_OWNER is the way to reach its owner.
  return w->parent ? w->parent : ((w->style & WS_POPUP) ? w->owner : nullptr);
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_OWNER) return w->owner;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Lookup(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
      return Wm().Root(hwnd);
    // Climbs parents and owners in turn. For a button in dialog D owned by main window M, Root
    // gives D, D's owner leads to M, and M has no owner, so M is the answer.
    case GA_ROOTOWNER: {
      HWND h = Wm().Root(hwnd);
      while (Window* r = Wm().Find(h)) {
        if (!r->owner) break;
        h = Wm().Root(r->owner);
      }
      return h;
    }
    default:
      return nullptr;
  }
}

HWND SetFocus(HWND hwnd) { return Wm().SetFocus(hwnd); }
HWND GetFocus() { return Wm().Focus(); }
HWND GetActiveWindow() { return Wm().Active(); }

HWND SetActiveWindow(HWND hwnd) {
  // Taken before Activate, whose messages can run handlers that change the active window again. A
  // child handle is accepted, since Activate works on its top-level window.
  const HWND previous = Wm().Active();
  if (!Lookup(hwnd)) return nullptr;
  Wm().Activate(hwnd, WA_ACTIVE);
  return previous;
}

// There is no separate foreground state: this activates the window as SetActiveWindow does, and
// GetForegroundWindow answers the active window.
BOOL SetForegroundWindow(HWND hwnd) {
  if (!Lookup(hwnd)) return FALSE;
  Wm().Activate(hwnd, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return Wm().Active(); }

HWND SetCapture(HWND hwnd) { return Wm().SetCapture(hwnd); }
BOOL ReleaseCapture() { return Wm().ReleaseCapture() ? TRUE : FALSE; }
HWND GetCapture() { return Wm().Capture(); }

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = platform::GetPresenter().CursorPos();
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Window* w = Lookup(hwnd);
  if (!w) return FALSE;
  if (!(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Wm().SetLayeredAttributes(hwnd, key, alpha, flags);
  return TRUE;
}

// A null region is passed on, while a handle that is not a region is rejected before the window
// can take it. After success the window owns the region, so the caller must not delete it. The
// redraw argument is ignored.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL) {
  if (!Lookup(hwnd)) return 0;
  if (region && !platform::core::IsRegion(region)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Wm().SetRegion(hwnd, region);
  return 1;
}

short GetKeyState(int virtualKey) { return platform::core::Input().KeyState(virtualKey); }

// ---- cursors --------------------------------------------------------------------------------

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    for (LPCWSTR known : {IDC_ARROW, IDC_HAND, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS}) {
      // The identifier itself serves as the handle, so nothing is allocated or needs freeing, and
      // SetCursor passes that same value to the presenter.
      if (name == known) return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name));
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  const HCURSOR previous = current;
  // Windows tend to set the cursor on each mouse move, so the presenter hears of real changes
  // only.
  if (cursor != current) {
    current = cursor;
    platform::GetPresenter().OnCursor(cursor);
  }
  return previous;
}

// ---- painting -------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // The live list can be walked directly because Invalidate just marks state and runs no window
    // procedure that could add or remove windows. The caller's rectangle is ignored here.
    for (HWND each : Wm().CreationOrder()) Wm().Invalidate(each, nullptr, erase != FALSE);
    return TRUE;
  }
  if (!Lookup(hwnd)) return FALSE;
  Wm().Invalidate(hwnd, rect, erase != FALSE);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!Lookup(hwnd)) return FALSE;
  // The search starts from parents, so it answers hwnd itself when hwnd needs painting. If just a
  // child is invalid it answers the child, and no message goes out.
  if (Wm().NextPaintWindow(hwnd) == hwnd) Wm().Send(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// BeginPaint validates the update region and hands out a DC on the window's
// surface, clipped to what needs painting.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = Lookup(hwnd);
  if (!w || !ps) return nullptr;
  // Copied before Validate clears the flags. With nothing invalid the rectangle is empty, so the
  // DC is clipped to nothing.
  const RECT rect = w->invalid ? w->invalidRect : RECT{};
  const bool erase = w->invalid && w->eraseInvalid;
  // Validating ahead of the erase and the drawing means an invalidation made by a handler
  // meanwhile survives and causes another paint.
  Wm().Validate(hwnd);
  HDC dc = platform::core::CreateWindowDC(hwnd);
  if (dc) IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  ps->hdc = dc;
  ps->rcPaint = rect;
  ps->fErase = FALSE;
  // fErase tells the caller that the background is still its job, so it is TRUE when the handler
  // returned zero.
  if (erase && dc) ps->fErase = Wm().Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// The update region was already cleared in BeginPaint, so what remains is to give back the DC.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) platform::core::ReleaseWindowDC(ps->hdc);
  return TRUE;
}

// ---- system -----------------------------------------------------------------------------------

int GetSystemMetrics(int index) {
  const RECT screen = platform::GetPresenter().ScreenRect();
  switch (index) {
    case SM_CXSCREEN:
      return platform::core::Width(screen);
    case SM_CYSCREEN:
      return platform::core::Height(screen);
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    default:
      return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pv, UINT) {
  if (action != SPI_GETWORKAREA || !pv) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<RECT*>(pv) = platform::GetPresenter().WorkArea();
  return TRUE;
}

// One monitor: the presenter's screen.
HMONITOR MonitorFromWindow(HWND, DWORD) { return TheMonitor(); }

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  // A larger cbSize is accepted, as with MONITORINFOEX, but just the basic fields are filled.
  if (monitor != TheMonitor() || !info || info->cbSize < sizeof(MONITORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = platform::GetPresenter().ScreenRect();
  info->rcWork = platform::GetPresenter().WorkArea();
  info->dwFlags = 1;  // MONITORINFOF_PRIMARY
  return TRUE;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // An owner that no longer exists becomes null, so the box can still appear without one.
  return platform::GetPresenter().MessageBox(Wm().Find(owner) ? owner : nullptr, text ? text : u"",
                                             caption ? caption : u"Error", type);
}

// ---- services for the rest of the core ---------------------------------------------------------

namespace platform::core {

Surface* MutableWindowSurface(HWND hwnd) {
  Window* w = Wm().Find(hwnd);
  if (!w) return nullptr;
  // Set on handing the surface out, since the caller is about to write to it. ApplyClient keeps
  // old pixels on a resize just when this flag is set, so drawing by another route would be lost.
  w->surfaceDrawn = true;
  return &w->surface;
}

// The areas are in the window's client coordinates and may reach beyond its edges. Grandchildren
// are not listed, as they lie inside their own parent's area.
std::vector<RECT> ClippedChildAreas(HWND hwnd) {
  std::vector<RECT> areas;
  Window* w = Wm().Find(hwnd);
  if (!w || !(w->style & WS_CLIPCHILDREN)) return areas;
  for (HWND child : w->children) {
    const Window* c = Wm().Find(child);
    if (c && (c->style & WS_VISIBLE)) areas.push_back(c->rect);
  }
  return areas;
}

void ContentChanged(HWND hwnd, const RECT& dirty) {
  if (Wm().Find(hwnd)) GetPresenter().OnWindowContent(hwnd, dirty);
}

void SetLayeredContent(HWND hwnd, const POINT* position, const SIZE* size) {
  Wm().SetLayeredContent(hwnd, position, size);
}

}  // namespace platform::core
