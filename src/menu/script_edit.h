// Editing the menu script and a menu's text-widget file in place: the file is
// kept as its own bytes, line by line with each line's own end, and every
// field the loaders read is known by the line and the bytes it came from, so
// that a change rewrites only what it changes. The fields are found with the
// loaders' own line rules (TLineReader) in the order the loaders read them,
// and a file a start refuses, or an edit that would make one, is an error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codepage.h"
#include "os/data_file.h"

class TLineReader;

enum class TMenuFileKind { Script, TextWidgets };

// A field of the files. A menu of the script: Name to WidgetCount. A widget
// of the script: Kind to FrameDelay, Command, Tag, HotKey. A text widget:
// Kind to Height, Backdrop to Caption, Command, HotKey, Closing.
enum class TMenuField : uint8_t {
  MenuCount,
  Name, Background, CheckOn, CheckOff, EnterCommand, WidgetCount,
  Kind, X, Y, Width, Height,
  Normal, Hover, FrameDelay,
  Backdrop, Font, FontSize, FontColour, Caption,
  Command, Tag, HotKey, Closing,
};
inline constexpr size_t kMenuFieldCount = static_cast<size_t>(TMenuField::Closing) + 1;

// What a field's line is to the loaders: a number line (its token is the
// value; text after it stays), or a line whose whole text is the value.
bool IsNumberField(TMenuFileKind file, TMenuField field);

// Where a field was read: the line (from 1, as messages count) and the value
// as written, in UTF-8. Line 0: the file has no such field there (a hotkey
// of a widget that is no button, a closing line the last record leaves out).
struct TFieldPlace {
  int32_t Line = 0;
  std::string Text;
};

// A new widget of the script. The hotkey line is written for a "button".
struct TScriptWidgetValues {
  std::string Kind = "button";
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  std::string Normal, Hover;
  int32_t FrameDelay = 1;
  std::string Command;
  int32_t Tag = 0;
  int32_t HotKey = 0;
};

// A new widget of a text-widget file.
struct TTextWidgetValues {
  std::string Kind = "button";
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  std::string Backdrop = "Transparent";
  std::string Font = "Arial";
  int32_t FontSize = 12;
  std::string FontColour = "clWhite";
  std::string Caption;
  std::string Command;
  int32_t HotKey = 0;
};

// A new menu of the script, without widgets.
struct TScriptMenuValues {
  std::string Name, Background, CheckOn, CheckOff, EnterCommand;
};

// A new text widget's record as the lines of its file, first to last
// (without the empty line that closes a record before another).
std::vector<std::string> TextWidgetRecord(const TTextWidgetValues& values);

// One file open for editing. Every change is read back at once as a start
// would read it: a change that leaves a file a start refuses throws and
// leaves the file as it was. Texts are UTF-8 and are written in the file's
// encoding (Windows-1252, UTF-8 or UTF-16 after its byte-order mark); a
// text that has a line end or a Ctrl-Z, or that Windows-1252 cannot hold,
// throws. In a text-widget file, menu is always 0.
class TMenuFileEdit {
public:
  // Reads the file's bytes; `shown` is the name messages give. Throws the
  // error a start or a check gives for the first record it refuses, as an
  // ELocatedError at its line; a missing image is no concern of the file's.
  TMenuFileEdit(TMenuFileKind kind, std::string bytes, std::string shown = "");

  TMenuFileKind Kind() const { return kind_; }
  // The file as it is now: byte for byte what was read, where nothing changed.
  std::string Bytes() const;

  int32_t MenuCount() const;
  int32_t WidgetCount(int32_t menu) const;
  // Where a field was read. MenuCount takes no menu; a menu's own fields
  // take no widget (-1).
  TFieldPlace Place(TMenuField field, int32_t menu = -1, int32_t widget = -1) const;

  // A number field: only its digits change; a text field: its line's text.
  // A count is changed by adding and deleting, never set.
  void SetNumber(TMenuField field, int32_t menu, int32_t widget, int32_t value);
  void SetText(TMenuField field, int32_t menu, int32_t widget, const std::string& text);
  void RenameMenu(int32_t menu, const std::string& name);

  // Widgets: at is the index the new widget takes (WidgetCount appends).
  void AddScriptWidget(int32_t menu, int32_t at, const TScriptWidgetValues& values);
  void AddTextWidget(int32_t at, const TTextWidgetValues& values);
  // The copy comes right behind the original.
  void DuplicateWidget(int32_t menu, int32_t widget);
  void DeleteWidget(int32_t menu, int32_t widget);
  // Moves a widget to index `to`, the others keeping their order.
  void MoveWidget(int32_t menu, int32_t from, int32_t to);

  // Appends a menu to the script.
  void AddMenu(const TScriptMenuValues& values);

private:
  struct TLine {
    std::string Text;  // in the reading's encoding: 8-bit or UTF-8
    std::string End;   // "\r\n", "\r", "\n", or "" for the last line
  };
  // A value's bytes within a line (index from 0).
  struct TSpan {
    int32_t Line = -1;  // -1: not in the file
    size_t Begin = 0, End = 0;
  };
  using TFields = std::array<TSpan, kMenuFieldCount>;
  // A record's fields and its lines, first to last, both included.
  struct TRecord {
    TFields Fields;
    int32_t First = 0, Last = -1;
  };
  struct TMenuRecord {
    TRecord Own;
    std::vector<TRecord> Widgets;
  };

  TMenuFileKind kind_;
  std::string shown_;
  TUtf16 utf16_ = TUtf16::Absent;
  std::string mark_;  // the byte-order mark as read (UTF-16 files: theirs)
  bool utf8_ = false;
  std::string tail_;  // a Ctrl-Z and whatever follows it
  std::vector<TLine> lines_;
  TSpan menuCount_;
  std::vector<TMenuRecord> menus_;

  std::string Text() const;
  void Read();
  void ReadScript(TLineReader& reader, const std::vector<size_t>& starts);
  void ReadTextWidgets(TLineReader& reader, const std::vector<size_t>& starts);
  // Runs a change, then reads the file back; a failure restores it.
  template <typename Change>
  void Edit(Change change);

  const TRecord& RecordOf(int32_t menu, int32_t widget) const;
  TSpan SpanOf(TMenuField field, int32_t menu, int32_t widget) const;
  std::string Encoded(const std::string& utf8) const;
  std::string LineEnd() const;
  void Replace(const TSpan& span, const std::string& utf8);
  void SetCount(const TSpan& span, int32_t count);
  std::vector<TLine> Block(const TRecord& record) const;
  std::vector<TLine> NewLines(const std::vector<std::string>& texts) const;
  void InsertWidgetLines(int32_t menu, int32_t at, std::vector<TLine> block);
  int32_t RecordEnd(int32_t menu) const;
};

// A menu file read to be edited, and what it was like when read.
struct TMenuFileOnDisk {
  TMenuFileEdit Edit;
  TFileStamp Stamp;
};

// Reads a host path (the data file messages of ReadDataFile).
TMenuFileOnDisk ReadMenuFile(TMenuFileKind kind, const std::string& hostPath);
// Writes the edit over the file it was read from, atomically, unless the
// file changed on disk since (ReplaceDataFile); on success the stamp is the
// file written.
void WriteMenuFile(TMenuFileOnDisk& file);
