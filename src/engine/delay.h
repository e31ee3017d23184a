// A wait that keeps the window working: ticks, drawing and clicks go on.
#pragma once

#include <cstdint>

void Delay(int32_t milliseconds);
