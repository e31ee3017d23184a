// The real binary, headless, as a user runs it: in a menu set folder, ended
// by a signal, checked by what it wrote and printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out, err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the binary with the arguments; after `termAfter` (if given) sends
// SIGTERM. Gives up with SIGKILL after 20 seconds.
RunResult RunBinary(const std::vector<std::string>& args, const fs::path& work,
              std::chrono::milliseconds termAfter = std::chrono::milliseconds(0)) {
  const fs::path out = work / "stdout.txt", err = work / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    std::vector<char*> argv{const_cast<char*>(MENUSHELL_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(MENUSHELL_BINARY, argv.data());
    _exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  bool termed = false;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (termAfter.count() > 0 && !termed && elapsed >= termAfter) {
      kill(pid, SIGTERM);
      termed = true;
    }
    if (elapsed > std::chrono::seconds(20)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the binary did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

// A 24-bit BMP of one colour.
void WriteBmp(const fs::path& path, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  const int row = (w * 3 + 3) & ~3;
  std::string data;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) data += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    data.append(static_cast<size_t>(row - w * 3), '\0');
  }
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("BM", 2);
  u32(static_cast<uint32_t>(54 + data.size())); u32(0); u32(54); u32(40);
  u32(static_cast<uint32_t>(w)); u32(static_cast<uint32_t>(h)); u16(1); u16(24);
  u32(0); u32(static_cast<uint32_t>(data.size())); u32(2835); u32(2835); u32(0); u32(0);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

class BinaryTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("menushell_bin_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "set");
    set_ = dir_ / "set";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void WriteScript(const std::string& text) {
    std::ofstream(set_ / "menus.dat", std::ios::binary) << text;
  }
  fs::path dir_, set_;
};

TEST_F(BinaryTest, RunsWithoutConfigAndWritesItBackOnSigterm) {
  WriteBmp(set_ / "Back.bmp", 64, 48, 40, 20, 10);
  // Windows-style: CR LF, a name in another case.
  WriteScript("1\r\nMainMenu\r\nback.BMP\r\n\r\n\r\n\r\n0\r\n");
  const RunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, std::chrono::milliseconds(1500));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(set_ / "config.cfg"),
            "[PARAMS]\r\nScreenWidth=640\r\nScreenHeight=480\r\nFullScreen=0\r\nMaxScreen=0\r\n"
            "FitScreen=0\r\nMenuFileName=menus.dat\r\nBackgroundColor=clBlack\r\n");
}

TEST_F(BinaryTest, ExitEntryCommandEndsTheRunCleanly) {
  WriteBmp(set_ / "back.bmp", 64, 48, 0, 0, 0);
  WriteScript("1\nMainMenu\nback.bmp\n\n\nExit now\n0\n");
  std::ofstream(set_ / "config.cfg", std::ios::binary)
      << "[PARAMS]\r\nTitle=Quick\r\nScreenWidth=320\r\nScreenHeight=200\r\n";
  const RunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string config = Slurp(set_ / "config.cfg");
  EXPECT_NE(config.find("Title=Quick\r\n"), std::string::npos);
  EXPECT_NE(config.find("ScreenWidth=320\r\n"), std::string::npos);
}

TEST_F(BinaryTest, BrokenMenuSetsReportTheMessageAndEndWithFailure) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no script at all
    const char* config;
    const char* message;
  } cases[] = {
      {"no script", nullptr, "", "menushell: File not found.\n"},
      {"missing background", "1\r\nMainMenu\r\nnothere.bmp\r\n", "",
       "menushell: Cannot open file nothere.bmp.\n"},
      {"bad number", "x1y\r\n", "", "menushell: Invalid numeric input.\n"},
      {"no menu", "0\r\n", "", "menushell: The menu script menus.dat holds no menu.\n"},
      {"bad colour", "1\r\n", "[PARAMS]\r\nBackgroundColor=clPink\r\n",
       "menushell: 'clPink' is not a valid integer value.\n"},
      {"zero width", "1\r\n", "[PARAMS]\r\nScreenWidth=0\r\n",
       "menushell: Invalid ScreenWidth 0 in config.cfg: it must be between 1 and 16384.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(set_ / "menus.dat");
    if (c.script) WriteScript(c.script);
    std::ofstream(set_ / "config.cfg", std::ios::binary) << c.config;
    const RunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
  }
}

TEST_F(BinaryTest, CommandLineAnswersWithoutAWindow) {
  RunResult help = RunBinary({"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: menushell [--no-dialogs] [FOLDER]"), std::string::npos);
  RunResult version = RunBinary({"--version"}, dir_);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("menushell ", 0), 0u);
  RunResult unknown = RunBinary({"--fast"}, dir_);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "menushell: unknown option '--fast'; try 'menushell --help'\n");
}

TEST_F(BinaryTest, DemoMenuSetRunsHeadless) {
  fs::copy(MENUSHELL_DEMO_DIR, set_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const RunResult r = RunBinary({"--no-dialogs", set_.string()}, dir_, std::chrono::milliseconds(2000));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(set_ / "config.cfg"));
}

}  // namespace
