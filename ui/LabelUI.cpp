/*
 * Draws a control's text with a style, two colours and a font index that attributes or setters
 * fill in. A colour of 0 and a font index below 0 mean "not set": the paint manager's defaults are
 * looked up when measuring or painting, so they are not stored in the label.
 */
#include "ui/LabelUI.h"

#include "ui/PaintManagerUI.h"
#include "ui/ValueParse.h"

LPCWSTR CLabelUI::GetClass() const { return _T("LabelUI"); }

LPVOID CLabelUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("Label")) return this;
  return CControlUI::GetInterface(name);
}

SIZE CLabelUI::EstimateSize(SIZE) {
  SIZE sz = m_cxyFixed;
  // Only the height is filled in: a 16 pixel character cell gives 20. A width of 0 stays 0, which
  // the horizontal layout reads as adjustable.
  if (sz.cy == 0 && m_pManager) {
    const TFontInfo* font = m_iFont >= 0 ? m_pManager->GetFontInfo(m_iFont) : m_pManager->GetDefaultFontInfo();
    if (font) sz.cy = font->tm.tmHeight + 4;
  }
  return sz;
}

void CLabelUI::ApplyAlign(LPCWSTR value) {
  const CDuiString v(value);
  if (v.Find(_T("left")) >= 0) {
    m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    // DT_LEFT is 0, as is DT_TOP, so clearing the opposing flags is what really selects them.
    m_uTextStyle |= DT_LEFT;
  }
  if (v.Find(_T("center")) >= 0) {
    m_uTextStyle &= ~(DT_LEFT | DT_RIGHT);
    m_uTextStyle |= DT_CENTER;
  }
  // The tests are independent, so one value can set both axes, and a later match wins on the same
  // axis: "left,right" ends up right.
  if (v.Find(_T("right")) >= 0) {
    m_uTextStyle &= ~(DT_LEFT | DT_CENTER);
    m_uTextStyle |= DT_RIGHT;
  }
  if (v.Find(_T("top")) >= 0) {
    m_uTextStyle &= ~(DT_BOTTOM | DT_VCENTER);
    m_uTextStyle |= DT_TOP;
  }
  if (v.Find(_T("vcenter")) >= 0) {
    m_uTextStyle &= ~(DT_TOP | DT_BOTTOM);
    m_uTextStyle |= DT_VCENTER;
  }
  if (v.Find(_T("bottom")) >= 0) {
    m_uTextStyle &= ~(DT_TOP | DT_VCENTER);
    m_uTextStyle |= DT_BOTTOM;
  }
}

void CLabelUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const CDuiString n(name);
  if (n == _T("align")) {
    ApplyAlign(value);
    Invalidate();
  } else if (n == _T("textcolor")) {
    SetTextColor(ui::ParseColor(value));
  } else if (n == _T("disabledtextcolor")) {
    SetDisabledTextColor(ui::ParseColor(value));
  } else if (n == _T("font")) {
    SetFont(ui::ParseInt(value));
  } else if (n == _T("endellipsis")) {
    if (ui::ParseBool(value))
      m_uTextStyle |= DT_END_ELLIPSIS;
    else
      m_uTextStyle &= ~DT_END_ELLIPSIS;
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
  m_dwDisabledTextColor = color;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  // The font decides the height EstimateSize answers, so the parent is told rather than just
  // repainting.
  NeedParentUpdate();
}

void CLabelUI::PaintText(UIPaintContext& ctx) {
  if (m_sText.IsEmpty() || !m_pManager) return;
  DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
  // Because 0 stands for "not set", a colour of 0 cannot be chosen explicitly.
  if (color == 0) color = IsEnabled() ? m_pManager->GetDefaultFontColor() : m_pManager->GetDefaultDisabledColor();
  m_pManager->DrawText(ctx, m_rcItem, m_sText, color, m_iFont, m_uTextStyle);
}
