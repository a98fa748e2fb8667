/*
 * Maps region handles to heap-allocated Region records in one table shared by all functions here.
 * A handle is live exactly while its entry exists. Deletion has two paths: DeleteRegion respects
 * window ownership, DeleteOwnedRegion does not check it.
 */
#include "platform/core/Region.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/core/GdiObjects.h"

namespace platform::core {

namespace {

std::unordered_map<HGDIOBJ, std::unique_ptr<Region>>& Regions() {
  static std::unordered_map<HGDIOBJ, std::unique_ptr<Region>> regions;
  return regions;
}

}  // namespace

HRGN NewRegion(const RECT& rect, SIZE ellipse) {
  auto region = std::make_unique<Region>();
  region->rect = rect;
  region->ellipse = ellipse;
  // Region handles come from the counter of all GDI handles, so a region
  // handle never names another GDI object.
  HRGN handle = reinterpret_cast<HRGN>(NewGdiHandleValue());
  Regions()[handle] = std::move(region);
  return handle;
}

// The record is allocated separately from the table, so the pointer survives later insertions and
// ends only when this handle is deleted.
Region* FindRegion(HGDIOBJ handle) {
  auto it = Regions().find(handle);
  return it == Regions().end() ? nullptr : it->second.get();
}

bool IsRegion(HGDIOBJ handle) { return FindRegion(handle) != nullptr; }

bool DeleteRegion(HGDIOBJ handle) {
  auto it = Regions().find(handle);
  if (it == Regions().end() || it->second->ownedByWindow) return false;
  Regions().erase(it);
  return true;
}

// An unknown handle erases nothing.
void DeleteOwnedRegion(HRGN handle) { Regions().erase(handle); }

}  // namespace platform::core

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int widthEllipse, int heightEllipse) {
  RECT rect{left, top, right, bottom};
  // Corners may come in any order: left 100, right 20 becomes 20 to 100, and a negative ellipse
  // size becomes 0.
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return platform::core::NewRegion(rect,
                                   SIZE{widthEllipse < 0 ? 0 : widthEllipse, heightEllipse < 0 ? 0 : heightEllipse});
}
