// Centres are compared in doubled coordinates (2x + width), which keeps them
// whole numbers.
#include "menu/focus.h"

#include <algorithm>
#include <limits>

#include "engine/engine.h"
#include "menu/interaction.h"

int32_t FocusedWidget = -1;

namespace {

constexpr int kScrollStep = 16;

bool Focusable(const TMenuWidget& w) {
  return w.Kind == TWidgetKind::Button || w.Kind == TWidgetKind::Checkbox ||
         w.Kind == TWidgetKind::Scrollbar;
}

int64_t CentreX2(const TMenuWidget& w) { return 2 * int64_t{w.X} + w.Width; }
int64_t CentreY2(const TMenuWidget& w) { return 2 * int64_t{w.Y} + w.Height; }

// The focused widget of the current menu, or null.
TMenuWidget* Focused() { return WidgetAt(CurrentMenu, FocusedWidget); }

}  // namespace

int32_t NextFocus(const std::vector<TMenuWidget>& widgets, int32_t from, TNavigation direction) {
  int32_t best = -1;
  int64_t bestScore = std::numeric_limits<int64_t>::max();
  const bool start = from < 0 || static_cast<size_t>(from) >= widgets.size();
  for (size_t i = 0; i < widgets.size(); ++i) {
    const TMenuWidget& w = widgets[i];
    if (!Focusable(w) || static_cast<int32_t>(i) == from) continue;
    int64_t score = 0;
    if (start) {
      score = CentreX2(w) + CentreY2(w);
    } else {
      const TMenuWidget& f = widgets[static_cast<size_t>(from)];
      const int64_t dx = CentreX2(w) - CentreX2(f), dy = CentreY2(w) - CentreY2(f);
      int64_t along = 0, across = 0;
      switch (direction) {
        case TNavigation::Left: along = -dx, across = dy; break;
        case TNavigation::Right: along = dx, across = dy; break;
        case TNavigation::Up: along = -dy, across = dx; break;
        case TNavigation::Down: along = dy, across = dx; break;
      }
      if (along <= 0) continue;
      score = along + 2 * (across < 0 ? -across : across);
    }
    if (score < bestScore) {  // strictly: the lower index keeps a tie
      bestScore = score;
      best = static_cast<int32_t>(i);
    }
  }
  return best;
}

void MoveFocus(TNavigation direction) {
  if (RunState != kRunMenu) return;
  const TMenus* menu = MenuAt(CurrentMenu);
  if (!menu) return;
  TMenuWidget* focused = Focused();
  if (focused && focused->Kind == TWidgetKind::Scrollbar &&
      (direction == TNavigation::Left || direction == TNavigation::Right)) {
    const int value = focused->Tag + (direction == TNavigation::Left ? -kScrollStep : kScrollStep);
    focused->Tag = static_cast<uint8_t>(std::clamp(value, 0, 255));
    return;
  }
  const int32_t next = NextFocus(menu->Widgets, focused ? FocusedWidget : -1, direction);
  if (next >= 0) FocusedWidget = next;
}

bool ActivateFocus() {
  const TMenuWidget* focused = Focused();
  if (!focused) return false;
  // Nothing of the menus is touched after the command.
  if (RunState == kRunMenu && focused->Kind != TWidgetKind::Scrollbar)
    (void)RunWidgetCommand(CurrentMenu, FocusedWidget);
  return true;
}
