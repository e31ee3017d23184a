// --screenshot ends the start with no window: no colour to show, and the
// picture is the back buffer after the ticks.
#include "app/screenshot.h"
#include "app/start_error.h"

#include <exception>

#include "bitmap/back_buffer.h"
#include "engine/engine.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "menu/start.h"
#include "os/image_file.h"
#include "seams/seams.h"

namespace {

class TScreenshotStart final : public TStart {
public:
  using TStart::TStart;

private:
  // The window's colour lies outside the picture, so it is never read.
  bool TakesColour() const override { return false; }
  void UseSize(int32_t width, int32_t height) override { CreateBackBuffer(width, height); }
  void Load() override { LoadMenus(); }
};

}  // namespace

int RunScreenshot(const std::string& pngPath, const std::string& menuName, long ticks) {
  SetDialogsEnabled(false);
  try {
    CurrentMenu = TScreenshotStart(menuName).Run();
    RunState = kRunMenu;
    // Each tick composes and moves the animation on, as the window's do.
    for (long tick = 0; tick < ticks; ++tick) AdvanceFrame();
    WritePng(pngPath, *BackBuffer.Bitmap);
    return 0;
  } catch (const std::exception& e) {
    ReportStartError(e);
    return 1;
  }
}
