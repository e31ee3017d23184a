// Text widgets: caption widgets rendered once at load time from a font, a
// size, colours and a text, appended behind a menu's script widgets. A record
// is thirteen lines; the hotkey line exists only for a "button".
#include <optional>
#include <string>

#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "platform/colors.h"
#include "platform/data_file.h"
#include "platform/errors.h"
#include "platform/int_text.h"
#include "platform/memory_budget.h"
#include "platform/paths.h"
#include "platform/text_render.h"

namespace {

// A caption image larger than this is a data error rather than an allocation
// that could take the machine's memory.
constexpr int64_t kMaxCaptionPixels = int64_t{1} << 26;

// Lines 6 to 10 of a record, kept as text until the caption is rendered,
// where their conversions happen in the order the images need them.
struct TCaptionLines {
  std::string Background;
  std::string FaceName;
  std::string Size;
  std::string Color;
  std::string Caption;
};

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
  style.PixelHeight = PixelHeightForPoints(StrToInt(lines.Size));
  style.Color = ColorToPixel(StringToColor(lines.Color));
  if (lines.Background == "Transparent") {
    // The background as the renderer draws it: one with alpha lies over
    // black, which the new caption image already is.
    if (menu.Background) DrawRect(image, 0, 0, *menu.Background, w.X, w.Y, w.Width, w.Height);
  } else {
    const uint32_t fill = ColorToPixel(StringToColor(lines.Background));
    std::fill(image.Pixels.begin(), image.Pixels.end(), fill);
  }
  style.Bold = bold;
  DrawCaption(image, style, lines.Caption);
}

void ReadRecord(TLineReader& reader, TMenus& menu) {
  // Appended first: a record that fails stays with what was set before.
  TMenuWidget& w = menu.Widgets.emplace_back();
  w.Kind = reader.ReadTextLine();
  const int32_t x = StrToInt(reader.ReadWholeLine());
  const int32_t y = StrToInt(reader.ReadWholeLine());
  const int32_t width = StrToInt(reader.ReadWholeLine());
  const int32_t height = StrToInt(reader.ReadWholeLine());
  TCaptionLines lines;
  lines.Background = reader.ReadTextLine();
  lines.FaceName = reader.ReadTextLine();
  lines.Size = reader.ReadTextLine();
  lines.Color = reader.ReadTextLine();
  lines.Caption = ExpandLineBreaks(reader.ReadWholeLine());
  const std::string command = reader.ReadWholeLine();
  if (w.Kind == "button") w.HotKey = static_cast<uint8_t>(reader.ReadNumberLine());

  w.X = x;
  w.Y = y;
  w.Width = width;
  w.Height = height;
  w.Tag = 0;
  w.Normal = NewCaptionBitmap(w);
  RenderCaption(*w.Normal, w, menu, lines, false);
  if (w.Kind == "picture") {
    w.Hover = w.Normal;
  } else {
    w.Hover = NewCaptionBitmap(w);
    RenderCaption(*w.Hover, w, menu, lines, true);
  }
  w.Command = ShortString(command);
  w.Frame = 0;
  reader.ReadWholeLine();  // the closing line
}

}  // namespace

void LoadTextWidgetsFrom(TLineReader& reader, int32_t menuIndex, const std::string& fileName) {
  TMenus& menu = Menus[static_cast<size_t>(menuIndex)];
  try {
    do {
      ReadRecord(reader, menu);
    } while (!reader.Eof());
  } catch (const std::bad_alloc& e) {
    ThrowNotEnoughMemory(fileName, e);
  }
}

void LoadTextWidgets(const std::string& fileName, int32_t menuIndex) {
  std::optional<std::string> bytes = ReadOptionalDataFile(MapDataPath(fileName), fileName);
  if (!bytes) return;
  TLineReader reader(*std::move(bytes));
  LoadTextWidgetsFrom(reader, menuIndex, fileName);
}
