// How often a view loads its page again after losing its web process.
#include <gtest/gtest.h>

#include "platform/webkit/RecoveryBudget.h"

namespace platform::webkit {
namespace {

constexpr std::int64_t kSecond = 1000 * 1000;

TEST(RecoveryBudget, APageThatKillsItsProcessAtEveryLoadIsLoadedThreeTimesThenLeft) {
  RecoveryBudget budget;
  std::int64_t now = 100 * kSecond;
  int recoveries = 0;
  // Each load dies a second later; nothing but a recovery loads it again.
  while (recoveries < 100 && budget.Take(now)) {
    ++recoveries;
    now += kSecond;
  }
  EXPECT_EQ(recoveries, RecoveryBudget::kMaxRecoveries);
}

TEST(RecoveryBudget, LossesFarApartAreAlwaysRecovered) {
  RecoveryBudget budget;
  // A page that runs out of memory every twenty minutes.
  for (int loss = 0; loss < 50; ++loss) EXPECT_TRUE(budget.Take(loss * 20 * 60 * kSecond)) << loss;
}

TEST(RecoveryBudget, TheWindowSlides) {
  RecoveryBudget budget;
  const std::int64_t window = RecoveryBudget::kWindowMicroseconds;
  EXPECT_TRUE(budget.Take(0));
  EXPECT_TRUE(budget.Take(10 * kSecond));
  EXPECT_TRUE(budget.Take(20 * kSecond));
  EXPECT_FALSE(budget.Take(30 * kSecond));
  EXPECT_FALSE(budget.Take(window - 1)) << "three within the window already";
  EXPECT_TRUE(budget.Take(window)) << "the first one has left the window";
  EXPECT_FALSE(budget.Take(window + 1));
  EXPECT_TRUE(budget.Take(10 * kSecond + window));
}

}  // namespace
}  // namespace platform::webkit
