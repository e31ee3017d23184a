// The rooms' resets and descriptions in one call each, top room first. The
// formats and sdl rooms keep no state between runs. Left out on purpose: the
// seams in use (see shared_state.h), the children of os_posix_spawn.cpp that
// still wait to be collected, the machine's default memory budget, and the
// program entry's own globals (main.cpp), which no test links.
#include "support/shared_state.h"

#include "app/form_main.h"
#include "base/memory_budget.h"
#include "back_buffer/back_buffer.h"
#include "engine/engine.h"
#include "menu/model.h"
#include "os/paths.h"
#include "seams/seams.h"
#include "text/text_render.h"

void ResetSharedState() {
  ResetAppState();
  ResetMenuState();
  ResetEngineState();
  ResetBackBufferState();
  ResetTextState();
  ResetOsState();
  ResetSeamsState();
  ResetBaseState();
}

std::string DescribeSharedState() {
  return DescribeAppState() + DescribeMenuState() + DescribeEngineState() +
         DescribeBackBufferState() + DescribeTextState() +
         DescribeOsState() + DescribeSeamsState() + DescribeBaseState();
}
