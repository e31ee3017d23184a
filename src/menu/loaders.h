// Loading the menu model: the menu script and each menu's text-widget file.
#pragma once

#include <cstdint>
#include <string>

#include "menu/line_reader.h"

// Reads the script named by Config.MenuFileName into the model.
void LoadMenus();
// The same from the script's bytes (tests feed strings).
void LoadMenusFromBytes(std::string bytes);

// The text-widget file of a menu: the script name's directory part, "\data\",
// the menu name and ".mn", cut to 255 characters.
std::string TextWidgetFileName(const std::string& menuFileName, const std::string& menuName);

// Appends the widgets of a text-widget file to Menus[menuIndex]; a missing
// file, or a name that is not a regular file, is skipped silently.
void LoadTextWidgets(const std::string& fileName, int32_t menuIndex);
// The same from the file's bytes; fileName is what a message names.
void LoadTextWidgetsFrom(TLineReader& reader, int32_t menuIndex, const std::string& fileName = "");
