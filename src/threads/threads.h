// The frame counter that paces animation, and the workers' stop routine.
#pragma once

#include <cstdint>

extern int32_t FrameCount;

// Stops the background workers the shutdown would have to wait for. There is
// nothing for it to do: the two worker threads the program starts end without
// it. The early load of the menu set (app/early_load.h) is joined before the
// menus are first used, or at the latest when its owner goes; and on POSIX
// systems every program a command starts has a detached waiter
// (os/os_posix_spawn.cpp) that only collects that program's exit status and
// ends with it.
void StopThreads();
