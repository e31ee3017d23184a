// The music rows are the same for widget commands and entry commands.
#include "menu/command_words.h"

#include "engine/music.h"

bool TakePrefix(std::string& command, std::string_view keyword) {
  if (!command.starts_with(keyword)) return false;
  command.erase(0, keyword.size());
  return true;
}

bool RunMusicCommand(std::string& command) {
  if (command == "MusicStop") {
    // A restarting play rewinds, so a later "MusicPlay" begins at the start.
    RestartMusic();
    StopMusic();
  } else if (command == "MusicPause") {
    StopMusic();
  } else if (command == "MusicPlay") {
    ResumeMusic();
  } else if (TakePrefix(command, "PlayMusic:")) {
    LoadMusic(command, true);
    RestartMusic();
  } else if (TakePrefix(command, "PlayMusicOnce:")) {
    LoadMusic(command, false);
    RestartMusic();
  } else {
    return false;
  }
  return true;
}
