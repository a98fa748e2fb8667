/*
 * Keeps a list of owned child controls and passes down to them what happens to the container: its
 * manager, visibility, position, painting and searches. The order of the list matters, since later
 * children are painted over earlier ones and a top-first search meets them first. SetPos settles
 * the container's own rectangle, then places visible float children by their fixed geometry and
 * leaves the others to LayoutChildren, which derived layouts replace.
 */
#include "ui/ContainerUI.h"

#include <algorithm>

#include "ui/PaintManagerUI.h"
#include "ui/UIRect.h"

CContainerUI::CContainerUI() = default;

// Called explicitly so that the children go in the order RemoveAll keeps, not in whichever order
// the vector's own destructor uses.
CContainerUI::~CContainerUI() { RemoveAll(); }

LPCWSTR CContainerUI::GetClass() const { return _T("ContainerUI"); }

LPVOID CContainerUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("Container")) return this;
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[static_cast<size_t>(i)].get() == control) return i;
  return -1;
}

bool CContainerUI::Add(CControlUI* control) {
  if (!control) return false;
  // Without a manager the child only learns its parent and is not initialised; that follows when
  // SetManager later runs down the tree.
  if (m_pManager)
    m_pManager->InitControls(control, this);
  else
    control->SetManager(nullptr, this, false);
  if (!IsVisible()) control->SetInternVisible(false);
  m_items.emplace_back(control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (it->get() == control) {
      m_items.erase(it);
      NeedUpdate();
      return true;
    }
  }
  return false;
}

void CContainerUI::RemoveAll() {
  // Children go last-first so that a later sibling never outlives an earlier
  // one it may refer to.
  while (!m_items.empty()) m_items.pop_back();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Children go first, so their DoInit runs before the container's own.
  for (auto& item : m_items) item->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
  // Passes on IsVisible() rather than the argument: showing a container whose parent is hidden
  // must leave its children hidden.
  for (auto& item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (auto& item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  for (auto& item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) SetFloatPos(item.get());
  }
  LayoutChildren(m_rcItem);
}

void CContainerUI::LayoutChildren(const RECT& rc) {
  for (auto& item : m_items) {
    if (!item->IsVisible() || item->IsFloat()) continue;
    item->SetPos(rc, false);
  }
}

void CContainerUI::SetFloatPos(CControlUI* child) {
  const SIZE xy = child->GetFixedXY();
  const int w = child->GetFixedWidth();
  const int h = child->GetFixedHeight();
  RECT rc;
  // A negative offset counts from the far edge. With a container right edge of 400, an offset of
  // -10 and a width of 50, left is 400 - 10 - 50 = 340 and right is 390, 10 short of the edge.
  rc.left = xy.cx >= 0 ? m_rcItem.left + xy.cx : m_rcItem.right + xy.cx - w;
  rc.top = xy.cy >= 0 ? m_rcItem.top + xy.cy : m_rcItem.bottom + xy.cy - h;
  rc.right = rc.left + w;
  rc.bottom = rc.top + h;
  child->SetPos(rc, false);
}

void CContainerUI::DoPaint(UIPaintContext& ctx, const RECT& rcPaint) {
  RECT rcTemp = ui::Intersect(rcPaint, m_rcItem);
  if (ui::IsEmptyRect(rcTemp)) return;
  UIClipSaver clip(ctx, m_rcItem);
  CControlUI::DoPaint(ctx, rcPaint);
  for (auto& item : m_items) {
    if (!item->IsVisible()) continue;
    if (!ui::Overlaps(rcTemp, item->GetPos())) continue;
    item->DoPaint(ctx, rcTemp);
  }
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) != 0) {
    // Here data must point to a POINT. The container's mouse flag is not looked at, so children of
    // a mouse-disabled container can still be hit; only the container itself is refused, in the
    // base FindControl.
    if (!ui::Contains(m_rcItem, *static_cast<POINT*>(data))) return nullptr;
  }
  if ((flags & UIFIND_ME_FIRST) != 0) {
    if (CControlUI* me = CControlUI::FindControl(proc, data, flags)) return me;
  }
  if ((flags & UIFIND_TOP_FIRST) != 0) {
    // Later siblings are drawn over earlier ones, so they are hit first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
      if (CControlUI* found = (*it)->FindControl(proc, data, flags)) return found;
  } else {
    for (auto& item : m_items)
      if (CControlUI* found = item->FindControl(proc, data, flags)) return found;
  }
  if ((flags & UIFIND_ME_FIRST) == 0) return CControlUI::FindControl(proc, data, flags);
  return nullptr;
}

std::vector<CControlUI*> CContainerUI::LaidOutChildren() const {
  std::vector<CControlUI*> out;
  for (auto& item : m_items)
    if (item->IsVisible() && !item->IsFloat()) out.push_back(item.get());
  return out;
}
