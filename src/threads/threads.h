// The frame counter that paces animation, and the workers' stop routine.
#pragma once

#include <cstdint>
#include <string>

extern int32_t FrameCount;

// Stops the background workers; there are none, so it does nothing.
void StopThreads();

// Puts this room's shared state back as a process starts: the frame counter
// at 0. A global added to this room belongs in this reset and in
// DescribeThreadsState.
void ResetThreadsState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeThreadsState();
