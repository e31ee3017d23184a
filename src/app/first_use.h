// Which menu set a run shows when the command line names none. An installed
// binary cannot write config.cfg beside itself, so on first use the installed
// demo is copied into the user's data folder and that copy runs from then on.
// Relies only on the file system; the environment is passed in.
#pragma once

#include <string>

// What the choice reads from the environment; "" stands for unset.
struct TUserEnvironment {
  std::string Home;
  std::string XdgDataHome;
};

TUserEnvironment ReadUserEnvironment();

// The folder to enter, or why there is none (Error is then one line).
struct TStartFolder {
  std::string Folder;  // "" : none, config.cfg beside the binary as always
  std::string Error;
};

// A folder given on the command line is used as it is. Without one, a binary
// whose directory holds its menu script (the one its config.cfg names, by
// default menus.dat) runs as it always has. Otherwise the demo installed in
// <exeDir>/../share/menushell/demo is copied, once and whole, to
// $XDG_DATA_HOME/menushell/demo (by default ~/.local/share/menushell/demo)
// and that copy is the folder; an existing copy is never touched.
TStartFolder ChooseStartFolder(const std::string& given, const std::string& exeDir,
                               const TUserEnvironment& env);
