// How often a view may load its page again after its web process was lost:
// at most kMaxRecoveries times within any kWindowMicroseconds, so that a page
// that brings its process down at every load is not loaded for ever.
#pragma once

#include <cstdint>
#include <deque>

namespace platform::webkit {

class RecoveryBudget {
 public:
  static constexpr int kMaxRecoveries = 3;
  static constexpr std::int64_t kWindowMicroseconds = 60 * 1000 * 1000;

  // Whether a recovery may happen at now (monotonic microseconds); one that
  // may is counted.
  bool Take(std::int64_t now);

 private:
  // The times of the recoveries within the window, oldest first.
  std::deque<std::int64_t> recent_;
};

}  // namespace platform::webkit
