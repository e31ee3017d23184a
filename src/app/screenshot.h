// A menu's picture without a window: the menu set is loaded as a start would
// load it, the menu is composed for a number of ticks, and the back buffer is
// written as PNG. No window, no sound, no entry command (so no wait, no music,
// no exit), and config.cfg is only read.
#pragma once

#include <string>

// Returns the exit status: 0 written, 1 with a message on stderr.
int RunScreenshot(const std::string& pngPath, const std::string& menuName, long ticks);
