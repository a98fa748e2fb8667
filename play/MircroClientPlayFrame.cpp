/*
 * Runs the play window: InitWindow connects the browser, the size buttons, the tray icon and the
 * logo, then OnClick and HandleMessage route buttons, tray callbacks, menu commands and F8 to
 * short methods. The game URL must be set before InitWindow hands it to the browser. The close
 * button, WM_CLOSE and the exit command all meet in ConfirmExit, which closes the login window
 * rather than this one.
 */
#include "play/MircroClientPlayFrame.h"

#include "config/BuildConstants.h"
#include "config/ClientIds.h"
#include "config/OpenLink.h"
#include "login/LoginWindowInstance.h"
#include "login/MicroClientLogin.h"
#include "play/ColorSkinWindow.h"
#include "ui/ControlUI.h"
#include "ui/RenderEngine.h"
#include "ui/WebBrowserUI.h"

namespace {

// Releases a COM interface pointer when it goes out of scope.
template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    // An out parameter that was never filled leaves p null, so early returns need no cleanup of
    // their own.
    if (p) p->Release();
  }
};

}  // namespace

CMircroClientPlayFrame::~CMircroClientPlayFrame() { m_trayIcon.Remove(); }

LPCWSTR CMircroClientPlayFrame::GetFrameClassName() const { return kClientFrameClass; }

// The object must come from new, and nothing may use it once its window has had its last message.
void CMircroClientPlayFrame::OnFinalMessage(HWND) { delete this; }

CDuiString CMircroClientPlayFrame::GetLayoutFileName() { return CDuiString(_T("playGameWindow.xml")); }

LRESULT CMircroClientPlayFrame::ResponseDefaultKeyEvent(WPARAM) { return 0; }

UILIB_RESOURCETYPE CMircroClientPlayFrame::GetResourceType() const { return UILIB_ZIPRESOURCE; }

UINT CMircroClientPlayFrame::GetResourceID() const { return kSkinPackageResource; }

void CMircroClientPlayFrame::InitWindow() {
  // Masking takes out the sizing border alone and keeps the other style bits.
  const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
  ::SetWindowLongW(m_hWnd, GWL_STYLE, style & ~static_cast<LONG>(WS_THICKFRAME));

  // The cast is unchecked, so the layout may give this name only to a CWebBrowserUI. Without such
  // a control m_pBrowser stays null, which Reload and NavigateComplete2 test for.
  m_pBrowser = static_cast<CWebBrowserUI*>(m_PaintManager.FindControl(_T("WebBrowser")));
  if (m_pBrowser) {
    m_pBrowser->SetHomePage(m_sGameURL);
    if (!m_pBrowser->IsVisible()) m_pBrowser->SetVisible(true);
    m_pBrowser->SetWebBrowserEventHandler(this);
  }
  m_pMaxButton = m_PaintManager.FindControl(_T("maxbtn"));
  m_pRestoreButton = m_PaintManager.FindControl(_T("restorebtn"));

  ResizeClient(1286, 768);

  HICON icon = static_cast<HICON>(::LoadImageW(CPaintManagerUI::GetInstance(), MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  // Added before the logo steps, whose early returns would otherwise leave the window without its
  // tray icon.
  m_trayIcon.Add(m_hWnd, icon, kTrayCallbackMessage);

  int width = 0;
  int height = 0;
  HBITMAP logo = CRenderEngine::LoadImageFromHICON(icon, &width, &height);
  if (!logo) return;
  // The bitmap is deleted here only if the paint manager refuses it; once added under this name it
  // must stay alive for the logo control.
  if (!m_PaintManager.AddImage(_T("Logo.png"), logo, width, height, false)) {
    ::DeleteObject(logo);
    return;
  }
  if (CControlUI* control = m_PaintManager.FindControl(_T("logo"))) control->SetBkImage(_T("Logo.png"));
}

void CMircroClientPlayFrame::OnClick(TNotifyUI& msg) {
  // The buttons in the order they are tried; the first whose name matches
  // exactly acts, and a name without a row does nothing.
  using Self = CMircroClientPlayFrame;
  struct Click {
    const WCHAR* name;
    // Lambdas without captures convert to this plain pointer, which lets the table be constexpr;
    // window and button therefore arrive as arguments.
    void (*act)(Self& window, CControlUI& button);
  };
  static constexpr Click kClicks[] = {
      {_T("restorebtn"), [](Self& w, CControlUI& b) { w.SwapSizeButton(b, w.m_pMaxButton, SW_RESTORE); }},
      {_T("maxbtn"), [](Self& w, CControlUI& b) { w.SwapSizeButton(b, w.m_pRestoreButton, SW_SHOWMAXIMIZED); }},
      {_T("hidebtn"), [](Self& w, CControlUI&) { w.HideToTray(); }},
      {_T("minbtn"), [](Self& w, CControlUI&) { ::ShowWindow(w.m_hWnd, SW_MINIMIZE); }},
      {_T("closebtn"), [](Self& w, CControlUI&) { w.ConfirmExit(); }},
      {_T("refreshbtn"), [](Self& w, CControlUI&) { w.Reload(); }},
      {_T("reenterbtn"), [](Self& w, CControlUI&) { w.Reload(); }},
      {_T("guanfangbtn"), [](Self&, CControlUI&) { OpenLink(OfficialSiteUrl); }},
      {_T("chargebtn"), [](Self&, CControlUI&) { OpenLink(RechargeUrl); }},
      {_T("luntanbtn"), [](Self&, CControlUI&) { OpenLink(ForumUrl); }},
      {_T("kefubtn"), [](Self&, CControlUI&) { OpenLink(SupportChatUrl); }},
      {_T("setbtn"), [](Self& w, CControlUI& b) { w.ShowSettingsPopup(&b); }},
  };
  const CDuiString& name = msg.pSender->GetName();
  for (const Click& click : kClicks) {
    if (name == click.name) return click.act(*this, *msg.pSender);
  }
}

void CMircroClientPlayFrame::SwapSizeButton(CControlUI& clicked, CControlUI* partner, int show) {
  clicked.SetVisible(false);
  // The partner was looked up in InitWindow and is null if the layout lacks it; the window still
  // changes size then.
  if (partner) partner->SetVisible(true);
  ::ShowWindow(m_hWnd, show);
}

void CMircroClientPlayFrame::HideToTray() {
  // Hidden, the window comes back only through the tray icon; with no
  // notification area showing it, the window is minimised instead of lost.
  ::ShowWindow(m_hWnd, m_trayIcon.Shown() ? SW_HIDE : SW_MINIMIZE);
}

void CMircroClientPlayFrame::Reload() {
  if (m_pBrowser) m_pBrowser->Refresh();
}

ColorSkinWindow* CMircroClientPlayFrame::GetSettingsPopup() const {
  return m_pSettings && ::IsWindow(m_hSettingsWnd) ? m_pSettings : nullptr;
}

void CMircroClientPlayFrame::ShowSettingsPopup(CControlUI* button) {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  const RECT& pos = button->GetPos();
  // Button positions count from the window's corner, the popup's from the screen's. A window at
  // (100, 50) and a button ending at right 1200, bottom 30 put the popup at (1300, 80).
  const int x = window.left + pos.right;
  const int y = window.top + pos.bottom;
  // Losing the focus only hides the popup, so a living one is moved and shown again instead of
  // creating a second.
  if (ColorSkinWindow* popup = GetSettingsPopup()) {
    const SIZE size = popup->GetPaintManager().GetInitSize();
    ::MoveWindow(popup->GetHWND(), x, y, size.cx, size.cy, FALSE);
    popup->ShowWindow(true, true);
    return;
  }
  m_pSettings = new ColorSkinWindow(m_hWnd, x, y);
  // The constructor has already created the window, so the handle exists here; GetSettingsPopup
  // relies on it.
  m_hSettingsWnd = m_pSettings->GetHWND();
}

LRESULT CMircroClientPlayFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kTrayCallbackMessage) {
    // The callback may show a menu whose command ends the program; nothing
    // of this object is used after it.
    m_trayIcon.OnCallback(lParam);
    return 1;
  }
  if (uMsg == WM_COMMAND) {
    const WORD command = LOWORD(wParam);
    if (command == kCommandShowGame) {
      // A minimised window counts as visible, so this acts only on a hidden one.
      if (!::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOW);
    } else if (command == kCommandExitGame) {
      ConfirmExit();
    }
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
  if (uMsg == WM_CLOSE) {
    ConfirmExit();
    // Returning without the base class keeps default handling from destroying the window, so
    // answering No leaves the game running.
    return 1;
  }
  if (uMsg == WM_KEYDOWN && wParam == VK_F8) ToggleFullScreen(m_hWnd);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CMircroClientPlayFrame::ConfirmExit() {
  if (::MessageBoxW(m_hWnd, _T("正在游戏是否退出？"), _T("提示"), MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  if (CMicroClientLogin* login = LoginWindowInstance()) login->Close(1);
}

void CMircroClientPlayFrame::ToggleFullScreen(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  // The WS_POPUP bit is the only record of the mode. Each branch replaces the whole style, which
  // also drops WS_VISIBLE, and SWP_SHOWWINDOW then shows the window again.
  if ((style & WS_POPUP) == 0) {
    ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    ::SetWindowPos(hwnd, nullptr, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                   SWP_SHOWWINDOW);
  } else {
    ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_MAXIMIZE));
    // On a 1920 by 1080 screen with a 40 pixel taskbar at the bottom, this becomes 1920 by 1040.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The size is the work area's right and bottom edge, from the corner.
    ::SetWindowPos(hwnd, nullptr, 0, 0, work.right, work.bottom, SWP_SHOWWINDOW);
  }
}

// The arguments are ignored: the title is read from the browser's own document, so navigation
// inside a frame sets the outer title again.
void CMircroClientPlayFrame::NavigateComplete2(IDispatch*, VARIANT*&, LPCWSTR) {
  if (!m_pBrowser) return;
  Released<IWebBrowser2> browser{m_pBrowser->GetWebBrowser2()};
  if (!browser.p) return;
  Released<IDispatch> dispatch;
  // Success can still come with a null document, so both are tested.
  if (FAILED(browser.p->get_Document(&dispatch.p)) || !dispatch.p) return;
  Released<IHTMLDocument2> document;
  if (FAILED(dispatch.p->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document.p))) || !document.p)
    return;
  BSTR text = nullptr;
  CDuiString title;
  if (SUCCEEDED(document.p->get_title(&text))) title = CDuiString(text);
  // The caller owns the BSTR, so it is freed before the returns below.
  if (text) ::SysFreeString(text);
  // A page without a title leaves the previous label and caption in place.
  if (title.IsEmpty()) return;
  CControlUI* label = m_PaintManager.FindControl(_T("titelLabel"));
  if (!label) return;
  label->SetText(title);
  ::SetWindowTextW(m_hWnd, title);
}
