// A place is a widget of a menu of one generation of the model: a reload or
// another menu is another place even at the same index. The arrows' focus
// wins over the pointer, as it does for the hover images.
#include "menu/spoken_focus.h"

#include "engine/config.h"
#include "engine/engine.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "seams/seams.h"

namespace {

struct TPlace {
  uint32_t Generation = 0;
  int32_t Menu = -1;
  int32_t Widget = -1;  // -1: no widget, the background

  bool operator==(const TPlace&) const = default;
};

TPlace gLastPlace;

bool Drawn(const TMenuWidget& w) {
  if (w.Kind == TWidgetKind::Unknown) return false;
  return w.Kind != TWidgetKind::Picture || w.Tag == 0;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string WordsOf(const TMenuWidget& w) {
  if (!Drawn(w)) return "";
  if (std::string label = Trimmed(w.SpokenLabel); !label.empty()) return label;
  std::string caption = w.Caption;
  for (char& c : caption) {
    if (c == '|' || c == '\r' || c == '\n') c = ' ';
  }
  return Trimmed(caption);
}

std::string WordsAt(const std::vector<TMenuWidget>& widgets, int64_t x, int64_t y, int64_t scale) {
  for (size_t i = widgets.size(); i-- > 0;) {
    if (!UnderPoint(widgets[i], x, y, scale)) continue;
    if (std::string words = WordsOf(widgets[i]); !words.empty()) return words;
  }
  return "";
}

std::string WordsOfStop(const std::vector<TMenuWidget>& widgets, size_t index) {
  if (index >= widgets.size()) return "";
  return WordsAt(widgets, CentreX2(widgets[index]), CentreY2(widgets[index]), kDoubled);
}

void SpeakChangedPlace() {
  if (!Config.Speak) return;
  const TMenus* menu = MenuAt(CurrentMenu);
  if (!menu) return;
  const auto& widgets = menu->Widgets;
  TPlace place{MenusGeneration, CurrentMenu, -1};
  const bool focused = FocusedWidget >= 0 && static_cast<size_t>(FocusedWidget) < widgets.size();
  if (focused) {
    place.Widget = FocusedWidget;
  } else if (MouseX != kPointerAway || MouseY != kPointerAway) {
    place.Widget = TopmostAt(widgets, MouseX, MouseY, Scale);
  }
  // The words are looked up only when the place changes, not every tick.
  if (place == gLastPlace) return;
  gLastPlace = place;
  if (place.Widget < 0) return;
  const auto stop = static_cast<size_t>(place.Widget);
  std::string words = focused ? WordsOfStop(widgets, stop) : WordsAt(widgets, MouseX, MouseY, Scale);
  // The edge of an image button beside its caption says the caption.
  if (words.empty() && !focused) words = WordsOfStop(widgets, stop);
  if (words.empty()) {
    Platform().Speech->Silence();
  } else {
    Platform().Speech->Say(words);
  }
}

void ResetSpokenFocusState() { gLastPlace = TPlace{}; }

std::string DescribeSpokenFocusState() {
  return "menu.SpokenPlace=" + std::to_string(gLastPlace.Generation) + "/" +
         std::to_string(gLastPlace.Menu) + "/" + std::to_string(gLastPlace.Widget) + "\n";
}
