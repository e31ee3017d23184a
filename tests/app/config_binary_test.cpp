// The real binary and its config.cfg: a file it cannot read or write back
// ends the run with status 1 and one line on stderr, the file untouched; a
// file it can use reads the same after every further run.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string err;
};

// Runs the binary headless on the folder, as root or as user 65534; the menu
// sets here end themselves through their entry command.
RunResult RunBinary(const fs::path& set, const fs::path& work, bool asNobody) {
  const fs::path out = work / "stdout.txt", err = work / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(126);
    execl(MENUSHELL_BINARY, MENUSHELL_BINARY, "--no-dialogs", set.c_str(), nullptr);
    _exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the binary did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = Slurp(err);
  return r;
}

// A 2 x 2 black 24-bit BMP.
void WriteBmp(const fs::path& path) {
  std::string bmp("BM", 2);
  const auto u32 = [&](uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](uint16_t v) { bmp.append(reinterpret_cast<const char*>(&v), 2); };
  u32(54 + 16); u32(0); u32(54); u32(40); u32(2); u32(2); u16(1); u16(24);
  u32(0); u32(16); u32(2835); u32(2835); u32(0); u32(0);
  bmp.append(16, '\0');
  std::ofstream(path, std::ios::binary) << bmp;
}

class ConfigBinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("menushell_cfgbin_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    set_ = dir_ / "set";
    fs::create_directories(set_);
    fs::permissions(dir_, fs::perms(0777));
    fs::permissions(set_, fs::perms(0755));
    WriteBmp(set_ / "back.bmp");
    std::ofstream(set_ / "menus.dat", std::ios::binary) << "1\r\nMainMenu\r\nback.bmp\r\n\r\n\r\nExit now\r\n0\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path File() const { return set_ / "config.cfg"; }
  fs::path dir_, set_;
};

TEST_F(ConfigBinaryTest, ConfigThatCannotBeReadOrWrittenEndsWithStatus1) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the binary as root and as user 65534";
  const std::string original = "[PARAMS]\r\nTitle=Mine\r\nScreenWidth=320\r\n\r\n[Other]\r\nK=V\r\n";
  const std::string path = File().string();
  const std::string unwritable = "menushell: Unable to write to " + path + ".\n";
  const auto owned = [&](mode_t mode) {
    return [&, mode] {
      std::ofstream(File(), std::ios::binary) << original;
      ASSERT_EQ(chown(File().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chmod(File().c_str(), mode), 0);
    };
  };
  const struct {
    const char* name;
    std::function<void()> make;
    bool asNobody;
    std::string err;
  } cases[] = {
      {"write-only file of the user", [&] {
         owned(0200)();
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
    fs::remove_all(File());
    ASSERT_EQ(chown(set_.c_str(), 0, 0), 0);
    c.make();
    const auto type = fs::symlink_status(File()).type();
    const auto mode = fs::symlink_status(File()).permissions();
    const RunResult r = RunBinary(set_, dir_, c.asNobody);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fs::symlink_status(File()).type(), type);
    EXPECT_EQ(fs::symlink_status(File()).permissions(), mode);
    if (type == fs::file_type::regular) {
      EXPECT_EQ(Slurp(File()), original);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(set_), fs::directory_iterator()), 3);
  }
}

TEST_F(ConfigBinaryTest, RunsAfterTheFirstLeaveTheFileAsItWas) {
  std::ofstream(File(), std::ios::binary)
      << "; mine\r\n[PARAMS]\r\nTitle=Twice\r\nscreenwidth = 0x140\r\nScreenHeight=200\r\n"
         "BackgroundColor='clNavy'\r\n\r\n[Other]\r\nK= V \r\n";
  ASSERT_EQ(chmod(File().c_str(), 0600), 0);
  const RunResult first = RunBinary(set_, dir_, false);
  EXPECT_EQ(first.status, 0) << first.err;
  const std::string once = Slurp(File());
  EXPECT_EQ(once,
            "; mine\r\n[PARAMS]\r\nTitle=Twice\r\nScreenWidth=320\r\nScreenHeight=200\r\n"
            "BackgroundColor=clNavy\r\nFullScreen=0\r\nMaxScreen=0\r\nFitScreen=0\r\n"
            "MenuFileName=menus.dat\r\n\r\n[Other]\r\nK= V \r\n");
  const RunResult second = RunBinary(set_, dir_, false);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(Slurp(File()), once);
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms(0600));
}

}  // namespace
