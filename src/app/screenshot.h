// A menu's picture without a window: the menu set is loaded as a start would
// load it, the menu is composed for a number of ticks, and the back buffer is
// written as PNG. No window, no sound, no entry command (so no wait, no music,
// no exit), and config.cfg is only read. Widgets may be shown hovered,
// focused or checked; or every menu is drawn, with a page that shows them
// all and how a run gets to each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "menu/model.h"
#include "menu/reach.h"

// Returns the exit status: 0 written, 1 with a message on stderr (also for
// a widget number the menu does not have, a focus on a widget the arrows
// never reach, or a checked widget that is not a checkbox).
int RunScreenshot(const std::string& pngPath, const std::string& menuName, long ticks,
                  const TWidgetStates& states = {});

// Writes the picture of every menu into the folder (made when missing), and
// index.html there; the same exit statuses.
int RunScreenshotAll(const std::string& folder, long ticks);

// The file name of the picture of menu `index` of `count`: its number, with
// as many digits as the largest needs (at least two), then the name in
// UTF-8, in any script, with only what a file name cannot hold on Linux or
// Windows made '_' (a separator, a character Windows reserves, a control
// character, a dot or blank at the end). The number keeps names apart.
std::string MenuPictureName(int32_t index, size_t count, const std::string& name);

// The contact sheet: every menu's picture (by MenuPictureName) with its
// number, its name and the ways into it, or that none leads there from the
// start. UTF-8 HTML; the data's text converted from Windows-1252.
std::string ContactSheet(const std::string& title, const std::vector<TMenus>& menus,
                         int32_t mainMenu, const std::vector<TMenuReach>& reach, int32_t width,
                         int32_t height);
