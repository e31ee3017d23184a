// The seams' headless stand-ins and the two ways messages reach the user.
#include "seams/seams.h"


#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class StderrDialogs final : public TDialogs {
public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&, const std::string&) override {}
};

class NoPump final : public TMessagePump {
public:
  void ProcessMessages() override {}
  // Nothing can arrive, so the wait is a plain sleep.
  void WaitMessage(uint32_t timeoutMs) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
  }
};

class SteadyClock final : public TClock {
public:
  uint32_t GetTickCount() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
};

class NoShell final : public TShell {
public:
  void Open(const std::string&) override {}
  std::unique_ptr<TLaunched> Launch(const std::string&) override { return nullptr; }
};

class SilentAudio final : public TAudio {
public:
  bool Init() override { return true; }
  void Free() override {}
  uint32_t StreamCreateFile(const std::string&, bool) override { return 0; }
  bool StreamFree(uint32_t) override { return false; }
  bool ChannelPlay(uint32_t, bool) override { return false; }
  bool ChannelStop(uint32_t) override { return false; }
  bool ChannelActive(uint32_t) override { return false; }
};

class FixedDisplay final : public TDisplay {
public:
  int ScreenWidth() override { return 1024; }
  int ScreenHeight() override { return 768; }
  void SetDisplayMode(int, int) override {}
};

class MuteSpeech final : public TSpeech {
public:
  void Say(const std::string&) override {}
  void Silence() override {}
};

bool gDialogsEnabled = true;

// Messages carry the data's text, UTF-8 like every text inside.
void WriteLine(const std::string& text) { WriteStderrLine(text); }

// A line that names its own place ("menus.dat:12: error: ...") stands
// without the program's name in front, so that editors jump to it.
void WriteStderrRaw(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

void WriteStderrLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::fprintf(stderr, "menushell: %s\n", line.c_str());
  std::fflush(stderr);
}

TPlatform& Platform() {
  static StderrDialogs dialogs;
  static NoPump pump;
  static SteadyClock clock;
  static NoShell shell;
  static SilentAudio audio;
  static FixedDisplay display;
  static MuteSpeech speech;
  static TPlatform platform{&dialogs, &pump, &clock, &shell, &audio, &display, &speech};
  return platform;
}

std::string& ApplicationTitle() {
  static std::string title;
  return title;
}

void ShowMessage(const std::string& text) {
  WriteLine(text);
  if (gDialogsEnabled) Platform().Dialogs->ShowMessage(text);
}

namespace {

// An error ends with a full stop, unless it ends as a sentence already (a
// "did you mean" question).
std::string Sentence(std::string text) {
  if (text.empty() || (text.back() != '.' && text.back() != '?' && text.back() != '!')) text += '.';
  return text;
}

}  // namespace

void ReportError(const std::string& message) {
  const std::string text = Sentence(message);
  WriteLine(text);
  if (gDialogsEnabled) Platform().Dialogs->ShowError(ApplicationTitle(), text);
}

void ReportErrorPlaced(const std::string& message, const std::string& stderrLine,
                       const std::string& hint) {
  const std::string text = Sentence(message);
  WriteStderrRaw(stderrLine);
  if (gDialogsEnabled) Platform().Dialogs->ShowError(ApplicationTitle(), text + "\n" + hint);
}

void SetDialogsEnabled(bool enabled) { gDialogsEnabled = enabled; }
bool DialogsEnabled() { return gDialogsEnabled; }

void ResetSeamsState() {
  gDialogsEnabled = true;
  ApplicationTitle().clear();
}

std::string DescribeSeamsState() {
  return "seams.DialogsEnabled=" + std::to_string(gDialogsEnabled) + "\n" +
         "seams.ApplicationTitle=" + ApplicationTitle() + "\n";
}
