// The shared engine state.
#include "engine/engine.h"

#include <cmath>

#include "engine/config.h"
#include "engine/ini_file.h"
#include "engine/music.h"

uint8_t RunState = kRunEntryWaiting;
int32_t MouseX = 0;
int32_t MouseY = 0;
bool MouseDown = false;
uint8_t Scale = 1;
TRect StretchRect;

int32_t RoundHalfEven(double value) {
  return static_cast<int32_t>(std::nearbyint(value));  // default rounding mode is to even
}

void ResetEngineState() {
  RunState = kRunEntryWaiting;
  MouseX = 0;
  MouseY = 0;
  MouseDown = false;
  Scale = 1;
  StretchRect = TRect{};
  Stream = 0;
  ResetConfigState();
  SetBeforeReplaceHook(nullptr);
}

std::string DescribeEngineState() {
  const TRect& r = StretchRect;
  return "engine.RunState=" + std::to_string(RunState) + "\n" +
         "engine.MouseX=" + std::to_string(MouseX) + "\n" +
         "engine.MouseY=" + std::to_string(MouseY) + "\n" +
         "engine.MouseDown=" + std::to_string(MouseDown) + "\n" +
         "engine.Scale=" + std::to_string(Scale) + "\n" +
         "engine.StretchRect=" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + "\n" +
         "engine.Stream=" + std::to_string(Stream) + "\n" + DescribeConfigState() +
         "engine.BeforeReplaceHook=" + (BeforeReplaceHook() ? "set" : "none") + "\n";
}
