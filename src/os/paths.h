// File names in data are Windows-style ("data\MainMenu.mn", "C:\Game\x.bmp").
// One function maps such a name to a host path; every loader goes through it.
#pragma once

#include <string>
#include <map>
#include <string_view>
#include <vector>

// Maps a data file name to a host path below base ("" is the current
// directory, which is the menu set folder). "\" and "/" both separate; a
// drive prefix is dropped; a name rooted at "\" starts at base too.
// Names come as UTF-8 (the readers convert Windows-1252 data) and names on
// disk are UTF-8: each part is looked up as it is, then as its Windows-1252
// bytes, then ignoring case (A-Z and the accented Latin letters alike). A
// part that matches nothing, and every part after it, is kept as it is.
std::string MapDataPath(std::string_view name, const std::string& base = "");

// Files whose names differ only in case, so that a name in the data may
// stand for any of them. Each folder is listed once.
class TCaseClashes {
public:
  // The files a data name could stand for, when more than one: the one
  // MapDataPath picks first, then the others in byte order. Empty when at
  // most one matches.
  std::vector<std::string> Of(std::string_view name, const std::string& base = "");
  // The same for the first folder on the way to the file that could be one
  // of several (gfx and GFX: one folder on Windows, two elsewhere).
  std::vector<std::string> FoldersOf(std::string_view name, const std::string& base = "");

private:
  // The names in folder dir ("" the current one) that fold to the same name
  // as `picked`, picked first; empty when it alone does.
  std::vector<std::string> Group(const std::string& dir, const std::string& picked);

  // By folder: the names that share a folded name with another.
  std::map<std::string, std::map<std::u32string, std::vector<std::string>>> folders_;
};

// The menu set folder as the caller of the program named it: host paths
// relative to the set are shown below it, as compilers show a file given
// relative to where they were started. "" when that is the set itself.
void SetShownFolder(std::string folder);
const std::string& ShownFolder();
// A host path relative to the menu set folder as the caller sees it; an
// absolute path stands as it is.
std::string ShownPath(const std::string& path);

// The folder that stands for the executable's directory: the menu set folder
// given on the command line, else the directory of the running binary.
const std::string& ExeDir();
void SetExeDir(std::string dir);

// MapDataPath below ExeDir(): config.cfg and music files.
std::string ExeDirPath(std::string_view name);

// The directory of the running binary.
std::string BinaryDir();

// Puts this room's shared state back as a process starts: no folder set for
// the executable's directory (ExeDir() is the binary's again) and no file
// stamps recorded, the set shown as the current folder. A global added to this room belongs in this reset and in
// DescribeOsState.
void ResetOsState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeOsState();

// Whether a name given to the shell is a URL: a scheme of two or more
// characters before a colon, so that "C:\x.pdf" is a file name.
bool IsUrl(std::string_view name);
