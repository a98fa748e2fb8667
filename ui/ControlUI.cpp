/*
 * Gives a control its geometry, state, attributes and default painting, and reports changes to the
 * window's paint manager. Setters that affect the layout go through NeedParentUpdate, while those
 * that only change the look call Invalidate. The new layout comes back through SetPos, which
 * clears the update flag. The manager pointer is checked before each use, so a control can be
 * built and given its attributes before it joins a window.
 */
#include "ui/ControlUI.h"

#include "ui/PaintManagerUI.h"
#include "ui/UIRect.h"
#include "ui/ValueParse.h"

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // The manager is held by a plain pointer, so it has to outlive the controls still attached to
  // it.
  if (m_pManager) m_pManager->ReapObjects(this);
}

LPCWSTR CControlUI::GetClass() const { return _T("ControlUI"); }

LPVOID CControlUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("Control")) return this;
  return nullptr;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
  // A window being built draws its backgrounds first thing once shown: their
  // files are decoded meanwhile.
  if (init && m_pManager && IsVisible() && !m_sBkImage.IsEmpty()) m_pManager->PrefetchImages(m_sBkImage);
  // A control without a parent is not initialised here. Each call with init set and a parent runs
  // DoInit again, so overrides must cope with being repeated.
  if (init && m_pParent) Init();
}

void CControlUI::Init() { DoInit(); }

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // An inverted rectangle collapses to zero size at its left or top edge: left 100 and right 80
  // become 100 and 100, so GetWidth is never negative after this.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  const RECT old = m_rcItem;
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (needInvalidate && m_pManager) {
    // The old rectangle is repainted as well, or the control would leave its image behind when it
    // moves.
    m_pManager->Invalidate(old);
    m_pManager->Invalidate(m_rcItem);
  }
}

void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

void CControlUI::SetFloat(bool floating) {
  if (m_bFloat == floating) return;
  m_bFloat = floating;
  NeedParentUpdate();
}

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  const bool wasVisible = IsVisible();
  m_bVisible = visible;
  if (m_bFocused && !visible) m_bFocused = false;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  // Under a hidden parent the flag changes but the effective visibility does not, so no new layout
  // is asked for.
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  // Only the focus is given up here; the layout request comes from the ancestor whose SetVisible
  // started the change.
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetText(LPCWSTR text) {
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetBkImage(LPCWSTR image) {
  if (m_sBkImage == image) return;
  m_sBkImage = image;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
  m_dwBackColor = color;
  Invalidate();
}

void CControlUI::SetBorderSize(RECT rc) {
  m_rcBorderSize = rc;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) { SetBorderSize(RECT{size, size, size, size}); }

void CControlUI::SetBorderColor(DWORD color) {
  m_dwBorderColor = color;
  Invalidate();
}

void CControlUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const CDuiString n(name);
  if (n == _T("name")) {
    SetName(value);
  } else if (n == _T("pos")) {
    const RECT rc = ui::ParseRect(value);
    // A negative left or top anchors the control to the far edge, for which the container expects
    // the distance of the right or bottom side. Left -60 and right -10 give an offset of -10 and a
    // width of 50, so a float child ends 10 before the container's right edge.
    SetFixedXY(SIZE{rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom});
    // If right is less than left, the negative width is ignored and the earlier one stays.
    SetFixedWidth(rc.right - rc.left);
    SetFixedHeight(rc.bottom - rc.top);
  } else if (n == _T("width")) {
    SetFixedWidth(ui::ParseInt(value));
  } else if (n == _T("height")) {
    SetFixedHeight(ui::ParseInt(value));
  } else if (n == _T("minwidth")) {
    SetMinWidth(ui::ParseInt(value));
  } else if (n == _T("minheight")) {
    SetMinHeight(ui::ParseInt(value));
  } else if (n == _T("maxwidth")) {
    SetMaxWidth(ui::ParseInt(value));
  } else if (n == _T("maxheight")) {
    SetMaxHeight(ui::ParseInt(value));
  } else if (n == _T("float")) {
    SetFloat(ui::ParseBool(value));
  } else if (n == _T("visible")) {
    SetVisible(ui::ParseBool(value));
  } else if (n == _T("enabled")) {
    SetEnabled(ui::ParseBool(value));
  } else if (n == _T("mouse")) {
    SetMouseEnabled(ui::ParseBool(value));
  } else if (n == _T("keyboard")) {
    SetKeyboardEnabled(ui::ParseBool(value));
  } else if (n == _T("text")) {
    SetText(value);
  } else if (n == _T("bkimage")) {
    SetBkImage(value);
  } else if (n == _T("bkcolor") || n == _T("bkcolor1")) {
    SetBkColor(ui::ParseColor(value));
  } else if (n == _T("bordercolor")) {
    SetBorderColor(ui::ParseColor(value));
  } else if (n == _T("bordersize")) {
    CDuiString v(value);
    if (v.Find(_T(",")) < 0) {
      SetBorderSize(ui::ParseInt(value));
    } else {
      SetBorderSize(ui::ParseRect(value));
    }
  }
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  // The mouse flag counts only in a hit test, where data must point to a POINT; searches without
  // that flag hand data to proc unread.
  if ((flags & UIFIND_HITTEST) != 0 &&
      (!m_bMouseEnabled || !ui::Contains(m_rcItem, *static_cast<POINT*>(data))))
    return nullptr;
  return proc(this, data);
}

void CControlUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SETFOCUS) {
    m_bFocused = true;
    Invalidate();
    return;
  }
  if (event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = false;
    Invalidate();
    return;
  }
  // Other events climb the parent chain until a control handles them, and are dropped at a control
  // without a parent.
  if (m_pParent) m_pParent->DoEvent(event);
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::DoPaint(UIPaintContext& ctx, const RECT& rcPaint) {
  // Kept in a member because DrawImage passes it on as the paint rectangle. The steps below run
  // from back to front, so the border ends up over the text.
  m_rcPaint = ui::Intersect(rcPaint, m_rcItem);
  if (ui::IsEmptyRect(m_rcPaint)) return;
  PaintBkColor(ctx);
  PaintBkImage(ctx);
  PaintStatusImage(ctx);
  PaintText(ctx);
  PaintBorder(ctx);
}

void CControlUI::PaintBkColor(UIPaintContext& ctx) {
  if (m_dwBackColor == 0 || !m_pManager) return;
  m_pManager->FillRect(ctx, m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(UIPaintContext& ctx) {
  if (m_sBkImage.IsEmpty()) return;
  DrawImage(ctx, m_sBkImage);
}

void CControlUI::PaintBorder(UIPaintContext& ctx) {
  if (!m_pManager || m_dwBorderColor == 0) return;
  const RECT& b = m_rcBorderSize;
  const RECT& r = m_rcItem;
  // The bars lie inside the rectangle. For 0,0,100,40 with a size of 2 on each side, the right bar
  // spans x 98 to 100 and the bottom bar y 38 to 40.
  if (b.left > 0) m_pManager->FillRect(ctx, RECT{r.left, r.top, r.left + b.left, r.bottom}, m_dwBorderColor);
  if (b.top > 0) m_pManager->FillRect(ctx, RECT{r.left, r.top, r.right, r.top + b.top}, m_dwBorderColor);
  if (b.right > 0) m_pManager->FillRect(ctx, RECT{r.right - b.right, r.top, r.right, r.bottom}, m_dwBorderColor);
  if (b.bottom > 0) m_pManager->FillRect(ctx, RECT{r.left, r.bottom - b.bottom, r.right, r.bottom}, m_dwBorderColor);
}

bool CControlUI::DrawImage(UIPaintContext& ctx, LPCWSTR image) {
  if (!m_pManager) return false;
  return m_pManager->DrawImageString(ctx, m_rcItem, m_rcPaint, image);
}

void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  // Needed although NeedUpdate also tells the manager: that call returns early for a hidden
  // control, as when a control without a parent has just been hidden.
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Invalidate() {
  if (!m_pManager) return;
  m_pManager->Invalidate(m_rcItem);
}
