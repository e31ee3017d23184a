// The check runs the start's own steps (config.cfg, the colour, the back
// buffer size, the menu set load) with a sink in place of the error report,
// then looks over the loaded set for what a run would get wrong without a
// word: navigation into nothing, menus nobody reaches, widgets off the
// screen, strips that do not divide into frames, music, fonts and
// characters that are not there. Commands are read through the interpreters'
// own tables.
#include "menu/check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/config.h"
#include "menu/command_words.h"
#include "menu/focus.h"
#include "menu/loaders.h"
#include "menu/reach.h"
#include "menu/read_warnings.h"
#include "menu/scrollbar.h"
#include "menu/spoken_focus.h"
#include "menu/start.h"
#include "formats/codepage.h"
#include "formats/colors.h"
#include "formats/int_text.h"
#include "formats/nearest_name.h"
#include "base/memory_budget.h"
#include "back_buffer/back_buffer.h"
#include "os/os.h"
#include "os/paths.h"
#include "text/script_names.h"

namespace {

// Fixed, so that the verdict does not depend on the machine that checks.
constexpr int64_t kMaxPixelsPerFrame = 10'000'000;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

bool IsRegularFile(const std::string& path) { return OsIsRegularFile(path); }

bool Exists(const std::string& path) { return OsExists(path); }

// Pixels of a w x h copy to (x, y) that land in the back buffer.
int64_t CopiedPixels(int64_t x, int64_t y, int64_t w, int64_t h, int64_t sw, int64_t sh) {
  const int64_t width = std::min(x + w, sw) - std::max<int64_t>(x, 0);
  const int64_t height = std::min(y + h, sh) - std::max<int64_t>(y, 0);
  return width > 0 && height > 0 ? width * height : 0;
}

// What a widget copies into the back buffer in one frame, as the renderer
// draws it: a frame of its strip (no more than the strip holds) and its
// mark, or a scrollbar's tiles, caps and thumb.
int64_t PixelsPerFrame(const TMenus& menu, const TMenuWidget& w, int64_t sw, int64_t sh) {
  const TBitmap* strip = (w.Normal ? w.Normal : w.Hover).get();
  if (!strip) return 0;
  const int64_t x = w.X, y = w.Y, width = w.Width;
  const int64_t h = std::min<int64_t>(w.Height, strip->Height);
  int64_t pixels = 0;
  if (w.Kind == TWidgetKind::Button || w.Kind == TWidgetKind::Checkbox ||
      w.Kind == TWidgetKind::Picture) {
    pixels += CopiedPixels(x, y, std::min<int64_t>(width, strip->Width), h, sw, sh);
  }
  if (w.Kind == TWidgetKind::Checkbox) {
    int64_t mark = 0;
    for (const TBitmapPtr& m : {menu.CheckOn, menu.CheckOff}) {
      if (m) mark = std::max(mark, CopiedPixels(x + width + 1, y, m->Width, m->Height, sw, sh));
    }
    pixels += mark;
  }
  if (w.Kind == TWidgetKind::Scrollbar) {
    // The thumb is counted where a value of 0 puts it.
    ForEachScrollbarPart(x, width, 0, strip->Width, sw,
                         [&](int64_t dx, int64_t, int64_t partWidth) {
                           pixels += CopiedPixels(dx, y, partWidth, h, sw, sh);
                         });
  }
  return pixels;
}

std::string HotKeyText(uint8_t key) {
  std::string text = std::to_string(key);
  if (key > 32 && key < 127) text += " ('" + std::string(1, static_cast<char>(key)) + "')";
  return text;
}


class TChecker {
public:
  TChecker(const TMenuSet& set, int32_t sw, int32_t sh, TMediaProbe& probe, TDiagnosticSink& sink)
      : set_(set), sw_(sw), sh_(sh), probe_(probe), sink_(sink) {}

  void Run() {
    CheckIdleMenu();
    // Without the lines of every menu there is nowhere to put a warning.
    if (set_.Sources.size() != set_.Menus.size()) return;
    for (size_t i = 0; i < set_.Menus.size(); ++i) CheckMenu(static_cast<int32_t>(i));
    if (set_.ScriptComplete) WarnUnreached();
  }

private:
  const TMenuSet& set_;
  const int32_t sw_, sh_;
  TMediaProbe& probe_;
  TDiagnosticSink& sink_;
  std::unordered_map<std::string, int32_t> byName_;  // FindMenu's answers so far
  std::map<std::string, std::string> musicProblems_;  // by host path
  std::map<std::string, std::string> standIns_;       // by face name
  std::map<std::string, std::set<std::string>> noFontScripts_;  // told of so far, by file
  TCaseClashes clashes_;
  std::set<std::string> caseLookedAt_;  // command names looked at, by folder

  int32_t IdleMenuIndex() const { return IdleMenuOf(set_.Menus); }

  void CheckIdleMenu() {
    if (!set_.ScriptComplete) return;
    const std::string problem = IdleMenuProblem(set_.Menus);
    if (!problem.empty()) Warn(ConfigShownName(), ConfigLine("IdleMenu"), problem);
  }

  const std::string& FileOf(const TMenuSource& menu, const TWidgetSource& widget) const {
    return widget.InTextFile ? menu.TextFile : set_.ScriptFile;
  }

  void Warn(const std::string& file, int32_t line, std::string text) {
    sink_.Report({file, line, TSeverity::Warning, std::move(text)});
  }



  void CheckMenu(int32_t index) {
    const TMenus& menu = set_.Menus[static_cast<size_t>(index)];
    const TMenuSource& source = set_.Sources[static_cast<size_t>(index)];
    std::map<uint8_t, size_t> hotKeys;  // the first widget of each hotkey
    bool checkboxSeen = false;
    int64_t pixels = 0;
    const size_t widgets = std::min(menu.Widgets.size(), source.Widgets.size());
    for (size_t j = 0; j < widgets; ++j) {
      const TMenuWidget& w = menu.Widgets[j];
      const TWidgetSource& ws = source.Widgets[j];
      const std::string& file = FileOf(source, ws);
      CheckRectangle(w, ws, file);
      CheckStrips(w, ws, file);
      if (w.Kind == TWidgetKind::Checkbox && !checkboxSeen) {
        checkboxSeen = true;
        CheckMarks(menu, ws, file);
      }
      if (w.HotKey != 0) {
        const auto [first, isNew] = hotKeys.emplace(w.HotKey, j);
        if (!isNew) {
          const TWidgetSource& other = source.Widgets[first->second];
          Warn(file, ws.HotKeyLine,
               "hotkey " + HotKeyText(w.HotKey) + " is also that of widget " +
                   std::to_string(first->second) + ", at " + ShownPath(FileOf(source, other)) + ":" +
                   std::to_string(other.HotKeyLine) + ": only that one fires");
        }
      }
      if (w.Kind == TWidgetKind::Button || w.Kind == TWidgetKind::Checkbox)
        CheckWidgetCommand(index, w, ws, file);
      if (ws.InTextFile) {
        CheckFace(ws, file);
        CheckCharacters(ws, file);
        CheckCaptionFit(w, ws, file);
      }
      if (Config.Speak) CheckWords(menu, j, ws, file);
      if (sw_ > 0) pixels += PixelsPerFrame(menu, w, sw_, sh_);
    }
    if (pixels > kMaxPixelsPerFrame) {
      char amount[32];
      std::snprintf(amount, sizeof amount, "%.1f", static_cast<double>(pixels) / 1e6);
      Warn(set_.ScriptFile, source.NameLine,
           "the widgets of this menu copy " + std::string(amount) +
               " megapixels per frame, more than " + std::to_string(kMaxPixelsPerFrame / 1000000));
    }
    CheckOverlaps(menu, source);
    CheckEntryCommand(index, menu, source);
  }

  static const char* KindWord(TWidgetKind kind) {
    const char* name = KindName(kind);
    return name ? name : "widget of no kind";
  }

  // With speech, a place the arrows stop at says the words at its centre.
  void CheckWords(const TMenus& menu, size_t index, const TWidgetSource& ws, const std::string& file) {
    if (!FocusStop(menu.Widgets, index) || !WordsOfStop(menu.Widgets, index).empty()) return;
    Warn(file, ws.KindLine,
         std::string("with Speak=1 this ") + KindWord(menu.Widgets[index].Kind) +
             " says nothing when it takes the focus: it has no caption and no spoken label; " +
             (ws.InTextFile ? "write one on the record's closing line, as in 'Say: Start the game'"
                            : "write one after the number on its Tag line, as in '0 Say: Start the game'"));
  }

  // Whether a "Transparent" caption, a copy of the background taken at
  // load time, covers any pixel of a widget beneath it that differs from
  // that background, in any frame of its strips.
  static bool Wipes(const TMenus& menu, const TMenuWidget& top, const TMenuWidget& under) {
    if (under.Kind == TWidgetKind::Unknown || under.Width <= 0) return false;
    if (under.Kind == TWidgetKind::Scrollbar) return under.Normal || under.Hover;
    const int64_t x0 = std::max(top.X, under.X), y0 = std::max(top.Y, under.Y);
    const int64_t x1 = std::min(int64_t{top.X} + top.Width, int64_t{under.X} + under.Width);
    const int64_t y1 = std::min(int64_t{top.Y} + top.Height, int64_t{under.Y} + under.Height);
    const TBitmap* background = menu.Background.get();
    for (const TBitmapPtr& strip : {under.Normal, under.Hover}) {
      if (!strip) continue;
      const int64_t frames = std::max<int64_t>(1, strip->Width / under.Width);
      for (int64_t f = 0; f < frames; ++f) {
        for (int64_t y = y0; y < y1; ++y) {
          const int64_t sy = y - under.Y;
          if (sy >= strip->Height) break;
          for (int64_t x = x0; x < x1; ++x) {
            const int64_t sx = f * under.Width + (x - under.X);
            if (sx >= strip->Width) break;
            const uint32_t pixel = strip->At(static_cast<int>(sx), static_cast<int>(sy));
            if (strip->Alpha && (pixel >> 24) == 0) continue;
            const bool onBackground = background && x >= 0 && y >= 0 && x < background->Width &&
                                      y < background->Height;
            const uint32_t beneath =
                onBackground ? background->At(static_cast<int>(x), static_cast<int>(y)) : 0;
            if ((pixel & 0xFFFFFFu) != (beneath & 0xFFFFFFu)) return true;
          }
        }
      }
    }
    return false;
  }

  // Widgets drawn later lie on top and take the clicks where they overlap
  // (the pointer is inside both, edges excluded).
  void CheckOverlaps(const TMenus& menu, const TMenuSource& source) {
    const size_t widgets = std::min(menu.Widgets.size(), source.Widgets.size());
    for (size_t j = 1; j < widgets; ++j) {
      const TMenuWidget& top = menu.Widgets[j];
      const TWidgetSource& ts = source.Widgets[j];
      if (top.Width <= 0 || top.Height <= 0) continue;
      for (size_t i = 0; i < j; ++i) {
        const TMenuWidget& under = menu.Widgets[i];
        const TWidgetSource& us = source.Widgets[i];
        const bool overlap = int64_t{top.X} < int64_t{under.X} + under.Width &&
                             int64_t{under.X} < int64_t{top.X} + top.Width &&
                             int64_t{top.Y} < int64_t{under.Y} + under.Height &&
                             int64_t{under.Y} < int64_t{top.Y} + top.Height;
        if (!overlap) continue;
        const std::string which = std::string(KindWord(under.Kind)) + " " + std::to_string(i) + " (" +
                                  ShownPath(FileOf(source, us)) + ":" + std::to_string(us.KindLine) + ")";
        if (ts.Transparent && Wipes(menu, top, under)) {
          Warn(FileOf(source, ts), ts.BackgroundLine,
               "this 'Transparent' caption is a copy of the menu's background taken at load time: "
               "it wipes out " + which + " where they overlap");
        }
        const bool clickable = under.Kind == TWidgetKind::Button || under.Kind == TWidgetKind::Checkbox ||
                               under.Kind == TWidgetKind::Scrollbar;
        if (!clickable) continue;
        std::string outcome;
        if (top.Kind == TWidgetKind::Picture || top.Kind == TWidgetKind::Unknown) {
          outcome = "a click there does nothing";
        } else if ((top.Kind == TWidgetKind::Button || top.Kind == TWidgetKind::Checkbox) &&
                   (top.Command != under.Command || under.Kind == TWidgetKind::Scrollbar)) {
          outcome = "a click there runs " + Quote(top.Command) + " instead";
        }
        if (outcome.empty()) continue;
        Warn(FileOf(source, ts), ts.KindLine,
             std::string("this ") + KindWord(top.Kind) + " lies over " + which +
                 " and takes its clicks where they overlap: " + outcome);
      }
    }
  }

  void CheckRectangle(const TMenuWidget& w, const TWidgetSource& ws, const std::string& file) {
    if (sw_ <= 0 || w.Width <= 0 || w.Height <= 0) return;  // an empty widget lies nowhere
    const int64_t right = int64_t{w.X} + w.Width, bottom = int64_t{w.Y} + w.Height;
    const bool inside = w.X >= 0 && w.Y >= 0 && right <= sw_ && bottom <= sh_;
    if (inside) return;
    const bool apart = w.X >= sw_ || w.Y >= sh_ || right <= 0 || bottom <= 0;
    Warn(file, ws.RectLine,
         "the widget's rectangle (" + std::to_string(w.X) + ", " + std::to_string(w.Y) + ", " +
             std::to_string(w.Width) + " x " + std::to_string(w.Height) + ") lies " +
             (apart ? "wholly" : "partly") + " outside the " + std::to_string(sw_) + " x " +
             std::to_string(sh_) + " back buffer");
  }

  void CheckStrips(const TMenuWidget& w, const TWidgetSource& ws, const std::string& file) {
    const bool strip = w.Kind == TWidgetKind::Button || w.Kind == TWidgetKind::Checkbox ||
                       w.Kind == TWidgetKind::Picture;
    const bool sheet = w.Kind == TWidgetKind::Scrollbar;
    if (ws.InTextFile || (!strip && !sheet)) return;
    const std::pair<const TBitmapPtr*, std::pair<const char*, int32_t>> images[] = {
        {&w.Normal, {"Normal", ws.NormalLine}}, {&w.Hover, {"Hover", ws.HoverLine}}};
    for (const auto& [bitmap, place] : images) {
      if (!*bitmap) continue;  // reported as an error already
      const int32_t width = (*bitmap)->Width;
      const std::string which = std::string("the ") + place.first;
      if (strip && w.Width > 0 && width < w.Width) {
        Warn(file, place.second,
             which + " strip is " + std::to_string(width) + " pixels wide, narrower than the widget's Width " +
                 std::to_string(w.Width) + ": that is zero frames, and only its " + std::to_string(width) +
                 " columns are drawn; make it " + std::to_string(w.Width) + " wide, or say Width " +
                 std::to_string(width));
      } else if (strip && w.Width > 0 && width % w.Width != 0) {
        const int32_t frames = width / w.Width, left = width % w.Width;
        Warn(file, place.second,
             which + " strip is " + std::to_string(width) +
                 " pixels wide, not a multiple of the widget's Width " + std::to_string(w.Width) +
                 ": say " + std::to_string(frames * w.Width) + ", or " + std::to_string(frames) +
                 " frame" + (frames > 1 ? "s" : "") + " of " + std::to_string(w.Width) + " plus " +
                 std::to_string(left) + " column" + (left > 1 ? "s" : "") +
                 " left over, which are never drawn");
      }
      if (sheet && width < kMinScrollbarSheet) {
        Warn(file, place.second,
             which + " sheet of this scrollbar is " + std::to_string(width) +
                 " pixels wide; caps, thumb and a track tile need at least " +
                 std::to_string(kMinScrollbarSheet));
      }
    }
  }

  void CheckMarks(const TMenus& menu, const TWidgetSource& ws, const std::string& file) {
    const bool on = !menu.CheckOnFile.empty(), off = !menu.CheckOffFile.empty();
    if (on && off) return;
    Warn(file, ws.KindLine,
         !on && !off ? "checkbox in a menu without CheckOn and CheckOff images: no mark is drawn "
                       "beside it"
         : !on       ? "checkbox in a menu without a CheckOn image: no mark is drawn beside it "
                       "while it is checked"
                     : "checkbox in a menu without a CheckOff image: no mark is drawn beside it "
                       "while it is unchecked");
  }

  void CheckWidgetCommand(int32_t index, const TMenuWidget& w, const TWidgetSource& ws,
                          const std::string& file) {
    const TCommand command = ParseWidgetCommand(w.Command);
    const int32_t line = ws.CommandLine;
    switch (command.Kind) {
      case TCommandKind::ExecAndClose:
      case TCommandKind::ExecAndReturn:
      case TCommandKind::Exec:
        if (!command.Argument.empty() && !IsUrl(command.Argument)) {
          const std::string path = MapDataPath(command.Argument);
          CheckCase(command.Argument, "", file, line);
          if (!Exists(path))
            Warn(file, line,
                 Quote(w.Command) + " names no file of the menu set (it may be installed elsewhere)" +
                     DidYouMeanFile(command.Argument, path));
        }
        break;
      case TCommandKind::PlayMusic:
      case TCommandKind::PlayMusicOnce: CheckMusic(command.Argument, file, line); break;
      case TCommandKind::SetMyTag: CheckInteger(w.Command, command.Argument, file, line); break;
      case TCommandKind::OffTag:
      case TCommandKind::OnTag:
      case TCommandKind::SwapTag: CheckTagNumber(index, w.Command, command.Argument, file, line); break;
      case TCommandKind::GoToIfAllTags:
      case TCommandKind::MenuName: CheckTarget(command.Argument, file, line); break;
      default: break;
    }
  }

  void CheckEntryCommand(int32_t index, const TMenus& menu, const TMenuSource& source) {
    if (menu.EnterCommand.empty()) return;
    const TCommand command = ParseEntryCommand(menu.EnterCommand);
    const int32_t line = source.EnterCommandLine;
    if (command.Kind == TCommandKind::PlayMusic || command.Kind == TCommandKind::PlayMusicOnce) {
      CheckMusic(command.Argument, set_.ScriptFile, line);
    }
    if (command.Kind != TCommandKind::WaitAndGoToNext) return;
    if (!CheckInteger(menu.EnterCommand, command.Argument, set_.ScriptFile, line)) return;
    if (static_cast<size_t>(index) + 1 >= set_.Menus.size() && set_.ScriptComplete) {
      Warn(set_.ScriptFile, line, "'WaitAndGoToNext:' on the last menu: there is no next menu");
    }
  }

  // A conversion a command makes when it runs; false when it would fail.
  bool CheckInteger(const std::string& command, const std::string& argument,
                    const std::string& file, int32_t line) {
    try {
      StrToInt(argument);
      return true;
    } catch (const EError& e) {
      Warn(file, line, Quote(command) + ": " + e.what());
      return false;
    }
  }

  void CheckTagNumber(int32_t index, const std::string& command, const std::string& argument,
                      const std::string& file, int32_t line) {
    // The widget numbers of a menu whose files did not load are not known.
    if (!set_.Sources[static_cast<size_t>(index)].Complete) return;
    const size_t widgets = set_.Menus[static_cast<size_t>(index)].Widgets.size();
    int32_t number = 0;
    try {
      number = StrToInt(argument);
    } catch (const EError& e) {
      Warn(file, line, Quote(command) + " names no widget: " + e.what());
      return;
    }
    if (number >= 0 && static_cast<size_t>(number) < widgets) return;
    Warn(file, line,
         Quote(command) + " names widget " + std::to_string(number) +
             ", but the widgets of this menu are numbered 0 to " + std::to_string(widgets - 1));
  }

  void CheckTarget(const std::string& name, const std::string& file, int32_t line) {
    // A button without a command is one that does nothing.
    if (name.empty()) return;
    auto [it, isNew] = byName_.try_emplace(name, -1);
    if (isNew) it->second = FindMenu(set_.Menus, name);
    if (it->second < 0 && set_.ScriptComplete) {
      const std::string meant = NearestMenuName(name);
      Warn(file, line,
           "no menu is named " + Quote(name) + (meant.empty() ? "" : "; did you mean " + Quote(meant) + "?"));
    }
  }

  // The set's name that a misspelt one was meant as.
  std::string NearestMenuName(const std::string& name) const {
    std::vector<std::string> names;
    names.reserve(set_.Menus.size());
    for (const TMenus& menu : set_.Menus) names.push_back(menu.Name);
    return NearestName(name, names);
  }

  // A file name of a command that names no file: the name of a file in the
  // folder it names that it was likely meant as, written as the data writes
  // it.
  static std::string DidYouMeanFile(const std::string& name, const std::string& hostPath) {
    const size_t cut = name.find_last_of("\\/");
    const std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    const size_t hostCut = hostPath.find_last_of('/');
    const std::string folder = hostCut == std::string::npos ? "." : hostCut == 0 ? "/" : hostPath.substr(0, hostCut);
    const auto entries = OsListFolder(folder);
    if (!entries || base.empty()) return {};
    const std::string meant = NearestName(base, *entries);
    if (meant.empty()) return {};
    return "; did you mean " + Quote(name.substr(0, cut == std::string::npos ? 0 : cut + 1) + meant) + "?";
  }

  // A name of a command that could stand for several files or folders.
  void CheckCase(const std::string& name, const std::string& base, const std::string& file, int32_t line) {
    if (!caseLookedAt_.insert(base + "\n" + name).second) return;
    const std::vector<std::string> folders = clashes_.FoldersOf(name, base);
    if (!folders.empty()) Warn(file, line, FolderCaseClashWarning(name, folders));
    const std::vector<std::string> names = clashes_.Of(name, base);
    if (!names.empty()) Warn(file, line, CaseClashWarning(name, names));
  }

  void CheckMusic(const std::string& name, const std::string& file, int32_t line) {
    const std::string path = ExeDirPath(name);
    CheckCase(name, ExeDir(), file, line);
    if (!IsRegularFile(path)) {
      Warn(file, line, "music file " + Quote(name) + " does not exist" + DidYouMeanFile(name, path));
      return;
    }
    auto it = musicProblems_.find(path);
    if (it == musicProblems_.end()) {
      it = musicProblems_.emplace(path, probe_.MusicProblem(path)).first;
    }
    if (!it->second.empty()) {
      Warn(file, line, "music file " + Quote(name) + " cannot be played: " + it->second);
    }
  }

  void CheckFace(const TWidgetSource& ws, const std::string& file) {
    if (ws.FaceName.empty()) return;
    auto it = standIns_.find(ws.FaceName);
    if (it == standIns_.end()) {
      it = standIns_.emplace(ws.FaceName, probe_.FaceStandIn(ws.FaceName)).first;
    }
    if (it->second.empty()) return;
    Warn(file, ws.FaceLine,
         "no installed font has the face " + Quote(ws.FaceName) +
             " or a metric-compatible alias of it: captions are drawn in " + Quote(it->second));
  }

  // A character no font has is drawn as its font's missing-character box;
  // each script that needs a font is told of once per file, at the first
  // caption that holds it, with a few of its characters.
  void CheckCharacters(const TWidgetSource& ws, const std::string& file) {
    if (ws.Caption.empty()) return;
    std::set<std::string>& told = noFontScripts_[file];
    for (const TMissingScript& script : probe_.ScriptsNoFontHas(ws.FaceName, ws.Caption)) {
      if (script.Characters.empty() || !told.insert(script.Script).second) continue;
      std::string list;
      const size_t shown = std::min<size_t>(script.Characters.size(), 3);
      for (size_t k = 0; k < shown; ++k) {
        const char32_t c = script.Characters[k];
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        std::string text;
        // A mark alone is shown on a dotted circle, as character tables do.
        if (IsMark(c)) AppendUtf8(text, 0x25CC);
        AppendUtf8(text, c);
        list += (k ? ", " : "") + Quote(text) + " " + code;
      }
      if (script.Characters.size() > shown)
        list += " and " + std::to_string(script.Characters.size() - shown) + " more";
      std::string text = "no installed font has " + script.Script + " (" + list +
                         "): captions show the font's missing-character box in their place";
      if (!script.Package.empty()) text += "; Debian's " + script.Package + " package has them";
      Warn(file, ws.CaptionLine, text);
    }
  }

  // Text beyond the code page laid out in its box as a start draws it, in
  // both weights a button shows: ink past the bottom is cut off.
  void CheckCaptionFit(const TMenuWidget& w, const TWidgetSource& ws, const std::string& file) {
    if (ws.Caption.empty() || w.Width <= 0 || w.Height <= 0) return;
    TCaptionFit worst;
    for (const bool bold : {false, true}) {
      if (bold && w.Kind == TWidgetKind::Picture) break;
      const TCaptionFit fit =
          probe_.CaptionFit({ws.FaceName, ws.PixelHeight, bold, w.Width, w.Height}, ws.Caption);
      worst.Below = std::max(worst.Below, fit.Below);
      worst.Wider = std::max(worst.Wider, fit.Wider);
    }
    if (worst.Below > 0)
      Warn(file, ws.CaptionLine,
           "the caption does not fit its box: its text reaches " + std::to_string(worst.Below) +
               " pixels below the bottom edge, where it is cut off");
    if (worst.Wider > 0)
      Warn(file, ws.CaptionLine,
           "the caption does not fit its box: a line with no place to wrap is " +
               std::to_string(worst.Wider) + " pixels wider than the box, where it is cut off");
  }

  // The walk the contact sheet of --screenshot-all makes too.
  void WarnUnreached() {
    if (set_.Menus.empty()) return;
    const std::vector<TMenuReach> reach = FindMenuReach(set_.Menus, set_.MainMenuIndex, IdleMenuIndex());
    // A reached menu whose widgets were not all read may lead anywhere.
    for (size_t i = 0; i < set_.Menus.size(); ++i) {
      if (reach[i].Reached && !set_.Sources[i].Complete) return;
    }
    for (size_t i = 0; i < set_.Menus.size(); ++i) {
      if (reach[i].Reached) continue;
      Warn(set_.ScriptFile, set_.Sources[i].NameLine,
           "menu " + Quote(set_.Menus[i].Name) + " cannot be reached: no command or chain leads to it");
    }
  }
};

// The check's end of the start: every problem goes to the sink and the
// steps go on, the menus load into a set of their own, and nothing is
// created or started.
class TCheckStart final : public TStart {
public:
  explicit TCheckStart(TDiagnosticSink& sink) : sink_(sink) {}

  TMenuSet Set;
  bool SizeKnown = false;  // the back buffer size is one a start accepts

private:
  TDiagnosticSink& sink_;

  void ReadConfig() override {
    TStart::ReadConfig();
    if (!ConfigReadError().empty()) {
      sink_.Report({ConfigShownName(), 0, TSeverity::Error,
                    "cannot be read (" + ConfigReadError() +
                        "): a start uses the defaults and ends with status 1"});
    }
  }
  void TellConfigNotes(const std::vector<TConfigNote>& notes) override {
    for (const TConfigNote& note : notes)
      sink_.Report({ConfigShownName(), note.Line, note.Info ? TSeverity::Note : TSeverity::Warning, note.Text});
  }
  // The checker looks at the set loaded here.
  void TellIdleMenu() override {}
  void UseSize(int32_t, int32_t) override { SizeKnown = true; }
  void Load() override {
    ClearMemoryCharges();
    LoadMenuSet(Set, &sink_);
  }
  // A script cut short has been reported already.
  bool NoMenu() const override { return Set.ScriptComplete && Set.Menus.empty(); }
  // The check starts on no menu.
  int32_t FindStartMenu() override { return -1; }
  void Refuse(TStartStep step, const EError& error) override {
    if (step == TStartStep::NoMenu) {
      sink_.Report({Set.ScriptFile, 1, TSeverity::Error, error.what()});
    } else if (step == TStartStep::Colour) {
      sink_.Report({ConfigShownName(), ConfigLine("BackgroundColor"), TSeverity::Error,
                    error.what() + DidYouMean(Config.BackgroundColor, ColorNames())});
    } else {
      // A side out of range is placed at its line; too much memory for both
      // together, at the file.
      const auto bad = [](int32_t side) { return side <= 0 || side > kMaxBackBufferSide; };
      const int32_t line = bad(Config.ScreenWidth)    ? ConfigLine("ScreenWidth")
                           : bad(Config.ScreenHeight) ? ConfigLine("ScreenHeight")
                                                      : 0;
      sink_.Report({ConfigShownName(), line, TSeverity::Error, error.what()});
    }
  }
};

}  // namespace

void SortByPlace(std::vector<TDiagnostic>& items, const TMenuSet& set) {
  std::map<std::string, size_t> rank;
  rank.emplace(ConfigShownName(), 0);
  rank.emplace(set.ScriptFile, 1);
  for (const TMenuSource& source : set.Sources) {
    if (!source.TextFile.empty()) rank.emplace(source.TextFile, rank.size());
  }
  auto rankOf = [&](const std::string& file) {
    const auto it = rank.find(file);
    return it == rank.end() ? rank.size() : it->second;
  };
  std::stable_sort(items.begin(), items.end(), [&](const TDiagnostic& a, const TDiagnostic& b) {
    const size_t ra = rankOf(a.File), rb = rankOf(b.File);
    return ra != rb ? ra < rb : a.Line < b.Line;
  });
}

void WarnAboutMenuSet(const TMenuSet& set, int32_t screenWidth, int32_t screenHeight,
                      TMediaProbe& probe, TDiagnosticSink& sink) {
  TChecker(set, screenWidth, screenHeight, probe, sink).Run();
}

std::vector<TDiagnostic> CheckMenuSet(TMediaProbe& probe) {
  TDiagnosticList found;
  TCheckStart start(found);
  start.Run();
  const TMenuSet& set = start.Set;
  WarnAboutMenuSet(set, start.SizeKnown ? Config.ScreenWidth : 0,
                   start.SizeKnown ? Config.ScreenHeight : 0, probe, found);
  SortByPlace(found.Items, set);
  return found.Items;
}

int RunMenuCheck(TMediaProbe& probe, std::FILE* out) {
  bool failed = false;
  for (const TDiagnostic& d : CheckMenuSet(probe)) {
    failed = failed || d.Severity == TSeverity::Error;
    std::fprintf(out, "%s\n", FormatDiagnostic(d).c_str());
  }
  std::fflush(out);
  return failed ? 1 : 0;
}
