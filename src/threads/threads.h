// The frame counter that paces animation, and the workers' stop routine.
#pragma once

#include <cstdint>
#include <string>

extern int32_t FrameCount;

// Stops the background workers the shutdown would have to wait for. There is
// nothing for it to do: the two worker threads the program starts end without
// it. The early load of the menu set (app/early_load.h) is joined before the
// menus are first used, or at the latest when its owner goes; and on POSIX
// systems every program a command starts has a detached waiter
// (os/os_posix_spawn.cpp) that only collects that program's exit status and
// ends with it.
void StopThreads();

// Puts this room's shared state back as a process starts: the frame counter
// at 0. A global added to this room belongs in this reset and in
// DescribeThreadsState.
void ResetThreadsState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeThreadsState();
