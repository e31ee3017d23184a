// Program entry: the command line, the platform's real seams, the start-up
// sequence, the message loop and the end of the run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/form_main.h"
#include "engine/config.h"
#include "menu/check.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/posix_shell.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_host.h"
#include "platform/sdl_probes.h"

namespace {

constexpr const char* kUsage =
    "Usage: menushell [--no-dialogs] [FOLDER]\n"
    "       menushell --check [FOLDER]\n"
    "Shows the menu set in FOLDER (default: the directory of the executable for\n"
    "config.cfg and music, the current directory for the menu script and images).\n"
    "  --no-dialogs  write messages to stderr only, never in a message box\n"
    "  --check       list every problem of the menu set, one per line, and exit:\n"
    "                status 0 without errors, 1 with; no window, no sound\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

struct TOptions {
  bool dialogs = true;
  bool check = false;
  std::string folder;
};

// Returns an exit status when the command line is answered without a run.
int ParseCommandLine(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("menushell %s\n", MENUSHELL_VERSION);
      return 0;
    }
    if (arg == "--no-dialogs") {
      options.dialogs = false;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg.starts_with("-") && arg != "-") {
      std::fprintf(stderr, "menushell: unknown option '%s'; try 'menushell --help'\n", arg.c_str());
      return 2;
    } else if (options.folder.empty()) {
      options.folder = arg;
    } else {
      std::fprintf(stderr, "menushell: more than one folder given; try 'menushell --help'\n");
      return 2;
    }
  }
  return -1;
}

// The menu set folder stands for the executable's directory and is also the
// current directory, so a menu set runs wherever the binary is installed.
bool EnterFolder(const std::string& folder) {
  if (folder.empty()) return true;
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "menushell: cannot open the folder '%s'\n", folder.c_str());
    return false;
  }
  char buffer[4096];
  SetExeDir(getcwd(buffer, sizeof buffer) ? buffer : folder);
  return true;
}

TSdlHost* gHost = nullptr;

const auto gStarted = std::chrono::steady_clock::now();

// For measurements: MENUSHELL_EXIT_AFTER_FRAMES=N tells on stderr when the
// first frame was presented and asks for an orderly close once N frames were
// presented, as the window manager would.
class TFrameLimit final : public TWindowEvents {
public:
  TFrameLimit(TfrmMain& form, long limit) : form_(form), limit_(limit) {}
  void OnTick() override {
    const bool counts = form_.Timer.Enabled;
    form_.OnTick();
    if (!counts) return;
    if (++frames_ == 1) {
      const auto elapsed = std::chrono::steady_clock::now() - gStarted;
      std::fprintf(stderr, "menushell: first frame presented %lld ms after start\n",
                   static_cast<long long>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
    if (frames_ == limit_) form_.OnCloseRequest();
  }
  void OnMouseMove(int x, int y) override { form_.OnMouseMove(x, y); }
  void OnMouseDown(int b, int x, int y) override { form_.OnMouseDown(b, x, y); }
  void OnMouseUp(int b, int x, int y) override { form_.OnMouseUp(b, x, y); }
  void OnKeyPress(uint8_t key) override { form_.OnKeyPress(key); }
  void OnCloseRequest() override { form_.OnCloseRequest(); }

private:
  TfrmMain& form_;
  long limit_;
  long frames_ = 0;
};

void SetMainCaption(const std::string& caption) {
  if (gHost) gHost->SetCaption(caption);
}

int Run() {
  TSdlHost host;
  TSdlAudio audio;
  TPosixShell shell;
  gHost = &host;
  if (!host.HasDisplay()) SetDialogsEnabled(false);
  Platform() = TPlatform{&host, &host, &host, &shell, &audio, &host};
  SetCaptionSink(SetMainCaption);

  TfrmMain form(host);
  const char* limit = std::getenv("MENUSHELL_EXIT_AFTER_FRAMES");
  TFrameLimit limited(form, limit ? std::atol(limit) : 0);
  host.SetEvents(limit ? static_cast<TWindowEvents*>(&limited) : &form);
  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    ReportError(e.what());
    audio.Free();
    return 1;
  }
  try {
    form.FormShow();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  host.RunMessageLoop();
  form.FormDestroy();
  host.SetEvents(nullptr);
  // A configuration that was not read or not written back has been reported;
  // the status tells a caller that the run did not end as it should.
  return ConfigFailed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (const int status = ParseCommandLine(argc, argv, options); status >= 0) return status;
  if (!EnterFolder(options.folder)) return options.check ? 2 : 1;
  if (options.check) {
    TSdlMediaProbe probe;
    return RunMenuCheck(probe, stdout);
  }
  SetDialogsEnabled(options.dialogs);
  try {
    return Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menushell: %s\n", e.what());
    return 1;
  }
}
