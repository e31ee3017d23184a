// Checks the demo menu set that make_demo draws at build time: its files are
// well formed, every widget fits the screen and its images, every command
// leads somewhere, and captions laid over animated buttons sit on pixels that
// never change, so their transparent backdrop blends in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemoDir = MENUSHELL_DEMO_DIR;
const std::string kUtf8Mark = "\xEF\xBB\xBF";
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Binary mode keeps each CR and LF byte as stored, which the line-ending test depends on. A file
// that cannot be opened throws, so the test that asked for it fails instead of seeing empty text.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 24-bit bottom-up bitmap, as 0xRRGGBB per pixel, rows top-down.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  // Does no range check: the caller must keep x in 0..width-1 and y in 0..height-1. The cast comes
  // first so that the product is computed in size_t rather than int.
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Reads a little-endian number by walking from the last byte down, so the bytes 28 00 00 00 (hex)
// give 40. With three bytes it turns a bitmap's blue, green, red order into 0xRRGGBB. The caller
// must know that at + bytes lies within b.
uint32_t LE(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

// Accepts only what the demo promises: uncompressed 24-bit rows, bottom-up,
// each padded to four bytes, and nothing missing.
Pixels ReadBmp(const fs::path& path) {
  const std::string b = ReadAll(path);
  auto fail = [&](const std::string& why) { return std::runtime_error(path.filename().string() + ": " + why); };
  // 54 bytes are the 14-byte file header plus the 40-byte info header. Once this passes, the
  // fixed-offset reads below stay inside the data.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw fail("not a bitmap");
  if (LE(b, 14, 4) != 40 || LE(b, 28, 2) != 24 || LE(b, 30, 4) != 0) throw fail("not 24-bit BI_RGB");
  // The cast to signed matters for the height: a bitmap stored top-down has a negative one, which
  // the next check turns away.
  const auto width = static_cast<int32_t>(LE(b, 18, 4)), height = static_cast<int32_t>(LE(b, 22, 4));
  if (width <= 0 || height <= 0) throw fail("not bottom-up or empty");
  // Rounds a row up to a multiple of four: 5 pixels take 15 bytes, 15 + 3 = 18, and clearing the
  // low two bits gives 16.
  const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t offset = LE(b, 10, 4);
  // The size must match exactly, both in fact and as the header states it. This is also what keeps
  // the pixel loop below from reading past the end.
  if (b.size() != offset + rowBytes * height || LE(b, 2, 4) != b.size()) throw fail("size does not match");
  Pixels p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The file's first row is the picture's bottom one, so y is mirrored: with a height of 3, y
      // = 0 reads stored row 2 and y = 2 reads stored row 0.
      const size_t at = offset + (height - 1 - y) * rowBytes + static_cast<size_t>(x) * 3;
      p.rgb[static_cast<size_t>(y) * width + x] = LE(b, at, 3);
    }
  return p;
}

// Holds script widgets and captions alike. An empty normal is how the tests tell a caption from a
// widget with images, and a hotKey of 0 stands for no hot key.
struct Widget {
  std::string kind;
  int x = 0, y = 0, w = 0, h = 0;
  std::string normal, hover;  // empty for captions
  std::string command;
  int tag = 0;
  int hotKey = 0;
  bool transparentCaption = false;
};

struct MenuData {
  std::string name, background, checkOn, checkOff, enterCommand;
  // The order carries meaning: tag commands name a widget by its index here, and a widget earlier
  // in the list counts as drawn below a later one.
  std::vector<Widget> widgets;  // script widgets first, then captions
};

// A cursor over a file's lines. The formats have no field names, so a value's meaning rests on its
// position, and one read too many or too few shifts all that follow. The second argument names the
// file in error messages.
class LineReader {
 public:
  explicit LineReader(std::vector<std::string> lines, std::string what)
      : lines_(std::move(lines)), what_(std::move(what)) {}
  bool AtEnd() const { return next_ >= lines_.size(); }
  std::string Text() {
    if (AtEnd()) throw std::runtime_error(what_ + " ends early");
    return lines_[next_++];
  }
  int Number() {
    const std::string t = Text();
    size_t used = 0;
    // stoi stops at the first character that does not fit, so "12x" gives 12 with used = 2 and is
    // refused because the line has 3 characters. An empty line makes stoi itself throw.
    const int v = std::stoi(t, &used);
    if (used != t.size()) throw std::runtime_error(what_ + ": bad number '" + t + "'");
    return v;
  }
  // A Tag line: the number, and a spoken label after it or nothing.
  int Tag() {
    const std::string t = Text();
    size_t used = 0;
    const int v = std::stoi(t, &used);
    // For "5 Say: Play", used is 1 and the six characters from there must be " Say: ". A plain "5"
    // passes by the first test; "5 Say: " with nothing after it is refused.
    if (used != t.size() && (t.compare(used, 6, " Say: ") != 0 || t.size() == used + 6))
      throw std::runtime_error(what_ + ": bad tag line '" + t + "'");
    return v;
  }

 private:
  std::vector<std::string> lines_;
  std::string what_;
  size_t next_ = 0;
};

// Appends the menu's captions to its widgets, so it must run after the script widgets are in
// place.
void ReadCaptions(MenuData& m) {
  const fs::path file = kDemoDir / "data" / (m.name + ".mn");
  // A menu without a caption file is valid and keeps just its script widgets.
  if (!fs::exists(file)) return;
  std::string bytes = ReadAll(file);
  // Left in place, the mark would become part of the first line, and a first widget of kind
  // "button" would not be recognised; its hot key line would then be taken for the closing line.
  if (bytes.rfind(kUtf8Mark, 0) == 0) bytes.erase(0, kUtf8Mark.size());
  LineReader in(CrLfLines(bytes), file.filename().string());
  while (!in.AtEnd()) {
    Widget w;
    w.kind = in.Text();
    // The comma operator fixes the order of these reads from left to right, as the file needs;
    // function arguments would not promise that.
    w.x = in.Number(), w.y = in.Number(), w.w = in.Number(), w.h = in.Number();
    w.transparentCaption = in.Text() == "Transparent";
    // These values are not kept, but the lines must be consumed, and the size is still checked to
    // be a number.
    in.Text(), in.Number(), in.Text(), in.Text();  // face, size, colour, caption
    w.command = in.Text();
    // The hot key line exists for buttons alone; reading it for another kind would swallow the
    // line after it.
    if (w.kind == "button") w.hotKey = in.Number();
    in.Text();  // closing line
    m.widgets.push_back(w);
  }
}

std::vector<MenuData> LoadDemo() {
  LineReader in(CrLfLines(ReadAll(kDemoDir / "menus.dat")), "menus.dat");
  std::vector<MenuData> menus(in.Number());
  for (MenuData& m : menus) {
    m.name = in.Text(), m.background = in.Text();
    m.checkOn = in.Text(), m.checkOff = in.Text();
    m.enterCommand = in.Text();
    for (int count = in.Number(); count > 0; --count) {
      Widget w;
      w.kind = in.Text();
      w.x = in.Number(), w.y = in.Number(), w.w = in.Number(), w.h = in.Number();
      w.normal = in.Text(), w.hover = in.Text();
      in.Number();  // frame delay
      w.command = in.Text();
      w.tag = in.Tag();
      if (w.kind == "button") w.hotKey = in.Number();
      m.widgets.push_back(w);
    }
    ReadCaptions(m);
  }
  return menus;
}

// Searching backwards from position 0 can match nowhere but at the start, so the rest of the
// string is not scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Gives the first menu with that name, or -1 when there is none.
int IndexOf(const std::vector<MenuData>& menus, const std::string& name) {
  for (size_t i = 0; i < menus.size(); ++i)
    if (menus[i].name == name) return static_cast<int>(i);
  return -1;
}

class DemoSet : public ::testing::Test {
 protected:
  static const std::vector<MenuData>& Menus() {
    // Loaded on the first call and shared by the tests in this process. If loading throws, the
    // variable stays uninitialised, so the next test tries again and reports the failure too.
    static const std::vector<MenuData> menus = LoadDemo();
    return menus;
  }
};

TEST_F(DemoSet, TextFilesEndEveryLineWithCrLf) {
  std::vector<fs::path> files = {kDemoDir / "config.cfg", kDemoDir / "menus.dat"};
  for (const auto& entry : fs::directory_iterator(kDemoDir / "data")) files.push_back(entry.path());
  for (const fs::path& file : files) {
    const std::string bytes = ReadAll(file);
    // Must stop here on a shorter file: size() - 2 below would wrap around and substr would throw.
    ASSERT_GE(bytes.size(), 2u) << file;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << file << " byte " << i;
      }
      if (bytes[i] == '\r') {
        ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << file << " byte " << i;
      }
    }
  }
}

TEST_F(DemoSet, ConfigNamesTheScriptAndScreen) {
  const std::vector<std::string> lines = CrLfLines(ReadAll(kDemoDir / "config.cfg"));
  const std::set<std::string> have(lines.begin(), lines.end());
  for (const char* want : {"[PARAMS]", "ScreenWidth=640", "ScreenHeight=480", "MenuFileName=menus.dat"})
    EXPECT_TRUE(have.count(want)) << want;
}

TEST_F(DemoSet, WidgetsFitTheScreenAndTheirImages) {
  for (const MenuData& m : Menus()) {
    SCOPED_TRACE(m.name);
    const Pixels bg = ReadBmp(kDemoDir / m.background);
    EXPECT_EQ(bg.width, kScreenWidth);
    EXPECT_EQ(bg.height, kScreenHeight);
    for (size_t i = 0; i < m.widgets.size(); ++i) {
      const Widget& w = m.widgets[i];
      SCOPED_TRACE("widget " + std::to_string(i) + " " + w.kind);
      EXPECT_TRUE(w.x >= 0 && w.y >= 0 && w.w > 0 && w.h > 0);
      EXPECT_LE(w.x + w.w, kScreenWidth);
      EXPECT_LE(w.y + w.h, kScreenHeight);
      if (w.kind == "checkbox") {
        ASSERT_FALSE(m.checkOn.empty() || m.checkOff.empty());
        for (const std::string& file : {m.checkOn, m.checkOff}) {
          const Pixels mark = ReadBmp(kDemoDir / file);
          // Room is required for the check mark one pixel right of the widget: at x = 500 with
          // width 100, a mark 20 wide ends at 621, within 640.
          EXPECT_LE(w.x + w.w + 1 + mark.width, kScreenWidth) << file;
          EXPECT_LE(w.y + mark.height, kScreenHeight) << file;
        }
      }
      for (const std::string& file : {w.normal, w.hover}) {
        if (file.empty()) continue;  // a caption, rendered by the shell
        const Pixels img = ReadBmp(kDemoDir / file);
        EXPECT_GE(img.height, w.h) << file;
        if (w.kind == "scrollbar") {
          // Track tiles start 15 pixels in and repeat; the last must not
          // reach past the widget's right edge.
          const int tile = img.width - 40;
          ASSERT_GT(tile, 0) << file;
          // With an image 60 wide the tile is 20. For a widget 100 wide, (100 - 30) / 20 + 1 = 4
          // tiles, ending at 15 + 80 = 95, which fits.
          EXPECT_LE(15 + ((w.w - 30) / tile + 1) * tile, w.w) << file;
        } else {
          EXPECT_GE(img.width, w.w) << file;
          // Frames lie side by side, each as wide as the widget, so a strip 300 wide makes three
          // frames for a widget of 100. A remainder would mean a cut-off frame.
          EXPECT_EQ(img.width % w.w, 0) << file;
        }
      }
    }
  }
}

TEST_F(DemoSet, CommandsLeadSomewhere) {
  const std::vector<MenuData>& menus = Menus();
  ASSERT_NE(IndexOf(menus, "MainMenu"), -1);
  const std::set<std::string> whole = {"Exit", "PreviousMenu", "MusicStop", "MusicPause", "MusicPlay"};
  const std::vector<std::string> free = {"Exec:", "PlayMusic:", "SetMyTag:"};
  std::map<std::string, std::set<std::string>> leadsTo;  // menu name -> menus it can show next
  for (size_t mi = 0; mi < menus.size(); ++mi) {
    const MenuData& m = menus[mi];
    SCOPED_TRACE(m.name);
    if (StartsWith(m.enterCommand, "WaitAndGoToNext:")) {
      // Stops the test before menus[mi + 1] is read past the end.
      ASSERT_LT(mi + 1, menus.size()) << "no menu after it to go to";
      EXPECT_GT(std::stoi(m.enterCommand.substr(16)), 0);
      leadsTo[m.name].insert(menus[mi + 1].name);
    }
    // Collected afresh for each menu, so two menus may share a key while two widgets of one menu
    // may not.
    std::set<int> hotKeys;
    for (const Widget& w : m.widgets) {
      if (w.hotKey != 0) {
        EXPECT_TRUE(hotKeys.insert(w.hotKey).second) << "hotkey " << w.hotKey << " twice";
      }
      if (w.kind != "button" && w.kind != "checkbox") continue;
      const std::string& c = w.command;
      SCOPED_TRACE(c);
      if (w.kind == "button") {
        EXPECT_FALSE(c.empty());
      }
      if (c.empty() || whole.count(c) ||
          std::any_of(free.begin(), free.end(), [&](const std::string& p) { return StartsWith(c, p); }))
        continue;
      bool tagCommand = false;
      for (const std::string prefix : {"OnTag:", "OffTag:", "SwapTag:"}) {
        if (!StartsWith(c, prefix)) continue;
        tagCommand = true;
        const int target = std::stoi(c.substr(prefix.size()));
        ASSERT_TRUE(target >= 0 && target < static_cast<int>(m.widgets.size()));
        EXPECT_EQ(m.widgets[target].kind, "picture") << "tag commands here show and hide pictures";
      }
      if (tagCommand) continue;
      // What is left must lead to a menu: either the name after the 16-character prefix or the
      // whole command as a name.
      const std::string target = StartsWith(c, "GoToIfAllTags=0:") ? c.substr(16) : c;
      EXPECT_NE(IndexOf(menus, target), -1) << "no menu named " << target;
      // An unknown name may be added too; it has no onward links and the final loop looks at real
      // menus alone, so it does no harm there.
      leadsTo[m.name].insert(target);
    }
  }
  // Every menu can be reached from the main menu.
  std::set<std::string> seen = {"MainMenu"};
  // Menus still to be visited. A name is pushed only when it is new to seen, so menus that lead
  // back to each other do not loop forever. PreviousMenu adds no link, since it returns to a menu
  // already shown.
  std::vector<std::string> todo = {"MainMenu"};
  while (!todo.empty()) {
    const std::string at = todo.back();
    todo.pop_back();
    for (const std::string& next : leadsTo[at])
      if (seen.insert(next).second) todo.push_back(next);
  }
  for (const MenuData& m : menus) EXPECT_TRUE(seen.count(m.name)) << m.name << " cannot be reached";
}

// A transparent caption copies the background under it when the menu loads.
// Where it lies over an animated widget drawn below it, every frame of that
// widget must show the background's own pixels there, or the caption would
// sit in a visible patch.
TEST_F(DemoSet, CaptionsOverAnimatedWidgetsSitOnStillPixels) {
  for (const MenuData& m : Menus()) {
    SCOPED_TRACE(m.name);
    const Pixels bg = ReadBmp(kDemoDir / m.background);
    for (size_t ci = 0; ci < m.widgets.size(); ++ci) {
      const Widget& cap = m.widgets[ci];
      if (!cap.transparentCaption) continue;
      for (size_t wi = 0; wi < ci; ++wi) {
        const Widget& w = m.widgets[wi];
        if (w.normal.empty() || w.kind == "scrollbar") continue;
        // The overlap, with x1 and y1 exclusive: a caption over 100..200 and a widget over
        // 150..250 share 150..200. Rectangles that merely touch give x0 == x1 and are skipped.
        const int x0 = std::max(cap.x, w.x), x1 = std::min(cap.x + cap.w, w.x + w.w);
        const int y0 = std::max(cap.y, w.y), y1 = std::min(cap.y + cap.h, w.y + w.h);
        if (x0 >= x1 || y0 >= y1) continue;
        for (const std::string& file : {w.normal, w.hover}) {
          const Pixels strip = ReadBmp(kDemoDir / file);
          // Screen positions are turned into strip positions: for a widget at x = 40, 100 wide,
          // screen x = 50 in frame 2 is strip column 2 * 100 + 50 - 40 = 210.
          int differing = 0;
          for (int frame = 0; frame < strip.width / w.w; ++frame)
            for (int y = y0; y < y1; ++y)
              for (int x = x0; x < x1; ++x)
                differing += strip.At(frame * w.w + x - w.x, y - w.y) != bg.At(x, y);
          EXPECT_EQ(differing, 0) << file << " under caption " << ci;
        }
      }
    }
  }
}

// The Greek page, and the Options button that names it in Greek, come from
// caption files in UTF-8 with the byte-order mark.
TEST_F(DemoSet, GreekCaptionsComeFromUtf8FilesWithTheMark) {
  const std::string greek = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";  // Ελληνικά
  for (const char* name : {"Greek", "Options"}) {
    SCOPED_TRACE(name);
    // Read raw, because ReadCaptions strips the mark and drops the caption text, so the loaded
    // menus can show neither.
    const std::string bytes = ReadAll(kDemoDir / "data" / (std::string(name) + ".mn"));
    EXPECT_EQ(bytes.substr(0, 3), kUtf8Mark);
    EXPECT_NE(bytes.find("\r\n" + greek + "\r\n"), std::string::npos);
  }
  const std::vector<MenuData>& menus = Menus();
  const int options = IndexOf(menus, "Options");
  ASSERT_NE(options, -1);
  ASSERT_NE(IndexOf(menus, "Greek"), -1);
  EXPECT_TRUE(std::any_of(menus[options].widgets.begin(), menus[options].widgets.end(),
                          [](const Widget& w) { return w.kind == "button" && w.command == "Greek"; }));
}

TEST_F(DemoSet, ImageButtonsChangeWhenHovered) {
  for (const MenuData& m : Menus())
    for (const Widget& w : m.widgets) {
      if (w.normal.empty() || (w.kind != "button" && w.kind != "scrollbar")) continue;
      // Compares decoded pixels, so two files under different names but with the same picture
      // still fail.
      EXPECT_NE(ReadBmp(kDemoDir / w.normal).rgb, ReadBmp(kDemoDir / w.hover).rgb) << m.name << " " << w.normal;
    }
}

}  // namespace
