// The build installed as a package installs it: below /usr in a temporary
// DESTDIR, by `cmake --install`. Checks what lands where and runs the
// installed binary, which must find the demo it copies on first use from
// its own folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "support/fixtures.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

class InstallTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<TTempDir>();
    root_ = scratch_->Path();
    fs::create_directories(root_ / "destdir");
    const std::string command = "DESTDIR='" + (root_ / "destdir").string() + "' '" MENUSHELL_CMAKE
                                "' --install '" MENUSHELL_BUILD_DIR "' --prefix /usr > '" +
                                (root_ / "install.log").string() + "' 2>&1";
    installStatus_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    ASSERT_EQ(installStatus_, 0) << Slurp(root_ / "install.log");
    work_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
  }

  static fs::path Installed(const std::string& name) { return root_ / "destdir/usr" / name; }
  static std::string Binary() { return Installed("bin/menushell").string(); }

  static inline std::unique_ptr<TTempDir> scratch_;
  static inline fs::path root_;
  static inline int installStatus_ = -1;
  fs::path work_;
};

TEST_F(InstallTest, EveryFileLandsBelowThePrefix) {
  EXPECT_EQ(fs::status(Binary()).permissions() & fs::perms::others_exec, fs::perms::others_exec);
  for (const char* name : {"share/menushell/demo/config.cfg", "share/menushell/demo/menus.dat",
                           "share/man/man1/menushell.1.gz", "share/applications/menushell.desktop",
                           "share/icons/hicolor/scalable/apps/menushell.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(Installed(name)));
  }
  // Nothing escapes the prefix.
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(root_ / "destdir"))
    top.insert(entry.path().filename().string());
  EXPECT_EQ(top, std::set<std::string>{"usr"});
  // The demo goes whole, its caption files included.
  std::set<std::string> built, installed;
  for (const auto& entry : fs::recursive_directory_iterator(MENUSHELL_BUILD_DIR "/demo"))
    if (entry.is_regular_file() && entry.path().filename() != "config.cfg")
      built.insert(fs::relative(entry.path(), MENUSHELL_BUILD_DIR "/demo").string());
  for (const auto& entry : fs::recursive_directory_iterator(Installed("share/menushell/demo")))
    if (entry.is_regular_file() && entry.path().filename() != "config.cfg")
      installed.insert(fs::relative(entry.path(), Installed("share/menushell/demo")).string());
  EXPECT_EQ(installed, built);
  EXPECT_TRUE(built.contains("data/MainMenu.mn"));
  // The desktop entry starts the installed binary and names the installed icon.
  const std::string desktop = Slurp(Installed("share/applications/menushell.desktop"));
  EXPECT_NE(desktop.find("\nExec=menushell\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=menushell\n"), std::string::npos) << desktop;
}

TEST_F(InstallTest, InstalledBinaryTellsItsVersion) {
  const TRunResult r = RunBinary({"--version"}, work_, {.binary = Binary()});
  EXPECT_EQ(r.status, 0) << r.err;
  // The SDL it names is the one it runs on: the library the build linked,
  // not Debian 12's older one.
  EXPECT_EQ(r.out, "menushell " MENUSHELL_VERSION " (SDL " MENUSHELL_SDL_VERSION ")\n");
}

// Without a folder the installed binary copies the demo into the user's data
// folder and runs the copy, which takes the settings written back at the end.
TEST_F(InstallTest, FirstRunCopiesTheDemoAndWritesBackToTheCopy) {
  const fs::path home = work_ / "home";
  fs::create_directories(home);
  const TRunOptions options{.termAfter = std::chrono::milliseconds(1500),
                            .binary = Binary(),
                            .environment = {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}}};
  const fs::path copy = home / ".local/share/menushell/demo";
  const auto started = fs::file_time_type::clock::now();
  TRunResult r = RunBinary({"--no-dialogs"}, work_, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(copy / "menus.dat"), Slurp(Installed("share/menushell/demo/menus.dat")));
  // The copy is made at the start and config.cfg is replaced once more at
  // the end, after the signal. A file's time comes from the kernel's coarse
  // clock, which may be a tick behind the one read here.
  ASSERT_TRUE(fs::is_regular_file(copy / "config.cfg"));
  EXPECT_GE(fs::last_write_time(copy / "config.cfg"),
            started + options.termAfter - std::chrono::milliseconds(100));
  EXPECT_NE(Slurp(copy / "config.cfg").find("Title=menushell demo"), std::string::npos);

  // The copy is the user's from now on: a setting of theirs stays, and the
  // keys they removed are written back.
  std::ofstream(copy / "config.cfg", std::ios::binary)
      << "[PARAMS]\r\nTitle=mine\r\nScreenWidth=320\r\n; keep me\r\n";
  r = RunBinary({"--no-dialogs"}, work_, options);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string config = Slurp(copy / "config.cfg");
  EXPECT_NE(config.find("Title=mine\r\nScreenWidth=320\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("; keep me\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("MenuFileName=menus.dat\r\n"), std::string::npos) << config;
}

TEST_F(InstallTest, WithoutHomeTheFirstRunSaysWhereItCannotCopyTo) {
  const TRunResult r = RunBinary({"--no-dialogs"}, work_,
                                 {.binary = Binary(), .environment = {{"HOME", ""}, {"XDG_DATA_HOME", ""}}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "menushell: no menu set folder given, and HOME is not set to tell where the copy of "
            "the demo goes; give a menu set folder: menushell FOLDER\n");
}

// The installed demo is a complete, clean menu set: the checker finds
// nothing in it, and it needs no window to say so.
TEST_F(InstallTest, InstalledDemoChecksWithoutProblems) {
  const TRunResult r =
      RunBinary({"--check", Installed("share/menushell/demo").string()}, work_, {.binary = Binary()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// The kiosk units name the binary where this installation put it, also under
// another prefix than the package's (make install's /usr/local), and
// systemd takes them as they are: no unknown key, no command it cannot
// find, nothing it would ignore with a warning.
TEST_F(InstallTest, KioskUnitsNameTheInstalledBinaryAndPassSystemdsCheck) {
  const fs::path prefix = work_ / "local";
  const std::string command = "'" MENUSHELL_CMAKE "' --install '" MENUSHELL_BUILD_DIR "' --prefix '" +
                              prefix.string() + "' > '" + (work_ / "install.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Slurp(work_ / "install.log");
  const std::string binary = (prefix / "bin/menushell").string();
  struct Case {
    const char* unit;
    std::string execStart;
  } cases[] = {
      {"menushell-kiosk.service", "\nExecStart=" + binary + " --no-dialogs /srv/kiosk/set\n"},
      {"menushell-kiosk-cage.service",
       "\nExecStart=/usr/bin/cage -- " + binary + " --no-dialogs /srv/kiosk/set\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const fs::path unit = prefix / "share/doc/menushell" / c.unit;
    const std::string text = Slurp(unit);
    EXPECT_NE(text.find(c.execStart), std::string::npos) << text;
    EXPECT_EQ(text.find("DIR@"), std::string::npos) << text;
    EXPECT_EQ(text.find("/usr/share/doc"), std::string::npos) << text;
    const fs::path report = work_ / (std::string(c.unit) + ".verify");
    const std::string verify =
        "systemd-analyze verify '" + unit.string() + "' > '" + report.string() + "' 2>&1";
    EXPECT_EQ(std::system(verify.c_str()), 0) << Slurp(report);
    EXPECT_EQ(Slurp(report), "");
  }
  // The compositor is the unit's main process: menushell, its child, must
  // be heard.
  EXPECT_NE(Slurp(prefix / "share/doc/menushell/menushell-kiosk-cage.service").find("\nNotifyAccess=all\n"),
            std::string::npos);
}

}  // namespace
