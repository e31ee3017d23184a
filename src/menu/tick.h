// One tick of the running menu, the same for the window, --screenshot and
// the benchmarks: the pointer is tracked, then the frame is composed and
// counted. A template, so that what the caller does between the two costs
// the tick no allocation.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "menu/interaction.h"
#include "menu/renderer.h"

// Unless the run is to end, tracks the pointer at (x, y) (kPointerAway: no
// pointer), where a pending press may run a command, and then calls
// `afterTracking`: what the caller does with the place the pointer or the
// focus came to. Then, unless the run is to end now, composes the frame and
// counts it (AdvanceFrame). Returns whether it did: false when the exit path
// is to be taken instead.
template <typename AfterTracking>
bool StepMenu(int32_t x, int32_t y, AfterTracking&& afterTracking) {
  if (RunState != kRunExit) {
    TrackPointer(x, y);
    afterTracking();
  }
  if (RunState == kRunExit) return false;
  AdvanceFrame();
  return true;
}

inline bool StepMenu(int32_t x, int32_t y) {
  return StepMenu(x, y, [] {});
}
