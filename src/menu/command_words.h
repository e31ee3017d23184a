// Keyword matching shared by widget commands and entry commands: a
// whole-command keyword matches exactly; a prefix keyword ends with a colon
// and leaves the rest, untrimmed, as the argument.
#pragma once

#include <string>
#include <string_view>

// Cuts the keyword off the command when it begins with it.
bool TakePrefix(std::string& command, std::string_view keyword);

// Runs the music commands ("MusicStop", "MusicPause", "MusicPlay",
// "PlayMusic:", "PlayMusicOnce:"); false when the command is none of them.
bool RunMusicCommand(std::string& command);
