// The orderly shutdown. Each step runs even when an earlier one failed, so a
// configuration that cannot be written still lets audio, memory and the
// window be released.
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "engine/music.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "seams/seams.h"

namespace {

// Stops the background workers the shutdown would have to wait for. There is
// nothing for it to do: the two worker threads the program starts end without
// it. The early load of the menu set (app/early_load.h) is joined before the
// menus are first used, or at the latest when its owner goes; and on POSIX
// systems every program a command starts has a detached waiter
// (os/os_posix_spawn.cpp) that only collects that program's exit status and
// ends with it.
void StopThreads() {}

}  // namespace

void Shutdown() {
  RunReportingErrors(FreeAudio);
  RunReportingErrors(StopThreads);
  RunReportingErrors([] { SaveConfig("config.cfg"); });
  RunReportingErrors(FreeBackBuffer);
  RunReportingErrors(FreeMenus);
}
