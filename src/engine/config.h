// The configuration: read once at start-up from config.cfg beside the
// executable, written back at shutdown in normalised form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config_notes.h"

struct TConfig {
  int32_t ScreenWidth = 640;
  int32_t ScreenHeight = 480;
  bool FullScreen = false;
  bool MaxScreen = false;
  bool FitScreen = false;
  std::string MenuFileName = "menus.dat";  // at most 255 characters
  std::string BackgroundColor = "clBlack"; // at most 255 characters
  // Read, never written: a file without them keeps its lines as they are.
  int32_t IdleSeconds = 0;  // 0 or less: never idle
  std::string IdleMenu;     // the menu entered after IdleSeconds without input
  bool Kiosk = false;       // the window system's close requests are ignored
  bool HideCursor = false;  // no pointer over the window
  bool Speak = false;       // the focused or pointed-at place is spoken
};

extern TConfig Config;

// Receives the "Title" value for the main window's caption; the application
// title is set by LoadConfig itself.
using TCaptionSink = void (*)(const std::string& caption);
void SetCaptionSink(TCaptionSink sink);

// Reads the configuration, or the defaults. A file that exists but cannot be
// read gives the defaults, one line on stderr, and is never written back.
void LoadConfig(const std::string& fileName);
// Writes the configuration back; throws "Unable to write to %s".
void SaveConfig(const std::string& fileName);
// Whether the configuration could not be read at start-up or written back at
// shutdown: the run then ends with a failure status.
bool ConfigFailed();
// Why LoadConfig could not read the file; empty when it could.
const std::string& ConfigReadError();
// What LoadConfig does with the text it read: notes what is wrong in it and
// where each key of [PARAMS] stands.
void TakeConfigText(std::string_view bytes, const TIniText& ini);
// What LoadConfig found wrong in the text it read, in line order; the run
// goes on with what each note says is used.
const std::vector<TConfigNote>& ConfigNotes();
// The line of a [PARAMS] key in the file read, the one that is used; 0 when
// the file has none.
int32_t ConfigLine(const std::string& key);

// Cuts a text to the 255 characters that a short string holds.
std::string ShortString(std::string text);

// ResetEngineState's part for this file: the defaults in Config, no caption
// sink, nothing that failed to be read or written. A global added here
// belongs in this reset and in DescribeConfigState.
void ResetConfigState();
std::string DescribeConfigState();
