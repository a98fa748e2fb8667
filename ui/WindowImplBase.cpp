/*
 * Runs a window without a system frame whose content is built from a layout file. HandleMessage
 * offers a message to its own handler, then to HandleCustomMessage, the paint manager and the base
 * class, and stops at the first that takes it. bHandled starts as true, so a handler must clear it
 * to let the message travel on. OnCreate prepares the paint manager, the skin resources and the
 * control tree; OnFinalMessage takes the registrations back. The non-client handlers stand in for
 * the missing frame with hit tests and size limits of their own.
 */
#include "ui/WindowImplBase.h"

#include "ui/ControlUI.h"
#include "ui/DialogBuilder.h"
#include "ui/UIProcess.h"
#include "ui/UIRect.h"

namespace {

// Answers the size box's sizing code for a point, or HTNOWHERE.
LRESULT SizeBoxHit(const RECT& rc, const RECT& box, POINT pt) {
  // The box holds a thickness for each side, not coordinates, and corners are tested before plain
  // edges. In a client area of 400 by 300 with 4 on all sides, (2, 2) is the top left corner, (2,
  // 100) the left edge and (200, 298) the bottom edge.
  if (pt.y < rc.top + box.top) {
    if (pt.x < rc.left + box.left) return HTTOPLEFT;
    if (pt.x > rc.right - box.right) return HTTOPRIGHT;
    return HTTOP;
  }
  if (pt.y > rc.bottom - box.bottom) {
    if (pt.x < rc.left + box.left) return HTBOTTOMLEFT;
    if (pt.x > rc.right - box.right) return HTBOTTOMRIGHT;
    return HTBOTTOM;
  }
  if (pt.x < rc.left + box.left) return HTLEFT;
  if (pt.x > rc.right - box.right) return HTRIGHT;
  return HTNOWHERE;
}

bool IsClickableClass(LPCWSTR cls) {
  const WStringView c(cls ? cls : _T(""));
  auto equalsNoCase = [&](WStringView other) {
    if (c.size() != other.size()) return false;
    for (size_t i = 0; i < c.size(); ++i) {
      WCHAR a = c[i], b = other[i];
      // Only the letters A to Z are folded, so "BUTTONUI" matches under any locale. A null class
      // name counts as empty text and matches nothing.
      if (a >= 'A' && a <= 'Z') a = static_cast<WCHAR>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<WCHAR>(b - 'A' + 'a');
      if (a != b) return false;
    }
    return true;
  };
  return equalsNoCase(_T("ButtonUI")) || equalsNoCase(_T("OptionUI")) || equalsNoCase(_T("TextUI"));
}

}  // namespace

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == VK_ESCAPE) {
    Close();
    return 1;
  }
  return 0;
}

void WindowImplBase::OnFinalMessage(HWND) {
  // Both registrations made in OnCreate are removed before the control tree is given up, so that
  // filtered messages and notifications no longer lead to this object.
  m_PaintManager.RemovePreMessageFilter(this);
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.ReapObjects(m_PaintManager.GetRoot());
}

LONG WindowImplBase::GetStyle() {
  LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
  // WS_CAPTION consists of the border and dialog frame bits, so this removes both. The clipping
  // styles added next keep the window's painting off child windows such as a hosted browser.
  style &= ~static_cast<LONG>(WS_CAPTION);
  style |= static_cast<LONG>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return style;
}

CControlUI* WindowImplBase::CreateControl(LPCWSTR) { return nullptr; }

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK) OnClick(msg);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  // Works as the filter registered in OnCreate, apart from HandleMessage. Return gets here too,
  // but ResponseDefaultKeyEvent above acts on Escape alone.
  if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    ResponseDefaultKeyEvent(wParam);
  }
  // The key still reaches its window afterwards.
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  // Once bHandled is false, HandleMessage discards the return value and goes on to the next stage.
  // The other handlers with just these two lines work the same way.
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  if (::IsIconic(m_hWnd)) bHandled = false;
  // TRUE permits the change to inactive; on activation the system ignores the result. The default
  // handling, which would draw a standard title bar, is reached only for a minimised window.
  return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM lParam, bool&) {
  if (::IsZoomed(m_hWnd) && lParam) {
    // Maximised: the client area keeps its corner and takes the work area's
    // size.
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    // On entry this is the proposed window rectangle, on return the client area. From a corner at
    // (0, 0) and a work area of 1920 by 1040 it ends at (1920, 1040), so content stays clear of
    // the taskbar.
    RECT& rc = params->rgrc[0];
    rc.right = rc.left + (mi.rcWork.right - mi.rcWork.left);
    rc.bottom = rc.top + (mi.rcWork.bottom - mi.rcWork.top);
    return WVR_REDRAW;
  }
  // Leaving the rectangle untouched makes the whole window client area, which is what removes the
  // frame.
  return 0;
}

// Counts as handled, so no standard frame is painted over the content.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  // These macros keep the sign; a monitor left of or above the primary one has negative
  // coordinates.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(m_hWnd, &pt);
  RECT rcClient{};
  ::GetClientRect(m_hWnd, &rcClient);

  if (!::IsZoomed(m_hWnd)) {
    // Tested before the caption, so the top edge resizes the window instead of moving it. A
    // maximised window has no sizing edges.
    const LRESULT sizing = SizeBoxHit(rcClient, m_PaintManager.GetSizeBox(), pt);
    if (sizing != HTNOWHERE) return sizing;
  }
  const RECT caption = m_PaintManager.GetCaptionRect();
  // Left and right are insets from the sides, top and bottom distances from the upper edge. With a
  // client width of 800 and a caption of left 0, top 0, right 100, bottom 30, x runs from 0 to 699
  // and y from 0 to 29.
  if (pt.x >= rcClient.left + caption.left && pt.x < rcClient.right - caption.right && pt.y >= caption.top &&
      pt.y < caption.bottom) {
    CControlUI* control = m_PaintManager.FindControl(pt);
    // HTCAPTION lets the system drag the window, but would also swallow the click, so buttons,
    // options and texts stay client area.
    if (control && !IsClickableClass(control->GetClass())) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT work = mi.rcWork;
  const RECT monitor = mi.rcMonitor;
  // The position counts from the monitor's corner, not the desktop's: a monitor starting at 1920
  // with a 60 pixel taskbar on its left gives 1980 - 1920 = 60.
  info->ptMaxPosition.x = work.left - monitor.left;
  info->ptMaxPosition.y = work.top - monitor.top;
  info->ptMaxTrackSize.x = work.right - work.left;
  info->ptMaxTrackSize.y = work.bottom - work.top;
  info->ptMinTrackSize.x = m_PaintManager.GetMinInfo().cx;
  info->ptMinTrackSize.y = m_PaintManager.GetMinInfo().cy;
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  const SIZE corner = m_PaintManager.GetRoundCorner();
  if (wParam != SIZE_MINIMIZED && (corner.cx != 0 || corner.cy != 0)) {
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    // A window region is measured from the window's own corner, so the screen rectangle is moved
    // to (0, 0) first.
    rc.right -= rc.left;
    rc.bottom -= rc.top;
    rc.left = rc.top = 0;
    // The region leaves out its right and bottom edges, hence the 1: a window of 300 by 200 needs
    // 301 and 201. The system owns the region once it is set, so it is not deleted here.
    HRGN region = ::CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, corner.cx, corner.cy);
    ::SetWindowRgn(m_hWnd, region, TRUE);
  }
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  // The system uses the low four bits of wParam itself, so they are masked off before comparing.
  // Closing is turned into WM_CLOSE and thus passes through OnClose.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    SendMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

bool WindowImplBase::LoadSkinPackage() {
  HMODULE module = CPaintManagerUI::GetResourceDll();
  HRSRC res = ::FindResourceW(module, MAKEINTRESOURCEW(GetResourceID()), _T("ZIPRES"));
  if (!res) return false;
  HGLOBAL data = ::LoadResource(module, res);
  const DWORD size = ::SizeofResource(module, res);
  const void* bytes = data ? ::LockResource(data) : nullptr;
  // The locked bytes are part of the loaded module and need no freeing. A missing or empty
  // resource gives false, just as a rejected archive does.
  return bytes && size != 0 && UIProcess::SetResourceZip(bytes, size);
}

// Does not return, and OnCreate relies on that: after its checks it uses root without a further
// test.
void WindowImplBase::FailToLoadResources() {
  ::MessageBoxW(nullptr, kLayoutFailureText, kLayoutFailureCaption, MB_ICONERROR);
  ::ExitProcess(1);
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  // No frame of its own: the window is all client area.
  ::SetWindowLongW(m_hWnd, GWL_STYLE, GetStyle());
  // The frame change requested below makes the system send WM_NCCALCSIZE again; until then the
  // window would keep the frame of its old style.
  RECT rcClient{};
  ::GetClientRect(m_hWnd, &rcClient);
  ::SetWindowPos(m_hWnd, nullptr, rcClient.left, rcClient.top, rcClient.right - rcClient.left,
                 rcClient.bottom - rcClient.top, SWP_FRAMECHANGED);

  m_PaintManager.Init(m_hWnd);
  m_PaintManager.AddPreMessageFilter(this);
  UIProcess::SetResourcePath(UIProcess::GetInstancePath() + GetSkinDirectory());

  // A window drawn from the skin package has nothing to show without it: a
  // package that is missing, empty or no readable archive fails the same way
  // as a layout that cannot be read, rather than leaving an empty window that
  // nobody can see.
  if (GetResourceType() == UILIB_ZIPRESOURCE && !UIProcess::IsResourceZipLoaded() && !LoadSkinPackage())
    FailToLoadResources();

  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetLayoutFileName(), this, &m_PaintManager);
  if (!root) FailToLoadResources();
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  // Comes last, when the controls exist and their notifications already arrive.
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

// Claims that the background is erased, which avoids a flash before the content is painted.
LRESULT WindowImplBase::OnErasebkgnd(UINT, WPARAM, LPARAM, bool&) { return 1; }

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled) {
  bHandled = false;
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  bool bHandled = true;
  switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_NCACTIVATE: lRes = OnNcActivate(uMsg, wParam, lParam, bHandled); break;
    case WM_NCCALCSIZE: lRes = OnNcCalcSize(uMsg, wParam, lParam, bHandled); break;
    case WM_NCPAINT: lRes = OnNcPaint(uMsg, wParam, lParam, bHandled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEWHEEL: lRes = OnMouseWheel(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_CHAR: lRes = OnChar(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    case WM_KEYDOWN: lRes = OnKeyDown(uMsg, wParam, lParam, bHandled); break;
    case WM_KILLFOCUS: lRes = OnKillFocus(uMsg, wParam, lParam, bHandled); break;
    case WM_SETFOCUS: lRes = OnSetFocus(uMsg, wParam, lParam, bHandled); break;
    case WM_LBUTTONDOWN: lRes = OnLButtonDown(uMsg, wParam, lParam, bHandled); break;
    case WM_LBUTTONUP: lRes = OnLButtonUp(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEMOVE: lRes = OnMouseMove(uMsg, wParam, lParam, bHandled); break;
    case WM_MOUSEHOVER: lRes = OnMouseHover(uMsg, wParam, lParam, bHandled); break;
    case WM_ERASEBKGND: lRes = OnErasebkgnd(uMsg, wParam, lParam, bHandled); break;
    // Messages without a handler of their own start at the next stage, HandleCustomMessage.
    default: bHandled = false; break;
  }
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}
