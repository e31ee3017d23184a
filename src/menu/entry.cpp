// Menu entry: a menu's entry command controls the music, exits, or waits and
// moves on to the next menu of the script, whose own entry command runs in
// turn. Clicks during a wait may enter menus or exit; after a wait only the
// shared state is read again.
#include <string>

#include "engine/delay.h"
#include "engine/engine.h"
#include "menu/command_words.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "formats/int_text.h"

namespace {

// Runs the chain; returns false when an exit during a wait ended it, so that
// no menu data may be touched any more.
bool RunChain(int32_t menuIndex) {
  int32_t next = menuIndex;
  while (const TMenus* menu = MenuAt(next)) {
    CurrentMenu = next;
    const std::string& text = menu->EnterCommand;
    if (text.empty()) break;
    const TCommand command = ParseEntryCommand(text);
    if (RunMusicCommand(command)) break;
    if (command.Kind == TCommandKind::WaitAndGoToNext) {
      // A bad time is reported before the menu counts as waiting, and an
      // exit already asked for is kept.
      const int32_t wait = StrToInt(command.Argument);
      if (RunState != kRunExit) RunState = kRunEntryWaiting;
      Delay(wait);
      if (RunState == kRunExit) return false;
      // The last menu has no next one: the chain stays on it.
      if (static_cast<size_t>(CurrentMenu) + 1 >= Menus.size()) break;
      next = CurrentMenu + 1;
      continue;
    }
    if (command.Kind == TCommandKind::Exit) RunState = kRunExit;
    break;
  }
  return true;
}

}  // namespace

TMenusAfter EnterMenu(int32_t menuIndex) {
  const uint32_t held = MenusGeneration;
  LastMenu = CurrentMenu;
  FocusedWidget = -1;
  try {
    if (!RunChain(menuIndex)) return MenusSince(held);
  } catch (...) {
    // A chain that fails after an earlier wait leaves the menu usable.
    if (RunState == kRunEntryWaiting) RunState = kRunMenu;
    throw;
  }
  if (RunState == kRunEntryWaiting) RunState = kRunMenu;
  return MenusSince(held);
}
