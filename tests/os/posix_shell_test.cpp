// Starting programs and opening documents with real processes: the opener is
// a script that writes its arguments to a log, programs of the menu set write
// a marker, and a Perl probe reports the state a started process begins with.
// Every started process must be gone (reaped) before its results are read.
#include "os/os_posix_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// Polls until the process is gone: a zombie left unreaped keeps its entry.
bool WaitGone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const std::string entry = "/proc/" + std::to_string(pid);
  while (fs::exists(entry)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteMode(const std::string& name, const std::string& bytes, mode_t mode) {
  WriteFile(name, bytes);
  ASSERT_EQ(chmod(name.c_str(), mode), 0) << name;
}

size_t CountLines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class PosixShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteMode("opener.sh",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + At("opener.log") +
                  "'; done\n",
              0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (At("bin") + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  std::string At(const std::string& name) const { return dir_.Path() + "/" + name; }
  std::string Marker() const { return "#!/bin/sh\necho ran > '" + At("ran.txt") + "'\n"; }

  // Starts name; returns what the shell told on stderr. The started process
  // must end and be reaped.
  std::string StartAndWait(const std::string& name, pid_t& pid) {
    testing::internal::CaptureStderr();
    pid = shell_.Start(name);
    std::string told = testing::internal::GetCapturedStderr();
    if (pid > 0) {
      EXPECT_TRUE(WaitGone(pid)) << "process " << pid << " of '" << name << "'";
    }
    return told;
  }

  // Runs the probe in menu set's folder and returns its report.
  std::string RunProbe(pid_t& pid) {
    WriteMode("probe.pl",
              "#!/usr/bin/perl\n"
              "open my $out, '>', '" + At("probe.tmp") + "' or die;\n"
              "open my $st, '<', '/proc/self/status' or die;\n"
              "print $out grep { /^Sig(Blk|Ign):/ } <$st>;\n"
              "printf $out \"false %d\\n\", system('/bin/false') >> 8;\n"
              "open my $stat, '<', '/proc/self/stat' or die;\n"
              "my @f = split ' ', (split /\\) /, scalar <$stat>)[1];\n"
              "print $out \"pid $$ session $f[3]\\n\";\n"
              "for (glob '/proc/self/fd/*') { my $t = readlink $_; print $out \"fd $t\\n\" if defined $t }\n"
              "close $out; rename '" + At("probe.tmp") + "', '" + At("probe.txt") + "';\n",
              0755);
    StartAndWait("probe.pl", pid);
    return ReadAll(At("probe.txt"));
  }

  TTempDir dir_;
  TPosixShell shell_{dir_.Path() + "/opener.sh"};
  std::string oldPath_;
};

struct TOpenCase {
  const char* What;
  const char* Name;       // as the data writes it
  bool Started;           // whether a process was started
  const char* OpenerLog;  // the opener's arguments, "$" standing for the menu set folder
  bool Ran;               // whether a program of ours ran (wrote its marker)
  const char* Told;       // the stderr line without "menushell: ", "" for none
};

TEST_F(PosixShellTest, OpensEachKindOfName) {
  WriteMode("tools/setup.sh", Marker(), 0755);
  WriteMode("manual.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", 0755);  // as on a FAT stick
  WriteMode("Docs/Manual.PDF", "%PDF-1.4\n", 0644);
  WriteMode("-rf", "not an option\n", 0644);
  WriteMode("notes.sh", Marker(), 0644);
  WriteMode("tools/lost game.sh", Marker(), 0644);
  WriteMode("readme.txt", "Press Start.\n", 0644);
  WriteMode("bin/mytool", Marker(), 0755);
  WriteMode("broken.bin", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(64, '\0'), 0755);
  WriteMode("nointerp.sh", "#!/nonexistent/interpreter\n", 0755);
  fs::copy_file("/bin/true", "true.bin");
  fs::copy_file("/bin/true", "copied.bin");
  fs::permissions("copied.bin", fs::perms::owner_read | fs::perms::group_read);

  const std::vector<TOpenCase> cases = {
      {"a #! script with the execute bit runs", "tools\\Setup.sh", true, "", true, ""},
      {"an ELF program runs", "true.bin", true, "", false, ""},
      {"a document with the execute bit goes to the opener", "manual.pdf", true,
       "$/manual.pdf\n", false, ""},
      {"a Windows-style document name is mapped", "docs\\manual.pdf", true,
       "$/Docs/Manual.PDF\n", false, ""},
      // A program that lost its run bit is told, with the way to give it back.
      {"a #! script without the execute bit is told", "notes.sh", false, "", false,
       "cannot run 'notes.sh': it is not executable (chmod +x notes.sh)"},
      {"an ELF program without the execute bit is told", "copied.bin", false, "", false,
       "cannot run 'copied.bin': it is not executable (chmod +x copied.bin)"},
      {"the way back names the file on disk", "Tools\\Lost Game.sh", false, "", false,
       "cannot run 'Tools\\Lost Game.sh': it is not executable (chmod +x 'tools/lost game.sh')"},
      {"a text without the execute bit goes to the opener", "readme.txt", true,
       "$/readme.txt\n", false, ""},
      {"a name like an option goes as an absolute path", "-rf", true, "$/-rf\n", false, ""},
      {"a folder goes to the opener", "DOCS", true, "$/Docs\n", false, ""},
      {"a program on PATH runs", "mytool", true, "", true, ""},
      {"a URL goes to the opener unchanged", "https://example.org/x", true,
       "https://example.org/x\n", false, ""},
      {"a URL without slashes", "mailto:someone@example.org", true,
       "mailto:someone@example.org\n", false, ""},
      {"a drive letter is not a URL scheme", "C:\\missing.pdf", false, "", false,
       "cannot open 'C:\\missing.pdf': no such file or program"},
      {"a missing program", "nosuchprogram", false, "", false,
       "cannot open 'nosuchprogram': no such file or program"},
      {"a missing file in a folder is not looked up on PATH", "tools\\mytool", false, "", false,
       "cannot open 'tools\\mytool': no such file or program"},
      {"an empty name starts nothing", "", false, "", false,
       "nothing to open: the command names no file"},
      {"an ELF file that cannot run is told, not opened", "broken.bin", false, "", false,
       "cannot start 'broken.bin'"},
      {"a script whose interpreter is missing is told", "nointerp.sh", false, "", false,
       "cannot start 'nointerp.sh'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(At("opener.log"));
    fs::remove(At("ran.txt"));
    pid_t pid = 0;
    const std::string told = StartAndWait(c.Name, pid);
    EXPECT_EQ(pid > 0, c.Started);

    std::string expectedLog = c.OpenerLog;
    for (size_t at; (at = expectedLog.find('$')) != std::string::npos;)
      expectedLog.replace(at, 1, dir_.Path());
    EXPECT_EQ(ReadAll(At("opener.log")), *c.OpenerLog ? expectedLog : "<missing>");
    EXPECT_EQ(ReadAll(At("ran.txt")), c.Ran ? "ran\n" : "<missing>");
    if (*c.Told) {
      EXPECT_EQ(told.rfind(std::string("menushell: ") + c.Told, 0), 0u) << told;
      EXPECT_EQ(CountLines(told), 1u) << told;
    } else {
      EXPECT_EQ(told, "");
    }
  }
}

TEST_F(PosixShellTest, AMissingOpenerIsTold) {
  TPosixShell shell("/nonexistent/opener");
  testing::internal::CaptureStderr();
  EXPECT_EQ(shell.Start("https://example.org/x"), 0);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told,
            "menushell: cannot open 'https://example.org/x': the opener /nonexistent/opener is "
            "missing (it is not installed, or not on PATH)\n");
  EXPECT_EQ(CountLines(told), 1u) << told;
}

TEST_F(PosixShellTest, TheEnvironmentNamesTheOpenerWhenNoneIsGiven) {
  setenv("MENUSHELL_OPENER", At("opener.sh").c_str(), 1);
  TPosixShell shell;
  const pid_t pid = shell.Start("https://example.org/y");
  unsetenv("MENUSHELL_OPENER");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitGone(pid));
  EXPECT_EQ(ReadAll(At("opener.log")), "https://example.org/y\n");
}

// The mask of a "Sig...:" line of /proc/<pid>/status in a probe report.
uint64_t SignalMask(const std::string& report, const std::string& field) {
  const size_t at = report.find(field + ":\t");
  if (at == std::string::npos) return ~uint64_t{0};
  return std::stoull(report.substr(at + field.size() + 2, 16), nullptr, 16);
}

uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }

// We ignore and block signals while starting; the child must inherit none of
// it (a Python program saw /bin/false succeed through system()). Perl ignores
// SIGFPE of its own accord, so only the signals we set are looked at.
TEST_F(PosixShellTest, AStartedProgramHasDefaultSignalsAndAnEmptyMask) {
  const int ignored[] = {SIGCHLD, SIGPIPE, SIGHUP, SIGINT};
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous[std::size(ignored)]{};
  for (size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &ignore, &previous[i]);
  sigset_t blocked;
  sigset_t oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
  pid_t pid = 0;
  const std::string report = RunProbe(pid);
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  for (size_t i = 0; i < std::size(ignored); ++i) sigaction(ignored[i], &previous[i], nullptr);

  ASSERT_GT(pid, 0);
  EXPECT_EQ(SignalMask(report, "SigBlk"), 0u) << report;
  for (int signal : ignored) {
    EXPECT_EQ(SignalMask(report, "SigIgn") & Bit(signal), 0u) << "signal " << signal << "\n" << report;
  }
  EXPECT_NE(report.find("false 1\n"), std::string::npos) << report;
}

TEST_F(PosixShellTest, AStartedProgramGetsNoDescriptorOfOurs) {
  // Like the playing music file: open without close-on-exec.
  WriteFile("music.ogg", "OggS");
  const int music = open(At("music.ogg").c_str(), O_RDONLY);
  ASSERT_GE(music, 3);
  pid_t pid = 0;
  const std::string report = RunProbe(pid);
  close(music);
  ASSERT_GT(pid, 0);
  EXPECT_NE(report.find("fd /proc/"), std::string::npos) << report;  // the probe listed
  EXPECT_EQ(report.find("music.ogg"), std::string::npos) << report;
}

TEST_F(PosixShellTest, AStartedProgramRunsInASessionOfItsOwn) {
  pid_t pid = 0;
  const std::string report = RunProbe(pid);
  ASSERT_GT(pid, 0);
  EXPECT_NE(report.find("pid " + std::to_string(pid) + " session " + std::to_string(pid) + "\n"),
            std::string::npos)
      << report << "our session " << getsid(0);
}

TEST_F(PosixShellTest, StartingLeavesOurChildSignalAlone) {
  struct sigaction before{};
  sigaction(SIGCHLD, nullptr, &before);
  ASSERT_EQ(before.sa_handler, SIG_DFL);
  const pid_t pid = shell_.Start("https://example.org/z");
  ASSERT_GT(pid, 0);
  struct sigaction after{};
  sigaction(SIGCHLD, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  EXPECT_TRUE(WaitGone(pid));
}

// Several children ending while nobody calls the shell: none stays a zombie,
// and a child we started ourselves keeps its exit status for our own wait.
TEST_F(PosixShellTest, FinishedProgramsAreReapedWithoutTouchingOtherChildren) {
  WriteMode("quick.sh", "#!/bin/sh\nexit 0\n", 0755);
  const pid_t own = fork();
  ASSERT_GE(own, 0);
  if (own == 0) _exit(7);
  std::vector<pid_t> started;
  for (int i = 0; i < 4; ++i) started.push_back(shell_.Start("quick.sh"));
  for (pid_t pid : started) {
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitGone(pid)) << "process " << pid << " left behind";
  }
  int status = 0;
  ASSERT_EQ(waitpid(own, &status, 0), own);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace

namespace {

// Polls Running() until it says the program and its session have ended.
bool WaitEnded(TLaunched& program) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (program.Running()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits for a file a started process writes its pid into.
pid_t ReadPid(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::string text = ReadAll(path);
    if (!text.empty() && text != "<missing>" && text.back() == '\n') return std::stoi(text);
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct TLaunchShape {
  const char* name;
  const char* script;  // writes the pid of the process the test ends into pid.txt
  bool starterEndsAtOnce;
};

void PrintTo(const TLaunchShape& s, std::ostream* os) { *os << s.name; }

class PosixLaunchTest : public PosixShellTest, public ::testing::WithParamInterface<TLaunchShape> {};

// A launched program counts as running while any process of its session
// does: the program itself, or what it handed off to and left behind.
TEST_P(PosixLaunchTest, RunsUntilEveryProcessOfItsSessionHasEnded) {
  WriteMode("game.sh", std::string("#!/bin/sh\n") + GetParam().script, 0755);
  testing::internal::CaptureStderr();
  const std::unique_ptr<TLaunched> program = shell_.Launch("game.sh");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(program, nullptr);
  const pid_t last = ReadPid(At("pid.txt"));
  ASSERT_GT(last, 0);
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(program->Running());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The program that runs itself has not ended.
  if (std::string(GetParam().name) == "RunsItself") {
    EXPECT_FALSE(program->ProgramEnded());
  }
  if (GetParam().starterEndsAtOnce) {
    // The launcher has ended and was collected; its hand-off still runs.
    const pid_t starter = ReadPid(At("started.txt"));
    ASSERT_GT(starter, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::exists("/proc/" + std::to_string(starter)) &&
           std::chrono::steady_clock::now() < deadline) {
      ASSERT_TRUE(program->Running());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(starter)));
    EXPECT_TRUE(program->Running());
    // What keeps it running is named by number and command line.
    EXPECT_TRUE(program->ProgramEnded());
    EXPECT_EQ(program->Others(), std::vector<std::string>{std::to_string(last) + " (sleep 60)"});
  }
  ASSERT_EQ(kill(last, SIGTERM), 0);
  EXPECT_TRUE(WaitEnded(*program));
  EXPECT_TRUE(WaitGone(last));
}

const TLaunchShape kLaunchShapes[] = {
    {"RunsItself", "echo $$ > pid.txt\nexec sleep 60\n", false},
    // A launcher that starts the real program and exits at once.
    {"HandsOffAndExits",
     "sh -c 'echo $$ > pid.txt.tmp; mv pid.txt.tmp pid.txt; exec sleep 60' &\n"
     "echo $$ > started.txt\nexit 0\n",
     true},
    // A program that leaves a helper of its own behind in another process
    // group of the same session.
    {"LeavesAHelperInAnotherGroup",
     "perl -e 'setpgrp; open my $f, \">\", \"pid.txt.tmp\"; print $f \"$$\\n\"; close $f; "
     "rename \"pid.txt.tmp\", \"pid.txt\"; sleep 60' &\nexit 0\n",
     false},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PosixLaunchTest, ::testing::ValuesIn(kLaunchShapes),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PosixShellTest, ALaunchThatCannotStartSaysSoAsOpenDoes) {
  testing::internal::CaptureStderr();
  shell_.Open("no-such-program-here");
  const std::string open = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_EQ(shell_.Launch("no-such-program-here"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), open);
  EXPECT_NE(open, "");
}

// Let go of while it runs, the program is left alone and still collected.
TEST_F(PosixShellTest, ALaunchLetGoOfLeavesTheProgramRunning) {
  WriteMode("game.sh", "#!/bin/sh\necho $$ > pid.txt\nexec sleep 60\n", 0755);
  std::unique_ptr<TLaunched> program = shell_.Launch("game.sh");
  ASSERT_NE(program, nullptr);
  const pid_t pid = ReadPid(At("pid.txt"));
  ASSERT_GT(pid, 0);
  program.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(kill(pid, 0), 0) << "the program was ended";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(WaitGone(pid));
}

}  // namespace
