// The model's globals. Bitmaps are shared pointers, so a bitmap that a text
// picture uses for both images is released once.
#include "menu/model.h"

#include "menu/focus.h"
#include "menu/renderer.h"

std::vector<TMenus> Menus;
int32_t CurrentMenu = 0;
int32_t MainMenuIndex = 0;
int32_t LastMenu = 0;

TWidgetKind KindOf(std::string_view text) {
  if (text == "button") return TWidgetKind::Button;
  if (text == "checkbox") return TWidgetKind::Checkbox;
  if (text == "picture") return TWidgetKind::Picture;
  if (text == "scrollbar") return TWidgetKind::Scrollbar;
  return TWidgetKind::Unknown;
}

void FreeMenus() {
  Menus.clear();
  Menus.shrink_to_fit();
  // New bitmaps may come at the addresses of the old ones.
  ForgetRenderedFrame();
}

void UseMenuSet(TMenuSet&& set) {
  Menus = std::move(set.Menus);
  MainMenuIndex = set.MainMenuIndex;
  CurrentMenu = set.MainMenuIndex;
  ForgetRenderedFrame();
}

void ResetMenuState() {
  FreeMenus();
  CurrentMenu = 0;
  MainMenuIndex = 0;
  LastMenu = 0;
  FocusedWidget = -1;
  ResetRendererState();
}

std::string DescribeMenuState() {
  return "menu.Menus=" + std::to_string(Menus.size()) + "\n" +
         "menu.CurrentMenu=" + std::to_string(CurrentMenu) + "\n" +
         "menu.MainMenuIndex=" + std::to_string(MainMenuIndex) + "\n" +
         "menu.LastMenu=" + std::to_string(LastMenu) + "\n" +
         "menu.FocusedWidget=" + std::to_string(FocusedWidget) + "\n" + DescribeRendererState();
}
