// Text widgets: caption widgets rendered once at load time from a font, a
// size, colours and a text, appended behind a menu's script widgets. A record
// is thirteen lines; the hotkey line exists only for a "button".
#include <optional>
#include <string>

#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "formats/codepage.h"
#include "formats/colors.h"
#include "os/data_file.h"
#include "base/errors.h"
#include "formats/int_text.h"
#include "base/memory_budget.h"
#include "os/paths.h"
#include "menu/read_warnings.h"
#include "text/text_render.h"

namespace {

// A caption image larger than this is a data error rather than an allocation
// that could take the machine's memory.
constexpr int64_t kMaxCaptionPixels = int64_t{1} << 26;

// Lines 6 to 10 of a record, kept as text until the caption is rendered,
// where their conversions happen in the order the images need them; with
// the lines they came from, where a failed conversion is placed.
struct TCaptionLines {
  std::string Background;
  std::string FaceName;
  std::string Size;
  std::string Color;
  std::string Caption;
  int32_t BackgroundLine = 0, FaceLine = 0, SizeLine = 0, ColorLine = 0;
};

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

constexpr const char* kBackgroundField = "the background";

// Runs a step that uses a value read earlier; its error names that line.
template <typename Step>
auto OnLine(int32_t line, Step step) {
  try {
    return step();
  } catch (const EError& e) {
    throw ELocatedError("", line, e.what());
  }
}

// Runs a conversion of a value read earlier; its error names that line and
// the field, and what the text suggests.
template <typename Convert>
auto OnLine(int32_t line, const char* field, const std::string& text, Convert convert) {
  try {
    return convert();
  } catch (const EError& e) {
    const std::string name = field;
    const bool colour = name == kBackgroundField || name == "the font colour";
    std::string message = std::string(e.what()) + " for " + name;
    // A word is at home in a colour's line, a widget kind nowhere but the first.
    if (colour ? KindIgnoringCase(text) != nullptr : LooksShifted(text))
      message += ": a line seems to be missing above";
    if (name == kBackgroundField && EqualsIgnoringCase(text, "Transparent"))
      message += " (did you mean 'Transparent'? it is written exactly so)";
    throw ELocatedError("", line, message);
  }
}

std::string ExpandLineBreaks(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (char c : caption) {
    if (c == '|') out += "\r\n";
    else out += c;
  }
  return out;
}

// Character height in pixels for a size in points at 96 pixels per inch.
int PixelHeightForPoints(int32_t points) {
  const int64_t scaled = int64_t{points} * 96;
  return static_cast<int>(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
}

TBitmapPtr NewCaptionBitmap(const TMenuWidget& w) {
  const int width = std::max(w.Width, 0), height = std::max(w.Height, 0);
  if (int64_t{width} * height > kMaxCaptionPixels) {
    throw EError("Text widget of " + std::to_string(w.Width) + " x " + std::to_string(w.Height) +
                 " pixels is too large");
  }
  ChargeMemory(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint32_t));
  return std::make_shared<TBitmap>(width, height, 0u);
}

// Paints the backdrop and the caption into a bitmap that is already stored in
// the widget, so that a conversion error leaves it there as loaded so far.
void RenderCaption(TBitmap& image, const TMenuWidget& w, const TMenus& menu,
                   const TCaptionLines& lines, bool bold) {
  TTextStyle style;
  style.FaceName = lines.FaceName;
  style.PixelHeight = PixelHeightForPoints(
      OnLine(lines.SizeLine, "the font size", lines.Size, [&] { return StrToInt(lines.Size); }));
  style.Color = ColorToPixel(
      OnLine(lines.ColorLine, "the font colour", lines.Color, [&] { return StringToColor(lines.Color); }));
  if (lines.Background == "Transparent") {
    // The background as the renderer draws it: one with alpha lies over
    // black, which the new caption image already is.
    if (menu.Background) DrawRect(image, 0, 0, *menu.Background, w.X, w.Y, w.Width, w.Height);
  } else {
    const uint32_t fill = ColorToPixel(OnLine(lines.BackgroundLine, kBackgroundField, lines.Background,
                                              [&] { return StringToColor(lines.Background); }));
    std::fill(image.Pixels.begin(), image.Pixels.end(), fill);
  }
  style.Bold = bold;
  DrawCaption(image, style, lines.Caption);
}

// An integer line of a field. Text read past the end of the file fails with
// the record's place and says so.
int32_t IntegerLine(TLineReader& reader, const char* field, int32_t recordLine, const std::string& kind) {
  const std::string text = reader.ReadWholeLine();
  try {
    return OnLine(reader.LastLine(), field, text, [&] { return StrToInt(text); });
  } catch (const ELocatedError& e) {
    if (!reader.LastReadPastEnd()) throw;
    std::string message = std::string(e.what()) + ": the file ends inside this text widget";
    if (kind.empty()) message += " (an empty line after the last record starts a new one)";
    throw ELocatedError("", recordLine, message, true);
  }
}

// Lines 1 to 12 of a record, up to its closing line.
void ReadRecord(TLineReader& reader, TMenus& menu, TWidgetSource* source,
                const TReadWarnings& warnings) {
  // Appended first: a record that fails stays with what was set before.
  TMenuWidget& w = menu.Widgets.emplace_back();
  w.KindText = reader.ReadTextLine();
  w.Kind = KindOf(w.KindText);
  const int32_t kindLine = reader.LastLine();
  const int32_t x = IntegerLine(reader, "X", kindLine, w.KindText);
  const int32_t rectLine = reader.LastLine();
  const int32_t y = IntegerLine(reader, "Y", kindLine, w.KindText);
  const int32_t width = IntegerLine(reader, "Width", kindLine, w.KindText);
  const int32_t height = IntegerLine(reader, "Height", kindLine, w.KindText);
  TCaptionLines lines;
  lines.Background = reader.ReadTextLine();
  lines.BackgroundLine = reader.LastLine();
  lines.FaceName = reader.ReadTextLine();
  lines.FaceLine = reader.LastLine();
  lines.Size = reader.ReadTextLine();
  lines.SizeLine = reader.LastLine();
  lines.Color = reader.ReadTextLine();
  lines.ColorLine = reader.LastLine();
  w.Caption = reader.ReadWholeLine();
  lines.Caption = ExpandLineBreaks(w.Caption);
  const int32_t captionLine = reader.LastLine();
  const std::string command = reader.ReadWholeLine();
  const int32_t commandLine = reader.LastLine();
  if (CutToCharacters(command, 255).size() < command.size()) {
    warnings.Warn(commandLine, "the command is longer than 255 characters: only the first 255 are read");
  }
  if (w.Kind == TWidgetKind::Button) {
    const int32_t key = reader.ReadNumberLine("HotKey");
    warnings.Rest(reader, "HotKey", key);
    if (!reader.IsUtf8()) warnings.Byte(reader, "HotKey", key);
    w.HotKey = reader.HotKeyOf(key);
  }
  const int32_t hotKeyLine = w.Kind == TWidgetKind::Button ? reader.LastLine() : 0;

  w.X = x;
  w.Y = y;
  w.Width = width;
  w.Height = height;
  w.Tag = 0;
  w.Normal = OnLine(rectLine, [&] { return NewCaptionBitmap(w); });
  RenderCaption(*w.Normal, w, menu, lines, false);
  if (w.Kind == TWidgetKind::Picture) {
    w.Hover = w.Normal;
  } else {
    w.Hover = NewCaptionBitmap(w);
    RenderCaption(*w.Hover, w, menu, lines, true);
  }
  w.Command = ShortString(command);
  w.Frame = 0;
  if (source) {
    *source = TWidgetSource{true,           kindLine,       rectLine,       0,
                            0,              commandLine,    hotKeyLine,     lines.FaceLine,
                            lines.FaceName, lines.BackgroundLine,
                            lines.Background == "Transparent",
                            captionLine,    lines.Caption,
                            PixelHeightForPoints(StrToInt(lines.Size))};
  }
}

void ReadRecords(TLineReader& reader, TMenus& menu, const std::string& nameAsWritten,
                 const std::string& shown, std::vector<TWidgetSource>* sources,
                 TDiagnosticSink* sink) {
  const TReadWarnings warnings(sink, shown);
  warnings.Encoding(reader);
  std::string closing;  // the closing line of the record before, and its line
  int32_t closingLine = 0;
  do {
    TWidgetSource source;
    const int32_t kindLine = reader.NextLine();
    try {
      ReadRecordAt(shown, nameAsWritten, reader, "text widget",
                   [&] { ReadRecord(reader, menu, sources ? &source : nullptr, warnings); });
    } catch (const ELocatedError& e) {
      // A record a line short takes the next record's kind as its closing
      // line, and the next record reads every line one off.
      if (closing.find_first_not_of(" \t") == std::string::npos || e.Line == closingLine) throw;
      throw ELocatedError(e.File, closingLine,
                          WithoutShiftHint(e.what()) + " (line " + std::to_string(e.Line) +
                              "): a line seems to be missing above, as this line, '" + closing +
                              "', was read as the closing line of the record before",
                          e.CutShort);
    }
    const TMenuWidget& w = menu.Widgets.back();
    if (w.Kind == TWidgetKind::Unknown) warnings.Kind(kindLine, w.KindText);
    if (sources) sources->push_back(std::move(source));
    closing.clear();
    try {
      closing = reader.ReadWholeLine();  // the closing line, which the last record may leave out
      closingLine = reader.LastLine();
      // A start ignores what the closing line holds; with speech, "Say:"
      // there gives the widget words of its own.
      if (auto label = SpokenLabelIn(closing)) menu.Widgets.back().SpokenLabel = *std::move(label);
    } catch (const EEndOfFile&) {
    }
  } while (!reader.Eof());
}

}  // namespace

void LoadTextWidgetsFrom(TLineReader& reader, int32_t menuIndex, const std::string& fileName) {
  ReadRecords(reader, Menus[static_cast<size_t>(menuIndex)], fileName, fileName, nullptr, nullptr);
}

void LoadTextWidgetsFromBytes(TMenus& menu, std::string bytes, const std::string& shown,
                              std::vector<TWidgetSource>* sources, TDiagnosticSink* sink) {
  TLineReader reader(std::move(bytes));
  ReadRecords(reader, menu, shown, shown, sources, sink);
}

bool LoadTextWidgetsInto(TMenus& menu, const std::string& fileName,
                         std::vector<TWidgetSource>* sources, TDiagnosticSink* sink) {
  const std::string path = MapDataPath(fileName);
  std::optional<std::string> bytes;
  try {
    bytes = ReadOptionalDataFile(path, fileName);
  } catch (const EError& e) {
    throw ELocatedError(path, 0, e.what());
  }
  if (!bytes) return false;
  TLineReader reader(*std::move(bytes));
  ReadRecords(reader, menu, fileName, path, sources, sink);
  return true;
}

void LoadTextWidgets(const std::string& fileName, int32_t menuIndex) {
  LoadTextWidgetsInto(Menus[static_cast<size_t>(menuIndex)], fileName, nullptr, nullptr);
}
