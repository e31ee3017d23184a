// How a start that fails tells the author: the box keeps the message and
// points to --check; the stderr line is --check's own; the folder is shown
// as the caller would type it.
#include "app/start_error.h"

#include <gtest/gtest.h>

#include "menu/diagnostics.h"
#include "os/paths.h"
#include "support/recorders.h"

namespace {

// ReportStartError is called directly with two kinds of error, and what it leaves in two places is
// compared whole: stderr, caught by gtest's capture, and dialogs_.errors, which comes from
// TSeamsTest. The folder shown is set through SetShownFolder and outlives the call, so a test that
// depends on it sets it first. The plain tests after these feed ShownFolderFrom and CheckCommand
// from tables, without the fixture.
class StartErrorTest : public TSeamsTest {};

TEST_F(StartErrorTest, APlacedProblemKeepsItsMessageInTheBoxAndItsPlaceOnStderr) {
  // Must come before the report: "live" turns up both as the prefix of the place on stderr and as
  // the argument of the --check command in the box.
  SetShownFolder("live");
  testing::internal::CaptureStderr();
  ReportStartError(ELocatedError("menus.dat", 43, "Invalid numeric input '56px' for Width"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "live/menus.dat:43: error: Invalid numeric input '56px' for Width\n");
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0],
            "Invalid numeric input '56px' for Width.\nmenushell --check live lists every problem.");
}

// An EError has no file or line, so stderr begins with the program's name instead of a place, and
// the box leaves out the --check hint. Both end with a full stop that the message itself lacks.
TEST_F(StartErrorTest, AProblemWithoutAPlaceIsReportedAsEver) {
  testing::internal::CaptureStderr();
  ReportStartError(EError("Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "menushell: Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.\n");
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0], "Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.");
}

TEST(ShownFolderTest, RelativeToWhereTheCallerStands) {
  const struct {
    const char* From;
    const char* To;
    const char* Shown;
  } cases[] = {
      {"/home/a", "/home/a/live", "live"},
      {"/home/a", "/home/a", ""},
      {"/home/a/live/data", "/home/a/live", ".."},
      {"/home/a/b", "/home/a/sets/live", "../sets/live"},
  };
  // The last case climbs from /home/a/b to the shared parent /home/a and goes down again, giving
  // ../sets/live; equal folders give an empty string, not a dot.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.To);
    EXPECT_EQ(ShownFolderFrom(c.From, c.To), c.Shown);
  }
}

TEST(ShownFolderTest, TheCheckCommandNamesTheFolderAsTyped) {
  const struct {
    const char* Folder;
    const char* Command;
  } cases[] = {
      {"", "menushell --check ."},
      {"live", "menushell --check live"},
      {"../my set", "menushell --check '../my set'"},
  };
  // An empty folder becomes a dot, as the command needs an argument, and the space in "../my set"
  // brings the quotes that keep it one argument in a shell.
  for (const auto& c : cases) {
    SetShownFolder(c.Folder);
    EXPECT_EQ(CheckCommand(), c.Command);
  }
  // Puts the shared folder back to empty, so that the last case's "../my set" does not reach a
  // later test.
  SetShownFolder("");
}

}  // namespace
