// The keywords offered to authors are the interpreter's own: each is read as
// a keyword, never as a menu name, and every kind a widget command can have
// (but a menu name) is offered.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "menu/command_words.h"

namespace {

TEST(CommandWords, EachOfferedWordIsAKeywordAndEveryKeywordIsOffered) {
  std::set<TCommandKind> offered;
  for (const std::string& word : WidgetCommandWords()) {
    SCOPED_TRACE(word);
    const TCommand command = ParseWidgetCommand(word.ends_with(":") ? word + "x" : word);
    EXPECT_NE(command.Kind, TCommandKind::MenuName);
    if (word.ends_with(":")) {
      EXPECT_EQ(command.Argument, "x");
    }
    offered.insert(command.Kind);
  }
  for (const TCommandKind kind :
       {TCommandKind::Exit, TCommandKind::BackToGame, TCommandKind::ExecAndClose, TCommandKind::ExecAndReturn,
        TCommandKind::Exec, TCommandKind::MusicStop, TCommandKind::MusicPause, TCommandKind::MusicPlay,
        TCommandKind::PlayMusic, TCommandKind::PlayMusicOnce, TCommandKind::SetMyTag, TCommandKind::OffTag,
        TCommandKind::OnTag, TCommandKind::SwapTag, TCommandKind::PreviousMenu, TCommandKind::GoToIfAllTags}) {
    EXPECT_TRUE(offered.count(kind)) << static_cast<int>(kind);
  }
}

}  // namespace
