// Program entry: the command line, the platform's real seams, the start-up
// sequence, the message loop and the end of the run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/check_probe.h"
#include "app/early_load.h"
#include "app/first_use.h"
#include "app/form_main.h"
#include "app/options.h"
#include "app/screenshot.h"
#include "app/start_error.h"
#include "app/watch.h"
#include "back_buffer/back_buffer.h"
#include "engine/config.h"
#include "menu/check.h"
#include "base/errors.h"
#include "editor/editor_window.h"
#include "os/paths.h"
#include "os/os.h"
#include "os/speech.h"
#include "sdl/sdl_audio.h"
#include "sdl/sdl_host.h"

namespace {

// The menu set folder stands for the executable's directory and is also the
// current directory, so a menu set runs wherever the binary is installed.
// Problems are then placed below the folder as the caller sees it.
// Where the program was started: a folder named relative to it is entered
// again by the same name when --watch finds the name swapped.
std::string gCaller;

bool EnterFolder(const std::string& folder) {
  if (folder.empty()) return true;
  if (gCaller.empty()) gCaller = OsCurrentFolder();
  const std::string& caller = gCaller;
  if (!OsSetCurrentFolder(folder)) {
    std::fprintf(stderr, "menushell: cannot open the folder '%s'\n", folder.c_str());
    return false;
  }
  const std::string current = OsCurrentFolder();
  SetExeDir(current.empty() ? folder : current);
  // A folder given by its absolute path is shown so, unless it lies below
  // where the caller stands.
  std::string shown = ShownFolderFrom(caller, current.empty() ? folder : current);
  if (OsIsAbsolutePath(folder) && shown.rfind("..", 0) == 0) shown = current.empty() ? folder : current;
  SetShownFolder(shown);
  return true;
}

TSdlHost* gHost = nullptr;

const auto gStarted = std::chrono::steady_clock::now();

void SetMainCaption(const std::string& caption) {
  if (gHost) gHost->SetCaption(caption);
}

int Run() {
  // The configuration comes first: it gives the window's size and names the
  // menu script, which then loads while the window system starts.
  LoadConfig("config.cfg");
  TEarlyLoad load;
  // The window is made at the size the configuration asks for; a size that
  // is not usable is reported by the start-up sequence.
  const bool usable = Config.ScreenWidth > 0 && Config.ScreenWidth <= kMaxBackBufferSide &&
                      Config.ScreenHeight > 0 && Config.ScreenHeight <= kMaxBackBufferSide;
  TWindowPlan plan;
  if (usable) {
    plan.Width = Config.ScreenWidth;
    plan.Height = Config.ScreenHeight;
  }
  plan.Presenter = Options.Presenter;
  TSdlHost host(plan);
  TSdlAudio audio;
  const std::unique_ptr<TShell> shell = OsMakeShell();
  // Without Speak=1 no speech service is even looked for.
  const std::unique_ptr<TSpeech> speech = Config.Speak ? OsMakeSpeech() : nullptr;
  gHost = &host;
  if (!host.HasDisplay()) SetDialogsEnabled(false);
  Platform() = TPlatform{&host, &host, &host, shell.get(), &audio, &host,
                         speech ? speech.get() : Platform().Speech};
  SetCaptionSink(SetMainCaption);
  host.SetCaption(ApplicationTitle());

  TfrmMain form(host);
  form.UseEarlyLoad(load);
  host.SetEvents(&form);
  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    ReportStartError(e);
    audio.Free();
    return 1;
  }
  TMenuWatch watch;
  if (Options.Watch) {
    // By the name it was given, links unresolved.
    const std::string& named = Options.Folder;
    if (named.empty() || gCaller.empty()) {
      watch.Start();
    } else {
      watch.Start(OsIsAbsolutePath(named) ? named : gCaller + "/" + named, EnterFolder);
    }
    form.UseWatch(watch);
  }
  try {
    form.FormShow();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  if (Options.ExitAfterFrames > 0 && host.FramesSent() > 0) {
    const auto elapsed = host.FirstFrameSentAt() - gStarted;
    std::fprintf(stderr, "menushell: first frame presented %lld ms after start\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  }
  host.RunMessageLoop();
  form.FormDestroy();
  host.SetEvents(nullptr);
  // A configuration that was not read or not written back, and a window
  // system that went away, have been reported; the status tells a caller
  // that the run did not end as it should.
  return ConfigFailed() || host.WindowSystemLost() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = ParseCommandLine(argc, argv); status >= 0) return status;
  // Pictures are written where the caller stands, not in the menu set.
  const auto whereCalled = [](const std::string& path) {
    if (path.empty() || OsIsAbsolutePath(path)) return path;
    const std::string current = OsCurrentFolder();
    return current.empty() ? path : current + "/" + path;
  };
  const std::string screenshot = whereCalled(Options.Screenshot);
  const std::string screenshotAll = whereCalled(Options.ScreenshotAll);
  const TStartFolder start = ChooseStartFolder(Options.Folder, BinaryDir(), ReadUserEnvironment());
  if (!start.Error.empty()) {
    WriteStderrLine(start.Error);
    return 1;
  }
  if (!EnterFolder(start.Folder)) return Options.Check ? 2 : 1;
  if (Options.Check) {
    TCheckProbe probe;
    return RunMenuCheck(probe, stdout);
  }
  SetDialogsEnabled(Options.Dialogs);
  if (Options.Edit) {
    try {
      TCheckProbe probe;
      TEditorRun run;
      run.Menu = Options.Menu;
      run.ExitAfterFrames = Options.ExitAfterFrames;
      run.Screenshot = screenshot;
      run.Ticks = Options.Ticks;
      run.Select = Options.States.Focused;
      return RunEditor(run, &probe);
    } catch (const std::exception& e) {
      ReportStartError(e);
      return 1;
    }
  }
  if (!screenshot.empty())
    return RunScreenshot(screenshot, Options.Menu, Options.Ticks, Options.States);
  if (!screenshotAll.empty()) return RunScreenshotAll(screenshotAll, Options.Ticks);
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menushell: %s\n", e.what());
    return 1;
  }
}
