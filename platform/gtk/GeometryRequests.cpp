#include "platform/gtk/GeometryRequests.h"

#include <algorithm>

namespace platform::gtk {
namespace {

// Enough for every request of a burst (creation, layout, placement, show);
// the answers to requests older than that count as the display's word.
constexpr size_t kRemembered = 16;
// A window manager that keeps putting back an older geometry wins after this
// many requests for the latest one.
constexpr int kReasks = 2;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SamePlace(const RECT& a, const RECT& b) { return a.left == b.left && a.top == b.top; }

bool SameSize(const RECT& a, const RECT& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

}  // namespace

void GeometryRequests::Asked(const RECT& r) {
  if (asked_.empty() || !Same(asked_.back(), r)) reasked_ = 0;
  asked_.push_back(r);
  if (asked_.size() > kRemembered) asked_.pop_front();
  answered_ = false;
}

GeometryRequests::Report GeometryRequests::Classify(const RECT& got) {
  if (asked_.empty()) return Report::kDisplays;
  if (Same(got, asked_.back())) {
    answered_ = true;
    return Report::kAnswer;
  }
  const auto any = [&](auto same) {
    return std::any_of(asked_.begin(), asked_.end(), [&](const RECT& r) { return same(r, got); });
  };
  if (any(Same)) {
    if (!answered_) return Report::kOnTheWay;
    return MayAskAgain() ? Report::kStale : Report::kDisplays;
  }
  // A move and a resize the display carried out one after the other.
  if (!answered_ && any(SamePlace) && any(SameSize)) return Report::kOnTheWay;
  return Report::kDisplays;
}

bool GeometryRequests::MayAskAgain() {
  if (reasked_ >= kReasks) return false;
  ++reasked_;
  return true;
}

void GeometryRequests::Forget() {
  asked_.clear();
  answered_ = false;
  reasked_ = 0;
}

}  // namespace platform::gtk
