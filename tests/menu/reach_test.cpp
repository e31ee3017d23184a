// Which commands and chains lead to each menu, and which menus a run can
// reach from the start at all.
#include "menu/reach.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests write menus as short literals of TM and TW, Build turns them into TMenus, and
// FindMenuReach runs on the result with a start index and, in one test, an idle index. The answers
// are matched to menus by position: Reached is compared directly, Leads as text made by Described.
// Moving a row in a literal therefore also shifts the start index and the expected rows.
struct TW {
  TWidgetKind kind;
  std::string command;
};

struct TM {
  std::string name;
  std::string entry;
  std::vector<TW> widgets;
};

// Keeps the order of shape, so a row's place in the literal is the index that FindMenuReach takes
// and answers by.
std::vector<TMenus> Build(const std::vector<TM>& shape) {
  std::vector<TMenus> menus(shape.size());
  for (size_t i = 0; i < shape.size(); ++i) {
    menus[i].Name = shape[i].name;
    menus[i].EnterCommand = shape[i].entry;
    for (const TW& w : shape[i].widgets) {
      menus[i].Widgets.emplace_back();
      menus[i].Widgets.back().Kind = w.kind;
      menus[i].Widgets.back().Command = w.command;
    }
  }
  return menus;
}

// Pass the same menus that r was computed from, since the leads are worded from them. The order of
// Leads is kept, so comparing the result checks order too.
std::vector<std::string> Described(const std::vector<TMenus>& menus, const TMenuReach& r) {
  std::vector<std::string> out;
  for (const TLead& lead : r.Leads) out.push_back(DescribeLead(menus, lead));
  return out;
}

constexpr TWidgetKind kButton = TWidgetKind::Button, kCheckbox = TWidgetKind::Checkbox,
                      kPicture = TWidgetKind::Picture, kScrollbar = TWidgetKind::Scrollbar,
                      kUnknown = TWidgetKind::Unknown;

// Having a lead and being reached are separate: Logo has a lead from Intro but stays unreached,
// because nothing reaches Intro. Likewise Hidden is unreached, yet its button still counts as a
// lead to Credits.
TEST(MenuReachTest, FindsEveryWayInAndWhatTheStartReaches) {
  // From menu 2 the walk goes to 3 by button and 4 by checkbox, from 4 to 6 by button, and from 6
  // to 7 by timed chain.
  const std::vector<TMenus> menus = Build({
      {"Intro", "WaitAndGoToNext:2000", {}},                        // 0: nothing leads here
      {"Logo", "WaitAndGoToNext:x", {}},                            // 1: a bad time stops the chain
      {"MainMenu", "PlayMusic:a.ogg",                               // 2: the main menu
       {{kButton, "Options"},
        {kCheckbox, "GoToIfAllTags=0:Credits"},
        {kPicture, "Hidden"},
        {kScrollbar, "Hidden"},
        {kUnknown, "Hidden"},
        {kButton, "PreviousMenu"},
        {kButton, "options"},  // names compare exactly
        {kButton, "Exit"}}},
      {"Options", "WaitAndGoToNext:100", {{kButton, "MainMenu"}}},  // 3
      {"Credits", "", {{kButton, "Twice"}}},                        // 4: chained and clicked to
      {"Hidden", "", {{kButton, "Credits"}}},                       // 5: only commands that never run
      {"Twice", "WaitAndGoToNext:5", {}},                           // 6: first of two names
      {"Twice", "", {}},                                            // 7: chained to by 6
  });
  const std::vector<TMenuReach> reach = FindMenuReach(menus, 2);
  // Stops the test on a wrong size, as the loop below indexes reach by menu.
  ASSERT_EQ(reach.size(), menus.size());
  // One row per menu, in Build order. Leads from other menus are listed by source index: Credits
  // expects 2, 3, then 5.
  struct TExpect {
    bool reached;
    std::vector<std::string> leads;
  } expected[] = {
      {false, {}},
      {false, {"timed chain from Intro: its entry command 'WaitAndGoToNext:2000'"}},
      {true, {"shown at start", "from Options: widget 0 (button) runs 'MainMenu'"}},
      {true, {"from MainMenu: widget 0 (button) runs 'Options'"}},
      {true,
       {"from MainMenu: widget 1 (checkbox) runs 'GoToIfAllTags=0:Credits'",
        "timed chain from Options: its entry command 'WaitAndGoToNext:100'",
        "from Hidden: widget 0 (button) runs 'Credits'"}},
      {false, {}},
      {true, {"from Credits: widget 0 (button) runs 'Twice'"}},
      {true, {"timed chain from Twice: its entry command 'WaitAndGoToNext:5'"}},
  };
  for (size_t i = 0; i < menus.size(); ++i) {
    // The index is needed because menus 6 and 7 share a name.
    SCOPED_TRACE("menu " + std::to_string(i) + " " + menus[i].Name);
    EXPECT_EQ(reach[i].Reached, expected[i].reached);
    EXPECT_EQ(Described(menus, reach[i]), expected[i].leads);
  }
}

TEST(MenuReachTest, TheLastMenuChainsNowhereAndAnEmptySetHasNoLeads) {
  const std::vector<TMenus> menus = Build({{"MainMenu", "WaitAndGoToNext:10", {}}});
  const std::vector<TMenuReach> reach = FindMenuReach(menus, 0);
  ASSERT_EQ(reach.size(), 1u);
  EXPECT_TRUE(reach[0].Reached);
  // Exactly one lead: the chain from the last menu does not wrap round to menu 0.
  EXPECT_EQ(Described(menus, reach[0]), std::vector<std::string>{"shown at start"});
  EXPECT_TRUE(FindMenuReach({}, 0).empty());
}

// Idling enters its menu from wherever the set stands, and whatever that
// menu leads to is reached with it: the one walk the checker's unreached
// warning and the contact sheet share.
TEST(MenuReachTest, TheIdleMenuAndWhereItLeadsAreReached) {
  const std::vector<TMenus> menus = Build({
      {"MainMenu", "", {}},
      {"Attract", "WaitAndGoToNext:5000", {}},
      {"Attract2", "", {{kButton, "Prize"}}},
      {"Prize", "", {}},
      {"Forgotten", "", {}},
  });
  const std::vector<TMenuReach> idle = FindMenuReach(menus, 0, 1);
  EXPECT_EQ(Described(menus, idle[1]), std::vector<std::string>{"entered when the set stands idle (IdleMenu)"});
  const bool reachedWithIdle[] = {true, true, true, true, false};
  // Without an idle index only the start is reached, as MainMenu itself leads nowhere.
  const std::vector<TMenuReach> without = FindMenuReach(menus, 0);
  for (size_t i = 0; i < menus.size(); ++i) {
    SCOPED_TRACE(menus[i].Name);
    EXPECT_EQ(idle[i].Reached, reachedWithIdle[i]);
    EXPECT_EQ(without[i].Reached, i == 0);
  }
}

}  // namespace
