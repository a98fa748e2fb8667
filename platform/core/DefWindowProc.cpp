// The default processing of the messages the system's windows pass on.

#include "platform/core/InputRouter.h"
#include "platform/core/WindowManager.h"

using platform::core::Wm;

namespace {

// Gives each window message its standard effect when a window's own procedure passes it on. Many
// cases turn one message into another: a press on the frame becomes a system command, and a system
// command becomes a show, a close or a drag. These go out through the window manager's Send, so
// the window's procedure can step in at each stage. Window state lives in the window manager's
// record, which has to be looked up again after a Send because a handler may have destroyed the
// window.
constexpr LPARAM kAltDownBit = 1 << 29;

void StartDrag(HWND hwnd, WPARAM command, LPARAM lParam) {
  // A drag begun in a child moves or sizes its top-level window.
  const HWND root = Wm().Root(hwnd);
  platform::core::Window* w = Wm().Find(root);
  // A maximised window neither moves nor sizes.
  if (!w || (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) return;
  POINT point = platform::GetPresenter().CursorPos();
  // Low bits 2 (HTCAPTION) on SC_MOVE, or a WMSZ_ side on SC_SIZE, mean the
  // mouse asked and lParam holds the point.
  const WPARAM detail = command & 0x000F;
  if (detail) point = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  platform::core::Input().DragStarted();
  if ((command & 0xFFF0) == SC_MOVE) {
    platform::GetPresenter().BeginMoveDrag(root, point);
  } else {
    // Sides count from 1 in the order of the hit codes from HTLEFT, which is 10: side 4, the top
    // left, gives 4 + 10 - 1 = 13, HTTOPLEFT. With no side named, the bottom right corner is
    // dragged.
    const LRESULT hit = detail ? static_cast<LRESULT>(detail) + HTLEFT - 1 : HTBOTTOMRIGHT;
    platform::GetPresenter().BeginResizeDrag(root, hit, point);
  }
}

// The pointer over a sizing border shows the direction it sizes in.
HCURSOR CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return LoadCursorW(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
      return LoadCursorW(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return LoadCursorW(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return LoadCursorW(nullptr, IDC_SIZENESW);
    default:
      return LoadCursorW(nullptr, IDC_ARROW);
  }
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  platform::core::Window* w = Wm().Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The name may be a resource ordinal in place of a pointer, and that must not be read as
      // text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        w->text = cs->lpszName;
        Wm().Notify(hwnd, platform::kTitle);
      }
      // Creation goes on only if this message is answered with TRUE.
      return TRUE;
    }
    case WM_NCCALCSIZE:
      // No frame of our own: the client area is the whole window.
      return 0;
    case WM_NCHITTEST: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return platform::core::Contains(Wm().ScreenRect(hwnd), p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCACTIVATE:
      return TRUE;
    case WM_ACTIVATE:
      // The low word says how the window is activated, the high word whether it is minimised; a
      // minimised window does not take the focus.
      if ((wParam & 0xFFFF) != WA_INACTIVE && !(wParam >> 16)) Wm().SetFocus(hwnd);
      return 0;
    case WM_CLOSE:
      Wm().Destroy(hwnd);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      w->text = text ? text : u"";
      Wm().Notify(hwnd, platform::kTitle);
      return TRUE;
    }
    case WM_SETICON: {
      HICON icon = reinterpret_cast<HICON>(lParam);
      // A reference, so the assignment below changes the window's own icon. Anything but ICON_BIG
      // goes to the small slot, and the caller gets the previous icon back.
      HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
      HICON previous = slot;
      slot = icon;
      Wm().Notify(hwnd, platform::kIcon);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // Nothing is drawn, but the pair marks the window as painted; otherwise it would keep being
      // asked to paint.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // WM_MOVE and WM_SIZE are sent from here, so a window procedure that keeps
      // WM_WINDOWPOSCHANGED to itself does not get them from this function.
      if (!(pos->flags & platform::core::kSwpNoClientMove)) {
        Wm().Send(hwnd, WM_MOVE, 0, platform::core::WindowManager::MoveParam(*w));
      }
      // The WM_MOVE handler may have destroyed the window, so the old pointer cannot be used for
      // the size.
      w = Wm().Find(hwnd);
      if (w && !(pos->flags & platform::core::kSwpNoClientSize)) {
        Wm().Send(hwnd, WM_SIZE, platform::core::WindowManager::SizeCode(*w),
                  platform::core::WindowManager::SizeParam(*w));
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits carry the drag detail and are masked off: 0xF012 is SC_MOVE, 0xF010,
      // with HTCAPTION.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          Wm().Show(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          Wm().Show(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          Wm().Show(hwnd, SW_RESTORE);
          break;
        case SC_CLOSE:
          Wm().Send(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MOVE:
        case SC_SIZE:
          StartDrag(hwnd, wParam, lParam);
          break;
        default:
          break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTCAPTION)) {
        Wm().Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      } else if (wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT)) {
        // Turns the hit code into a side counted from 1, which StartDrag turns back: HTTOPLEFT,
        // 13, gives 13 - 10 + 1 = 4.
        Wm().Send(hwnd, WM_SYSCOMMAND, SC_SIZE | (wParam - HTLEFT + 1), lParam);
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == static_cast<WPARAM>(HTCAPTION) && (w->style & WS_MAXIMIZEBOX)) {
        Wm().Send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      }
      return 0;
    case WM_SETCURSOR: {
      // The parent decides first; then the class cursor in the client area.
      if (w->parent && Wm().Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The parent's handler may have destroyed this window.
      w = Wm().Find(hwnd);
      if (!w) return FALSE;
      // Through short, because hit codes can be negative, such as HTTRANSPARENT, -1.
      const LRESULT hit = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      if (hit == HTCLIENT) {
        // Without a class cursor the current one stays, and FALSE tells a child that asked its
        // parent to go on and choose its own.
        if (!w->cls->wc.hCursor) return FALSE;
        SetCursor(w->cls->wc.hCursor);
      } else {
        SetCursor(CursorForHit(hit));
      }
      return TRUE;
    }
    case WM_SYSKEYDOWN:
      // Alt+F4 in a child closes the top-level window. It goes as SC_CLOSE, so that window's
      // procedure can refuse it before WM_CLOSE is sent.
      if (wParam == VK_F4 && (lParam & kAltDownBit)) Wm().Send(Wm().Root(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    default:
      return 0;
  }
}

// A null procedure answers 0, so a caller may pass on a previous procedure that was never set.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
