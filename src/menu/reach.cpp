// Leads are found once per menu and widget; reachability is a walk from the
// main menu over them.
#include "menu/reach.h"

#include "base/errors.h"
#include "formats/int_text.h"
#include "menu/command_words.h"

namespace {

// The menu a widget's command enters when it runs, or -1.
int32_t WidgetTarget(const std::vector<TMenus>& menus, const TMenuWidget& w) {
  // Every other kind gives -1 before its command is even parsed, so a command written on a picture
  // or scrollbar never counts as a lead.
  if (w.Kind != TWidgetKind::Button && w.Kind != TWidgetKind::Checkbox) return -1;
  const TCommand command = ParseWidgetCommand(w.Command);
  if (command.Kind != TCommandKind::MenuName && command.Kind != TCommandKind::GoToIfAllTags)
    return -1;
  return FindMenu(menus, command.Argument);
}

// Whether a menu's entry command waits and then enters the next menu.
bool Chains(const std::vector<TMenus>& menus, size_t index) {
  // The last menu has no next one; this test also keeps reach[i + 1] in range in FindMenuReach,
  // which indexes it as soon as this returns true.
  if (index + 1 >= menus.size()) return false;
  const TCommand command = ParseEntryCommand(menus[index].EnterCommand);
  if (command.Kind != TCommandKind::WaitAndGoToNext) return false;
  try {
    // The number itself is dropped: the call is made only because it throws EError for a time that
    // cannot be read.
    StrToInt(command.Argument);
    return true;
  } catch (const EError&) {
    return false;
  }
}

const char* KindWord(TWidgetKind kind) {
  const char* name = KindName(kind);
  // KindName can give null, and a null pointer must not be joined to the std::string in
  // DescribeLead.
  return name ? name : "widget";
}

}  // namespace

// Works in two passes: first every lead is stored under the menu it enters, then Reached spreads
// along them. An index outside menus, such as -1, adds no lead; with neither a start nor an idle
// lead, nothing is reached.
std::vector<TMenuReach> FindMenuReach(const std::vector<TMenus>& menus, int32_t mainMenu,
                                      int32_t idleMenu) {
  std::vector<TMenuReach> reach(menus.size());
  if (mainMenu >= 0 && static_cast<size_t>(mainMenu) < menus.size())
    reach[static_cast<size_t>(mainMenu)].Leads.push_back({TLeadKind::Start, -1, -1, ""});
  if (idleMenu >= 0 && static_cast<size_t>(idleMenu) < menus.size())
    reach[static_cast<size_t>(idleMenu)].Leads.push_back({TLeadKind::Idle, -1, -1, ""});
  for (size_t i = 0; i < menus.size(); ++i) {
    const int32_t from = static_cast<int32_t>(i);
    if (Chains(menus, i))
      reach[i + 1].Leads.push_back({TLeadKind::Chain, from, -1, menus[i].EnterCommand});
    const std::vector<TMenuWidget>& widgets = menus[i].Widgets;
    for (size_t j = 0; j < widgets.size(); ++j) {
      const int32_t to = WidgetTarget(menus, widgets[j]);
      if (to >= 0)
        reach[static_cast<size_t>(to)].Leads.push_back(
            {TLeadKind::Widget, from, static_cast<int32_t>(j), widgets[j].Command});
    }
  }
  // From the start along every lead, until nothing new is reached.
  bool grew = true;
  // Repeats because a lead may come from a later menu. With leads 0 to 2 and 2 to 1 and a start at
  // 0, the first pass reaches 0 and 2, the second 1, and the third changes nothing and ends the
  // loop. Reached is never taken back, so the loop must end.
  while (grew) {
    grew = false;
    for (TMenuReach& r : reach) {
      if (r.Reached) continue;
      for (const TLead& lead : r.Leads) {
        // The kind is tested first because Start and Idle leads have From -1, which must not be
        // used as an index.
        if (lead.Kind == TLeadKind::Start || lead.Kind == TLeadKind::Idle ||
            reach[static_cast<size_t>(lead.From)].Reached) {
          r.Reached = grew = true;
          break;
        }
      }
    }
  }
  return reach;
}

// Needs the same menus the lead was found in, since From and Widget index them unchecked. Start
// and Idle return before From is used.
std::string DescribeLead(const std::vector<TMenus>& menus, const TLead& lead) {
  if (lead.Kind == TLeadKind::Start) return "shown at start";
  if (lead.Kind == TLeadKind::Idle) return "entered when the set stands idle (IdleMenu)";
  const TMenus& from = menus[static_cast<size_t>(lead.From)];
  if (lead.Kind == TLeadKind::Chain)
    return "timed chain from " + from.Name + ": its entry command '" + lead.Command + "'";
  const TMenuWidget& w = from.Widgets[static_cast<size_t>(lead.Widget)];
  return "from " + from.Name + ": widget " + std::to_string(lead.Widget) + " (" + KindWord(w.Kind) +
         ") runs '" + lead.Command + "'";
}
