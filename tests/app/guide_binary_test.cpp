// The guide for authors (docs/authoring.md) against the binary, so that the
// two cannot drift apart: the guide's examples run as it says, and every
// message it quotes is one the binary prints for some mistake. What counts as
// an example or a quote is read from the guide by these conventions:
//
// - Example sets. The fenced block after "<!-- guide-test: file SET/PATH -->"
//   is that file of the example set SET ("numbered" after the path: each line
//   begins with its line number, which is not part of the file). The indented
//   block after "<!-- guide-test: listing SET -->" lists the set's images and
//   music: a line naming .bmp files gives their size as the last "W x H" on
//   it. Music it names is left out, as the guide allows (this test makes
//   no music files). Every example set checks clean: --check ends with
//   status 0 and says nothing but that the music is missing.
// - Command lines. Every line of a code block that begins with "menushell "
//   or "build/menushell ". One holding "[" or "|" is a synopsis: each option
//   it names is one that --help lists, and each option --help lists is named
//   in the guide. Any other runs through sh in a folder where "mygame" and
//   "build/demo" are copies of the demo and each example set lies under its
//   name, and ends with status 0; one that would show a window is given
//   "--no-dialogs --exit-after-frames 3" after the program's name.
// - Quoted messages. In section 16, every backticked text in the first
//   column of a table row; anywhere, a line of a code block that begins with
//   "menushell: " (the rest is the message) or reads "FILE:LINE: error: ",
//   "warning: " or "note: " (a --check line; the line number stands for
//   any); anywhere else, a backticked text that reads as one of section 16's
//   messages, with or without its full stop. In a message NAME, TEXT, PATH,
//   REASON, FACE and "..." stand for any text, N, W and H for a number.
//   Each quote must match a line the binary printed for one of the mistakes
//   below: the whole line, or its message (after "menushell: " or after a
//   --check line's "FILE:LINE: SEVERITY: "), or what follows a ": " in the
//   message. A quote that none matches fails the test, naming the quote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "os/os.h"
#include "seams/seams.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/run_binary.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// What the guide holds, by the conventions above.
struct TGuide {
  struct TCode {
    int Line;  // 1-based, in the guide
    std::string Text;
  };
  struct TFile {
    std::string Set, Path, Bytes;
  };
  struct TQuote {
    int Line;
    std::string Text;   // as the guide writes it
    std::string Regex;  // what it matches
    bool WholeLine;     // a --check line, matched against whole lines only
  };
  std::vector<TCode> Code;
  std::vector<TFile> Files;
  std::map<std::string, std::vector<std::string>> Listings;  // by set
  std::vector<TQuote> Quotes;
  std::string Text;
};

bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A message as a regular expression: placeholders stand for any text or
// number, and the final full stop may be left out.
std::string MessageRegex(std::string text) {
  if (text.ends_with(".") && !text.ends_with("...")) text.pop_back();
  static const std::set<std::string> kAnyText = {"NAME", "TEXT", "PATH", "REASON", "FACE", "FIELD"};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 3, "...") == 0) {
      out += ".+";
      i += 3;
      continue;
    }
    if (std::isupper(static_cast<unsigned char>(text[i])) && (i == 0 || !IsWord(text[i - 1]))) {
      size_t j = i;
      while (j < text.size() && IsWord(text[j])) ++j;
      const std::string word = text.substr(i, j - i);
      if (kAnyText.count(word)) {
        out += ".*";
        i = j;
        continue;
      }
      if (word == "N" || word == "W" || word == "H") {
        out += "-?[0-9]+";
        i = j;
        continue;
      }
    }
    if (std::string("\\^$.|?*+()[]{}").find(text[i]) != std::string::npos) out += '\\';
    out += text[i++];
  }
  return out + "\\.?";
}

std::vector<std::string> Backticked(const std::string& text) {
  std::vector<std::string> spans;
  size_t at = 0;
  while ((at = text.find('`', at)) != std::string::npos) {
    const size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    spans.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return spans;
}

bool Matches(const std::string& regex, const std::string& text) {
  return std::regex_match(text, std::regex(regex));
}

TGuide ReadGuide(const std::string& path) {
  TGuide guide;
  guide.Text = Slurp(path);
  const std::vector<std::string> lines = SplitLines(guide.Text);
  const std::regex fileMarker(R"(<!-- guide-test: file ([^/ ]+)/(\S+)( numbered)? -->)");
  const std::regex listingMarker(R"(<!-- guide-test: listing (\S+) -->)");
  const std::regex numbered(R"( *[0-9]+(?:  (.*))?)");
  const std::regex checkLine(R"((\S+):[0-9]+: (error|warning|note): (.*))");

  bool inFence = false, inIndented = false;
  std::string section;
  std::smatch m;
  // What the next fence or indented block belongs to.
  std::optional<TGuide::TFile> pendingFile;
  bool pendingNumbered = false;
  std::string pendingListing, listing;
  std::vector<TGuide::TCode> prose;  // lines outside code, for the quotes
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (line.rfind("```", 0) == 0) {
      if (inFence) {
        if (pendingFile) guide.Files.push_back(*pendingFile);
        pendingFile.reset();
      }
      inFence = !inFence;
      continue;
    }
    if (inFence) {
      guide.Code.push_back({number, line});
      if (pendingFile) {
        std::string text = line;
        if (pendingNumbered && std::regex_match(line, m, numbered)) text = m[1].str();
        pendingFile->Bytes += text + "\r\n";
      }
      continue;
    }
    const bool blankBefore = i == 0 || lines[i - 1].empty();
    if (line.rfind("    ", 0) == 0 && (inIndented || blankBefore)) {
      inIndented = true;
      guide.Code.push_back({number, line.substr(4)});
      if (!listing.empty()) guide.Listings[listing].push_back(line.substr(4));
      continue;
    }
    if (!line.empty()) {
      inIndented = false;
      listing.clear();
    }
    if (std::regex_match(line, m, fileMarker)) {
      pendingFile = TGuide::TFile{m[1].str(), m[2].str(), ""};
      pendingNumbered = m[3].matched;
    } else if (std::regex_match(line, m, listingMarker)) {
      pendingListing = m[1].str();
    } else if (!line.empty() && !pendingListing.empty()) {
      pendingListing.clear();
    }
    if (line.empty() && !pendingListing.empty()) listing = pendingListing;
    if (line.rfind("## ", 0) == 0) section = line;
    prose.push_back({number, line});
  }

  // Section 16's tables: the first cell of every row but the header.
  std::vector<std::string> patterns;
  {
    std::string at;
    for (size_t k = 0; k < prose.size(); ++k) {
      const std::string& line = prose[k].Text;
      if (line.rfind("## ", 0) == 0) at = line;
      if (at.rfind("## 16.", 0) != 0 || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0)
        continue;
      if (k + 1 < prose.size() && prose[k + 1].Text.rfind("|---", 0) == 0) continue;
      const std::string cell = line.substr(1, line.find('|', 1) - 1);
      for (const std::string& span : Backticked(cell)) {
        guide.Quotes.push_back({prose[k].Line, span, MessageRegex(span), false});
        patterns.push_back(MessageRegex(span));
      }
    }
  }
  // Code lines that show what the binary prints.
  for (const TGuide::TCode& c : guide.Code) {
    if (c.Text.rfind("menushell: ", 0) == 0) {
      const std::string message = c.Text.substr(11);
      guide.Quotes.push_back({c.Line, message, MessageRegex(message), false});
    } else if (std::regex_match(c.Text, m, checkLine)) {
      std::string regex = m[1].str();
      regex = std::regex_replace(regex, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)");
      regex += ":[0-9]+: " + m[2].str() + ": " + MessageRegex(m[3].str());
      // The guide's example folder is the test's own folder of that mistake.
      regex = std::regex_replace(regex, std::regex("mygame/"), "[^/ ]+/");
      guide.Quotes.push_back({c.Line, c.Text, regex, true});
    }
  }
  // Elsewhere, backticked text that reads as one of the messages.
  {
    std::string at;
    for (const TGuide::TCode& p : prose) {
      if (p.Text.rfind("## ", 0) == 0) at = p.Text;
      if (at.rfind("## 16.", 0) == 0 && p.Text.rfind("|", 0) == 0) continue;
      for (const std::string& span : Backticked(p.Text)) {
        for (const std::string& pattern : patterns) {
          if (Matches(pattern, span)) {
            guide.Quotes.push_back({p.Line, span, MessageRegex(span), false});
            break;
          }
        }
      }
    }
  }
  return guide;
}

const TGuide& Guide() {
  static const TGuide guide = ReadGuide(MENUSHELL_GUIDE);
  return guide;
}

// The music files of the example sets, which are not written.
std::vector<std::string> gLeftOut;

// Writes the example sets the guide shows under `into`; their names.
std::vector<std::string> WriteExampleSets(const fs::path& into) {
  std::set<std::string> sets;
  for (const TGuide::TFile& f : Guide().Files) {
    WriteFile((into / f.Set / f.Path).string(), f.Bytes);
    sets.insert(f.Set);
  }
  const std::regex size(R"(([0-9]+) x ([0-9]+))");
  uint32_t colour = 0x204060u;
  for (const auto& [set, lines] : Guide().Listings) {
    for (const std::string& line : lines) {
      std::istringstream words(line);
      std::vector<std::string> names;
      for (std::string w; words >> w;) {
        const std::string lower = [&] {
          std::string l = w;
          for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          return l;
        }();
        if (lower.ends_with(".bmp")) names.push_back(w);
        if (lower.ends_with(".ogg") || lower.ends_with(".wav") || lower.ends_with(".mp3"))
          gLeftOut.push_back(w);
      }
      int width = 0, height = 0;
      for (auto it = std::sregex_iterator(line.begin(), line.end(), size); it != std::sregex_iterator(); ++it) {
        width = std::stoi((*it)[1].str());
        height = std::stoi((*it)[2].str());
      }
      for (const std::string& name : names) {
        if (width <= 0 || height <= 0) {
          ADD_FAILURE() << "the listing of " << set << " gives no size for " << name;
          continue;
        }
        WriteBmp24((into / set / name).string(), width, height, colour);
        colour = (colour * 5 + 0x1F3D5Bu) & 0xFFFFFFu;
      }
    }
    sets.insert(set);
  }
  return {sets.begin(), sets.end()};
}

class GuideTest : public ::testing::Test {
protected:
  TTempDir dir_;
  const fs::path root_{dir_.Path()};
};

TEST_F(GuideTest, EveryExampleSetChecksClean) {
  const std::vector<std::string> sets = WriteExampleSets(root_);
  ASSERT_FALSE(sets.empty()) << "the guide marks no example set";
  for (const std::string& set : sets) {
    SCOPED_TRACE(set);
    const TRunResult r = RunBinary({"--check", set}, root_);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& line : SplitLines(r.out)) {
      bool music = false;
      for (const std::string& name : gLeftOut) music = music || line.find("'" + name + "'") != std::string::npos;
      EXPECT_TRUE(music) << line;
    }
  }
}

std::vector<std::string> OptionsIn(const std::string& text) {
  std::vector<std::string> options;
  const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    options.push_back((*it)[2].str());
  return options;
}

TEST_F(GuideTest, EveryCommandLineRunsAndEverySynopsisMatchesTheHelp) {
  const TRunResult help = RunBinary({"--help"}, root_);
  ASSERT_EQ(help.status, 0);
  const std::vector<std::string> helpOptions = OptionsIn(help.out);
  const std::set<std::string> known(helpOptions.begin(), helpOptions.end());
  for (const std::string& option : known) {
    EXPECT_NE(Guide().Text.find(option), std::string::npos)
        << "--help lists " << option << ", which the guide never names";
  }

  // The folders the command lines name.
  fs::copy(MENUSHELL_DEMO_DIR, root_ / "mygame", fs::copy_options::recursive);
  fs::create_directories(root_ / "build");
  fs::copy(MENUSHELL_DEMO_DIR, root_ / "build/demo", fs::copy_options::recursive);
  fs::create_symlink(MENUSHELL_BINARY, root_ / "build/menushell");
  fs::create_directories(root_ / "bin");
  fs::create_symlink(MENUSHELL_BINARY, root_ / "bin/menushell");
  WriteExampleSets(root_);
  const char* path = std::getenv("PATH");
  TRunOptions sh;
  sh.binary = "/bin/sh";
  sh.environment = {{"PATH", (root_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}};
  fs::create_directories(root_ / "logs");

  int runs = 0, synopses = 0;
  for (const TGuide::TCode& c : Guide().Code) {
    std::string line = c.Text;
    const size_t program = line.rfind("menushell ", 0) == 0         ? 9
                           : line.rfind("build/menushell ", 0) == 0 ? 15
                                                                    : 0;
    if (program == 0) continue;
    SCOPED_TRACE("docs/authoring.md:" + std::to_string(c.Line) + ": " + line);
    if (line.find_first_of("[|") != std::string::npos) {
      ++synopses;
      for (const std::string& option : OptionsIn(line))
        EXPECT_TRUE(known.count(option)) << option << " is not an option --help lists";
      continue;
    }
    bool window = true;
    for (const char* answered : {"--check", "--screenshot", "--help", "--version", "--exit-after-frames"})
      window = window && line.find(answered) == std::string::npos;
    if (window) line.insert(program, " --no-dialogs --exit-after-frames 3");
    ++runs;
    const TRunResult r = RunBinary({"-c", line}, root_ / "logs", sh);
    EXPECT_EQ(r.status, 0) << "stdout:\n" << r.out << "stderr:\n" << r.err;
  }
  EXPECT_GT(runs, 0) << "the guide shows no command line";
  EXPECT_GT(synopses, 0) << "the guide shows no synopsis";
}

// A mistake and how to show it: a small set (config.cfg, back.bmp and a
// script of one menu, MainMenu) with some files replaced, run with the
// arguments given before its folder (none: a start that ends after 3 ticks).
struct TMistake {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Files;  // path, bytes; "-": removed
  std::vector<std::string> Args = {};
  std::vector<std::pair<std::string, std::string>> Environment = {};
  std::function<void(const fs::path& set)> Prepare = {};
  bool OwnArgs = false;  // Args are the whole command line, without the set
};

const std::string kConfig = "[PARAMS]\r\nScreenWidth=64\r\nScreenHeight=48\r\n";

// A script of one menu, the main menu, with its background, entry command
// and widgets.
std::string Script(const std::string& background, const std::string& entry = "",
                   const std::vector<TWidgetRecord>& widgets = {}) {
  return ScriptText({{"MainMenu", background, "", "", entry, widgets}});
}

// A .mn file of one caption record with the given X, Width, Height and size,
// and what follows the record.
std::string Caption(const std::string& x, const std::string& width, const std::string& height,
                    const std::string& size, const std::string& after = "") {
  return CaptionFileText({{"picture", x, "2", width, height, "clNavy", "Arial", size, "clWhite", "Hi", ""}}) +
         after;
}

std::vector<TMistake> Mistakes() {
  const std::string button = "button";
  return {
      {"no script", {{"menus.dat", "-"}}},
      {"the script's folder is missing", {{"config.cfg", kConfig + "MenuFileName=nofolder\\menus.dat\r\n"}}},
      {"the script is a folder",
       {{"menus.dat", "-"}},
       {},
       {},
       [](const fs::path& set) { fs::create_directory(set / "menus.dat"); }},
      {"a unit after a number", {{"menus.dat", "12px\r\n"}}},
      {"a negative count", {{"menus.dat", "-1\r\n"}}},
      {"no menu", {{"menus.dat", "0\r\n"}}},
      {"a missing image", {{"menus.dat", Script("missing.bmp")}}},
      {"an empty image line", {{"menus.dat", Script("")}}},
      {"a number read as a file name", {{"menus.dat", Script("12")}}},
      {"not a BMP", {{"back.bmp", "GIF89a, not a bitmap at all"}}},
      {"a trailing blank in a .mn number", {{"data/MainMenu.mn", Caption("12 ", "40", "20", "9")}}},
      {"an empty line at the end of a .mn file",
       {{"data/MainMenu.mn", Caption("2", "40", "20", "9", "\r\n")}}},
      {"a text widget too large", {{"data/MainMenu.mn", Caption("2", "10000", "10000", "9")}}},
      {"a width of 0", {{"config.cfg", "[PARAMS]\r\nScreenWidth=0\r\nScreenHeight=48\r\n"}}},
      {"no window system", {}, {}, {{"SDL_VIDEODRIVER", "nonesuch"}}},
      {"no display", {}, {}, {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},
      {"no sound device", {}, {}, {{"SDL_AUDIODRIVER", "nonesuch"}}},
      {"music that cannot be played",
       {{"bad.ogg", "not music"}, {"menus.dat", Script("back.bmp", "PlayMusic:bad.ogg")}}},
      {"MusicPlay with no music", {{"menus.dat", Script("back.bmp", "MusicPlay")}}},
      {"a wait with a unit", {{"menus.dat", Script("back.bmp", "WaitAndGoToNext:2.5s")}}},
      {"a tag command with a trailing blank",
       {{"menus.dat", Script("back.bmp", "", {{button, "1", "1", "8", "8", "back.bmp", "back.bmp", "0",
                                               "OffTag:3 ", "0", "0"}})}},
       {"--check"}},
      {"config.cfg that cannot be written",
       {{"config.cfg", "-"}},
       {},
       {},
       [](const fs::path& set) { fs::create_symlink("gone/config.cfg", set / "config.cfg"); }},
      {"config.cfg that cannot be read",
       {{"config.cfg", "-"}},
       {},
       {},
       [](const fs::path& set) { fs::create_directory(set / "config.cfg"); }},
      {"no font at all",
       {{"fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"},
        {"data/MainMenu.mn", Caption("2", "40", "20", "9")}},
       {},
       {{"FONTCONFIG_FILE", "{SET}/fonts.conf"}}},
      {"a misspelt option", {}, {"--fast"}, {}, {}, true},
      {"two folders", {}, {"a", "b"}, {}, {}, true},
      {"no such folder", {}, {"nosuchfolder"}, {}, {}, true},
      {"a misspelt image",
       {{"menus.dat", Script("back.bmp", "", {{button, "1", "1", "8", "8", "main_start_hovr.bmp",
                                               "back.bmp", "0", "Exit", "0", "0"}})}},
       {"--check"}},
      {"a misspelt menu name",
       {{"menus.dat", ScriptText({{"MainMenu", "back.bmp", "", "", "",
                                   {{button, "1", "1", "8", "8", "back.bmp", "back.bmp", "0", "Optoins",
                                     "0", "0"}}},
                                  {"Options", "back.bmp", "", "", ""}})}},
       {"--check"}},
      {"Speak=1 without a speech service",
       {{"config.cfg", kConfig + "Speak=1\r\n"},
        {"data/MainMenu.mn", CaptionFileText({{"picture", "-1", "-1", "40", "20", "clNavy", "Arial", "9",
                                               "clWhite", "Hi", ""}})}},
       {"--no-dialogs", "--exit-after-frames", "20"},
       {{"SPEECHD_ADDRESS", "unix_socket:{SET}/nobody.sock"}, {"SPEECHD_CMD", "{SET}/no-server"}}},
      {"Speak=1 and an image button without words",
       {{"config.cfg", kConfig + "Speak=1\r\n"},
        {"menus.dat", Script("back.bmp", "", {{button, "1", "1", "8", "8", "back.bmp", "back.bmp", "0",
                                               "Exit", "0", "0"}})}},
       {"--check"}},
      {"a size with a unit",
       {{"menus.dat", ScriptText({{"MainMenu", "back.bmp", "", "", ""}, {"Play", "back.bmp", "", "", ""}})},
        {"data/Play.mn", Caption("2", "40", "20", "15pt")}},
       {"--check"}},
  };
}

// What Exec: prints when nothing opens, by the system's own shell, in this
// process: a headless run has no pointer to click with.
std::vector<std::string> OpenerLines(const fs::path& root) {
  const std::string captured = (root / "opener.txt").string();
  std::fflush(stderr);
  const int saved = dup(2);
  const int into = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(into, 2);
  close(into);
  {
    const std::unique_ptr<TShell> shell = OsMakeShell();
    shell->Open("");
    shell->Open("manual.pdf");  // neither a file nor a program
    WriteFile("manual.pdf", "%PDF-1.4\n");
    // The opener is not installed.
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "";
    const char* opener = std::getenv("MENUSHELL_OPENER");
    const std::string oldOpener = opener ? opener : "";
    setenv("PATH", (root / "nothing-here").c_str(), 1);
    unsetenv("MENUSHELL_OPENER");
    shell->Open("manual.pdf");
    setenv("PATH", oldPath.c_str(), 1);
    // A program whose interpreter is not there cannot start.
    WriteFile("tool", "#!/nonexistent/interpreter\n");
    chmod("tool", 0755);
    shell->Open("tool");
    // A script that lost its run bit is told, not opened.
    WriteFile("game.sh", "#!/bin/sh\n");
    chmod("game.sh", 0644);
    shell->Open("game.sh");
    if (opener) setenv("MENUSHELL_OPENER", oldOpener.c_str(), 1);
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return SplitLines(Slurp(captured));
}

// Quotes of what no test can bring about here, and why.
const std::map<std::string, const char*> kCannotShow = {
    {"I/O error N.", "a read that fails other than by a missing or forbidden file needs a failing disk"},
    {"Not enough memory to load NAME: the menu set needs more than N MiB.",
     "a set larger than a quarter of this machine's memory"},
    {"Not enough memory for a W x H back buffer (ScreenWidth, ScreenHeight in config.cfg).",
     "an allocation this machine refuses"},
    {"Unable to create the window: ...", "a window system that starts but refuses the window"},
    {"Unable to draw in the window: ...", "a window system that starts but refuses to draw"},
    {"the speech service failed (REASON): nothing more is spoken",
     "a speech service that goes away while the menus run (tests/os/speechd_test.cpp shows it)"},
    {"'NAME' ended, but the menu stays hidden until what it left running ends: ...",
     "a launcher's child left running for ten seconds behind a window (tests/window/"
     "kiosk_window_test.cpp shows it)"},
    {"'launch.sh' ended, but the menu stays hidden until what it left running ends: 4242 (sleep "
     "600)",
     "the same, with a process number of its own"},
};

// A printed line and the parts of it a quote may match.
std::vector<std::string> Readings(const std::string& line) {
  std::vector<std::string> readings{line};
  std::string message;
  // A problem of a whole file has no line number.
  static const std::regex check(R"(\S+?(?::[0-9]+)?: (?:error|warning|note): (.*))");
  std::smatch m;
  if (line.rfind("menushell: ", 0) == 0) message = line.substr(11);
  else if (std::regex_match(line, m, check)) message = m[1].str();
  else return readings;
  readings.push_back(message);
  for (size_t at = message.find(": "); at != std::string::npos; at = message.find(": ", at + 1))
    readings.push_back(message.substr(at + 2));
  return readings;
}

TEST_F(GuideTest, EveryQuotedMessageIsOneTheBinaryPrints) {
  ASSERT_FALSE(Guide().Quotes.empty()) << "the guide quotes no message";
  std::vector<std::string> printed;
  int index = 0;
  for (const TMistake& mistake : Mistakes()) {
    const fs::path set = root_ / ("set" + std::to_string(index++));
    WriteFile((set / "config.cfg").string(), kConfig);
    WriteBmp24((set / "back.bmp").string(), 64, 48, 0x336699u);
    WriteFile((set / "menus.dat").string(), Script("back.bmp"));
    for (const auto& [name, bytes] : mistake.Files) {
      if (bytes == "-") fs::remove(set / name);
      else WriteFile((set / name).string(), bytes);
    }
    if (mistake.Prepare) mistake.Prepare(set);
    std::vector<std::string> args = mistake.Args;
    if (!mistake.OwnArgs) {
      if (args.empty()) args = {"--no-dialogs", "--exit-after-frames", "3"};
      args.push_back(set.string());
    }
    TRunOptions options;
    for (auto [name, value] : mistake.Environment) {
      if (const size_t at = value.find("{SET}"); at != std::string::npos) value.replace(at, 5, set.string());
      options.environment.emplace_back(name, value);
    }
    const TRunResult r = RunBinary(args, root_, options);
    for (const std::string& line : SplitLines(r.out + r.err)) printed.push_back(line);
  }
  for (const std::string& line : OpenerLines(root_)) printed.push_back(line);

  std::set<std::string> exempted;
  std::string all;
  for (const std::string& line : printed) all += "  " + line + "\n";
  SCOPED_TRACE("what the mistakes printed:\n" + all);
  for (const TGuide::TQuote& quote : Guide().Quotes) {
    if (kCannotShow.count(quote.Text)) {
      exempted.insert(quote.Text);
      continue;
    }
    const std::regex regex(quote.Regex);
    bool shown = false;
    for (const std::string& line : printed) {
      for (const std::string& reading : quote.WholeLine ? std::vector<std::string>{line} : Readings(line))
        shown = shown || std::regex_match(reading, regex);
      if (shown) break;
    }
    EXPECT_TRUE(shown) << "docs/authoring.md:" << quote.Line << " quotes `" << quote.Text
                       << "`, which the binary printed for none of the mistakes";
  }
  for (const auto& [quote, why] : kCannotShow) {
    EXPECT_TRUE(exempted.count(quote))
        << "`" << quote << "` is no longer quoted by the guide: take it out of kCannotShow";
  }
}

}  // namespace
