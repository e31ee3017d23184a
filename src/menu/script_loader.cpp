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

  bool Checking() const { return Sink != nullptr; }

  // A problem after which the load could go on: a normal start ends with it;
  // a check reports it and reads on.
  void Recover(const ELocatedError& error, bool fileStops) const {
    if (!Sink) throw error;
    if (fileStops) ReportLoadError(*Sink, error);
    else Sink->Report({error.File, error.Line, TSeverity::Error, error.what()});
  }

  TBitmapPtr Image(const std::string& name) {
    try {
      return LoadBitmapFile(name, &Cache);
    } catch (const EError& e) {
      Recover(ELocatedError(Shown, Reader.LastLine(), e.what()), false);
      return nullptr;
    }
  }
};

int32_t ReadCount(TLineReader& reader) {
  const int32_t count = reader.ReadNumberLine();
  if (count < 0) throw EError("Range check error");
  return count;
}

void ReadWidget(TScriptLoad& load, TMenuWidget& w, TWidgetSource* source) {
  TLineReader& reader = load.Reader;
  w.KindText = reader.ReadTextLine();
  w.Kind = KindOf(w.KindText);
  const int32_t kindLine = reader.LastLine();
  w.X = reader.ReadNumberLine();
  const int32_t rectLine = reader.LastLine();
  w.Y = reader.ReadNumberLine();
  w.Width = reader.ReadNumberLine();
  w.Height = reader.ReadNumberLine();
  w.Normal = load.Image(reader.ReadTextLine());
  const int32_t normalLine = reader.LastLine();
  w.Hover = load.Image(reader.ReadTextLine());
  const int32_t hoverLine = reader.LastLine();
  w.FrameDelay = static_cast<uint8_t>(reader.ReadNumberLine());
  w.Command = reader.ReadTextLine();
  const int32_t commandLine = reader.LastLine();
  w.Tag = static_cast<uint8_t>(reader.ReadNumberLine());
  if (w.Kind == TWidgetKind::Button) w.HotKey = reader.ReadHotKeyLine();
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
  menu.Name = reader.ReadTextLine();
  if (source) source->NameLine = reader.LastLine();
  menu.Background = load.Image(reader.ReadTextLine());
  LoadMark(load, menu.CheckOn, menu.CheckOnFile);
  LoadMark(load, menu.CheckOff, menu.CheckOffFile);
  menu.EnterCommand = reader.ReadTextLine();
  if (source) source->EnterCommandLine = reader.LastLine();
  const int32_t count = ReadCount(reader);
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
  try {
    const bool found = LoadTextWidgetsInto(menu, fileName, load.Checking(),
                                           source ? &source->Widgets : nullptr);
    if (source && found) source->TextFile = MapDataPath(fileName);
  } catch (const ELocatedError& e) {
    if (source) source->TextFile = e.File;
    load.Recover(e, true);
    return;
  }
  if (source) source->Complete = true;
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
  for (int32_t j = 0; j < count; ++j) {
    ExpectMore(load, countLine, j, count, "widgets");
    TMenuWidget& w = menu.Widgets.emplace_back();
    TWidgetSource ws;
    ReadRecordAt(load.Shown, load.NameAsWritten, reader, "widget",
                 [&] { ReadWidget(load, w, source ? &ws : nullptr); });
    if (source) source->Widgets.push_back(std::move(ws));
  }
  AppendMenuTextWidgets(load, menu, source);
}

void LoadScript(TMenuSet& set, TLineReader& reader, TDiagnosticSink* sink,
                const std::string& nameAsWritten, const std::string& shown) {
  TScriptLoad load{set, reader, sink, nameAsWritten, shown, {}};
  reader.SetStrictEnd(load.Checking());
  int32_t count = 0;
  ReadRecordAt(shown, nameAsWritten, reader, "menu count", [&] {
    try {
      count = ReadCount(reader);
    } catch (const EEndOfFile&) {
      // An empty script counts no menu, as a start reads it.
    }
  });
  const int32_t countLine = reader.LastLine();
  set.Menus.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  for (int32_t i = 0; i < count; ++i) ReadMenu(load, i, countLine, count);
  set.ScriptComplete = true;
}

}  // namespace

void ReportLoadError(TDiagnosticSink& sink, const ELocatedError& error) {
  sink.Report({error.File, error.Line, TSeverity::Error, error.what()});
  // Records have no separators: after a broken one every line would be
  // read as another field, so the file is not read further.
  if (error.Line > 0 && !error.CutShort) {
    sink.Report({error.File, error.Line, TSeverity::Note,
                 error.File + " cannot be read past this point"});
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
    if (!sink) throw;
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
