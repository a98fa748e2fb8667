/*
 * Connects a C++ object to one Win32 window, so that the window's messages arrive as virtual
 * calls. Create registers the class and passes the object as the creation parameter; __WndProc
 * picks it up at WM_NCCREATE and keeps its pointer in the window's user data. Later messages go
 * from there to HandleMessage, whose base version hands them to the system's default procedure.
 * WM_NCDESTROY cuts the link and calls OnFinalMessage last. The showing, closing, centring and
 * sizing helpers do nothing unless m_hWnd is an existing window.
 */
#include "ui/WindowWnd.h"

#include "ui/PaintManagerUI.h"

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSW wc{};
  wc.style = GetClassStyle();
  wc.lpfnWndProc = &CWindowWnd::__WndProc;
  wc.hInstance = CPaintManagerUI::GetInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  // When the name is already registered, the existing class stays as it is, so the style set above
  // counts only for the first registration.
  const ATOM atom = ::RegisterClassW(&wc);
  // Several window objects share one class name; a class registered before
  // counts as success.
  return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu) {
  if (!RegisterWindowClass()) return nullptr;
  m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                             CPaintManagerUI::GetInstance(), this);
  return m_hWnd;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) {
  if (!::IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close(UINT nRet) {
  if (!::IsWindow(m_hWnd)) return;
  ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(nRet), 0);
}

void CWindowWnd::CenterWindow() {
  if (!::IsWindow(m_hWnd)) return;
  RECT rcDlg{};
  ::GetWindowRect(m_hWnd, &rcDlg);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT rcArea = mi.rcWork;
  RECT rcCenter = rcArea;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  // A hidden or minimized owner has no useful rectangle, so the work area stays the centring
  // target.
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &rcCenter);

  const int dlgWidth = rcDlg.right - rcDlg.left;
  const int dlgHeight = rcDlg.bottom - rcDlg.top;
  int left = (rcCenter.left + rcCenter.right) / 2 - dlgWidth / 2;
  int top = (rcCenter.top + rcCenter.bottom) / 2 - dlgHeight / 2;
  // Back inside the work area; a window larger than it keeps its left or top
  // edge on the work area's.
  if (left + dlgWidth > rcArea.right) left = rcArea.right - dlgWidth;
  // The left edge is checked last so that it wins. With a work area of 0 to 1920, a 600 wide
  // window centred on 1800 starts at 1500, and the right edge check moves it to 1320.
  if (left < rcArea.left) left = rcArea.left;
  if (top + dlgHeight > rcArea.bottom) top = rcArea.bottom - dlgHeight;
  if (top < rcArea.top) top = rcArea.top;
  ::SetWindowPos(m_hWnd, nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  if (!::IsWindow(m_hWnd)) return;
  RECT rcClient{};
  RECT rcWindow{};
  ::GetClientRect(m_hWnd, &rcClient);
  ::GetWindowRect(m_hWnd, &rcWindow);
  // Measured from the live window, the frame is the difference of both sizes: a 816 wide window
  // with an 800 wide client area gives 16, so asking for 1024 sets a width of 1040.
  const int frameX = (rcWindow.right - rcWindow.left) - (rcClient.right - rcClient.left);
  const int frameY = (rcWindow.bottom - rcWindow.top) - (rcClient.bottom - rcClient.top);
  const int width = (cx != -1 ? cx : rcClient.right - rcClient.left) + frameX;
  const int height = (cy != -1 ? cy : rcClient.bottom - rcClient.top) + frameY;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes) {
  HINSTANCE module = CPaintManagerUI::GetResourceDll();
  HICON big = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                                               LR_DEFAULTCOLOR));
  // A size that fails to load leaves the window's current icon for that size in place.
  if (big) ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  HICON small = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                 LR_DEFAULTCOLOR));
  if (small) ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The result only tells whether the message was queued, not what its handler answered.
  return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (uMsg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(cs->lpCreateParams);
    // Set here because handlers run before CreateWindowExW returns and already need the handle.
    self->m_hWnd = hWnd;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg == WM_NCDESTROY && self) {
      // Default processing comes first, and HandleMessage is bypassed for this message.
      const LRESULT result = ::CallWindowProcW(&::DefWindowProcW, hWnd, uMsg, wParam, lParam);
      ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
      self->m_hWnd = nullptr;
      // The object may delete itself here; nothing of it is used afterwards.
      self->OnFinalMessage(hWnd);
      return result;
    }
  }
  if (self) return self->HandleMessage(uMsg, wParam, lParam);
  // Reached by messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, when no object
  // is attached yet.
  return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
