#include "sdl/pad_repeat.h"

#include <cstdlib>

namespace {

// About a third of the way out: a worn stick at rest stays inside.
constexpr int kDeadZone = 12000;

}  // namespace

std::optional<TNavigation> StickDirection(int x, int y) {
  const int ax = std::abs(x), ay = std::abs(y);
  if (ax < kDeadZone && ay < kDeadZone) return std::nullopt;
  if (ax >= ay) return x < 0 ? TNavigation::Left : TNavigation::Right;
  return y < 0 ? TNavigation::Up : TNavigation::Down;
}

std::optional<TNavigation> TNavRepeat::Hold(std::optional<TNavigation> held, uint64_t now) {
  if (held == held_) return std::nullopt;
  held_ = held;
  next_ = now + kDelay;
  return held;
}

std::optional<TNavigation> TNavRepeat::Due(uint64_t now) {
  if (!held_ || now < next_) return std::nullopt;
  next_ += kInterval;
  // A long stall is not made up for: one repeat, then the steady pace.
  if (next_ <= now) next_ = now + kInterval;
  return held_;
}
