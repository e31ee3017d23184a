// The keyword tables, each tested row by row in its order; the first row
// that matches wins. The music rows are the same for both.
#include "menu/command_words.h"

#include "engine/music.h"

namespace {

// Cuts the keyword off the command when it begins with it.
bool TakePrefix(std::string& command, std::string_view keyword) {
  if (!command.starts_with(keyword)) return false;
  command.erase(0, keyword.size());
  return true;
}

// "PlayMusic:" does not match "PlayMusicOnce:", for its colon.
TCommandKind MusicKind(std::string& command) {
  if (command == "MusicStop") return TCommandKind::MusicStop;
  if (command == "MusicPause") return TCommandKind::MusicPause;
  if (command == "MusicPlay") return TCommandKind::MusicPlay;
  if (TakePrefix(command, "PlayMusic:")) return TCommandKind::PlayMusic;
  if (TakePrefix(command, "PlayMusicOnce:")) return TCommandKind::PlayMusicOnce;
  return TCommandKind::None;
}

struct TPrefixRow {
  std::string_view Keyword;
  TCommandKind Kind;
};

}  // namespace

const std::vector<std::string>& WidgetCommandWords() {
  static const std::vector<std::string> kWords{
      "Exit",     "BackToGame", "ExecAndClose:", "ExecAndReturn:", "Exec:",         "MusicStop",
      "MusicPause", "MusicPlay", "PlayMusic:",   "PlayMusicOnce:", "SetMyTag:",     "OffTag:",
      "OnTag:",   "SwapTag:",   "PreviousMenu",  "GoToIfAllTags=0:"};
  return kWords;
}

TCommand ParseWidgetCommand(const std::string& command) {
  TCommand c{TCommandKind::None, command};
  if (command == "Exit") return {TCommandKind::Exit, ""};
  if (command == "BackToGame") return {TCommandKind::BackToGame, ""};
  // "ExecAndClose:" comes before "Exec:".
  if (TakePrefix(c.Argument, "ExecAndClose:")) return {TCommandKind::ExecAndClose, c.Argument};
  if (TakePrefix(c.Argument, "ExecAndReturn:")) return {TCommandKind::ExecAndReturn, c.Argument};
  if (TakePrefix(c.Argument, "Exec:")) return {TCommandKind::Exec, c.Argument};
  if ((c.Kind = MusicKind(c.Argument)) != TCommandKind::None) return c;
  static constexpr TPrefixRow kTagRows[] = {{"SetMyTag:", TCommandKind::SetMyTag},
                                            {"OffTag:", TCommandKind::OffTag},
                                            {"OnTag:", TCommandKind::OnTag},
                                            {"SwapTag:", TCommandKind::SwapTag}};
  for (const auto& row : kTagRows) {
    if (TakePrefix(c.Argument, row.Keyword)) return {row.Kind, c.Argument};
  }
  if (command == "PreviousMenu") return {TCommandKind::PreviousMenu, ""};
  if (TakePrefix(c.Argument, "GoToIfAllTags=0:")) return {TCommandKind::GoToIfAllTags, c.Argument};
  return {TCommandKind::MenuName, command};
}

TCommand ParseEntryCommand(const std::string& command) {
  TCommand c{TCommandKind::None, command};
  if ((c.Kind = MusicKind(c.Argument)) != TCommandKind::None) return c;
  if (TakePrefix(c.Argument, "WaitAndGoToNext:")) return {TCommandKind::WaitAndGoToNext, c.Argument};
  // Unlike the widget command, any entry command beginning with "Exit".
  if (command.starts_with("Exit")) return {TCommandKind::Exit, ""};
  return {TCommandKind::None, ""};
}

bool RunMusicCommand(const TCommand& command) {
  switch (command.Kind) {
    case TCommandKind::MusicStop:
      // A restarting play rewinds, so a later "MusicPlay" begins at the start.
      RestartMusic();
      StopMusic();
      return true;
    case TCommandKind::MusicPause: StopMusic(); return true;
    case TCommandKind::MusicPlay: ResumeMusic(); return true;
    case TCommandKind::PlayMusic:
      LoadMusic(command.Argument, true);
      RestartMusic();
      return true;
    case TCommandKind::PlayMusicOnce:
      LoadMusic(command.Argument, false);
      RestartMusic();
      return true;
    default: return false;
  }
}
