// Widget commands: whole-command keywords match exactly; prefix keywords end
// with a colon and the rest, untrimmed, is the argument. Anything else is a
// menu name. Nothing touches menu data after EnterMenu returns, since a wait
// inside it may have shut the system down.
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/music.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "platform/int_text.h"
#include "platform/seams.h"

namespace {

bool TakePrefix(std::string& command, std::string_view keyword) {
  if (!command.starts_with(keyword)) return false;
  command.erase(0, keyword.size());
  return true;
}

// Tag commands name widgets of the same menu; other numbers are ignored.
uint8_t* TagOf(int32_t menuIndex, int32_t widgetIndex) {
  auto& widgets = Menus[static_cast<size_t>(menuIndex)].Widgets;
  if (widgetIndex < 0 || static_cast<size_t>(widgetIndex) >= widgets.size()) return nullptr;
  return &widgets[static_cast<size_t>(widgetIndex)].Tag;
}

void NavigateByName(TMenuWidget& w, const std::string& name) {
  if (w.Tag != 0) return;
  for (size_t i = 0; i < Menus.size(); ++i) {
    if (Menus[i].Name == name) {
      EnterMenu(static_cast<int32_t>(i));
      return;
    }
  }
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

void SetTag(int32_t menuIndex, const std::string& argument, int mode) {
  const int32_t n = StrToInt(argument);
  uint8_t* tag = TagOf(menuIndex, n);
  if (!tag) return;
  if (mode == 0) *tag = 0;
  else if (mode == 1) *tag = 1;
  else *tag = *tag == 0 ? 1 : 0;
}

}  // namespace

void RunWidgetCommand(int32_t menuIndex, int32_t widgetIndex) {
  MouseDown = false;
  if (widgetIndex < 0 || menuIndex < 0 || static_cast<size_t>(menuIndex) >= Menus.size()) return;
  auto& widgets = Menus[static_cast<size_t>(menuIndex)].Widgets;
  if (static_cast<size_t>(widgetIndex) >= widgets.size()) return;
  TMenuWidget& w = widgets[static_cast<size_t>(widgetIndex)];
  std::string command = w.Command;
  if (w.Kind == "checkbox") w.Checked = !w.Checked;
  else if (w.Kind != "button") return;

  if (command == "Exit") RunState = 3;
  else if (command == "BackToGame") RunState = 1;
  else if (TakePrefix(command, "ExecAndClose:")) {
    Platform().Shell->Open(command);
    RunState = 3;
  } else if (TakePrefix(command, "Exec:")) Platform().Shell->Open(command);
  else if (command == "MusicStop") {
    RestartMusic();
    StopMusic();
  } else if (command == "MusicPause") StopMusic();
  else if (command == "MusicPlay") ResumeMusic();
  else if (TakePrefix(command, "PlayMusic:")) {
    LoadMusic(command, true);
    RestartMusic();
  } else if (TakePrefix(command, "PlayMusicOnce:")) {
    LoadMusic(command, false);
    RestartMusic();
  } else if (TakePrefix(command, "SetMyTag:")) w.Tag = static_cast<uint8_t>(StrToInt(command));
  else if (TakePrefix(command, "OffTag:")) SetTag(menuIndex, command, 0);
  else if (TakePrefix(command, "OnTag:")) SetTag(menuIndex, command, 1);
  else if (TakePrefix(command, "SwapTag:")) SetTag(menuIndex, command, 2);
  else if (command == "PreviousMenu") EnterMenu(LastMenu);
  else if (TakePrefix(command, "GoToIfAllTags=0:")) {
    GateOnAllTags(menuIndex, w);
    NavigateByName(w, command);
  } else NavigateByName(w, command);
}
