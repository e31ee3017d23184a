// The shared frame counter, and a stop routine with nothing to stop (see
// threads.h).
#include "threads/threads.h"

int32_t FrameCount = 0;

void StopThreads() {}

void ResetThreadsState() { FrameCount = 0; }

std::string DescribeThreadsState() {
  return "threads.FrameCount=" + std::to_string(FrameCount) + "\n";
}
