// The frame counter that paces animation, and the workers' stop routine.
#pragma once

#include <cstdint>

extern int32_t FrameCount;

// Stops the background workers; there are none, so it does nothing.
void StopThreads();
