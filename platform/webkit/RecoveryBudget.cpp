/*
 * Keeps a sliding window of granted recoveries; refused ones are not recorded, so they never
 * lengthen the wait.
 */
#include "platform/webkit/RecoveryBudget.h"

namespace platform::webkit {

bool RecoveryBudget::Take(std::int64_t now) {
  while (!recent_.empty() && now - recent_.front() >= kWindowMicroseconds) recent_.pop_front();
  if (static_cast<int>(recent_.size()) >= kMaxRecoveries) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace platform::webkit
