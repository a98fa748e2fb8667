/*
 * Places a container's children side by side from the left edge of its rectangle. Each child is
 * reduced to a wanted, minimum and maximum width, ui::DistributeAxis settles all widths together,
 * and a running x turns them into rectangles.
 */
#include "ui/HorizontalLayoutUI.h"

#include <vector>

#include "ui/LayoutMath.h"

LPCWSTR CHorizontalLayoutUI::GetClass() const { return _T("HorizontalLayoutUI"); }

LPVOID CHorizontalLayoutUI::GetInterface(LPCWSTR name) {
  if (CDuiString(name) == _T("HorizontalLayout")) return this;
  return CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::LayoutChildren(const RECT& rc) {
  const std::vector<CControlUI*> children = LaidOutChildren();
  const SIZE available{rc.right - rc.left, rc.bottom - rc.top};
  std::vector<ui::LayoutItem> axis;
  for (CControlUI* c : children)
    axis.push_back(ui::LayoutItem{c->EstimateSize(available).cx, c->GetMinWidth(), c->GetMaxWidth()});
  const std::vector<int> widths = ui::DistributeAxis(axis, available.cx);
  int x = rc.left;
  for (size_t i = 0; i < children.size(); ++i) {
    CControlUI* c = children[i];
    const int h = ui::CrossExtent(c->GetFixedHeight(), available.cy, c->GetMinHeight(), c->GetMaxHeight());
    c->SetPos(RECT{x, rc.top, x + widths[i], rc.top + h}, false);
    // Nothing stops x at rc.right: fixed widths of 100 and 80 in 150 pixels end at 180.
    x += widths[i];
  }
}
