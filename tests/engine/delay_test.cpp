// The pumped delay against a clock that moves on by a fixed step at every
// reading: the number of pumps tells how long the wait lasted in clock time.
#include "engine/delay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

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
      {"plain", 5000, 1, 100, 99},
      {"coarse clock", 5000, 30, 100, 3},
      {"step equal to the wait", 5000, 100, 100, 0},
      {"one millisecond", 5000, 1, 1, 0},
      {"across the wrap", 0xFFFFFFF0u, 1, 100, 99},
      {"starting on the last value", 0xFFFFFFFFu, 1, 100, 99},
      {"across the wrap, coarse", 0xFFFFFFF0u, 7, 100, 14},
      // Elapsed times beyond 2^31 still compare as whole numbers.
      {"the longest wait", 0, 0x40000000u, std::numeric_limits<int32_t>::max(), 1},
      {"the longest wait across the wrap", 0xC0000000u, 0x40000000u,
       std::numeric_limits<int32_t>::max(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    time_.now = c.start;
    time_.step = c.step;
    time_.pumps = 0;
    time_.limit = 1000;
    Delay(c.wait);
    EXPECT_EQ(time_.pumps, c.pumps);
    // The clock was read once to start and once after every pump.
    EXPECT_EQ(time_.now - c.start,
              static_cast<uint32_t>(uint64_t{c.step} * static_cast<uint64_t>(c.pumps + 2)));
  }
}

TEST_F(DelayTest, ZeroOrNegativeReturnsWithoutPumping) {
  for (int32_t wait : {0, -1, -2000, std::numeric_limits<int32_t>::min()}) {
    SCOPED_TRACE(wait);
    time_.pumps = 0;
    time_.limit = 0;
    Delay(wait);
    EXPECT_EQ(time_.pumps, 0);
  }
}

TEST_F(DelayTest, AnExitRequestedDuringTheWaitDoesNotCutItShort) {
  AddMenu("Home");
  time_.step = 10;
  time_.onPump = [] {
    RunState = 3;
    FreeMenus();
  };
  Delay(100);
  EXPECT_EQ(time_.pumps, 9);
}

TEST_F(DelayTest, ANestedWaitDelaysTheOuterOne) {
  time_.now = 0;
  time_.step = 10;
  bool nested = false;
  time_.onPump = [&] {
    if (nested) return;
    nested = true;
    Delay(200);  // 19 pumps of its own
  };
  Delay(50);
  // Outer: pump at 10 runs the inner wait (readings 20 to 220), then the
  // outer reads 230 and is done.
  EXPECT_EQ(time_.pumps, 1 + 19);
}

}  // namespace
