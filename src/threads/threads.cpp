// Background workers: none yet, only the shared frame counter.
#include "threads/threads.h"

int32_t FrameCount = 0;

void StopThreads() {}
