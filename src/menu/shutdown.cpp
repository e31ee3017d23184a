// The orderly shutdown. Each step runs even when an earlier one failed, so a
// configuration that cannot be written still lets audio, memory and the
// window be released.
#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/music.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "platform/errors.h"
#include "platform/seams.h"
#include "threads/threads.h"

namespace {

template <typename Step>
void RunStep(Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

}  // namespace

void Shutdown() {
  RunStep(FreeAudio);
  RunStep(StopThreads);
  RunStep([] { SaveConfig("config.cfg"); });
  RunStep(FreeBackBuffer);
  RunStep(FreeMenus);
}
