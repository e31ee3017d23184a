// Implemented in script_names.cpp; FontPackageForScript in font_lookup_*.cpp.
// Scripts as a reader names them, for messages about the fonts that draw them.
#pragma once

#include <string>

// The script a character is written in, as an ISO 15924 code ("Thai",
// "Arab"); "" for characters of every script (spaces, digits, punctuation,
// marks), "Zsye" for emoji, "Zzzz" for unassigned and private-use code points.
std::string ScriptCodeOf(char32_t c);

// A script's English name from its code: Unicode's own long name where
// this has no better one ("Old Hungarian"), the code itself where neither has.
std::string ScriptName(const std::string& code);

// A Debian package of fonts that draws the script; "" where packages are
// not how fonts come (Windows).
std::string FontPackageForScript(const std::string& code);

// Whether a character is a combining mark, drawn on the letter before it.
bool IsMark(char32_t c);
