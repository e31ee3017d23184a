// Centres are compared in doubled coordinates (2x + width), which keeps them
// whole numbers; a point in doubled coordinates lies under a widget as a
// pointer does under the widget shown twice as large.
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

// The topmost widget at a widget's centre: the one a click there hits.
int32_t HitAtCentre(const std::vector<TMenuWidget>& widgets, const TMenuWidget& w) {
  return TopmostAt(widgets, CentreX2(w), CentreY2(w), kDoubled);
}

bool TopmostAtOwnCentre(const std::vector<TMenuWidget>& widgets, size_t index) {
  return HitAtCentre(widgets, widgets[index]) == static_cast<int32_t>(index);
}

bool Overlap(const TMenuWidget& a, const TMenuWidget& b) {
  return int64_t{a.X} < int64_t{b.X} + b.Width && int64_t{b.X} < int64_t{a.X} + a.Width &&
         int64_t{a.Y} < int64_t{b.Y} + b.Height && int64_t{b.Y} < int64_t{a.Y} + a.Height;
}

// Whether the button at `index` lies over a button whose centre another
// stop covers, and runs that stop's command: it is part of that stop.
bool PartOfAnotherStop(const std::vector<TMenuWidget>& widgets, size_t index) {
  const TMenuWidget& w = widgets[index];
  if (w.Kind != TWidgetKind::Button) return false;
  for (size_t b = 0; b < index; ++b) {
    const TMenuWidget& under = widgets[b];
    if (under.Kind != TWidgetKind::Button || !Overlap(under, w)) continue;
    const int32_t hit = HitAtCentre(widgets, under);
    if (hit < 0 || hit == static_cast<int32_t>(b) || hit == static_cast<int32_t>(index)) continue;
    const TMenuWidget& stop = widgets[static_cast<size_t>(hit)];
    if (stop.Kind == TWidgetKind::Button && stop.Command == w.Command &&
        TopmostAtOwnCentre(widgets, static_cast<size_t>(hit)))
      return true;
  }
  return false;
}

// The focused widget of the current menu, or null.
TMenuWidget* Focused() { return WidgetAt(CurrentMenu, FocusedWidget); }

}  // namespace

int64_t CentreX2(const TMenuWidget& w) { return 2 * int64_t{w.X} + w.Width; }
int64_t CentreY2(const TMenuWidget& w) { return 2 * int64_t{w.Y} + w.Height; }

bool FocusStop(const std::vector<TMenuWidget>& widgets, size_t index) {
  return index < widgets.size() && Focusable(widgets[index]) &&
         TopmostAtOwnCentre(widgets, index) && !PartOfAnotherStop(widgets, index);
}

bool LitByFocus(const std::vector<TMenuWidget>& widgets, int32_t focused, size_t index) {
  if (focused < 0 || static_cast<size_t>(focused) >= widgets.size() || index >= widgets.size())
    return false;
  const TMenuWidget& f = widgets[static_cast<size_t>(focused)];
  return UnderPoint(widgets[index], CentreX2(f), CentreY2(f), kDoubled);
}

int32_t NextFocus(const std::vector<TMenuWidget>& widgets, int32_t from, TNavigation direction) {
  int32_t best = -1;
  int64_t bestScore = std::numeric_limits<int64_t>::max();
  const bool start = from < 0 || static_cast<size_t>(from) >= widgets.size();
  for (size_t i = 0; i < widgets.size(); ++i) {
    const TMenuWidget& w = widgets[i];
    if (static_cast<int32_t>(i) == from || !FocusStop(widgets, i)) continue;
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
  if (RunState != kRunMenu) return true;
  const int32_t hit = HitAtCentre(MenuAt(CurrentMenu)->Widgets, *focused);
  // A click on a scrollbar would set its value by where it lands; the
  // arrows set it instead. Nothing of the menus is touched after the
  // command.
  const TMenuWidget* target = WidgetAt(CurrentMenu, hit);
  if (target && target->Kind != TWidgetKind::Scrollbar) (void)RunWidgetCommand(CurrentMenu, hit);
  return true;
}
