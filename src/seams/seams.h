// Everything that leaves the process goes through these narrow seams: the
// message boxes, the message pump, the clock, the shell, audio, the display
// mode and speech. The application installs the real ones; tests put recorders
// in their place.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "seams/caption_facts.h"

class TDialogs {
public:
  virtual ~TDialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
};

class TMessagePump {
public:
  virtual ~TMessagePump() = default;
  // Handles every pending window event and returns when none is left.
  virtual void ProcessMessages() = 0;
  // Blocks until an event is waiting (a tick is one) or the time is up,
  // without handling it.
  virtual void WaitMessage(uint32_t timeoutMs) = 0;
};

class TClock {
public:
  virtual ~TClock() = default;
  // Milliseconds since some start, wrapping at 2^32.
  virtual uint32_t GetTickCount() = 0;
};

// A program started to be waited for: it and everything it started (its
// session on POSIX, a job object on Windows). Letting go of it leaves them
// running; their exits are still collected.
class TLaunched {
public:
  virtual ~TLaunched() = default;
  // Whether any of them still runs. Never blocks.
  virtual bool Running() = 0;
  // Whether the started process itself has ended, while others it started
  // may run on. Never blocks.
  virtual bool ProgramEnded() { return !Running(); }
  // Those others that run now, each as "pid (command line)", for a message
  // (empty where they cannot be listed).
  virtual std::vector<std::string> Others() { return {}; }
};

class TShell {
public:
  virtual ~TShell() = default;
  // Starts a program or opens a document with its associated application.
  virtual void Open(const std::string& file) = 0;
  // Starts it as Open does, to be waited for. Null when nothing started;
  // the reason went to stderr as Open tells it.
  virtual std::unique_ptr<TLaunched> Launch(const std::string& file) = 0;
};

// A stream handle of 0, or of a freed stream, names no live stream; every
// call on it fails without effect.
class TAudio {
public:
  virtual ~TAudio() = default;
  virtual bool Init() = 0;
  virtual void Free() = 0;
  virtual uint32_t StreamCreateFile(const std::string& path, bool loop) = 0;
  virtual bool StreamFree(uint32_t stream) = 0;
  virtual bool ChannelPlay(uint32_t stream, bool restart) = 0;
  virtual bool ChannelStop(uint32_t stream) = 0;
  // Whether the stream is playing now (not stopped, not at its end).
  virtual bool ChannelActive(uint32_t stream) = 0;
  // Called every tick: while no stream is loaded, the device may be let go
  // until the next StreamCreateFile, so that a menu without music keeps no
  // sound card busy and wakes no thread to feed it silence.
  virtual void Rest() {}
};

class TDisplay {
public:
  virtual ~TDisplay() = default;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual void SetDisplayMode(int width, int height) = 0;
  // While a program the menu started runs, the menu's window is out of its
  // way (hidden, the display's mode given back), and comes back raised and
  // focused when it ends.
  virtual void StepAside() {}
  virtual void ComeBack() {}
  // Before a program starts: waits a moment, taking no input, for the keys
  // held now to be let go, so that their releases still reach the menu's
  // window. A key pressed here and let go in a window that is gone by then
  // stays held for the window system (and repeats) when a tool sent its
  // press and its release by different routes.
  virtual void AwaitKeysLetGo() {}
};

// The system's speech service. Neither call waits for the talking: a tick
// never stops for it.
class TSpeech {
public:
  virtual ~TSpeech() = default;
  // Cuts off whatever is being said and says `text` (UTF-8) instead.
  virtual void Say(const std::string& text) = 0;
  // Cuts off whatever is being said.
  virtual void Silence() = 0;
};

// What a check of a menu set asks about the files a start would hand to the
// audio library and to fontconfig, without a window or a sound card.
class TMediaProbe {
public:
  virtual ~TMediaProbe() = default;
  // Empty when the audio library opens the file as music; else why not.
  virtual std::string MusicProblem(const std::string& path) = 0;
  // Empty when fontconfig has the face's family, or a metric-compatible
  // alias of it; else the family that captions in that face are drawn with.
  virtual std::string FaceStandIn(const std::string& faceName) = 0;
  // The characters of a caption (UTF-8) in that face that neither the face
  // nor any font the fallback could take them from has, by script, each
  // once, in the order they first come; blanks and line breaks are never
  // among them.
  virtual std::vector<TMissingScript> ScriptsNoFontHas(const std::string& faceName,
                                                       const std::string& text) = 0;
  // How far a caption (UTF-8) passes its box as a start would draw it.
  virtual TCaptionFit CaptionFit(const TCaptionBox& box, const std::string& caption) = 0;
};

struct TPlatform {
  TDialogs* Dialogs;
  TMessagePump* Pump;
  TClock* Clock;
  TShell* Shell;
  TAudio* Audio;
  TDisplay* Display;
  TSpeech* Speech;
};

// The seams in use. Starts with headless stand-ins: dialogs that only write
// to stderr, a steady clock, no pump, no shell, silent audio, a 1024 x 768
// display, speech that says nothing.
TPlatform& Platform();

// The application object's title (the configuration's "Title").
std::string& ApplicationTitle();

// Shows a message box with an OK button; the text also goes to stderr.
void ShowMessage(const std::string& text);

// The default error report: caption the application title, text the message
// with a full stop added when it ends in none (nor in '?' or '!'); also one
// line on stderr.
void ReportError(const std::string& message);
// The same for a problem placed in a file: stderrLine (UTF-8) is the line
// written instead, and the box shows the message, full stop added, with
// `hint` on a line of its own below it.
void ReportErrorPlaced(const std::string& message, const std::string& stderrLine,
                       const std::string& hint);

// Runs one handler or step; an error it raises goes to the default error
// report, and the caller carries on.
template <typename Step>
void RunReportingErrors(Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

// Writes "menushell: <text>" as one line on stderr; the text is UTF-8 (host
// file names, system error texts), line breaks in it become blanks.
void WriteStderrLine(const std::string& text);

// Whether messages also go to message boxes (false: stderr only).
void SetDialogsEnabled(bool enabled);
bool DialogsEnabled();

// Puts this room's shared state back as a process starts: dialogs enabled,
// no application title. The seams in use are left as they are: whoever put
// them in place (the program at start, a test fixture) puts back what it
// replaced. A global added to this room belongs in this reset and in
// DescribeSeamsState.
void ResetSeamsState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeSeamsState();
