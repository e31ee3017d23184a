// A pad's stick and held directions as arrows: the dead zone, which axis
// wins, and the repeat of a held direction.
#include "sdl/pad_repeat.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using N = TNavigation;

TEST(PadRepeatTest, TheStickCountsPastItsDeadZoneAndTheFurtherAxisWins) {
  struct Case {
    int x, y;
    std::optional<N> direction;
  } cases[] = {
      {0, 0, std::nullopt},          {11999, -11999, std::nullopt}, {12000, 0, N::Right},
      {-32768, 0, N::Left},          {0, 32767, N::Down},           {0, -20000, N::Up},
      {20000, -25000, N::Up},        {-20000, 20000, N::Left},  // a tie goes to x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(StickDirection(c.x, c.y), c.direction);
  }
}

TEST(PadRepeatTest, AHeldDirectionMovesAtOnceThenAfterAHoldThenSteadily) {
  TNavRepeat repeat;
  EXPECT_EQ(repeat.Hold(N::Right, 1000), N::Right);
  EXPECT_EQ(repeat.Hold(N::Right, 1010), std::nullopt);  // still held: no new move
  EXPECT_EQ(repeat.Due(1000 + TNavRepeat::kDelay - 1), std::nullopt);
  EXPECT_EQ(repeat.Due(1000 + TNavRepeat::kDelay), N::Right);
  EXPECT_EQ(repeat.Due(1000 + TNavRepeat::kDelay), std::nullopt);
  EXPECT_EQ(repeat.Due(1000 + TNavRepeat::kDelay + TNavRepeat::kInterval), N::Right);
  // Another direction moves at once and starts its own hold.
  EXPECT_EQ(repeat.Hold(N::Up, 2000), N::Up);
  EXPECT_EQ(repeat.Due(2000 + TNavRepeat::kInterval), std::nullopt);
  // Released: nothing more, however long.
  EXPECT_EQ(repeat.Hold(std::nullopt, 2100), std::nullopt);
  EXPECT_EQ(repeat.Due(9000), std::nullopt);
  // A stall is not made up for: one repeat, then the steady pace.
  EXPECT_EQ(repeat.Hold(N::Down, 10000), N::Down);
  EXPECT_EQ(repeat.Due(20000), N::Down);
  EXPECT_EQ(repeat.Due(20000 + TNavRepeat::kInterval - 1), std::nullopt);
  EXPECT_EQ(repeat.Due(20000 + TNavRepeat::kInterval), N::Down);
}

}  // namespace
