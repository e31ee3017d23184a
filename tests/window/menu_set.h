// Menu sets made in code from solid colours, written as a user's folder
// (config.cfg, menus.dat and the bitmaps, CR LF line ends), and the picture
// each menu must show, so every expected pixel is known without a reference
// image.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "window/session.h"

namespace window_test {

struct TWidget {
  std::string kind = "button";
  int x = 0, y = 0, w = 0, h = 0;
  TRgb normal = 0, hover = 0;
  std::string command;
  int hotKey = 0;  // written for buttons only
  // An animation: the frames' colours, each shown for frameDelay ticks; the
  // normal and hover images are then both this strip.
  std::vector<TRgb> frames = {};
  int frameDelay = 0;
};

struct TMenu {
  std::string name;
  TRgb background = 0;
  std::string entry;
  std::vector<TWidget> widgets;
};

struct TMenuSet {
  bool writeConfig = true;  // without it the program takes its defaults
  int width = 640, height = 480;
  bool fullScreen = false, maxScreen = false, fitScreen = false;
  TRgb windowColor = 0;
  std::string moreConfig;  // further lines of config.cfg, each ending in CR LF
  std::vector<TMenu> menus;

  const TMenu& Menu(const std::string& name) const;
};

// Writes the set into the folder, which must exist.
void WriteMenuSet(const std::string& folder, const TMenuSet& set);

// A menu's picture at picture coordinates: the background with the widgets
// on it, the hovered one (an index, or -1) showing its hover image.
using TPicture = std::function<TRgb(int x, int y)>;
TPicture MenuPicture(const TMenu& menu, int hovered = -1);

// The screen when a width x height picture is shown at (left, top), each of
// its pixels a scale x scale block, and `around` everywhere else.
TScene Placed(TPicture picture, int width, int height, int left, int top, int scale, TRgb around);

}  // namespace window_test
