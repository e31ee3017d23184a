// The menu script: a menu count, then per menu its name, background, checkbox
// marks, entry command and widgets, one value per line at a fixed place.
// Every image is loaded as soon as its line is read, so a bad image stops the
// load before the lines behind it. A load that reports to a diagnostics sink
// reads on past a bad image or text-widget file instead, and keeps the line
// of every field for the checks that follow.
#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "os/data_file.h"
#include "base/errors.h"
#include "base/memory_budget.h"
#include "os/paths.h"
#include "formats/int_text.h"
#include <set>

#include "menu/read_warnings.h"
#include "text/text_render.h"

namespace {

// Grows the model one record at a time instead of trusting a count from the
// file with a huge allocation up front; a script that ends early fails at its
// first missing image anyway.
constexpr int32_t kReserveLimit = 4096;

// One load of a script into a set.
struct TScriptLoad {
  TMenuSet& Set;
  TLineReader& Reader;
  TDiagnosticSink* Sink;  // null: a normal start, where the first problem ends the load
  std::string NameAsWritten;
  std::string Shown;  // the script as diagnostics name it
  TBitmapCache Cache;
  TReadWarnings Warnings{Sink, Shown};

  bool Checking() const { return Sink != nullptr; }

  // A problem after which the load could go on: a normal start ends with it;
  // a check reports it and reads on.
  void Recover(const ELocatedError& error, bool fileStops) const {
    if (!Sink) throw error;
    if (fileStops) ReportLoadError(*Sink, error);
    else Sink->Report({error.File, error.Line, TSeverity::Error, error.what()});
  }

  TCaseClashes Clashes;
  std::set<std::string> NamesLookedAt;

  // A check warns of a name that could stand for more than one file, once.
  void LookForClash(const std::string& name, int32_t line) {
    if (!Checking() || name.empty() || !NamesLookedAt.insert(name).second) return;
    const std::vector<std::string> folders = Clashes.FoldersOf(name);
    if (!folders.empty()) Warnings.Warn(line, FolderCaseClashWarning(name, folders));
    const std::vector<std::string> names = Clashes.Of(name);
    if (!names.empty()) Warnings.Warn(line, CaseClashWarning(name, names));
  }

  TBitmapPtr Image(const std::string& name) {
    LookForClash(name, Reader.LastLine());
    try {
      return LoadBitmapFile(name, &Cache);
    } catch (const EError& e) {
      Recover(ELocatedError(Shown, Reader.LastLine(), e.what()), false);
      return nullptr;
    }
  }
};

// A number line of a field; a check warns of text after the number.
int32_t Number(const TScriptLoad& load, const char* field) {
  const int32_t value = load.Reader.ReadNumberLine(field);
  load.Warnings.Rest(load.Reader, field, value);
  return value;
}

// A number line kept in 8 bits.
// In a UTF-8 file the number is a character, which need not fit in a byte.
uint8_t HotKey(const TScriptLoad& load) {
  const int32_t value = Number(load, "HotKey");
  if (!load.Reader.IsUtf8()) load.Warnings.Byte(load.Reader, "HotKey", value);
  return load.Reader.HotKeyOf(value);
}

uint8_t Byte(const TScriptLoad& load, const char* field) {
  const int32_t value = Number(load, field);
  load.Warnings.Byte(load.Reader, field, value);
  return static_cast<uint8_t>(value);
}

// The Tag line. Text after its number that begins with "Say:" is the
// widget's spoken label; a start without speech ignores it as it ignores
// any text there, and a check warns only of other text.
uint8_t TagWithLabel(const TScriptLoad& load, TMenuWidget& w) {
  const int32_t value = load.Reader.ReadNumberLine("Tag");
  if (auto label = SpokenLabelIn(load.Reader.LastRestText())) {
    w.SpokenLabel = *std::move(label);
  } else {
    load.Warnings.Rest(load.Reader, "Tag", value);
  }
  load.Warnings.Byte(load.Reader, "Tag", value);
  return static_cast<uint8_t>(value);
}

// A text line; a check warns when it is cut.
std::string Text(const TScriptLoad& load, const char* field) {
  std::string text = load.Reader.ReadTextLine();
  load.Warnings.Cut(load.Reader, field);
  return text;
}

int32_t ReadCount(const TScriptLoad& load, const char* field) {
  const int32_t count = Number(load, field);
  if (count < 0) throw EError("Range check error");
  return count;
}

void ReadWidget(TScriptLoad& load, TMenuWidget& w, TWidgetSource* source) {
  TLineReader& reader = load.Reader;
  w.KindText = reader.ReadTextLine();
  w.Kind = KindOf(w.KindText);
  const int32_t kindLine = reader.LastLine();
  w.X = Number(load, "X");
  const int32_t rectLine = reader.LastLine();
  w.Y = Number(load, "Y");
  w.Width = Number(load, "Width");
  w.Height = Number(load, "Height");
  w.Normal = load.Image(reader.ReadTextLine());
  const int32_t normalLine = reader.LastLine();
  w.Hover = load.Image(reader.ReadTextLine());
  const int32_t hoverLine = reader.LastLine();
  w.FrameDelay = Byte(load, "FrameDelay");
  w.Command = Text(load, "the command");
  const int32_t commandLine = reader.LastLine();
  w.Tag = TagWithLabel(load, w);
  if (w.Kind == TWidgetKind::Button) w.HotKey = HotKey(load);
  w.Hovered = false;
  w.Frame = 0;
  if (source) {
    source->KindLine = kindLine;
    source->RectLine = rectLine;
    source->NormalLine = normalLine;
    source->HoverLine = hoverLine;
    source->CommandLine = commandLine;
    if (w.Kind == TWidgetKind::Button) source->HotKeyLine = reader.LastLine();
  }
}

void LoadMark(TScriptLoad& load, TBitmapPtr& mark, std::string& markFile) {
  const std::string name = load.Reader.ReadTextLine();
  if (name.empty()) return;
  markFile = name;
  mark = load.Image(name);
}

// Lines 1 to 6 of a menu entry; returns its widget count.
int32_t ReadMenuHeader(TScriptLoad& load, TMenus& menu, int32_t index, TMenuSource* source) {
  TLineReader& reader = load.Reader;
  menu.Name = Text(load, "the menu name");
  if (source) source->NameLine = reader.LastLine();
  if (const char* kind = KindIgnoringCase(menu.Name); kind && index > 0) {
    load.Warnings.Warn(reader.LastLine(),
                       "this menu is named " + std::string("'") + menu.Name + "', like the widget kind '" +
                           kind + "': the widget count of the menu above may be smaller than its widgets");
  }
  menu.Background = load.Image(reader.ReadTextLine());
  LoadMark(load, menu.CheckOn, menu.CheckOnFile);
  LoadMark(load, menu.CheckOff, menu.CheckOffFile);
  menu.EnterCommand = Text(load, "the entry command");
  if (source) source->EnterCommandLine = reader.LastLine();
  const int32_t count = ReadCount(load, "the widget count");
  if (source) source->CountLine = reader.LastLine();
  if (menu.Name == "MainMenu") load.Set.MainMenuIndex = index;
  return count;
}

// Under a check, a record whose first line lies past the end of the file is
// a count that promised more than the file holds.
void ExpectMore(const TScriptLoad& load, int32_t countLine, int32_t read, int32_t count,
                const char* what) {
  if (!load.Checking() || !load.Reader.Eof()) return;
  throw ELocatedError(load.Shown, countLine,
                      "the file ends after " + std::to_string(read) + " of the " +
                          std::to_string(count) + " " + what + " counted here",
                      true);
}

void AppendMenuTextWidgets(TScriptLoad& load, TMenus& menu, TMenuSource* source) {
  const std::string fileName = TextWidgetFileName(Config.MenuFileName, menu.Name);
  if (source) load.LookForClash(fileName, source->NameLine);
  try {
    const bool found =
        LoadTextWidgetsInto(menu, fileName, source ? &source->Widgets : nullptr, load.Sink);
    if (source && found) source->TextFile = MapDataPath(fileName);
  } catch (const ELocatedError& e) {
    if (source) source->TextFile = e.File;
    load.Recover(e, true);
    return;
  }
  if (source) source->Complete = true;
}

// A widget whose kind names no kind reads no hotkey line; when it was meant
// as a button, its hotkey line is read as the next widget's kind, and that
// widget fails. The error is then placed at the kind that caused it.
[[noreturn]] void ThrowAtCause(const ELocatedError& e, const TMenuWidget* previous,
                               int32_t previousKindLine, const std::string& kindText) {
  if (previous && previous->Kind == TWidgetKind::Unknown && !kindText.empty() &&
      ParseNumberToken(kindText) && e.Line != previousKindLine) {
    throw ELocatedError(e.File, previousKindLine,
                        WithoutShiftHint(e.what()) + " (line " + std::to_string(e.Line) + "): the widget of this line, of kind '" +
                            previous->KindText +
                            "', reads no HotKey line, so the next line was read as the next widget's kind",
                        e.CutShort);
  }
  throw e;
}

void ReadMenu(TScriptLoad& load, int32_t index, int32_t menuCountLine, int32_t menuCount) {
  TMenuSet& set = load.Set;
  TLineReader& reader = load.Reader;
  ExpectMore(load, menuCountLine, index, menuCount, "menus");
  TMenus& menu = set.Menus.emplace_back();
  TMenuSource* source = load.Checking() ? &set.Sources.emplace_back() : nullptr;

  int32_t count = 0;
  ReadRecordAt(load.Shown, load.NameAsWritten, reader, "menu",
               [&] { count = ReadMenuHeader(load, menu, index, source); });
  const int32_t countLine = source ? source->CountLine : 0;
  menu.Widgets.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  const TMenuWidget* previous = nullptr;
  int32_t previousKindLine = 0;
  for (int32_t j = 0; j < count; ++j) {
    TWidgetSource ws;
    const int32_t kindLine = reader.NextLine();
    TMenuWidget* w = nullptr;
    try {
      ExpectMore(load, countLine, j, count, "widgets");
      w = &menu.Widgets.emplace_back();
      ReadRecordAt(load.Shown, load.NameAsWritten, reader, "widget",
                   [&] { ReadWidget(load, *w, source ? &ws : nullptr); });
    } catch (const ELocatedError& e) {
      const std::string kindText = w ? w->KindText : "";
      // A copy of the widget before: the text widgets a check still reads
      // below are added to the same list, which may move its widgets.
      TMenuWidget before;
      if (previous) {
        before.Kind = previous->Kind;
        before.KindText = previous->KindText;
        previous = &before;
      }
      // The menu's text-widget file is still read by a check; the record
      // that failed has no place among the widgets that file numbers.
      if (load.Checking()) {
        if (w) menu.Widgets.pop_back();
        AppendMenuTextWidgets(load, menu, source);
        if (source) source->Complete = false;
      }
      ThrowAtCause(e, previous, previousKindLine, kindText);
    }
    if (w->Kind == TWidgetKind::Unknown) load.Warnings.Kind(kindLine, w->KindText);
    if (source) source->Widgets.push_back(std::move(ws));
    previous = w;
    previousKindLine = kindLine;
  }
  AppendMenuTextWidgets(load, menu, source);
}

// Reads one menu entry for its shape only (no image is loaded); false when
// the lines are no menu entry.
bool SkipMenu(TLineReader& reader) {
  try {
    for (int i = 0; i < 5; ++i) reader.ReadTextLine();
    const int32_t widgets = reader.ReadNumberLine();
    if (widgets < 0) return false;
    for (int32_t j = 0; j < widgets; ++j) {
      const std::string kind = reader.ReadTextLine();
      if (KindOf(kind) == TWidgetKind::Unknown) return false;
      for (int i = 0; i < 4; ++i) reader.ReadNumberLine();
      reader.ReadTextLine();
      reader.ReadTextLine();
      reader.ReadNumberLine();
      reader.ReadTextLine();
      reader.ReadNumberLine();
      if (KindOf(kind) == TWidgetKind::Button) reader.ReadNumberLine();
    }
    return true;
  } catch (const EError&) {
    return false;
  }
}

// Lines after the last menu counted are never read: a count that is too
// small drops the menus behind it without a word.
void WarnUnreadMenus(const TScriptLoad& load, int32_t countLine, int32_t count) {
  TLineReader rest = load.Reader;
  rest.SetStrictEnd(true);
  // Blank lines at the end are nothing left unread.
  while (!rest.Eof()) {
    const int32_t line = rest.NextLine();
    TLineReader probe = rest;
    if (probe.ReadWholeLine().find_first_not_of(" \t") != std::string::npos) {
      int32_t more = 0;
      while (!rest.Eof() && SkipMenu(rest)) ++more;
      std::string text = "the menu count is " + std::to_string(count) +
                         ", but the file goes on after the last of them, at line " + std::to_string(line);
      if (more > 0) {
        text += ", with " + std::to_string(more) + " more menu" + (more > 1 ? "s" : "") +
                (more > 1 ? ": they are" : ": it is") + " never read; say " + std::to_string(int64_t{count} + more);
      } else {
        text += ": what follows is never read";
      }
      load.Warnings.Warn(countLine, text);
      return;
    }
    rest.ReadWholeLine();
  }
}

void LoadScript(TMenuSet& set, TLineReader& reader, TDiagnosticSink* sink,
                const std::string& nameAsWritten, const std::string& shown) {
  TScriptLoad load{set, reader, sink, nameAsWritten, shown, {}, {sink, shown}, {}, {}};
  reader.SetStrictEnd(load.Checking());
  load.Warnings.Encoding(reader);
  int32_t count = 0;
  ReadRecordAt(shown, nameAsWritten, reader, "menu count", [&] {
    try {
      count = ReadCount(load, "the menu count");
    } catch (const EEndOfFile&) {
      // An empty script counts no menu, as a start reads it.
    }
  });
  const int32_t countLine = reader.LastLine();
  set.Menus.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  for (int32_t i = 0; i < count; ++i) ReadMenu(load, i, countLine, count);
  set.ScriptComplete = true;
  if (load.Checking()) WarnUnreadMenus(load, countLine, count);
}

}  // namespace

void ReportLoadError(TDiagnosticSink& sink, const ELocatedError& error) {
  sink.Report({error.File, error.Line, TSeverity::Error, error.what()});
  // Records have no separators: after a broken one every line would be
  // read as another field, so the file is not read further.
  if (error.Line > 0 && !error.CutShort) {
    sink.Report({error.File, error.Line, TSeverity::Note,
                 ShownPath(error.File) + " cannot be read past this point"});
  }
}

std::string NoMenuMessage(const std::string& menuFileName) {
  return "The menu script " + menuFileName + " holds no menu";
}

std::string TextWidgetFileName(const std::string& menuFileName, const std::string& menuName) {
  // "/" separates as "\" does, so a script named with either finds its data.
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  const auto p = menuFileName.find_last_of("\\/:");
  std::string dir;
  if (p != std::string::npos) {
    dir = menuFileName.substr(0, p + 1);
    const bool keep = p == 0 || menuFileName[p - 1] == ':' || separator(menuFileName[p - 1]);
    if (separator(menuFileName[p]) && !keep) dir.pop_back();
  }
  return ShortString(dir + "\\data\\" + menuName + ".mn");
}

void LoadMenuSet(TMenuSet& set, TDiagnosticSink* sink) {
  set = TMenuSet{};
  const std::string name = Config.MenuFileName;
  const std::string path = MapDataPath(name);
  set.ScriptFile = path;
  try {
    try {
      TLineReader reader(ReadDataFile(path, name));
      LoadScript(set, reader, sink, name, path);
    } catch (const std::bad_alloc& e) {
      // Images and text-widget files name themselves; what is left is the
      // script's own model.
      ThrowNotEnoughMemory(name, e);
    }
  } catch (const ELocatedError& e) {
    if (!sink) throw;
    ReportLoadError(*sink, e);
  } catch (const EError& e) {
    // The script as a whole: missing, unreadable, too large.
    if (!sink) throw ELocatedError(path, 0, e.what());
    sink->Report({path, 0, TSeverity::Error, e.what()});
  }
  // Every caption is drawn; the fonts are not needed again.
  ReleaseFonts();
}

void LoadMenusFromBytes(std::string bytes) {
  TMenuSet set;
  TLineReader reader(std::move(bytes));
  try {
    LoadScript(set, reader, nullptr, Config.MenuFileName, Config.MenuFileName);
  } catch (...) {
    // A start that fails keeps what was read up to the failure.
    UseMenuSet(std::move(set));
    throw;
  }
  UseMenuSet(std::move(set));
}

void LoadMenus() {
  ClearMemoryCharges();
  TMenuSet set;
  try {
    LoadMenuSet(set);
  } catch (...) {
    // A start that fails keeps what was read up to the failure.
    UseMenuSet(std::move(set));
    throw;
  }
  UseMenuSet(std::move(set));
}
