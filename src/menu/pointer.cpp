// Pointer tracking. Widget geometry is in back-buffer pixels and the pointer
// in window pixels, so the geometry is scaled, not the pointer.
#include "engine/engine.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "menu/scrollbar.h"

int32_t MouseX = 0;
int32_t MouseY = 0;
bool MouseDown = false;

namespace {

void SetScrollbarValue(TMenuWidget& w, int64_t x) {
  w.Tag = ScrollbarValueAfterClick(w.X, w.Width, Scale, x, w.Tag);
}

}  // namespace

bool UnderPoint(const TMenuWidget& w, int64_t x, int64_t y, int64_t s) {
  return int64_t{w.X} * s < x && x < (int64_t{w.X} + w.Width) * s && int64_t{w.Y} * s < y &&
         y < (int64_t{w.Y} + w.Height) * s;
}

int32_t TopmostAt(const std::vector<TMenuWidget>& widgets, int64_t x, int64_t y, int64_t scale) {
  for (size_t i = widgets.size(); i-- > 0;) {
    if (UnderPoint(widgets[i], x, y, scale)) return static_cast<int32_t>(i);
  }
  return -1;
}

void TrackPointer(int32_t x, int32_t y) {
  const int32_t m = CurrentMenu;
  TMenus* menu = MenuAt(m);
  if (!menu) return;
  int32_t hit = -1;
  auto& widgets = menu->Widgets;
  // A focus given by the arrows shows what the pointer would show resting
  // at the focused place; a click still goes where the pointer is.
  const bool focus = FocusedWidget >= 0 && static_cast<size_t>(FocusedWidget) < widgets.size();
  const bool away = x == kPointerAway && y == kPointerAway;
  for (size_t i = 0; i < widgets.size(); ++i) {
    const bool under = !away && UnderPoint(widgets[i], x, y, Scale);
    widgets[i].Hovered = focus ? LitByFocus(widgets, FocusedWidget, i) : under;
    if (under) hit = static_cast<int32_t>(i);
  }
  if (hit < 0 || !MouseDown) return;
  const TMenusAfter after = RunWidgetCommand(m, hit);
  MouseDown = false;
  if (RunState == kRunExit) return;
  // The command may have freed the menus (a nested shutdown) or replaced
  // them (a nested reload), and the widgets with them.
  if (after != TMenusAfter::Same) return;
  if (widgets[static_cast<size_t>(hit)].Kind != TWidgetKind::Scrollbar) return;
  SetScrollbarValue(widgets[static_cast<size_t>(hit)], x);
}

int32_t ScrollbarUnder(int32_t x, int32_t y) {
  const TMenus* menu = MenuAt(CurrentMenu);
  if (!menu || (x == kPointerAway && y == kPointerAway)) return -1;
  const int32_t hit = TopmostAt(menu->Widgets, x, y, Scale);
  return hit >= 0 && menu->Widgets[static_cast<size_t>(hit)].Kind == TWidgetKind::Scrollbar ? hit : -1;
}

void DragScrollbar(int32_t widgetIndex, int32_t x) {
  TMenuWidget* w = WidgetAt(CurrentMenu, widgetIndex);
  if (!w || w->Kind != TWidgetKind::Scrollbar) return;
  w->Tag = ScrollbarValueDragged(w->X, w->Width, Scale, x, w->Tag);
}
