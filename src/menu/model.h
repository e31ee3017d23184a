// Implemented in model.cpp; ResetMenuState and DescribeMenuState in menu_state.cpp.
// The menu model: every menu of the script with its background, checkbox
// marks, entry command and widgets. Plain data; the loaders fill it, the
// renderer, pointer tracking and commands read and change it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bitmap.h"
#include "formats/damage.h"

// What a widget is, from the kind line of its record. A kind the data names
// that is none of these is Unknown, and the widget is still loaded: it reads
// no hotkey line, a text widget gets a bold hover image as a button does, it
// animates and takes the hover, a click on it is used up but runs nothing,
// it never takes the focus and draws nothing. The check still looks at its
// rectangle and its font, but not at its images or its command, and counts
// none of its pixels.
enum class TWidgetKind : uint8_t { Unknown, Button, Checkbox, Picture, Scrollbar };

// The kind a kind line names: "button", "checkbox", "picture" or "scrollbar",
// exactly so, case and spaces included; anything else is Unknown.
TWidgetKind KindOf(std::string_view text);
// The word a kind line writes for a kind; null for Unknown.
const char* KindName(TWidgetKind kind);

// How the renderer draws a widget: everything its pixels depend on besides
// the menu's marks and the bitmaps' pixels, which never change once loaded.
// What the widget's kind does not draw stays at its default, so that a
// change there (a button's tag, a scrollbar's frame, a hidden picture's
// hover) changes no look.
struct TWidgetLook {
  std::optional<TWidgetKind> Kind;  // none until the first drawing
  const TBitmap* Source = nullptr;  // the strip or sheet drawn; null when nothing is
  int32_t Frame = 0;                // of a strip: the frame shown
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  uint8_t Value = 0;                // of a scrollbar: its tag
  bool Checked = false;             // of a checkbox

  bool operator==(const TWidgetLook&) const = default;
};

// What the renderer last drew of a widget, and the parts of the back buffer
// the drawing covered: its image, and a checkbox's mark.
struct TDrawnWidget {
  TWidgetLook Look;
  TPixelRect Extent;
  TPixelRect MarkExtent;
};

struct TMenuWidget {
  TWidgetKind Kind = TWidgetKind::Unknown;
  std::string KindText;  // the kind line as the data wrote it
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
  // What the widget says when it is spoken of: a text widget's caption as
  // written ("|" for each line break), and the words an author gave it
  // after "Say:" (the script's Tag line, a text widget's closing line).
  std::string Caption;
  std::string SpokenLabel;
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

// Where a widget was read from: the lines of its fields. Kept by a load that
// reports to a diagnostics sink, for the checks that follow it.
struct TWidgetSource {
  bool InTextFile = false;  // the menu's text-widget file, else the script
  int32_t KindLine = 0;
  int32_t RectLine = 0;     // the X line
  int32_t NormalLine = 0;   // script widgets: the image lines
  int32_t HoverLine = 0;
  int32_t CommandLine = 0;
  int32_t HotKeyLine = 0;   // buttons only
  int32_t FaceLine = 0;     // text widgets: the font name
  std::string FaceName;
  int32_t BackgroundLine = 0;  // text widgets: the backdrop
  bool Transparent = false;    // a text widget's backdrop is a copy of the menu's background
  int32_t CaptionLine = 0;     // text widgets: the caption
  std::string Caption;         // as drawn (UTF-8, '|' made a line break)
  int32_t PixelHeight = 0;     // text widgets: the caption's character height
};

struct TMenuSource {
  int32_t NameLine = 0;
  int32_t EnterCommandLine = 0;
  int32_t CountLine = 0;
  std::string TextFile;  // the text-widget file as found, empty when there is none
  // One per widget read completely, index for index with the menu's
  // widgets; a record that failed has none.
  std::vector<TWidgetSource> Widgets;
  bool Complete = false;  // the menu's script entry and text-widget file were read to their end
};

// A whole menu set loaded apart from the globals, so that it can be looked
// at, or replace the running one only once it has loaded.
struct TMenuSet {
  std::vector<TMenus> Menus;
  int32_t MainMenuIndex = 0;  // the last menu named "MainMenu", else 0
  // Filled by a load that reports to a diagnostics sink.
  std::string ScriptFile;       // the script as found, relative to the menu set folder
  bool ScriptComplete = false;  // every menu the script counts was read
  std::vector<TMenuSource> Sources;  // index for index with Menus
};

extern std::vector<TMenus> Menus;
extern int32_t CurrentMenu;
extern int32_t MainMenuIndex;
extern int32_t LastMenu;
// Changes whenever the menus are freed or replaced, so that whoever
// remembers something of them knows to forget it.
extern uint32_t MenusGeneration;

// Empties the model; every bitmap is released once.
void FreeMenus();

// Makes a loaded set the model: its menus, its main menu, which is also the
// current one, as loading sets them.
void UseMenuSet(TMenuSet&& set);

// The first of the menus with that name (names compare exactly), or -1.
int32_t FindMenu(const std::vector<TMenus>& menus, const std::string& name);

// The menu of `to` that stands for from[index] once `from` has been
// replaced by `to`, by name: of the menus of that name, the one with as many
// of that name before it as in `from`, else the first of them. -1 when `to`
// has no menu of that name, or when index is none of `from`.
int32_t SameMenuIn(const std::vector<TMenus>& from, int32_t index, const std::vector<TMenus>& to);

// The menu of the model at an index, or null when there is none there.
TMenus* MenuAt(int32_t menuIndex);
// The widget at an index of a menu of the model, or null.
TMenuWidget* WidgetAt(int32_t menuIndex, int32_t widgetIndex);

// What became of the menus while a command ran. A command may wait, and a
// tick inside the wait may shut everything down (freeing the menus) or
// reload the set: after Replaced, every TMenus and TMenuWidget reference
// taken before the command is gone. Ignoring it does not compile cleanly.
enum class [[nodiscard]] TMenusAfter { Same, Replaced };

// Same while the model is the one MenusGeneration was `generation` for.
TMenusAfter MenusSince(uint32_t generation);

// Puts this room's shared state back as a process starts: no menus, menu 0
// current, main and last, no focus, the pointer at the origin with no press
// pending, nothing composed. A global added to this
// room belongs in this reset and in DescribeMenuState.
void ResetMenuState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeMenuState();
