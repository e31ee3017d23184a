// The orderly shutdown. Each step runs even when an earlier one failed, so a
// configuration that cannot be written still lets audio, memory and the
// window be released.
#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/music.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "seams/seams.h"
#include "threads/threads.h"

void Shutdown() {
  RunReportingErrors(FreeAudio);
  RunReportingErrors(StopThreads);
  RunReportingErrors([] { SaveConfig("config.cfg"); });
  RunReportingErrors(FreeBackBuffer);
  RunReportingErrors(FreeMenus);
}
