// Menu entry: a menu's entry command controls the music, exits, or waits and
// moves on to the next menu of the script, whose own entry command runs in
// turn. Clicks during a wait may enter menus or exit; after a wait only the
// shared state is read again.
#include <string>

#include "engine/delay.h"
#include "engine/engine.h"
#include "menu/command_words.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "platform/int_text.h"

void EnterMenu(int32_t menuIndex) {
  LastMenu = CurrentMenu;
  int32_t next = menuIndex;
  while (next >= 0 && static_cast<size_t>(next) < Menus.size()) {
    CurrentMenu = next;
    std::string command = Menus[static_cast<size_t>(next)].EnterCommand;
    if (command.empty()) break;
    if (RunMusicCommand(command)) break;
    if (TakePrefix(command, "WaitAndGoToNext:")) {
      RunState = 0;
      Delay(StrToInt(command));
      if (RunState == 3) return;
      // The last menu has no next one: the chain stays on it.
      if (static_cast<size_t>(CurrentMenu) + 1 >= Menus.size()) break;
      next = CurrentMenu + 1;
      continue;
    }
    if (command.starts_with("Exit")) RunState = 3;
    break;
  }
  if (RunState == 0) RunState = 2;
}
