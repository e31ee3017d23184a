// What the demo generator writes: 24-bit bitmaps (through the program's
// image writer), CR LF text files, and the menu records that become the menu
// script and each menu's caption file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "demo_canvas.h"
#include "formats/bitmap.h"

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
  void Raw(std::string_view bytes) { bytes_ += bytes; }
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

inline std::string ScriptText(const std::vector<Menu>& menus) {
  TextFile f;
  f.Number(static_cast<int>(menus.size()));
  for (const Menu& m : menus) {
    f.Line(m.name);
    f.Line(m.background);
    f.Line(m.checkOn);
    f.Line(m.checkOff);
    f.Line(m.enterCommand);
    f.Number(static_cast<int>(m.images.size()));
    for (size_t i = 0; i < m.images.size(); ++i) {
      const ImageWidget& w = m.images[i];
      const auto say = m.says.find(static_cast<int>(i));
      f.Line(w.kind);
      f.Number(w.rect.x);
      f.Number(w.rect.y);
      f.Number(w.rect.w);
      f.Number(w.rect.h);
      f.Line(w.normal);
      f.Line(w.hover);
      f.Number(w.frameDelay);
      f.Line(w.command);
      f.Line(std::to_string(w.tag) + (say == m.says.end() ? "" : " Say: " + say->second));
      if (w.kind == "button") f.Number(w.hotKey);
    }
  }
  return f.Bytes();
}

inline std::string CaptionFileText(const Menu& m) {
  TextFile f;
  if (m.utf8) f.Raw("\xEF\xBB\xBF");
  for (const TextWidget& w : m.texts) {
    f.Line(w.kind);
    f.Number(w.rect.x);
    f.Number(w.rect.y);
    f.Number(w.rect.w);
    f.Number(w.rect.h);
    f.Line(w.background);
    f.Line(w.font.face);
    f.Number(w.font.points);
    f.Line(ColourText(w.font.color));
    f.Line(w.caption);
    f.Line(w.command);
    if (w.kind == "button") f.Number(w.hotKey);
    f.Line("");  // closes the record
  }
  return f.Bytes();
}

}  // namespace demo
