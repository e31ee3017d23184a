// The pumped delay against a clock that moves on only while the wait
// sleeps, by at most `step` (the next tick) per sleep: the number of pumps
// and the time left at each sleep tell how the wait went.
#include "engine/delay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "support/recorders.h"

namespace {

class DelayTest : public TSeamsTest {};

TEST_F(DelayTest, WaitsItsFullLengthOnTheClock) {
  struct Case {
    const char* name;
    uint32_t start, step;
    int32_t wait;
    int pumps;
  } cases[] = {
      {"plain", 5000, 1, 100, 100},
      {"ticks every 30 ms", 5000, 30, 100, 4},
      {"a tick at the end", 5000, 100, 100, 1},
      {"one millisecond", 5000, 1, 1, 1},
      {"across the wrap", 0xFFFFFFF0u, 1, 100, 100},
      {"starting on the last value", 0xFFFFFFFFu, 1, 100, 100},
      {"across the wrap, coarse", 0xFFFFFFF0u, 7, 100, 15},
      // Elapsed times beyond 2^31 still compare as whole numbers.
      {"the longest wait", 0, 0x40000000u, std::numeric_limits<int32_t>::max(), 2},
      {"the longest wait across the wrap", 0xC0000000u, 0x40000000u,
       std::numeric_limits<int32_t>::max(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    time_.now = c.start;
    time_.step = c.step;
    time_.pumps = 0;
    time_.waits.clear();
    time_.limit = 1000;
    Delay(c.wait);
    EXPECT_EQ(time_.pumps, c.pumps);
    // Every pass sleeps once, and the sleeps add up to exactly the wait.
    EXPECT_EQ(time_.waits.size(), static_cast<size_t>(c.pumps));
    EXPECT_EQ(time_.now - c.start, static_cast<uint32_t>(c.wait));
  }
}

TEST_F(DelayTest, EachSleepLastsAtMostTheTimeLeft) {
  time_.step = 30;
  Delay(70);
  EXPECT_EQ(time_.waits, (std::vector<uint32_t>{70, 40, 10}));
}

TEST_F(DelayTest, ZeroOrNegativeReturnsWithoutPumping) {
  for (int32_t wait : {0, -1, -2000, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(wait);
    time_.pumps = 0;
    time_.limit = 0;
    Delay(wait);
    EXPECT_EQ(time_.pumps, 0);
    EXPECT_TRUE(time_.waits.empty());
  }
}

TEST_F(DelayTest, AnExitRequestedDuringTheWaitEndsItAtOnce) {
  time_.onPump = [&] {
    if (time_.pumps == 3) RunState = kRunExit;
  };
  Delay(100000);
  EXPECT_EQ(time_.pumps, 3);
  EXPECT_EQ(time_.waits.size(), 2u);  // no sleep after the request
}

TEST_F(DelayTest, AnExitAlreadyRequestedWaitsNotAtAll) {
  RunState = kRunExit;
  Delay(100);
  EXPECT_EQ(time_.pumps, 0);
  EXPECT_TRUE(time_.waits.empty());
}

TEST_F(DelayTest, ANestedWaitDelaysTheOuterOne) {
  time_.now = 0;
  bool nested = false;
  time_.onPump = [&] {
    if (nested) return;
    nested = true;
    Delay(200);  // 20 pumps and sleeps of its own
  };
  Delay(50);
  // The first pump runs the whole inner wait; the outer finds its time up
  // when the inner returns and ends without sleeping.
  EXPECT_EQ(time_.pumps, 1 + 20);
  EXPECT_EQ(time_.waits.size(), 20u);
  EXPECT_EQ(time_.now, 200u);
}

}  // namespace
