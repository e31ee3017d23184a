// File names in data are Windows-style ("data\MainMenu.mn", "C:\Game\x.bmp").
// One function maps such a name to a host path; every loader goes through it.
#pragma once

#include <string>
#include <string_view>

// Maps a data file name to a host path below base ("" is the current
// directory, which is the menu set folder). "\" and "/" both separate; a
// drive prefix is dropped; a name rooted at "\" starts at base too. Where a
// part does not exist as written, it is matched ignoring case.
std::string MapDataPath(std::string_view name, const std::string& base = "");

// The folder that stands for the executable's directory: the menu set folder
// given on the command line, else the directory of the running binary.
const std::string& ExeDir();
void SetExeDir(std::string dir);

// MapDataPath below ExeDir(): config.cfg and music files.
std::string ExeDirPath(std::string_view name);

// The directory of the running binary.
std::string BinaryDir();
