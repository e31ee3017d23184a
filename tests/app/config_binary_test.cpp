// The real binary and its config.cfg: a file it cannot read or write back
// ends the run with status 1 and one line on stderr, the file untouched; a
// file it can use reads the same after every further run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/config_mistakes.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

// Serves as both user and group id in the chown calls below, and is the user 65534 that the
// root-only test names when it skips.
constexpr uid_t kNobody = 65534;

// Every test gets its own temporary folder with a set of two files, back.bmp and menus.dat. There
// is no config.cfg until a test writes one, and a run may leave one behind.
class ConfigBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(set_);
    // The outer folder is open to everyone, so a run as another user can reach the set. The set
    // itself is writable by its owner alone, so chown on it decides whether that user may create
    // files there.
    fs::permissions(dir_, fs::perms(0777));
    fs::permissions(set_, fs::perms(0755));
    WriteBmp24((set_ / "back.bmp").string(), 2, 2, 0u);
    WriteFile((set_ / "menus.dat").string(), ScriptText({{"MainMenu", "back.bmp", "", "", "Exit now"}}));
  }
  fs::path File() const { return set_ / "config.cfg"; }
  // Must stay declared before dir_ and set_: members are initialized in declaration order, and
  // both paths are derived from it.
  TTempDir temp_;
  const fs::path dir_ = temp_.Path();
  const fs::path set_ = dir_ / "set";
};

TEST_F(ConfigBinaryTest, ConfigThatCannotBeReadOrWrittenEndsWithStatus1) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the binary as root and as user 65534";
  const std::string original = "[PARAMS]\r\nTitle=Mine\r\nScreenWidth=320\r\n\r\n[Other]\r\nK=V\r\n";
  const std::string path = File().string();
  const std::string unwritable = "menushell: Unable to write to " + path + ".\n";
  // Returns a closure that the loop runs later, once the previous case's file is gone. The mode is
  // captured by value because the parameter no longer exists by then.
  const auto owned = [&](mode_t mode) {
    return [&, mode] {
      WriteFile(File().string(), original);
      ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chmod(File().c_str(), mode), 0);
    };
  };
  // Root passes the system's permission checks, so the read-only file tests that the program
  // itself respects the mode. In the read-only folder case the user owns a writable file, 0644,
  // but the folder belongs to root with 0755, so nothing can be created beside it.
  const struct {
    const char* name;
    std::function<void()> make;
    bool asNobody;
    std::string err;
  } cases[] = {
      {"write-only file of the user", [&] {
         owned(0200)();
         // The user gets the folder too, so the unreadable file is the only obstacle in this case.
         ASSERT_EQ(chown(set_.c_str(), kNobody, kNobody), 0);
       }, true, "menushell: cannot read " + path + " (Permission denied): using the defaults; "
                "it will not be written back\n"},
      {"folder in the file's place", [&] { fs::create_directories(File() / "keep"); }, false,
       "menushell: cannot read " + path + " (not a regular file): using the defaults; "
       "it will not be written back\n"},
      {"read-only file, run as root", owned(0444), false, unwritable},
      {"read-only folder", owned(0644), true, unwritable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one folder: the file may be a directory from the case before, and the set may
    // still belong to the other user.
    fs::remove_all(File());
    ASSERT_EQ(chown(set_.c_str(), 0, 0), 0);
    c.make();
    // Taken after the case is set up and before the run. symlink_status does not follow links, so
    // a file replaced by a link would show as a changed type.
    const auto type = fs::symlink_status(File()).type();
    const auto mode = fs::symlink_status(File()).permissions();
    const TRunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, {.asNobody = c.asNobody});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fs::symlink_status(File()).type(), type);
    EXPECT_EQ(fs::symlink_status(File()).permissions(), mode);
    if (type == fs::file_type::regular) {
      EXPECT_EQ(Slurp(File()), original);
    }
    // back.bmp, menus.dat and config.cfg, which counts as one entry even as a folder; a temporary
    // or backup file left by the run would make four.
    EXPECT_EQ(std::distance(fs::directory_iterator(set_), fs::directory_iterator()), 3);
  }
}

TEST_F(ConfigBinaryTest, RunsAfterTheFirstLeaveTheFileAsItWas) {
  WriteFile(File().string(),
            "; mine\r\n[PARAMS]\r\nTitle=Twice\r\nscreenwidth = 0x140\r\nScreenHeight=200\r\n"
            "BackgroundColor='clNavy'\r\n\r\n[Other]\r\nK= V \r\n");
  // An unusual mode, so that a rewrite which creates the file with default permissions is noticed
  // at the end.
  ASSERT_EQ(chmod(File().c_str(), 0600), 0);
  const TRunResult first = RunBinary({"--no-dialogs", set_.string()}, dir_);
  EXPECT_EQ(first.status, 0) << first.err;
  const std::string once = Slurp(File());
  // The first run normalizes the known keys: 0x140 comes back as 320, screenwidth gets its usual
  // spelling, the quotes go and absent settings are appended to their section. The comment and the
  // spaces around V in the other section stay.
  EXPECT_EQ(once,
            "; mine\r\n[PARAMS]\r\nTitle=Twice\r\nScreenWidth=320\r\nScreenHeight=200\r\n"
            "BackgroundColor=clNavy\r\nFullScreen=0\r\nMaxScreen=0\r\nFitScreen=0\r\n"
            "MenuFileName=menus.dat\r\n\r\n[Other]\r\nK= V \r\n");
  const TRunResult second = RunBinary({"--no-dialogs", set_.string()}, dir_);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Slurp(File()), once);
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms(0600));
}

// An operator copies a new config.cfg in while the menu runs, the way they
// update a kiosk, and the service is stopped: the new file stays exactly as
// copied, the settings of the start not mixed into it, and stderr says why.
TEST_F(ConfigBinaryTest, AFileCopiedInWhileTheMenuRunsIsKept) {
  WriteFile((set_ / "menus.dat").string(), ScriptText({{"MainMenu", "back.bmp", "", "", ""}}));
  WriteFile(File().string(),
            "[PARAMS]\r\nScreenWidth=320\r\nScreenHeight=200\r\nBackgroundColor=clNavy\r\nTitle=Old\r\n");
  // Every setting of the old file has another value here and three keys are new, so any mixing of
  // the two shows in the comparison.
  const std::string fresh =
      "[PARAMS]\r\nScreenWidth=800\r\nScreenHeight=600\r\nFitScreen=1\r\nMaxScreen=1\r\n"
      "BackgroundColor=clTeal\r\nTitle=New\r\nIdleSeconds=60\r\n";
  // RunBinary blocks until the run is over, so the copy needs its own thread. Its 700 ms must fall
  // after the start has read the old file and before the 1500 ms given to the run are up.
  std::thread operatorCopies([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    WriteFile((dir_ / "config.cfg").string(), fresh);
    // Without overwrite_existing copy_file throws on an existing target, and an exception leaving
    // the thread would end the whole test program.
    fs::copy_file(dir_ / "config.cfg", File(), fs::copy_options::overwrite_existing);
  });
  const TRunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, {std::chrono::milliseconds(1500)});
  operatorCopies.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(File()), fresh);
  EXPECT_EQ(r.err, "menushell: " + File().string() +
                       " was changed on disk while the menu ran: it is left as it is, not written back\n");
}

// The checker's table of config.cfg mistakes through a start: one stderr
// line each, as --check writes it, so that a kiosk's journal shows them,
// and the run goes on.
TEST_F(ConfigBinaryTest, AStartSaysEveryConfigMistakeAtItsLine) {
  WriteBmp24((set_ / "back.bmp").string(), 64, 48, 0x101010u);
  WriteFile((set_ / "menus.dat").string(), kMistakeScript);
  for (const TConfigMistake& m : ConfigMistakes()) {
    SCOPED_TRACE(m.Name);
    WriteFile(File().string(), m.Config);
    const TRunResult r = RunBinary({"--no-dialogs", "--exit-after-frames", "1", set_.string()}, dir_,
                                   {.folder = dir_});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string said;
    for (const auto& [line, text] : m.Said)
      said += "set/config.cfg" + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": warning: " + text + "\n";
    // Compares only what was said before the first frame. If that message is absent, find gives
    // npos and substr keeps all of stderr, so the comparison still shows everything.
    const size_t frame = r.err.find("menushell: first frame presented");
    EXPECT_EQ(r.err.substr(0, frame), said);
  }
}

}  // namespace
