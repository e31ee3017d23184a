// The menu script: a menu count, then per menu its name, background, checkbox
// marks, entry command and widgets, one value per line at a fixed place.
// Every image is loaded as soon as its line is read, so a bad image stops the
// load before the lines behind it.
#include "engine/config.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "platform/data_file.h"
#include "platform/errors.h"
#include "platform/memory_budget.h"
#include "platform/paths.h"
#include "platform/text_render.h"

namespace {

// Grows the model one record at a time instead of trusting a count from the
// file with a huge allocation up front; a script that ends early fails at its
// first missing image anyway.
constexpr int32_t kReserveLimit = 4096;

int32_t ReadCount(TLineReader& reader) {
  const int32_t count = reader.ReadNumberLine();
  if (count < 0) throw EError("Range check error");
  return count;
}

void ReadWidget(TLineReader& reader, TMenuWidget& w, TBitmapCache& cache) {
  w.Kind = reader.ReadTextLine();
  w.X = reader.ReadNumberLine();
  w.Y = reader.ReadNumberLine();
  w.Width = reader.ReadNumberLine();
  w.Height = reader.ReadNumberLine();
  w.Normal = LoadBitmapFile(reader.ReadTextLine(), &cache);
  w.Hover = LoadBitmapFile(reader.ReadTextLine(), &cache);
  w.FrameDelay = static_cast<uint8_t>(reader.ReadNumberLine());
  w.Command = reader.ReadTextLine();
  w.Tag = static_cast<uint8_t>(reader.ReadNumberLine());
  if (w.Kind == "button") w.HotKey = static_cast<uint8_t>(reader.ReadNumberLine());
  w.Hovered = false;
  w.Frame = 0;
}

void LoadMark(TLineReader& reader, TBitmapPtr& mark, std::string& markFile, TBitmapCache& cache) {
  const std::string name = reader.ReadTextLine();
  if (name.empty()) return;
  markFile = name;
  mark = LoadBitmapFile(name, &cache);
}

void ReadMenu(TLineReader& reader, int32_t index, TBitmapCache& cache) {
  TMenus& menu = Menus[static_cast<size_t>(index)];
  menu.Name = reader.ReadTextLine();
  menu.Background = LoadBitmapFile(reader.ReadTextLine(), &cache);
  LoadMark(reader, menu.CheckOn, menu.CheckOnFile, cache);
  LoadMark(reader, menu.CheckOff, menu.CheckOffFile, cache);
  menu.EnterCommand = reader.ReadTextLine();
  const int32_t count = ReadCount(reader);
  if (menu.Name == "MainMenu") {
    CurrentMenu = index;
    MainMenuIndex = index;
  }
  menu.Widgets.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  for (int32_t j = 0; j < count; ++j) {
    ReadWidget(reader, menu.Widgets.emplace_back(), cache);
  }
  LoadTextWidgets(TextWidgetFileName(Config.MenuFileName, menu.Name), index);
}

}  // namespace

std::string TextWidgetFileName(const std::string& menuFileName, const std::string& menuName) {
  // "/" separates as "\" does, so a script named with either finds its data.
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  const auto p = menuFileName.find_last_of("\\/:");
  std::string dir;
  if (p != std::string::npos) {
    dir = menuFileName.substr(0, p + 1);
    const bool keep = p == 0 || menuFileName[p - 1] == ':' || separator(menuFileName[p - 1]);
    if (separator(menuFileName[p]) && !keep) dir.pop_back();
  }
  return ShortString(dir + "\\data\\" + menuName + ".mn");
}

void LoadMenusFromBytes(std::string bytes) {
  TLineReader reader(std::move(bytes));
  const int32_t count = ReadCount(reader);
  Menus.clear();
  Menus.reserve(static_cast<size_t>(std::min(count, kReserveLimit)));
  CurrentMenu = 0;
  TBitmapCache cache;
  for (int32_t i = 0; i < count; ++i) {
    Menus.emplace_back();
    ReadMenu(reader, i, cache);
  }
}

void LoadMenus() {
  ClearMemoryCharges();
  const std::string name = Config.MenuFileName;
  try {
    LoadMenusFromBytes(ReadDataFile(MapDataPath(name), name));
  } catch (const std::bad_alloc& e) {
    // Images and text-widget files name themselves; what is left is the
    // script's own model.
    ThrowNotEnoughMemory(name, e);
  }
  // Every caption is drawn; the fonts are not needed again.
  ReleaseFonts();
}
