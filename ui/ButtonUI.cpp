/*
 * Turns mouse and key events into the hot, pushed and captured flags of a push button and sends a
 * click once a press is completed. A press inside an enabled button starts a capture; moves update
 * the pushed look while it lasts, and the release ends it and calls Activate if the mouse is still
 * inside. Space and return call Activate directly. Changes of these flags ask for a repaint, in
 * which PaintStatusImage picks the image.
 */
#include "ui/ButtonUI.h"

#include "ui/PaintManagerUI.h"
#include "ui/UIRect.h"

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX; }

LPCWSTR CButtonUI::GetClass() const { return _T("ButtonUI"); }

LPVOID CButtonUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("Button")) return this;
  return CLabelUI::GetInterface(name);
}

bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // The click may end the window; nothing of this object is used afterwards.
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, everything but focus changes goes to the base class, so the space and
  // return handling below is skipped too.
  if (!IsMouseEnabled() && event.Type != UIEVENT_SETFOCUS && event.Type != UIEVENT_KILLFOCUS) {
    CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CLabelUI::DoEvent(event);
      return;
    case UIEVENT_KEYDOWN:
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) Activate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (ui::Contains(m_rcItem, event.ptMouse) && IsEnabled()) {
        m_bPushed = true;
        m_bCaptured = true;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_bCaptured) {
        const bool inside = ui::Contains(m_rcItem, event.ptMouse);
        if (inside != m_bPushed) {
          m_bPushed = inside;
          Invalidate();
        }
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_bCaptured) {
        const bool inside = ui::Contains(m_rcItem, event.ptMouse);
        // The flags are reset before Activate, because the click may destroy this button. A press
        // released outside ends here without a click.
        m_bCaptured = false;
        m_bPushed = false;
        Invalidate();
        if (inside) Activate();
      }
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_bHot = true;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (m_bHot || m_bPushed) {
        m_bHot = false;
        // During a capture the pushed flag is left to the next move or release.
        if (!m_bCaptured) m_bPushed = false;
        Invalidate();
      }
      return;
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetHandCursor();
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CButtonUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const CDuiString n(name);
  if (n == _T("normalimage")) {
    SetNormalImage(value);
  } else if (n == _T("hotimage")) {
    SetHotImage(value);
  } else if (n == _T("pushedimage")) {
    SetPushedImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::SetNormalImage(LPCWSTR image) {
  m_sNormalImage = image;
  Invalidate();
}

void CButtonUI::SetHotImage(LPCWSTR image) {
  m_sHotImage = image;
  Invalidate();
}

void CButtonUI::SetPushedImage(LPCWSTR image) {
  m_sPushedImage = image;
  Invalidate();
}

void CButtonUI::PaintStatusImage(UIPaintContext& ctx) {
  // A state without its own image shows the normal one.
  if (m_bPushed && !m_sPushedImage.IsEmpty() && DrawImage(ctx, m_sPushedImage)) return;
  // Also reached while pushed if the pushed image is unset or fails to draw, so a pressed hot
  // button tries its hot image before the normal one.
  if (m_bHot && !m_sHotImage.IsEmpty() && DrawImage(ctx, m_sHotImage)) return;
  if (!m_sNormalImage.IsEmpty()) DrawImage(ctx, m_sNormalImage);
}
