#include "support/shared_state.h"

#include "app/form_main.h"
#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "engine/music.h"
#include "menu/focus.h"
#include "menu/model.h"
#include "threads/threads.h"

void ResetSharedState() {
  FreeMenus();
  FreeBackBuffer();
  Config = TConfig{};
  CurrentMenu = 0;
  FocusedWidget = -1;
  MainMenuIndex = 0;
  LastMenu = 0;
  RunState = kRunEntryWaiting;
  FrameCount = 0;
  MouseX = MouseY = 0;
  MouseDown = false;
  Scale = 1;
  StretchRect = TRect{};
  Stream = 0;
  SavedWidth = SavedHeight = 0;
}
