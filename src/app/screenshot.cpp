#include "app/screenshot.h"

#include <exception>

#include "app/form_main.h"
#include "bitmap/back_buffer.h"
#include "engine/config.h"
#include "engine/engine.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "base/errors.h"
#include "os/image_file.h"
#include "seams/seams.h"
#include "threads/threads.h"

namespace {

constexpr int32_t kFrameCountWrap = 32000;

}  // namespace

int RunScreenshot(const std::string& pngPath, const std::string& menuName, long ticks) {
  SetDialogsEnabled(false);
  try {
    LoadConfig("config.cfg");
    CreateBackBuffer(Config.ScreenWidth, Config.ScreenHeight);
    LoadMenus();
    if (Menus.empty()) throw EError("The menu script " + Config.MenuFileName + " holds no menu");
    CurrentMenu = StartMenuIndex(menuName);
    RunState = kRunMenu;
    // Each tick composes and moves the animation on, as the window's do.
    for (long tick = 0; tick < ticks; ++tick) {
      RenderMenu();
      if (++FrameCount == kFrameCountWrap) FrameCount = 0;
    }
    WritePng(pngPath, *BackBuffer.Bitmap);
    return 0;
  } catch (const std::exception& e) {
    ReportError(e.what());
    return 1;
  }
}
