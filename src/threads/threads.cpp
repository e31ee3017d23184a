// Background workers: none yet, only the shared frame counter.
#include "threads/threads.h"

int32_t FrameCount = 0;

void StopThreads() {}

void ResetThreadsState() { FrameCount = 0; }

std::string DescribeThreadsState() {
  return "threads.FrameCount=" + std::to_string(FrameCount) + "\n";
}
