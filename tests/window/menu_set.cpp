/*
 * Writes a menu set as the files a run of the program reads, and builds functions giving the
 * colour expected at a pixel. WriteMenuSet and MenuPicture work from the same widget rectangles,
 * so a change to how one places widgets must be matched in the other. MenuPicture's result fits
 * into Placed, whose result is the scene a session compares with the screen. Nothing is kept
 * between calls.
 */
#include "window/menu_set.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "support/fixtures.h"
#include "support/menu_records.h"

namespace window_test {

namespace {

// $00BBGGRR, low byte red.
std::string ColorText(TRgb c) {
  char text[16];
  // TRgb holds red in its high byte, so the lowest byte, blue, is printed first: 0x112233 becomes
  // $00332211.
  std::snprintf(text, sizeof text, "$00%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return text;
}

}  // namespace

const TMenu& TMenuSet::Menu(const std::string& name) const {
  // The reference points into menus and is valid only until that vector changes; of two menus with
  // one name the first is found.
  for (const TMenu& m : menus)
    if (m.name == name) return m;
  throw std::logic_error("no menu " + name + " in the set");
}

void WriteMenuSet(const std::string& folder, const TMenuSet& set) {
  const std::string eol = "\r\n";
  if (set.writeConfig) {
    WriteFile(folder + "/config.cfg",
          "[PARAMS]" + eol + "ScreenWidth=" + std::to_string(set.width) + eol +
              "ScreenHeight=" + std::to_string(set.height) + eol +
              "FullScreen=" + (set.fullScreen ? "1" : "0") + eol +
              "MaxScreen=" + (set.maxScreen ? "1" : "0") + eol +
              "FitScreen=" + (set.fitScreen ? "1" : "0") + eol +
              "BackgroundColor=" + ColorText(set.windowColor) + eol + "Title=Window test" + eol +
              set.moreConfig);
  }
  std::vector<TMenuRecord> script;
  for (const TMenu& menu : set.menus) {
    const std::string back = menu.name + "_back.bmp";
    WriteBmp24(folder + "/" + back, set.width, set.height, menu.background);
    // The reference holds for this round only: the next emplace_back may move the records.
    TMenuRecord& record = script.emplace_back(TMenuRecord{menu.name, back, "", "", menu.entry});
    for (size_t i = 0; i < menu.widgets.size(); ++i) {
      const TWidget& w = menu.widgets[i];
      const std::string stem = menu.name + "_" + std::to_string(i);
      if (w.frames.empty()) {
        WriteBmp24(folder + "/" + stem + "_normal.bmp", w.w, w.h, w.normal);
        WriteBmp24(folder + "/" + stem + "_hover.bmp", w.w, w.h, w.hover);
      } else {
        // With frames 10 wide and three of them the strip is 30 wide, and x = 25 falls in frame 2.
        const auto strip = [&w](int x, int) { return w.frames[static_cast<size_t>(x / w.w)]; };
        const int width = w.w * static_cast<int>(w.frames.size());
        WriteBmp24(folder + "/" + stem + "_normal.bmp", width, w.h, strip);
        WriteBmp24(folder + "/" + stem + "_hover.bmp", width, w.h, strip);
      }
      record.Widgets.push_back({w.kind, std::to_string(w.x), std::to_string(w.y), std::to_string(w.w),
                                std::to_string(w.h), stem + "_normal.bmp", stem + "_hover.bmp",
                                std::to_string(w.frameDelay), w.command, "0",
                                w.kind == "button" ? std::optional(std::to_string(w.hotKey))
                                                   : std::nullopt});
    }
  }
  WriteFile(folder + "/menus.dat", ScriptText(script));
}

TPicture MenuPicture(const TMenu& menu, int hovered) {
  // The menu is captured by value, so the picture may outlive it.
  return [menu, hovered](int x, int y) {
    TRgb c = menu.background;
    for (size_t i = 0; i < menu.widgets.size(); ++i) {
      const TWidget& w = menu.widgets[i];
      // Right and bottom edges are exclusive: x = 10 with w = 5 covers 10 to 14. Where widgets
      // overlap, the later one wins.
      if (x >= w.x && x < w.x + w.w && y >= w.y && y < w.y + w.h)
        c = static_cast<int>(i) == hovered ? w.hover : w.normal;
    }
    return c;
  };
}

TScene Placed(TPicture picture, int width, int height, int left, int top, int scale, TRgb around) {
  return [picture = std::move(picture), width, height, left, top, scale, around](int x, int y) {
    // This must come before the division, which rounds towards zero: with scale 2, left - 1 would
    // otherwise land in column 0.
    if (x < left || y < top || x >= left + width * scale || y >= top + height * scale)
      return around;
    return picture((x - left) / scale, (y - top) / scale);
  };
}

}  // namespace window_test
