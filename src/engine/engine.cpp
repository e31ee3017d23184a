// The shared engine state.
#include "engine/engine.h"

#include <cmath>

#include "engine/config.h"
#include "engine/ini_file.h"
#include "engine/music.h"

// Holds the run state and presentation scale, and can reset or print them together with the music
// handle, configuration and replacement hook kept elsewhere.
uint8_t RunState = kRunEntryWaiting;
uint8_t Scale = 1;

int32_t RoundHalfEven(double value) {
  // 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int32_t>(std::nearbyint(value));  // default rounding mode is to even
}

void ResetEngineState() {
  RunState = kRunEntryWaiting;
  Scale = 1;
  // Only forgets the handle; FreeAudio is what frees the stream.
  Stream = 0;
  ResetConfigState();
  SetBeforeReplaceHook(nullptr);
}

std::string DescribeEngineState() {
  return "engine.RunState=" + std::to_string(RunState) + "\n" +
         "engine.Scale=" + std::to_string(Scale) + "\n" +
         "engine.Stream=" + std::to_string(Stream) + "\n" + DescribeConfigState() +
         "engine.BeforeReplaceHook=" + (BeforeReplaceHook() ? "set" : "none") + "\n";
}
