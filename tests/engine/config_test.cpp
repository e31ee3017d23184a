// config.cfg: defaults, value forms and the write-back that keeps every
// other line of the file, and what the write-back must never do: replace a
// file it could not read, change the file's mode, owner or link, leave a
// truncated file when killed, or change a value between two runs.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "engine/config.h"
#include "base/errors.h"
#include "engine/ini_file.h"
#include "os/paths.h"
#include "seams/seams.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string gCaption;
void RecordCaption(const std::string& caption) { gCaption = caption; }

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t ModeOf(const fs::path& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs body in a forked child as user and group 65534 (root's permission
// checks pass everything) and gives the child's exit status: body's return
// value, 120 when the user could not be changed, 121 when body threw.
int RunAsNobody(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(120);
    int code = 121;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process that has ended and been reaped: its id names no live process.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

bool HoldsDefaults() {
  return Config.ScreenWidth == 640 && Config.ScreenHeight == 480 && !Config.FullScreen &&
         !Config.MaxScreen && !Config.FitScreen && Config.MenuFileName == "menus.dat" &&
         Config.BackgroundColor == "clBlack";
}

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    chmod(dir_.c_str(), 0755);
    SetExeDir(dir_.string());
    Config = TConfig{};
    Config.ScreenWidth = -1;  // proves that LoadConfig sets every field
    gCaption = "unset";
    SetCaptionSink(RecordCaption);
  }
  void TearDown() override {
    SetCaptionSink(nullptr);
    SetBeforeReplaceHook(nullptr);
    chmod(dir_.c_str(), 0755);
    SetExeDir("");
  }
  void Write(const std::string& text) { std::ofstream(File(), std::ios::binary) << text; }
  std::string Read() { return Slurp(File()); }
  fs::path File() const { return dir_ / "config.cfg"; }
  size_t EntriesIn(const fs::path& dir) const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  std::string StartUpLine(const std::string& reason) const {
    return "menushell: cannot read " + File().string() + " (" + reason +
           "): using the defaults; it will not be written back\n";
  }
  TTempDir temp_;
  const fs::path dir_ = temp_.Path();
};

TEST_F(ConfigTest, WithoutFileUsesDefaultsAndWritesThemBack) {
  ::testing::internal::CaptureStderr();
  LoadConfig("config.cfg");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(HoldsDefaults());
  EXPECT_EQ(gCaption, "");
  EXPECT_EQ(ApplicationTitle(), "");
  SaveConfig("config.cfg");
  EXPECT_FALSE(ConfigFailed());
  EXPECT_EQ(Read(),
            "[PARAMS]\r\nScreenWidth=640\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\n"
            "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n");
}

struct ValueCase {
  const char* name;
  const char* file;
  const char* expectedAfterWrite;
};

TEST_F(ConfigTest, ValueFormsAndWriteBack) {
  const ValueCase cases[] = {
      {"word for a Boolean reads false, written as 0",
       "[PARAMS]\r\nFullScreen=yes\r\nMaxScreen=2\r\n",
       "[PARAMS]\r\nFullScreen=0\r\nMaxScreen=1\r\nScreenWidth=640\r\nScreenHeight=480\r\n"
       "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n"},
      {"hex width read, written decimal; Title and foreign sections survive",
       "; menu set settings\r\n[Other]\r\nKey=Value\r\n\r\n[params]\r\nTitle=My Game\r\n"
       "screenwidth = 0x320\r\nScreenHeight=$1E0\r\n\r\n[Tail]\r\nX=1\r\n",
       "; menu set settings\r\n[Other]\r\nKey=Value\r\n\r\n[params]\r\nTitle=My Game\r\n"
       "ScreenWidth=800\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\nFitScreen=0\r\n"
       "MenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n\r\n[Tail]\r\nX=1\r\n"},
      {"an invalid width falls back and is normalised; Unix line ends kept",
       "[PARAMS]\nScreenWidth=wide\nBackgroundColor=clNavy\n",
       "[PARAMS]\nScreenWidth=640\nBackgroundColor=clNavy\nScreenHeight=480\nFullScreen=0\n"
       "MaxScreen=0\nFitScreen=0\nMenuFileName=menus.dat\n"},
      {"quotes that are not needed are dropped once",
       "[PARAMS]\r\nBackgroundColor=\"clNavy\"\r\nMenuFileName='main menus.dat'\r\n",
       "[PARAMS]\r\nBackgroundColor=clNavy\r\nMenuFileName=main menus.dat\r\nScreenWidth=640\r\n"
       "ScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\nFitScreen=0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    LoadConfig("config.cfg");
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), c.expectedAfterWrite);
    // A second run changes nothing.
    LoadConfig("config.cfg");
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), c.expectedAfterWrite);
  }
}

// Each value is read from the file, written back, read again: it must come
// back as it was read, and the second write must not change a byte.
TEST_F(ConfigTest, ValuesSurviveLoadSaveLoad) {
  const struct {
    const char* fileValue;  // as written by hand in config.cfg
    const char* read;       // what the program reads
    const char* written;    // how it is written back
  } cases[] = {
      {"\" clRed\"", " clRed", "\" clRed\""},
      {"\"clRed \"", "clRed ", "\"clRed \""},
      {"\"\t clRed\"", "\t clRed", "\"\t clRed\""},
      {"\"\"clRed\"\"", "\"clRed\"", "\"\"clRed\"\""},
      {"\"'clRed'\"", "'clRed'", "\"'clRed'\""},
      {"'\"clRed\"'", "\"clRed\"", "\"\"clRed\"\""},
      {"\"  \"", "  ", "\"  \""},
      {"\"\"", "", ""},
      {"\"clRed", "\"clRed", "\"clRed"},
      {"cl\"Red\"", "cl\"Red\"", "cl\"Red\""},
      {"\"", "\"", "\""},
      {"a = b", "a = b", "a = b"},
      {"clRed", "clRed", "clRed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileValue);
    Write(std::string("[PARAMS]\r\nBackgroundColor=") + c.fileValue + "\r\n");
    LoadConfig("config.cfg");
    EXPECT_EQ(Config.BackgroundColor, c.read);
    SaveConfig("config.cfg");
    const std::string first = Read();
    EXPECT_NE(first.find(std::string("\r\nBackgroundColor=") + c.written + "\r\n"), std::string::npos)
        << first;
    LoadConfig("config.cfg");
    EXPECT_EQ(Config.BackgroundColor, c.read);
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), first);
  }
}

TEST_F(ConfigTest, TitleSetsCaptionAndApplicationTitle) {
  Write("[PARAMS]\r\nTitle=Space Menu\r\nScreenWidth=0x320\r\n");
  LoadConfig("config.cfg");
  EXPECT_EQ(gCaption, "Space Menu");
  EXPECT_EQ(ApplicationTitle(), "Space Menu");
  EXPECT_EQ(Config.ScreenWidth, 800);
}

// The kiosk keys and Speak are read, and kept on write-back as the lines
// they were; a file without them gains none.
TEST_F(ConfigTest, KioskKeysAreReadAndKeptAsWritten) {
  struct Case {
    const char* lines;
    int32_t idleSeconds;
    const char* idleMenu;
    bool kiosk, hideCursor, speak;
  } cases[] = {
      {"IdleSeconds=90\r\nIdleMenu=Attract Loop\r\nKiosk=1\r\nHideCursor=1\r\nSpeak=1\r\n", 90,
       "Attract Loop", true, true, true},
      {"IdleSeconds=0x10\r\nKiosk=yes\r\nHideCursor=0\r\nSpeak=yes\r\n", 16, "", false, false, false},
      {"IdleSeconds=soon\r\nIdleMenu=\r\nspeak=2\r\n", 0, "", false, false, true},
      {"", 0, "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string file = std::string("[PARAMS]\r\n") + c.lines;
    Write(file);
    LoadConfig("config.cfg");
    EXPECT_EQ(Config.IdleSeconds, c.idleSeconds);
    EXPECT_EQ(Config.IdleMenu, c.idleMenu);
    EXPECT_EQ(Config.Kiosk, c.kiosk);
    EXPECT_EQ(Config.HideCursor, c.hideCursor);
    EXPECT_EQ(Config.Speak, c.speak);
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), file +
                          "ScreenWidth=640\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\n"
                          "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n");
  }
}

TEST_F(ConfigTest, LongTextsAreCutTo255) {
  const std::string longName(300, 'm');
  Write("[PARAMS]\r\nMenuFileName=" + longName + "\r\nBackgroundColor=" + longName + "\r\n");
  LoadConfig("config.cfg");
  EXPECT_EQ(Config.MenuFileName, longName.substr(0, 255));
  EXPECT_EQ(Config.BackgroundColor, longName.substr(0, 255));
}

// A file that starts with the UTF-8 mark is UTF-8, any other Windows-1252;
// the values come out as UTF-8 and the write-back keeps the file's encoding
// and mark, so a second run changes nothing.
TEST_F(ConfigTest, EncodingFollowsTheMarkAndSurvivesTheWriteBack) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string tail = "ScreenWidth=640\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\n"
                           "FitScreen=0\r\nBackgroundColor=clBlack\r\n";
  struct TCase {
    const char* Name;
    std::string File;
    std::string Title, MenuFileName;  // as UTF-8
    std::string AfterWrite;
  };
  const std::string greekTitle = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";  // Athina
  const std::string greekMenus = "\xCE\xBC\xCE\xB5\xCE\xBD\xCE\xBF\xCF\x8D.dat";
  const TCase cases[] = {
      {"UTF-8 with its mark",
       mark + "[PARAMS]\r\nTitle=" + greekTitle + "\r\nMenuFileName=" + greekMenus + "\r\n",
       greekTitle, greekMenus,
       mark + "[PARAMS]\r\nTitle=" + greekTitle + "\r\nMenuFileName=" + greekMenus + "\r\n" + tail},
      {"no mark: Windows-1252, written back in it",
       "[PARAMS]\r\nTitle=Caf\xE9 \x80\r\nMenuFileName=m\xE9nu.dat\r\n",
       "Caf\xC3\xA9 \xE2\x82\xAC", "m\xC3\xA9nu.dat",
       "[PARAMS]\r\nTitle=Caf\xE9 \x80\r\nMenuFileName=m\xE9nu.dat\r\n" + tail},
      {"UTF-8 bytes without the mark are Windows-1252 text",
       "[PARAMS]\r\nMenuFileName=m\xC3\xA9nu.dat\r\n", "", "m\xC3\x83\xC2\xA9nu.dat",
       "[PARAMS]\r\nMenuFileName=m\xC3\xA9nu.dat\r\n" + tail},
      {"a mark that does not start the file is text",
       "[PARAMS]\r\nMenuFileName=" + mark + "a.dat\r\n", "", "\xC3\xAF\xC2\xBB\xC2\xBF" "a.dat",
       "[PARAMS]\r\nMenuFileName=" + mark + "a.dat\r\n" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    gCaption = "unset";
    Write(c.File);
    LoadConfig("config.cfg");
    EXPECT_EQ(gCaption, c.Title);
    EXPECT_EQ(ApplicationTitle(), c.Title);
    EXPECT_EQ(Config.MenuFileName, c.MenuFileName);
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), c.AfterWrite);
    LoadConfig("config.cfg");
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), c.AfterWrite);
  }
}

TEST_F(ConfigTest, LongUtf8TextsAreCutTo255Characters) {
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "\xCE\xB1";  // alpha, two bytes each
  Write("\xEF\xBB\xBF[PARAMS]\r\nMenuFileName=" + longName + "\r\n");
  LoadConfig("config.cfg");
  EXPECT_EQ(Config.MenuFileName, longName.substr(0, 510));
}

// The user may write config.cfg but not read it: its settings are unknown,
// so it must stay exactly as it is.
TEST_F(ConfigTest, FileThatCannotBeReadIsNeverWrittenBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the code as user 65534";
  const std::string original = "[PARAMS]\r\nTitle=Mine\r\nScreenWidth=800\r\n\r\n[Other]\r\nK=V\r\n";
  Write(original);
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(File().c_str(), 0200), 0);
  ::testing::internal::CaptureStderr();
  const int status = RunAsNobody([] {
    LoadConfig("config.cfg");
    if (!HoldsDefaults()) return 1;
    if (!ConfigFailed()) return 2;
    SaveConfig("config.cfg");
    return ConfigFailed() ? 0 : 3;
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), StartUpLine("Permission denied"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read(), original);
  EXPECT_EQ(ModeOf(File()), 0200u);
  EXPECT_EQ(EntriesIn(dir_), 1u);
}

// Whatever stands in the file's place and is not a regular file stays, and
// reading it never blocks (a FIFO without a writer would).
TEST_F(ConfigTest, NonRegularFileIsReportedAndLeftAlone) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directories(p / "keep"); }},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(File());
    c.make(File());
    const auto type = fs::symlink_status(File()).type();
    ::testing::internal::CaptureStderr();
    LoadConfig("config.cfg");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), StartUpLine("not a regular file"));
    EXPECT_TRUE(HoldsDefaults());
    EXPECT_NO_THROW(SaveConfig("config.cfg"));
    EXPECT_TRUE(ConfigFailed());
    EXPECT_EQ(fs::symlink_status(File()).type(), type);
    EXPECT_EQ(EntriesIn(dir_), 1u);
  }
}

// The file a read-only file's owner could not replace stays as it is, for
// the owner and for root alike.
TEST_F(ConfigTest, ReadOnlyFileIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root and as user 65534";
  const std::string original = "[PARAMS]\r\nTitle=Mine\r\nScreenWidth=800\r\n";
  const std::string message = "Unable to write to " + File().string();
  for (const bool asRoot : {true, false}) {
    SCOPED_TRACE(asRoot ? "root" : "owner 65534");
    Write(original);
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(File().c_str(), 0444), 0);
    const auto attempt = [&] {
      LoadConfig("config.cfg");
      Config.ScreenWidth = 1024;
      try {
        SaveConfig("config.cfg");
      } catch (const EError& e) {
        return e.what() == message && ConfigFailed() ? 0 : 1;
      }
      return 2;
    };
    EXPECT_EQ(asRoot ? attempt() : RunAsNobody(attempt), 0);
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(ModeOf(File()), 0444u);
    EXPECT_EQ(EntriesIn(dir_), 1u);
    chmod(File().c_str(), 0644);
  }
}

TEST_F(ConfigTest, WriteBackKeepsTheMode) {
  const mode_t modes[] = {0600, 0640, 0664, 0604};
  for (const mode_t mode : modes) {
    SCOPED_TRACE(mode);
    Write("[PARAMS]\r\nScreenWidth=800\r\n");
    ASSERT_EQ(chmod(File().c_str(), mode), 0);
    LoadConfig("config.cfg");
    Config.ScreenHeight = 600;
    SaveConfig("config.cfg");
    EXPECT_NE(Read().find("ScreenHeight=600"), std::string::npos);
    EXPECT_EQ(ModeOf(File()), mode);
  }
  // A new file gets the mode any new file would get.
  fs::remove(File());
  const mode_t old = umask(027);
  LoadConfig("config.cfg");
  SaveConfig("config.cfg");
  umask(old);
  EXPECT_EQ(ModeOf(File()), 0640u);
}

TEST_F(ConfigTest, RootKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  Write("[PARAMS]\r\nScreenWidth=800\r\n");
  ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);
  LoadConfig("config.cfg");
  Config.ScreenHeight = 600;
  SaveConfig("config.cfg");
  struct stat st{};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_NE(Read().find("ScreenHeight=600"), std::string::npos);
}

// A linked config.cfg stays a link; the file it points at is what changes,
// also when it does not exist yet.
TEST_F(ConfigTest, SymlinkIsFollowed) {
  fs::create_directories(dir_ / "real");
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "existing target" : "dangling link");
    fs::remove(File());
    fs::remove(dir_ / "real" / "settings.ini");
    if (targetExists) std::ofstream(dir_ / "real" / "settings.ini") << "[PARAMS]\r\nTitle=Linked\r\n";
    fs::create_symlink("real/settings.ini", File());
    LoadConfig("config.cfg");
    Config.ScreenWidth = 320;
    SaveConfig("config.cfg");
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(fs::read_symlink(File()), "real/settings.ini");
    const std::string written = Slurp(dir_ / "real" / "settings.ini");
    EXPECT_NE(written.find("ScreenWidth=320"), std::string::npos);
    EXPECT_EQ(written.find("Title=Linked") != std::string::npos, targetExists);
    EXPECT_EQ(EntriesIn(dir_), 2u);
    EXPECT_EQ(EntriesIn(dir_ / "real"), 1u);
  }
}

TEST_F(ConfigTest, StartUpRemovesTemporariesOfEndedProcessesOnly) {
  const pid_t dead = DeadPid();
  const pid_t sleeper = fork();
  if (sleeper == 0) {
    pause();
    _exit(0);
  }
  const std::string d = std::to_string(dead);
  const struct {
    std::string name;
    bool kept;
  } files[] = {
      {"config.cfg.tmp" + d, false},
      {"config.cfg.tmp" + std::to_string(getpid()), true},
      {"config.cfg.tmp" + std::to_string(sleeper), true},
      {"config.cfg.tmp0" + d, true},
      {"config.cfg.tmp" + d + "x", true},
      {"config.cfg.tmp", true},
      {"other.cfg.tmp" + d, true},
      {"config.cfg.bak" + d, true},
  };
  for (const auto& f : files) std::ofstream(dir_ / f.name) << "partial";
  Write("[PARAMS]\r\n");
  LoadConfig("config.cfg");
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir_ / f.name), f.kept) << f.name;
}

// The writer is killed after it wrote everything but before it replaced the
// old file: config.cfg is the old file, whole, and the next start clears
// what the killed process left.
int gPipe = -1;
void SignalAndWait(const std::string&) {
  const char ready = 'r';
  if (write(gPipe, &ready, 1) != 1) _exit(3);
  for (;;) pause();
}

TEST_F(ConfigTest, KillDuringWriteBackLeavesTheOldFileWhole) {
  std::string original = "[PARAMS]\r\nTitle=Big\r\nScreenWidth=800\r\n\r\n[Data]\r\n";
  for (int i = 0; i < 50000; ++i) original += "Line" + std::to_string(i) + "=some value\r\n";
  Write(original);
  LoadConfig("config.cfg");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(fds[0]);
    gPipe = fds[1];
    SetBeforeReplaceHook(SignalAndWait);
    Config.ScreenWidth = 1024;
    try {
      SaveConfig("config.cfg");
    } catch (...) {
    }
    _exit(2);
  }
  close(fds[1]);
  char ready = 0;
  const bool paused = read(fds[0], &ready, 1) == 1;
  close(fds[0]);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  ASSERT_TRUE(paused) << "the writer ended before it replaced the file";
  const fs::path temp = dir_ / ("config.cfg.tmp" + std::to_string(writer));
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_EQ(Read(), original);

  LoadConfig("config.cfg");
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(Config.ScreenWidth, 800);
  EXPECT_EQ(EntriesIn(dir_), 1u);
}

TEST_F(ConfigTest, FailedWriteBackRaisesAndCounts) {
  // The folder is gone.
  SetExeDir((dir_ / "gone").string());
  LoadConfig("config.cfg");
  EXPECT_FALSE(ConfigFailed());
  EXPECT_THROW(SaveConfig("config.cfg"), EError);
  EXPECT_TRUE(ConfigFailed());
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(ConfigTest, ReadOnlyFolderRaisesAndKeepsTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the code as user 65534";
  const std::string original = "[PARAMS]\r\nScreenWidth=800\r\n";
  Write(original);
  ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);  // the folder stays root's, 0755
  const std::string message = "Unable to write to " + File().string();
  EXPECT_EQ(RunAsNobody([&] {
              LoadConfig("config.cfg");
              if (ConfigFailed() || Config.ScreenWidth != 800) return 1;
              try {
                SaveConfig("config.cfg");
              } catch (const EError& e) {
                return e.what() == message && ConfigFailed() ? 0 : 2;
              }
              return 3;
            }),
            0);
  EXPECT_EQ(Read(), original);
  EXPECT_EQ(EntriesIn(dir_), 1u);
}

// An operator copies a new config.cfg in while the menu runs: the settings
// read at start-up must not be written over it, not even in part. Only a
// file that is still the one that was read is written back.
TEST_F(ConfigTest, FileChangedOnDiskSinceTheReadIsLeftAsFound) {
  const std::string old = "[PARAMS]\r\nScreenWidth=640\r\nTitle=Old\r\n";
  const std::string fresh = "[PARAMS]\nScreenWidth=1024\nScreenHeight=768\nFitScreen=1\nTitle=New\n";
  struct Case {
    const char* name;
    const char* before;                 // nullptr: no file at start-up
    std::function<void()> change;       // what the operator does meanwhile
    const char* after;                  // nullptr: no file at the end
  } cases[] = {
      {"copied over the old one", old.c_str(), [&] { Write(fresh); }, fresh.c_str()},
      {"renamed over the old one", old.c_str(),
       [&] {
         std::ofstream(dir_ / "new.cfg", std::ios::binary) << fresh;
         fs::rename(dir_ / "new.cfg", File());
       },
       fresh.c_str()},
      {"removed", old.c_str(), [&] { fs::remove(File()); }, nullptr},
      {"created where there was none", nullptr, [&] { Write(fresh); }, fresh.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(File());
    if (c.before) Write(c.before);
    LoadConfig("config.cfg");
    Config.ScreenWidth = 800;  // as if the run had changed something to write
    c.change();
    ::testing::internal::CaptureStderr();
    SaveConfig("config.cfg");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "menushell: " + File().string() +
                  " was changed on disk while the menu ran: it is left as it is, not written back\n");
    EXPECT_FALSE(ConfigFailed());
    if (c.after) {
      EXPECT_EQ(Read(), c.after);
    } else {
      EXPECT_FALSE(fs::exists(File()));
    }
    EXPECT_EQ(EntriesIn(dir_), c.after ? 1u : 0u);
  }
  // Untouched since the read: written back as ever.
  Write(old);
  LoadConfig("config.cfg");
  Config.ScreenWidth = 800;
  ::testing::internal::CaptureStderr();
  SaveConfig("config.cfg");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(Read().find("ScreenWidth=800\r\n"), std::string::npos);
}

// A config.cfg saved as "Unicode" by a Windows editor is read as the text it
// holds and written back in its own byte order, mark and line ends; one
// that only begins like UTF-16 is not read and never replaced.
TEST_F(ConfigTest, Utf16FilesAreReadAndWrittenBackAsUtf16) {
  const auto utf16 = [](const std::string& ascii, bool big) {
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
      out += big ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
  };
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Write(utf16("[PARAMS]\r\nScreenWidth=800\r\nTitle=Kiosk\r\n", big));
    LoadConfig("config.cfg");
    EXPECT_EQ(Config.ScreenWidth, 800);
    EXPECT_EQ(gCaption, "Kiosk");
    EXPECT_FALSE(ConfigFailed());
    SaveConfig("config.cfg");
    EXPECT_EQ(Read(), utf16("[PARAMS]\r\nScreenWidth=800\r\nTitle=Kiosk\r\nScreenHeight=480\r\nFullScreen=0\r\n"
                            "MaxScreen=0\r\nFitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n",
                            big));
  }
  const std::string broken = std::string("\xFF\xFE[\0P\0", 6) + "\x3D\xD8";  // a surrogate alone
  Write(broken);
  ::testing::internal::CaptureStderr();
  LoadConfig("config.cfg");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            StartUpLine("it begins with the mark of UTF-16 (little-endian) text but is none"));
  SaveConfig("config.cfg");
  EXPECT_TRUE(ConfigFailed());
  EXPECT_EQ(Read(), broken);
}

}  // namespace
