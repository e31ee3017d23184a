// Pointer tracking. Widget geometry is in back-buffer pixels and the pointer
// in window pixels, so the geometry is scaled, not the pointer.
#include "engine/engine.h"
#include "menu/focus.h"
#include "menu/interaction.h"
#include "menu/model.h"
#include "menu/scrollbar.h"

namespace {

bool Under(const TMenuWidget& w, int64_t x, int64_t y) {
  const int64_t s = Scale;
  return int64_t{w.X} * s < x && x < (int64_t{w.X} + w.Width) * s && int64_t{w.Y} * s < y &&
         y < (int64_t{w.Y} + w.Height) * s;
}

void SetScrollbarValue(TMenuWidget& w, int64_t x) {
  w.Tag = ScrollbarValueAfterClick(w.X, w.Width, Scale, x, w.Tag);
}

}  // namespace

void TrackPointer(int32_t x, int32_t y) {
  const int32_t m = CurrentMenu;
  TMenus* menu = MenuAt(m);
  if (!menu) return;
  int32_t hit = -1;
  auto& widgets = menu->Widgets;
  // A focus given by the arrows shows as the hover does, in its place; a
  // click still goes where the pointer is.
  const bool focus = FocusedWidget >= 0 && static_cast<size_t>(FocusedWidget) < widgets.size();
  for (size_t i = 0; i < widgets.size(); ++i) {
    const bool under = Under(widgets[i], x, y);
    widgets[i].Hovered = focus ? static_cast<int32_t>(i) == FocusedWidget : under;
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
