// The text files of a menu set as an author writes them: the records of the
// menu script (menus.dat) and of a menu's caption file (data/<Menu>.mn), each
// line in the order the loaders read them. The tests that write menu sets,
// and the demo generator, write them here and nowhere else; each keeps its
// own defaults and gives every field.
#pragma once

#include <optional>
#include <string>
#include <vector>

using TLines = std::vector<std::string>;

// The lines, each followed by `end`.
std::string JoinLines(const TLines& lines, const std::string& end = "\r\n");

// A widget of the script. The hotkey line is written when there is one,
// whatever the kind: buttons have one, and tests put stray lines in.
struct TWidgetRecord {
  std::string Kind, X, Y, Width, Height, Normal, Hover, FrameDelay, Command, Tag;
  std::optional<std::string> HotKey = {};
};

// A menu of the script: its own lines, then its widgets'. The count line is
// the number of widgets unless it is given.
struct TMenuRecord {
  std::string Name, Background, CheckOn, CheckOff, EnterCommand;
  std::vector<TWidgetRecord> Widgets = {};
  std::optional<std::string> Count = {};
};

TLines WidgetLines(const TWidgetRecord& widget);
TLines MenuLines(const TMenuRecord& menu);
// A whole script: the menu count line (the number of menus unless it is
// given), then every menu.
TLines ScriptLines(const std::vector<TMenuRecord>& menus,
                   const std::optional<std::string>& count = {});
std::string ScriptText(const std::vector<TMenuRecord>& menus,
                       const std::optional<std::string>& count = {});

// A text widget of a caption file. The hotkey line is written when there is
// one, as in the script; the closing line ends the record (none: the record
// is written without it).
struct TCaptionRecord {
  std::string Kind, X, Y, Width, Height, Background, Face, Size, Colour, Caption, Command;
  std::optional<std::string> HotKey = {};
  std::optional<std::string> Closing = "";
};

TLines CaptionLines(const TCaptionRecord& caption);
// The records one after another, without a byte-order mark.
std::string CaptionFileText(const std::vector<TCaptionRecord>& captions,
                            const std::string& end = "\r\n");
