// How a run gets to each menu: the main menu at start, a button's or a
// checkbox's command that names it (also through "GoToIfAllTags=0:"), the
// timed chain of the menu before it ("WaitAndGoToNext:"), or idling
// (config.cfg's IdleMenu). Read through the
// interpreters' own keyword tables, for the pictures of every menu and
// whoever else wants to tell a reached menu from a forgotten one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menu/model.h"

enum class TLeadKind { Start, Widget, Chain, Idle };

// One way into a menu.
struct TLead {
  TLeadKind Kind = TLeadKind::Start;
  int32_t From = -1;    // the menu it leads from; Start, Idle: none
  int32_t Widget = -1;  // Widget: the widget's number in its menu
  std::string Command;  // the widget's command or the entry command, as written
};

struct TMenuReach {
  std::vector<TLead> Leads;  // in script order: menus, then widgets
  bool Reached = false;      // some way leads to it from the start
};

// Index for index with menus. "PreviousMenu" leads only where a run has
// already been, so it adds nothing; nor do commands of pictures,
// scrollbars and widgets of unknown kinds, which never run, nor a wait
// whose time is not a number, which stops the chain.
// idleMenu: the menu idling enters from wherever the set stands, or -1.
std::vector<TMenuReach> FindMenuReach(const std::vector<TMenus>& menus, int32_t mainMenu,
                                      int32_t idleMenu = -1);

// A lead as an author reads it, in UTF-8 like the names:
// "shown at start", "from MainMenu: widget 3 (button) runs 'Options'",
// "timed chain from Intro: its entry command 'WaitAndGoToNext:3000'",
// "entered when the set stands idle (IdleMenu)".
std::string DescribeLead(const std::vector<TMenus>& menus, const TLead& lead);
