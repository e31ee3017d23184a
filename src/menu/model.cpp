// The model's globals. Bitmaps are shared pointers, so a bitmap that a text
// picture uses for both images is released once.
#include "menu/model.h"

// Keeps the menu set in use as globals and finds menus and widgets in it by index or name.
// FreeMenus and UseMenuSet change the set as a whole and move MenusGeneration on. Code that may
// wait notes that number first and asks MenusSince afterwards whether its pointers into Menus
// still hold.
std::vector<TMenus> Menus;
int32_t CurrentMenu = 0;
int32_t MainMenuIndex = 0;
int32_t LastMenu = 0;
uint32_t MenusGeneration = 0;

TWidgetKind KindOf(std::string_view text) {
  if (text == "button") return TWidgetKind::Button;
  if (text == "checkbox") return TWidgetKind::Checkbox;
  if (text == "picture") return TWidgetKind::Picture;
  if (text == "scrollbar") return TWidgetKind::Scrollbar;
  return TWidgetKind::Unknown;
}

const char* KindName(TWidgetKind kind) {
  switch (kind) {
    case TWidgetKind::Button: return "button";
    case TWidgetKind::Checkbox: return "checkbox";
    case TWidgetKind::Picture: return "picture";
    case TWidgetKind::Scrollbar: return "scrollbar";
    case TWidgetKind::Unknown: break;
  }
  return nullptr;
}

void FreeMenus() {
  Menus.clear();
  // clear alone keeps the vector's storage; this asks for it to be given back too.
  Menus.shrink_to_fit();
  // New bitmaps may come at the addresses of the old ones.
  ++MenusGeneration;
}

void UseMenuSet(TMenuSet&& set) {
  // The old menus go here, and with them every pointer MenuAt or WidgetAt gave out. LastMenu is
  // left as it was.
  Menus = std::move(set.Menus);
  MainMenuIndex = set.MainMenuIndex;
  CurrentMenu = set.MainMenuIndex;
  ++MenusGeneration;
}

int32_t FindMenu(const std::vector<TMenus>& menus, const std::string& name) {
  for (size_t i = 0; i < menus.size(); ++i) {
    if (menus[i].Name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t SameMenuIn(const std::vector<TMenus>& from, int32_t index, const std::vector<TMenus>& to) {
  if (index < 0 || static_cast<size_t>(index) >= from.size()) return -1;
  const std::string& name = from[static_cast<size_t>(index)].Name;
  size_t before = 0;  // menus of that name before it
  for (size_t i = 0; i < static_cast<size_t>(index); ++i) before += from[i].Name == name;
  int32_t first = -1;
  for (size_t i = 0; i < to.size(); ++i) {
    if (to[i].Name != name) continue;
    if (first < 0) first = static_cast<int32_t>(i);
    // Counts down the namesakes: for the second "A" of `from`, before is 1, so the first "A" in
    // `to` is passed over and the second returned. If `to` has just one, the loop runs out and
    // `first` is the answer.
    if (before-- == 0) return static_cast<int32_t>(i);
  }
  return first;
}

TMenus* MenuAt(int32_t menuIndex) {
  if (menuIndex < 0 || static_cast<size_t>(menuIndex) >= Menus.size()) return nullptr;
  return &Menus[static_cast<size_t>(menuIndex)];
}

TMenuWidget* WidgetAt(int32_t menuIndex, int32_t widgetIndex) {
  TMenus* menu = MenuAt(menuIndex);
  if (!menu || widgetIndex < 0 || static_cast<size_t>(widgetIndex) >= menu->Widgets.size())
    return nullptr;
  return &menu->Widgets[static_cast<size_t>(widgetIndex)];
}

TMenusAfter MenusSince(uint32_t generation) {
  // Compared for equality only, so the counter may wrap around without harm to the test.
  return generation == MenusGeneration ? TMenusAfter::Same : TMenusAfter::Replaced;
}
