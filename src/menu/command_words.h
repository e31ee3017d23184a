// Keyword matching shared by widget commands and entry commands: a
// whole-command keyword matches exactly; a prefix keyword ends with a colon
// and leaves the rest, untrimmed, as the argument. The interpreters and the
// menu set check read commands through the same tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TCommandKind {
  None,  // an entry command outside its table: nothing happens
  Exit,
  BackToGame,
  ExecAndClose,
  ExecAndReturn,
  Exec,
  MusicStop,
  MusicPause,
  MusicPlay,
  PlayMusic,
  PlayMusicOnce,
  SetMyTag,
  OffTag,
  OnTag,
  SwapTag,
  PreviousMenu,
  GoToIfAllTags,    // the argument is a menu name
  MenuName,         // the whole command is a menu name
  WaitAndGoToNext,  // entry commands only
};

struct TCommand {
  TCommandKind Kind = TCommandKind::None;
  std::string Argument;  // what follows a prefix keyword; a menu name's whole text
};

// The keywords a widget command may be, in the interpreter's order: whole
// commands, and prefixes with their colon, for an editor to offer.
const std::vector<std::string>& WidgetCommandWords();

// A widget command, by the table of the widget command interpreter; anything
// that is no keyword is a menu name.
TCommand ParseWidgetCommand(const std::string& command);
// An entry command, by its own table: music, a wait for the next menu, or
// anything beginning with "Exit"; all else is None.
TCommand ParseEntryCommand(const std::string& command);

// Runs a music command; false when the command is none.
bool RunMusicCommand(const TCommand& command);
