// "ExecAndReturn:": the menu starts a program and gets out of its way until
// the program and everything it started have ended, then comes back on the
// same menu.
#pragma once

#include <string>

#include "menu/model.h"

// Starts the file as "Exec:" does. When it started: the window steps aside,
// the music pauses, and the call waits, pumping messages, until the program
// and its descendants have ended or an exit was requested; then the window
// comes back and the music plays on. A file that cannot start leaves all as
// it was. Says whether the menus are still those the caller held.
TMenusAfter ExecAndReturn(const std::string& file);

// Whether a program started by ExecAndReturn runs now: the menu then draws
// nothing and takes no input.
bool SteppedAside();

// ResetMenuState's part for this file.
void ResetLaunchState();
