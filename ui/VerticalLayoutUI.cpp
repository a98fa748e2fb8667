/*
 * Measures the children's heights, lets the shared layout arithmetic divide the available height
 * among them, and places them one under another from the top edge.
 */
#include "ui/VerticalLayoutUI.h"

#include <vector>

#include "ui/LayoutMath.h"

LPCWSTR CVerticalLayoutUI::GetClass() const { return _T("VerticalLayoutUI"); }

LPVOID CVerticalLayoutUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("VerticalLayout")) return this;
  return CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::LayoutChildren(const RECT& rc) {
  const std::vector<CControlUI*> children = LaidOutChildren();
  const SIZE available{rc.right - rc.left, rc.bottom - rc.top};
  std::vector<ui::LayoutItem> axis;
  for (CControlUI* c : children)
    axis.push_back(ui::LayoutItem{c->EstimateSize(available).cy, c->GetMinHeight(), c->GetMaxHeight()});
  const std::vector<int> heights = ui::DistributeAxis(axis, available.cy);
  int y = rc.top;
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* c = children[i];
    const int w = ui::CrossExtent(c->GetFixedWidth(), available.cx, c->GetMinWidth(), c->GetMaxWidth());
    // With rc.top 10 and heights 20 and 30, the children span 10 to 30 and 30 to 60, as y carries
    // the running bottom edge.
    c->SetPos(RECT{rc.left, y, rc.left + w, y + heights[i]}, false);
    y += heights[i];
  }
}
