// Text widgets: caption widgets rendered once at load time from a font, a
// size, colours and a text, appended behind a menu's script widgets. A record
// is thirteen lines; the hotkey line exists only for a "button".
#include <optional>
#include <string>

#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "formats/colors.h"
#include "os/data_file.h"
#include "base/errors.h"
#include "formats/int_text.h"
#include "base/memory_budget.h"
#include "os/paths.h"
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

// Runs a conversion of a value read earlier; its error names that line.
template <typename Convert>
auto OnLine(int32_t line, Convert convert) {
  try {
    return convert();
  } catch (const EError& e) {
    throw ELocatedError("", line, e.what());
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
  style.PixelHeight = PixelHeightForPoints(OnLine(lines.SizeLine, [&] { return StrToInt(lines.Size); }));
  style.Color = ColorToPixel(OnLine(lines.ColorLine, [&] { return StringToColor(lines.Color); }));
  if (lines.Background == "Transparent") {
    // The background as the renderer draws it: one with alpha lies over
    // black, which the new caption image already is.
    if (menu.Background) DrawRect(image, 0, 0, *menu.Background, w.X, w.Y, w.Width, w.Height);
  } else {
    const uint32_t fill = ColorToPixel(
        OnLine(lines.BackgroundLine, [&] { return StringToColor(lines.Background); }));
    std::fill(image.Pixels.begin(), image.Pixels.end(), fill);
  }
  style.Bold = bold;
  DrawCaption(image, style, lines.Caption);
}

// Lines 1 to 12 of a record, up to its closing line.
void ReadRecord(TLineReader& reader, TMenus& menu, TWidgetSource* source) {
  // Appended first: a record that fails stays with what was set before.
  TMenuWidget& w = menu.Widgets.emplace_back();
  w.KindText = reader.ReadTextLine();
  w.Kind = KindOf(w.KindText);
  const int32_t kindLine = reader.LastLine();
  const int32_t x = StrToInt(reader.ReadWholeLine());
  const int32_t rectLine = reader.LastLine();
  const int32_t y = StrToInt(reader.ReadWholeLine());
  const int32_t width = StrToInt(reader.ReadWholeLine());
  const int32_t height = StrToInt(reader.ReadWholeLine());
  TCaptionLines lines;
  lines.Background = reader.ReadTextLine();
  lines.BackgroundLine = reader.LastLine();
  lines.FaceName = reader.ReadTextLine();
  lines.FaceLine = reader.LastLine();
  lines.Size = reader.ReadTextLine();
  lines.SizeLine = reader.LastLine();
  lines.Color = reader.ReadTextLine();
  lines.ColorLine = reader.LastLine();
  lines.Caption = ExpandLineBreaks(reader.ReadWholeLine());
  const std::string command = reader.ReadWholeLine();
  const int32_t commandLine = reader.LastLine();
  if (w.Kind == TWidgetKind::Button) w.HotKey = reader.ReadHotKeyLine();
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
    *source = TWidgetSource{true, kindLine, rectLine, 0, 0, commandLine, hotKeyLine,
                            lines.FaceLine, lines.FaceName};
  }
}

void ReadRecords(TLineReader& reader, TMenus& menu, const std::string& nameAsWritten,
                 const std::string& shown, std::vector<TWidgetSource>* sources) {
  do {
    TWidgetSource source;
    ReadRecordAt(shown, nameAsWritten, reader, "text widget",
                 [&] { ReadRecord(reader, menu, sources ? &source : nullptr); });
    if (sources) sources->push_back(std::move(source));
    try {
      reader.ReadWholeLine();  // the closing line, which the last record may leave out
    } catch (const EEndOfFile&) {
    }
  } while (!reader.Eof());
}

}  // namespace

void LoadTextWidgetsFrom(TLineReader& reader, int32_t menuIndex, const std::string& fileName) {
  ReadRecords(reader, Menus[static_cast<size_t>(menuIndex)], fileName, fileName, nullptr);
}

bool LoadTextWidgetsInto(TMenus& menu, const std::string& fileName, bool strictEnd,
                         std::vector<TWidgetSource>* sources) {
  const std::string path = MapDataPath(fileName);
  std::optional<std::string> bytes;
  try {
    bytes = ReadOptionalDataFile(path, fileName);
  } catch (const EError& e) {
    throw ELocatedError(path, 0, e.what());
  }
  if (!bytes) return false;
  TLineReader reader(*std::move(bytes));
  reader.SetStrictEnd(strictEnd);
  ReadRecords(reader, menu, fileName, path, sources);
  return true;
}

void LoadTextWidgets(const std::string& fileName, int32_t menuIndex) {
  LoadTextWidgetsInto(Menus[static_cast<size_t>(menuIndex)], fileName, false, nullptr);
}
