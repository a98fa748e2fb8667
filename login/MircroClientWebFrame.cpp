/*
 * Shows the configured login page in a browser control on a colour-keyed popup and watches where
 * the page navigates. InitWindow registers this object as the control's event handler, so
 * navigations arrive in BeforeNavigate2. One that carries the play keyword opens the play window,
 * while the login window and this overlay are hidden.
 */
#include "login/MircroClientWebFrame.h"

#include "config/ClientConfig.h"
#include "config/ClientIds.h"
#include "login/GameAddress.h"
#include "login/LoginWindowInstance.h"
#include "login/MicroClientLogin.h"
#include "play/MircroClientPlayFrame.h"
#include "ui/WebBrowserUI.h"

CMircroClientWebFrame::~CMircroClientWebFrame() {
  // The play window object deletes itself with its window.
  if (m_pPlayFrame) ::DestroyWindow(m_pPlayFrame->GetHWND());
}

LPCWSTR CMircroClientWebFrame::GetFrameClassName() const { return kClientFrameClass; }

void CMircroClientWebFrame::OnFinalMessage(HWND) { delete this; }

CDuiString CMircroClientWebFrame::GetLayoutFileName() { return CDuiString(_T("loginWebWnd.xml")); }

UILIB_RESOURCETYPE CMircroClientWebFrame::GetResourceType() const { return UILIB_ZIPRESOURCE; }

UINT CMircroClientWebFrame::GetResourceID() const { return kSkinPackageResource; }

LRESULT CMircroClientWebFrame::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  WindowImplBase::OnCreate(uMsg, wParam, lParam, bHandled);
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & 0xFD3FFFFFu) | WS_POPUP | WS_CLIPSIBLINGS));
  // The layered bit has to be set before SetLayeredWindowAttributes, which fails on a window
  // without it.
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>((exStyle & 0xFF30FFFEu) | WS_EX_LAYERED));
  // Pure green is the overlay's transparent colour.
  ::SetLayeredWindowAttributes(m_hWnd, 0x0000FF00, 0, LWA_COLORKEY);
  return 0;
}

LRESULT CMircroClientWebFrame::OnClose(UINT, WPARAM, LPARAM, bool& bHandled) {
  // Marked as handled, WM_CLOSE does not reach the default procedure, which would destroy the
  // window.
  bHandled = true;
  return 0;
}

void CMircroClientWebFrame::InitWindow() {
  auto* browser = static_cast<CWebBrowserUI*>(m_PaintManager.FindControl(_T("WebBrowser")));
  if (!browser) return;
  browser->SetHomePage(GetClientConfig().loginURL);
  browser->SetWebBrowserEventHandler(this);
  if (!browser->IsVisible()) browser->SetVisible(true);
}

void CMircroClientWebFrame::BeforeNavigate2(IDispatch*, VARIANT*& url, VARIANT*&, VARIANT*&, VARIANT*&, VARIANT*&,
                                            VARIANT_BOOL*& Cancel) {
  const CDuiString address(url && url->vt == VT_BSTR ? url->bstrVal : nullptr);
  // Find answers a position, so 0 is a match at the very start and only a negative value means
  // that the keyword is absent.
  if (address.Find(GetClientConfig().playGamekeyWord, 0) < 0) return;
  if (Cancel) *Cancel = VARIANT_TRUE;
  // Only a web address of the game goes any further than the cancel.
  const CDuiString game = GameAddress(address);
  if (game.IsEmpty()) return;

  if (!m_pPlayFrame) {
    m_pPlayFrame = new CMircroClientPlayFrame();
    // The address is set before Create, so the play window has it from its first message on.
    m_pPlayFrame->SetGameURL(game);
    m_pPlayFrame->Create(nullptr, kPlayWindowTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 0, 0);
    m_pPlayFrame->CenterWindow();
  }
  // Both windows are hidden, not closed: the overlay's destructor would destroy the play window.
  if (CMicroClientLogin* login = LoginWindowInstance()) login->ShowWindow(false, true);
  ShowWindow(false, true);
  ::SendMessageW(m_pPlayFrame->GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void CMircroClientWebFrame::FollowLoginWindow(int left, int top, int right, int bottom) {
  int x;
  int y;
  if (m_offsetX == 0 && m_offsetY == 0) {
    m_offsetX = left;
    m_offsetY = top;
    m_width = right - left;
    m_height = bottom - top;
    x = left;
    y = top;
  } else {
    // After a first call with (20, 100, 620, 500) the offset is (20, 100) and the size 600 x 400;
    // a login window at (300, 200) then puts the overlay at (320, 300). Later calls ignore right
    // and bottom.
    x = m_offsetX + left;
    y = m_offsetY + top;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, m_width, m_height, SWP_SHOWWINDOW);
}
