// The menu model: every menu of the script with its background, checkbox
// marks, entry command and widgets. Plain data; the loaders fill it, the
// renderer, pointer tracking and commands read and change it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"

struct TMenuWidget {
  std::string Kind;  // "button", "checkbox", "picture", "scrollbar" or anything else
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;   // also the width of one animation frame
  int32_t Height = 0;
  TBitmapPtr Normal;   // strip of frames (a scrollbar: a sheet of its parts)
  TBitmapPtr Hover;    // same layout; a text picture shares Normal's bitmap
  bool Checked = false;
  bool Hovered = false;
  uint8_t Tag = 0;
  std::string Command;
  double Frame = 0;
  uint8_t FrameDelay = 0;
  uint8_t HotKey = 0;
};

struct TMenus {
  std::string Name;
  TBitmapPtr Background;
  std::string EnterCommand;
  std::vector<TMenuWidget> Widgets;
  TBitmapPtr CheckOn;
  TBitmapPtr CheckOff;
  std::string CheckOnFile;
  std::string CheckOffFile;
};

extern std::vector<TMenus> Menus;
extern int32_t CurrentMenu;
extern int32_t MainMenuIndex;
extern int32_t LastMenu;

// Empties the model; every bitmap is released once.
void FreeMenus();
