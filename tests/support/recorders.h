// Recording stand-ins for the platform seams and the window, a fixture that
// swaps them in and resets all shared state, and small builders for menus
// made in code (bitmaps stay null: pointer tracking, commands and entry never
// look at them).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/music.h"
#include "formats/codepage.h"
#include "menu/model.h"
#include "seams/seams.h"
#include "seams/window_host.h"
#include "support/shared_state.h"

// Audio that logs every call and keeps track of which handles are live, so
// that calls on a freed or never-created handle fail as the library's would.
class TRecordingAudio final : public TAudio {
public:
  std::vector<std::string> calls;
  std::set<uint32_t> live;
  uint32_t nextHandle = 7;
  bool failCreate = false;
  bool initResult = true;

  bool Init() override {
    calls.push_back("Init");
    return initResult;
  }
  void Free() override {
    calls.push_back("Free");
    live.clear();
  }
  uint32_t StreamCreateFile(const std::string& path, bool loop) override {
    calls.push_back("Create " + path + (loop ? " loop" : " once"));
    if (failCreate) return 0;
    live.insert(nextHandle);
    return nextHandle++;
  }
  bool StreamFree(uint32_t stream) override {
    calls.push_back("StreamFree " + std::to_string(stream));
    return live.erase(stream) > 0;
  }
  bool ChannelPlay(uint32_t stream, bool restart) override {
    calls.push_back((restart ? "Restart " : "Resume ") + std::to_string(stream));
    if (live.count(stream) == 0) return false;
    playing = stream;
    return true;
  }
  bool ChannelStop(uint32_t stream) override {
    calls.push_back("Stop " + std::to_string(stream));
    if (stream == playing) playing = 0;
    return live.count(stream) > 0;
  }
  // The stream last played and not stopped since; a freed one plays no more.
  uint32_t playing = 0;
  bool ChannelActive(uint32_t stream) override { return stream != 0 && stream == playing && live.count(stream) > 0; }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

class TRecordingDialogs final : public TDialogs {
public:
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowError(const std::string&, const std::string& text) override { errors.push_back(text); }
};

// Speech that logs what it was asked: "say TEXT" or "silence".
class TRecordingSpeech final : public TSpeech {
public:
  std::vector<std::string> calls;
  void Say(const std::string& text) override { calls.push_back("say " + text); }
  void Silence() override { calls.push_back("silence"); }
};

// A started program that runs until the test ends it, and counts how often
// it was asked. With `ended`, the program itself ends then while what it
// left behind (`others`) keeps it running.
class TFakeLaunched final : public TLaunched {
public:
  explicit TFakeLaunched(std::function<bool()> running, std::function<bool()> ended = nullptr,
                         std::vector<std::string> others = {})
      : running_(std::move(running)), ended_(std::move(ended)), others_(std::move(others)) {}
  bool Running() override { return running_(); }
  bool ProgramEnded() override { return ended_ ? ended_() : !running_(); }
  std::vector<std::string> Others() override { return others_; }

private:
  std::function<bool()> running_;
  std::function<bool()> ended_;
  std::vector<std::string> others_;
};

class TRecordingShell final : public TShell {
public:
  std::vector<std::string> opened;
  std::vector<std::string> launched;
  // What a launch gives; null (the default) stands for a program that
  // could not start.
  std::function<std::unique_ptr<TLaunched>()> launch;
  void Open(const std::string& file) override { opened.push_back(file); }
  std::unique_ptr<TLaunched> Launch(const std::string& file) override {
    launched.push_back(file);
    return launch ? launch() : nullptr;
  }
};

// A clock that stands still while messages are handled and moves on only
// while the wait sleeps: each WaitMessage lasts until the next tick, `step`
// milliseconds, or less when its own time is up first. The pump counts its
// calls and runs `onPump` inside each. A wait that never ends is cut off by
// an exception instead of hanging the run.
class TScriptedTime final : public TClock, public TMessagePump {
public:
  uint32_t now = 1000;
  uint32_t step = 10;
  int pumps = 0;
  int limit = 100000;
  std::vector<uint32_t> waits;  // the time left at each sleep
  std::function<void()> onPump;

  uint32_t GetTickCount() override { return now; }
  void ProcessMessages() override {
    if (++pumps > limit) throw std::runtime_error("the wait did not end");
    if (onPump) onPump();
  }
  void WaitMessage(uint32_t timeoutMs) override {
    waits.push_back(timeoutMs);
    now += std::min(step, timeoutMs);
  }
};

// A window that records what is asked of it. Its frame is 3 pixels each side
// and a 25-pixel caption bar above; maximised, it reports `maxWidth` x
// `maxHeight` (the screen, where no window manager runs). A window system
// may give it another drawing area than it asked for: `given`.
class TRecordingHost final : public TWindowHost {
public:
  struct TPresent {
    int x, y, w, h;
    uint32_t topLeft;
    bool changed;
    bool whileShown;  // false: sent before the window appeared
  };
  int windowWidth = 646, windowHeight = 505;  // made 640 x 480 inside, as the host makes it
  int left = -999, top = -999;
  bool borderless = false, shown = false;
  TWindowState state = TWindowState::Normal;
  int closes = 0;
  int maxWidth = 0, maxHeight = 0;
  std::optional<TClientArea> given;
  std::vector<TPresent> presents;

  void SetClientSize(int width, int height) override {
    windowWidth = width + 6;
    windowHeight = height + 25;
  }
  void SetColor(uint32_t) override {}
  void SetBorderless(bool b) override { borderless = b; }
  void SetState(TWindowState s) override { state = s; }
  void GetWindowSize(int& width, int& height) override {
    width = state == TWindowState::Maximized ? maxWidth : windowWidth;
    height = state == TWindowState::Maximized ? maxHeight : windowHeight;
  }
  TClientArea ClientArea() override {
    if (given) return *given;
    if (state == TWindowState::Maximized) return {maxWidth, maxHeight, 1};
    return {windowWidth - 6, windowHeight - 25, 1};
  }
  void SetPosition(int l, int t) override {
    left = l;
    top = t;
  }
  void SetCaption(const std::string&) override {}
  bool pointerHidden = false;
  void SetPointerHidden(bool hidden) override { pointerHidden = hidden; }
  void Show() override { shown = true; }
  void Close() override { ++closes; }
  void Present(const TBitmap& image, int x, int y, int w, int h, const TDamage& damage) override {
    presents.push_back({x, y, w, h, image.Pixels.empty() ? 0u : image.Pixels[0], !damage.Empty(),
                        shown});
  }
};

// A window-event sink that counts ticks and records keys.
class TRecordingEvents final : public TWindowEvents {
public:
  int ticks = 0, closeRequests = 0, quitRequests = 0;
  std::vector<uint8_t> keys;
  void OnTick() override { ++ticks; }
  // Pointer and finger events in order, as "move 3,4", "down 1 3,4",
  // "up 1 3,4", "touch 3,4", "drag 3,4", "lift 3,4".
  std::vector<std::string> pointer;
  void OnMouseMove(int x, int y) override { Note("move", x, y); }
  void OnMouseDown(int b, int x, int y) override { Note("down " + std::to_string(b), x, y); }
  void OnMouseUp(int b, int x, int y) override { Note("up " + std::to_string(b), x, y); }
  void OnTouchDown(int x, int y) override { Note("touch", x, y); }
  void OnTouchMove(int x, int y) override { Note("drag", x, y); }
  void OnTouchUp(int x, int y) override { Note("lift", x, y); }
  void OnKeyPress(uint8_t key) override { keys.push_back(key); }
  void OnCloseRequest() override { ++closeRequests; }
  void OnQuitRequest() override { ++quitRequests; }
  // Arrows as 'L', 'R', 'U', 'D'; an activation as 'A' and its key.
  std::string moves;
  std::vector<uint8_t> activations;
  void OnNavigate(TNavigation d) override {
    moves += d == TNavigation::Left ? 'L' : d == TNavigation::Right ? 'R' : d == TNavigation::Up ? 'U' : 'D';
  }
  void OnActivate(uint8_t key) override { activations.push_back(key); }

private:
  void Note(const std::string& what, int x, int y) {
    pointer.push_back(what + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

// A screen of a given size that records the display modes asked for.
class TRecordingDisplay final : public TDisplay {
public:
  int width = 1024, height = 768;
  std::vector<std::pair<int, int>> modes;
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  void SetDisplayMode(int w, int h) override { modes.emplace_back(w, h); }
  // "aside" and "back", in the order asked.
  std::vector<std::string> stage;
  void StepAside() override { stage.push_back("aside"); }
  void ComeBack() override { stage.push_back("back"); }
};

// A media probe with fixed answers, which counts the questions: a music file
// whose name ends in ".bad" does not play; the face "NoSuchFace" is drawn in
// "DejaVu Sans"; no font has the characters of the private use area
// (U+E000 to U+F8FF); everything else is found.
class TFakeMediaProbe final : public TMediaProbe {
public:
  int musicAsked = 0, facesAsked = 0, captionsAsked = 0;
  std::string MusicProblem(const std::string& path) override {
    ++musicAsked;
    return path.ends_with(".bad") ? "unsupported" : "";
  }
  std::string FaceStandIn(const std::string& faceName) override {
    ++facesAsked;
    return faceName == "NoSuchFace" ? "DejaVu Sans" : "";
  }
  // Private-use characters stand for the ones no font has; a caption that
  // holds "[too tall]" passes its box's bottom, "[too wide]" its width.
  std::vector<TMissingScript> ScriptsNoFontHas(const std::string&, const std::string& text) override {
    ++captionsAsked;
    std::u32string missing;
    const std::optional<std::u32string> chars = Utf8ToCodePoints(text);
    for (const char32_t c : chars.value_or(U"")) {
      if (c >= 0xE000 && c <= 0xF8FF && missing.find(c) == std::u32string::npos) missing += c;
    }
    if (missing.empty()) return {};
    return {{"private-use or unassigned characters", "", missing}};
  }
  TCaptionFit CaptionFit(const TCaptionBox& box, const std::string& caption) override {
    TCaptionFit fit;
    if (caption.find("[too tall]") != std::string::npos) fit.Below = box.Bold ? 5 : 4;
    if (caption.find("[too wide]") != std::string::npos) fit.Wider = box.Width / 2;
    return fit;
  }
};

// Puts the recorders in place of the seams and starts every test from the
// state the system has before start-up.
class TSeamsTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = Platform();
    savedDialogs_ = DialogsEnabled();
    Platform() = TPlatform{&dialogs_, &time_, &time_, &shell_, &audio_, &display_, &speech_};
    SetDialogsEnabled(true);
    ResetSharedState();
  }
  void TearDown() override {
    Platform() = saved_;
    SetDialogsEnabled(savedDialogs_);
    ResetSharedState();
  }

  TRecordingAudio audio_;
  TRecordingDialogs dialogs_;
  TRecordingShell shell_;
  TScriptedTime time_;
  TRecordingDisplay display_;
  TRecordingSpeech speech_;

private:
  TPlatform saved_{};
  bool savedDialogs_ = true;
};

// Appends a menu and returns its index.
inline int32_t AddMenu(const std::string& name, const std::string& enter = "") {
  TMenus& menu = Menus.emplace_back();
  menu.Name = name;
  menu.EnterCommand = enter;
  return static_cast<int32_t>(Menus.size() - 1);
}

// Appends a widget to a menu and returns it; indexes stay valid, references
// do not survive the next AddWidget on the same menu.
inline TMenuWidget& AddWidget(int32_t menu, const std::string& kind, int32_t x, int32_t y,
                              int32_t width, int32_t height, const std::string& command = "",
                              uint8_t tag = 0) {
  TMenuWidget& w = Menus[static_cast<size_t>(menu)].Widgets.emplace_back();
  w.Kind = KindOf(kind);
  w.X = x;
  w.Y = y;
  w.Width = width;
  w.Height = height;
  w.Command = command;
  w.Tag = tag;
  return w;
}

inline TMenuWidget& Widget(int32_t menu, int32_t index) {
  return Menus[static_cast<size_t>(menu)].Widgets[static_cast<size_t>(index)];
}
