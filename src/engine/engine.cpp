// The shared engine state.
#include "engine/engine.h"

#include <cmath>

uint8_t RunState = kRunEntryWaiting;
int32_t MouseX = 0;
int32_t MouseY = 0;
bool MouseDown = false;
uint8_t Scale = 1;
TRect StretchRect;

int32_t RoundHalfEven(double value) {
  return static_cast<int32_t>(std::nearbyint(value));  // default rounding mode is to even
}
