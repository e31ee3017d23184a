// The menu room's shared state as a whole: the model, the focus, the pointer
// and what the renderer last drew, put back as a process starts, and told as
// text.
#include <string>

#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/launch.h"
#include "menu/model.h"
#include "menu/renderer.h"
#include "menu/spoken_focus.h"

void ResetMenuState() {
  FreeMenus();
  CurrentMenu = 0;
  MainMenuIndex = 0;
  LastMenu = 0;
  MenusGeneration = 0;
  FocusedWidget = -1;
  MouseX = 0;
  MouseY = 0;
  MouseDown = false;
  ResetRendererState();
  ResetLaunchState();
  ResetSpokenFocusState();
}

std::string DescribeMenuState() {
  return "menu.Menus=" + std::to_string(Menus.size()) + "\n" +
         "menu.CurrentMenu=" + std::to_string(CurrentMenu) + "\n" +
         "menu.MainMenuIndex=" + std::to_string(MainMenuIndex) + "\n" +
         "menu.LastMenu=" + std::to_string(LastMenu) + "\n" +
         "menu.MenusGeneration=" + std::to_string(MenusGeneration) + "\n" +
         "menu.FocusedWidget=" + std::to_string(FocusedWidget) + "\n" +
         "menu.MouseX=" + std::to_string(MouseX) + "\n" +
         "menu.MouseY=" + std::to_string(MouseY) + "\n" +
         "menu.MouseDown=" + std::to_string(MouseDown) + "\n" +
         "menu.SteppedAside=" + std::to_string(SteppedAside()) + "\n" + DescribeRendererState() +
         DescribeSpokenFocusState();
}
