/*
 * Sizes the login window from the client configuration, lays the web overlay over it and turns
 * button clicks into actions. InitWindow sets the client size first, then creates the overlay and
 * places the buttons it finds in the layout. From then on HandleMessage passes the window's moves
 * and size changes on to the overlay. Destroying the window posts the quit message, and the object
 * deletes itself with the final message.
 */
#include "login/MicroClientLogin.h"

#include <algorithm>

#include "config/BuildConstants.h"
#include "config/ClientConfig.h"
#include "config/ClientIds.h"
#include "config/OpenLink.h"
#include "login/MircroClientWebFrame.h"
#include "ui/ControlUI.h"

bool SetupFloatingButton(CControlUI* control, int x, int y, int width, int height) {
  if (!control) return false;
  // A floating control is placed by its own x and y instead of by its parent's layout.
  if (!control->IsFloat()) control->SetFloat(true);
  control->SetFixedXY(SIZE{x, y});
  control->SetFixedWidth(width);
  control->SetFixedHeight(height);
  return true;
}

SIZE LoginClientSize(const ClientConfig& config, SIZE layoutSize) {
  // Both sides must be positive: a half-set size such as 800 x 0 is passed over as a whole.
  if (config.loginFrameSize.cx > 0 && config.loginFrameSize.cy > 0) return config.loginFrameSize;
  if (layoutSize.cx > 0 && layoutSize.cy > 0) return layoutSize;
  // Each side grows on its own: if closeRect ends at (900, 40) and no other place reaches further,
  // the answer is 900 x 480.
  SIZE size = kMinimumLoginSize;
  for (const RECT* place : {&config.loginWebRect, &config.officialRect, &config.forumRect, &config.supportRect,
                            &config.rechargeRect, &config.closeRect, &config.miniRect}) {
    size.cx = std::max(size.cx, place->right);
    size.cy = std::max(size.cy, place->bottom);
  }
  return size;
}

LPCWSTR CMicroClientLogin::GetFrameClassName() const { return kClientFrameClass; }

LRESULT CMicroClientLogin::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Messages that come before InitWindow has made the overlay are only passed to the base class.
  if ((uMsg == WM_SIZE || uMsg == WM_MOVE) && m_pWebFrame) {
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    m_pWebFrame->FollowLoginWindow(rc.left, rc.top, rc.right, rc.bottom);
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CMicroClientLogin::OnFinalMessage(HWND) { delete this; }

void CMicroClientLogin::InitWindow() {
  const ClientConfig& config = GetClientConfig();
  SetIcon(kIconResource);
  const SIZE size = LoginClientSize(config, m_PaintManager.GetInitSize());
  ResizeClient(size.cx, size.cy);
  // The drag band reaches down as far as the window is wide.
  m_PaintManager.SetCaptionRect(RECT{0, 0, 0, size.cx});

  m_pWebFrame = new CMircroClientWebFrame();
  const RECT& web = config.loginWebRect;
  // This first call comes before Create so that the configured rectangle is what gets recorded as
  // offset and size. The overlay is then created with zero size, and the calls from HandleMessage
  // give it its place on the screen.
  m_pWebFrame->FollowLoginWindow(web.left, web.top, web.right, web.bottom);
  m_pWebFrame->Create(m_hWnd, kWebOverlayTitle, kClientWindowStyle, 0, 0, 0, 0, 0);
  m_pWebFrame->ShowWindow(true, true);

  struct Placement {
    const WCHAR* name;
    const RECT* rect;
  };
  const Placement placements[] = {
      {_T("minbtn"), &config.miniRect},         {_T("closebtn"), &config.closeRect},
      {_T("officialbtn"), &config.officialRect}, {_T("forumbtn"), &config.forumRect},
      {_T("supportbtn"), &config.supportRect},   {_T("rechargebtn"), &config.rechargeRect},
  };
  for (const Placement& p : placements) {
    CControlUI* control = m_PaintManager.FindControl(p.name);
    // A layout without one of these buttons is accepted; the others are still placed.
    if (!control) continue;
    const RECT& r = *p.rect;
    SetupFloatingButton(control, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }

  ::SetWindowTextW(m_hWnd, config.clientName);
}

void CMicroClientLogin::OnClick(TNotifyUI& msg) {
  // The buttons in the order they are tried; the first whose name matches
  // exactly acts, and a name without a row does nothing.
  struct Click {
    const WCHAR* name;
    void (*act)(CMicroClientLogin& window);
  };
  static constexpr Click kClicks[] = {
      {_T("minbtn"), [](CMicroClientLogin& w) { w.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
      {_T("closebtn"), [](CMicroClientLogin& w) { w.ConfirmClose(); }},
      {_T("officialbtn"), [](CMicroClientLogin&) { OpenLink(OfficialSiteUrl); }},
      {_T("forumbtn"), [](CMicroClientLogin&) { OpenLink(ForumUrl); }},
      {_T("supportbtn"), [](CMicroClientLogin&) { OpenLink(SupportChatUrl); }},
      {_T("rechargebtn"), [](CMicroClientLogin&) { OpenLink(RechargeUrl); }},
  };
  const CDuiString& name = msg.pSender->GetName();
  for (const Click& click : kClicks) {
    if (name == click.name) return click.act(*this);
  }
}

void CMicroClientLogin::ConfirmClose() {
  // Yes destroys the window, and with it ends the program.
  if (::MessageBoxW(m_hWnd, _T("此操作将退出游戏，是否继续？"), _T("提示"), MB_YESNO | MB_ICONINFORMATION) == IDYES)
    Close(1);
}

CDuiString CMicroClientLogin::GetSkinDirectory() { return CDuiString(_T(".\\")); }

CDuiString CMicroClientLogin::GetLayoutFileName() { return CDuiString(_T("login.xml")); }

// No key has a default action here: in DuiLib the base method closes the window on Escape, which
// would skip the question in ConfirmClose.
LRESULT CMicroClientLogin::ResponseDefaultKeyEvent(WPARAM) { return 0; }

UILIB_RESOURCETYPE CMicroClientLogin::GetResourceType() const { return UILIB_ZIPRESOURCE; }

UINT CMicroClientLogin::GetResourceID() const { return kSkinPackageResource; }

LRESULT CMicroClientLogin::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled) {
  ::PostQuitMessage(0);
  // Left unhandled, WM_DESTROY still gets its normal processing after the quit message is posted.
  bHandled = false;
  return 0;
}
