// Widget commands: whole-command keywords match exactly; prefix keywords end
// with a colon and the rest, untrimmed, is the argument. Anything else is a
// menu name. A command that enters a menu ends with it and hands on what
// EnterMenu says of the menus, since a wait inside it may have shut the
// system down.
#include <string>

#include "engine/engine.h"
#include "menu/command_words.h"
#include "menu/interaction.h"
#include "menu/launch.h"
#include "menu/model.h"
#include "formats/int_text.h"
#include "seams/seams.h"

namespace {

// Tag commands name widgets of the same menu; other numbers are ignored.
uint8_t* TagOf(int32_t menuIndex, int32_t widgetIndex) {
  TMenuWidget* w = WidgetAt(menuIndex, widgetIndex);
  return w ? &w->Tag : nullptr;
}

TMenusAfter NavigateByName(const TMenuWidget& w, const std::string& name) {
  if (w.Tag != 0) return TMenusAfter::Same;
  const int32_t target = FindMenu(Menus, name);
  if (target < 0) return TMenusAfter::Same;
  return EnterMenu(target);
}

void GateOnAllTags(int32_t menuIndex, TMenuWidget& w) {
  w.Tag = 0;
  for (const auto& other : Menus[static_cast<size_t>(menuIndex)].Widgets) {
    if (other.Tag != 0) {
      w.Tag = 1;
      return;
    }
  }
}

enum class TTagChange { Off, On, Swap };

void SetTag(int32_t menuIndex, const std::string& argument, TTagChange change) {
  uint8_t* tag = TagOf(menuIndex, StrToInt(argument));
  if (!tag) return;
  switch (change) {
    case TTagChange::Off: *tag = 0; break;
    case TTagChange::On: *tag = 1; break;
    case TTagChange::Swap: *tag = *tag == 0 ? 1 : 0; break;
  }
}

}  // namespace

TMenusAfter RunWidgetCommand(int32_t menuIndex, int32_t widgetIndex) {
  MouseDown = false;
  TMenuWidget* clicked = WidgetAt(menuIndex, widgetIndex);
  if (!clicked) return TMenusAfter::Same;
  TMenuWidget& w = *clicked;
  const TCommand command = ParseWidgetCommand(w.Command);
  if (w.Kind == TWidgetKind::Checkbox) w.Checked = !w.Checked;
  else if (w.Kind != TWidgetKind::Button) return TMenusAfter::Same;

  if (RunMusicCommand(command)) return TMenusAfter::Same;
  switch (command.Kind) {
    case TCommandKind::Exit: RunState = kRunExit; break;
    case TCommandKind::BackToGame: RunState = kRunBackToGame; break;
    case TCommandKind::ExecAndClose:
      Platform().Shell->Open(command.Argument);
      RunState = kRunExit;
      break;
    case TCommandKind::Exec: Platform().Shell->Open(command.Argument); break;
    case TCommandKind::ExecAndReturn: return ExecAndReturn(command.Argument);
    case TCommandKind::SetMyTag: w.Tag = static_cast<uint8_t>(StrToInt(command.Argument)); break;
    case TCommandKind::OffTag: SetTag(menuIndex, command.Argument, TTagChange::Off); break;
    case TCommandKind::OnTag: SetTag(menuIndex, command.Argument, TTagChange::On); break;
    case TCommandKind::SwapTag: SetTag(menuIndex, command.Argument, TTagChange::Swap); break;
    case TCommandKind::PreviousMenu: return EnterMenu(LastMenu);
    case TCommandKind::GoToIfAllTags:
      GateOnAllTags(menuIndex, w);
      return NavigateByName(w, command.Argument);
    default: return NavigateByName(w, command.Argument);
  }
  return TMenusAfter::Same;
}
