// What the demo generator writes: 24-bit bitmaps (through the program's
// image writer), CR LF text files, and the menus that become the menu script
// and each menu's caption file, written by the tests' own record writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo_canvas.h"
#include "formats/bitmap.h"
#include "support/menu_records.h"

namespace demo {

namespace fs = std::filesystem;

inline void SaveBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The image as the program's bitmaps hold it, for the shared image writer.
inline TBitmap ToBitmap(const Image& img) {
  TBitmap out(img.width, img.height);
  for (size_t i = 0; i < out.Pixels.size(); ++i)
    out.Pixels[i] = MakePixel(img.rgb[3 * i], img.rgb[3 * i + 1], img.rgb[3 * i + 2]);
  return out;
}

// A text file built line by line, every line ended by CR LF.
class TextFile {
 public:
  void Line(std::string_view text) {
    bytes_ += text;
    bytes_ += "\r\n";
  }
  void Number(int value) { Line(std::to_string(value)); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A colour as the data files write it: $00BBGGRR.
inline std::string ColourText(uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "$00";
  for (int shift : {0, 8, 16}) {  // blue, green, red in that order
    const uint32_t v = (rgb >> shift) & 0xFF;
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

// A widget of the menu script, drawn from bitmap files.
struct ImageWidget {
  std::string kind;
  Rect rect;  // rect.w is the width of one frame
  std::string normal, hover;
  int frameDelay = 3;
  std::string command;
  int tag = 0;
  int hotKey = 0;  // written for buttons only
};

struct Font {
  std::string face = "Arial";
  int points = 12;
  uint32_t color = 0xFFFFFF;
};

// A widget of a menu's caption file, rendered from text when the menu loads.
// The caption is UTF-8 in a menu whose file is UTF-8, else Windows-1252.
struct TextWidget {
  std::string kind;
  Rect rect;
  Font font;
  std::string caption;  // '|' breaks the line
  std::string command;
  int hotKey = 0;  // written for buttons only
  std::string background = "Transparent";
};

struct Menu {
  explicit Menu(std::string menuName) : name(std::move(menuName)) {}

  std::string name;
  std::string background;
  std::string checkOn, checkOff;  // empty: the menu has no checkboxes
  std::string enterCommand;
  bool utf8 = false;  // its caption file is UTF-8 with the byte-order mark, else Windows-1252
  std::vector<ImageWidget> images;
  std::vector<TextWidget> texts;
  // Spoken labels of image widgets without a caption, by widget number,
  // written after their tags.
  std::map<int, std::string> says;

  // Returns the widget's number as the tag commands count it. Script
  // widgets come first and keep their numbers; captions follow them all.
  int Add(ImageWidget w) {
    images.push_back(std::move(w));
    return static_cast<int>(images.size()) - 1;
  }
  void Add(TextWidget w) { texts.push_back(std::move(w)); }
};

// A button's hotkey line; other kinds have none.
inline std::optional<std::string> HotKeyLine(const std::string& kind, int hotKey) {
  if (kind != "button") return std::nullopt;
  return std::to_string(hotKey);
}

inline std::string ScriptText(const std::vector<Menu>& menus) {
  std::vector<TMenuRecord> records;
  for (const Menu& m : menus) {
    TMenuRecord& record = records.emplace_back(
        TMenuRecord{m.name, m.background, m.checkOn, m.checkOff, m.enterCommand});
    for (size_t i = 0; i < m.images.size(); ++i) {
      const ImageWidget& w = m.images[i];
      const auto say = m.says.find(static_cast<int>(i));
      record.Widgets.push_back(
          {w.kind, std::to_string(w.rect.x), std::to_string(w.rect.y), std::to_string(w.rect.w),
           std::to_string(w.rect.h), w.normal, w.hover, std::to_string(w.frameDelay), w.command,
           std::to_string(w.tag) + (say == m.says.end() ? "" : " Say: " + say->second),
           HotKeyLine(w.kind, w.hotKey)});
    }
  }
  return ::ScriptText(records);
}

inline std::string CaptionFileText(const Menu& m) {
  std::vector<TCaptionRecord> records;
  for (const TextWidget& w : m.texts) {
    records.push_back({w.kind, std::to_string(w.rect.x), std::to_string(w.rect.y),
                       std::to_string(w.rect.w), std::to_string(w.rect.h), w.background,
                       w.font.face, std::to_string(w.font.points), ColourText(w.font.color),
                       w.caption, w.command, HotKeyLine(w.kind, w.hotKey)});
  }
  return (m.utf8 ? "\xEF\xBB\xBF" : "") + ::CaptionFileText(records);
}

}  // namespace demo
