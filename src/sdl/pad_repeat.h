// A pad's directions as arrows: the stick counts only past a dead zone, and
// a direction held moves once at once, again after a short hold, then
// steadily, as a held key repeats. No SDL here; times are milliseconds.
#pragma once

#include <cstdint>
#include <optional>

#include "seams/window_host.h"

// The stick's direction (axes from -32768 to 32767, y down), or none inside
// the dead zone; the axis further out wins, x on a tie.
std::optional<TNavigation> StickDirection(int x, int y);

class TNavRepeat {
public:
  static constexpr uint64_t kDelay = 400;     // from the first move to the first repeat
  static constexpr uint64_t kInterval = 120;  // between repeats

  // The direction held now (none: released). Returns the move to make now:
  // a newly held direction moves at once.
  std::optional<TNavigation> Hold(std::optional<TNavigation> held, uint64_t now);
  // The repeat due by now, if the direction is still held.
  std::optional<TNavigation> Due(uint64_t now);

private:
  std::optional<TNavigation> held_;
  uint64_t next_ = 0;
};
