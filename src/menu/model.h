// The menu model: every menu of the script with its background, checkbox
// marks, entry command and widgets. Plain data; the loaders fill it, the
// renderer, pointer tracking and commands read and change it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"

// What the renderer last drew of a widget: everything its drawing depends
// on besides the bitmaps' pixels, which never change once loaded.
struct TDrawnWidget {
  const TBitmap* Strip = nullptr;
  const TBitmap* Normal = nullptr;
  double Frame = -1;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  uint8_t Tag = 0;
  bool Checked = false;
  int Kind = -1;

  bool operator==(const TDrawnWidget&) const = default;
};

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
  TDrawnWidget Drawn;  // kept by the renderer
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
