// The real binary in display sessions of the test's own (Xvfb without a window
// manager; sway and cage, natively and through XWayland): what its window shows,
// read back from the screen, and what real pointer and key input does to it.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/bmp_reader.h"
#include "formats/image_reader.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "window/menu_set.h"
#include "window/session_kinds.h"
#include "window/wayland_session.h"
#include "window/x_session.h"

namespace fs = std::filesystem;

namespace {

using namespace window_test;

TBitmap ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TBitmap ReadBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

constexpr TRgb kBlack = 0x000000;  // the bare root window
constexpr TRgb kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000, kYellow = 0xFFFF00;
constexpr TRgb kFuchsia = 0xFF00FF, kAqua = 0x00FFFF;

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directory(folder_); }

  void TearDown() override {
    app_.reset();
    server_.reset();
  }

  void StartServer(int width, int height) { server_ = std::make_unique<TXServer>(width, height); }

  // A session of the kind with a screen of the size asked for (cage's
  // output is always 1280 x 720). A compositor that cannot start at all
  // skips the test.
  void StartSession(const TSessionKind& kind, int width, int height, int scale = 1) {
    try {
      server_ = StartSessionOfKind(kind, width, height, scale);
    } catch (const std::exception& e) {
      if (kind.kind == TKind::Xvfb) throw;
      GTEST_SKIP() << "no " << kind.name << " session could start here: " << e.what();
    }
  }

  // Starts the binary on the folder as it is and waits for its window.
  ::testing::AssertionResult StartApp() {
    app_.reset();
    app_ = server_->Start(folder_, dir_);
    return app_->WaitForWindow(*server_);
  }

  ::testing::AssertionResult Launch(const TMenuSet& set) {
    WriteMenuSet(folder_, set);
    return StartApp();
  }

  // Starts the binary and reads the screen the moment its window appears,
  // then waits for the window as StartApp does. The X server tells when it
  // maps the window; a compositor does not, so there every read of the
  // screen from the start on must show the bare screen until the picture.
  ::testing::AssertionResult LaunchAndReadAtMap(const TMenuSet& set, const TScene& scene) {
    WriteMenuSet(folder_, set);
    app_.reset();
    auto* x = dynamic_cast<TXServer*>(server_.get());
    if (!x) {
      app_ = server_->Start(folder_, dir_);
      // cage maps a window at the size it asked for and sizes it to the
      // output only after that first frame has been shown, at the top left:
      // there the final picture must settle within the usual wait.
      if (dynamic_cast<TCageSession*>(server_.get())) {
        if (auto shown = server_->WaitForScene(scene); !shown)
          return shown << "; stderr:\n" << app_->ErrorOutput();
        return app_->WaitForWindow(*server_);
      }
      if (auto shown = server_->WaitForSceneFromBare(scene); !shown)
        return shown << "; stderr:\n" << app_->ErrorOutput();
      return app_->WaitForWindow(*server_);
    }
    x->WatchMaps();
    app_ = server_->Start(folder_, dir_);
    if (x->WaitForMap() == 0)
      return ::testing::AssertionFailure() << "no window was mapped: " << app_->ErrorOutput();
    // The window appears with its picture, not with nothing and the picture
    // a moment later.
    if (auto shown = server_->Shows(scene); !shown) return shown << " (read as it was mapped)";
    return app_->WaitForWindow(*server_);
  }

  TTempDir temp_;
  const std::string dir_ = temp_.Path();
  const std::string folder_ = dir_ + "/set";
  std::unique_ptr<TSession> server_;
  std::unique_ptr<TApp> app_;
};

// Where a windowed picture shows: centred on the screen with the bare
// screen around it, as a desktop places a window of its size; in cage's
// kiosk, centred in the window that fills the output, the window's colour
// around it.
TScene Windowed(const TSessionKind& kind, const TSession& session, const TPicture& picture,
                int width, int height, TRgb windowColor) {
  const TRect screen = session.Screen();
  return Placed(picture, width, height, (screen.w - width) / 2, (screen.h - height) / 2, 1,
                Kiosk(kind) ? windowColor : session.Bare());
}

class StaticMenuTest : public WindowTest, public ::testing::WithParamInterface<TSessionKind> {};

// A menu with nothing animated: a blue background, a green button at the top
// left and a red picture close to the bottom-right corner, so a cut or
// shifted picture shows at both ends.
TEST_P(StaticMenuTest, ShowsItsWholePictureOnEveryLaunch) {
  StartSession(GetParam(), 800, 600);
  if (IsSkipped()) return;
  TMenuSet set;
  set.windowColor = kFuchsia;  // seen only where the window is larger than the picture
  set.menus = {{"MainMenu", kBlue, "",
                {{"button", 10, 12, 120, 60, kGreen, kGreen, "MainMenu", 0},
                 {"picture", 560, 420, 76, 57, kRed, kRed, "", 0}}}};
  // Windowed: the 640 x 480 client area centred on the 800 x 600 screen
  // (80, 60), no frame.
  const TScene shown =
      Windowed(GetParam(), *server_, MenuPicture(set.menus[0]), 640, 480, kFuchsia);
  const TRgb bareColor = server_->Bare();
  const TScene bare = [bareColor](int, int) { return bareColor; };
  for (int launch = 1; launch <= 10; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    ASSERT_TRUE(LaunchAndReadAtMap(set, shown));
    ASSERT_TRUE(server_->WaitForScene(shown));
    app_.reset();
    // The next window must not be judged by this one's pixels.
    if (server_->ScreenOutlivesApp()) {
      ASSERT_TRUE(server_->WaitForScene(bare));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, StaticMenuTest, ::testing::Values(kXvfb, kSway, kCage, kCageX),
                         [](const auto& row) { return std::string(row.param.name); });

struct TDisplayCase {
  const char* name;
  int screenW, screenH;
  int pictureW, pictureH;
  bool fullScreen, maxScreen, fitScreen;
  int left, top, scale;  // where the picture must show
  bool windowColorAround;  // else the bare screen is around it
};

void PrintTo(const TDisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayModeTest
    : public WindowTest,
      public ::testing::WithParamInterface<std::tuple<TSessionKind, TDisplayCase>> {};

TEST_P(DisplayModeTest, PlacesThePictureAndMapsTheClickOntoIt) {
  const TDisplayCase& c = std::get<1>(GetParam());
  StartSession(std::get<0>(GetParam()), c.screenW, c.screenH);
  if (IsSkipped()) return;
  TMenuSet set;
  set.width = c.pictureW;
  set.height = c.pictureH;
  set.fullScreen = c.fullScreen;
  set.maxScreen = c.maxScreen;
  set.fitScreen = c.fitScreen;
  set.windowColor = kFuchsia;
  // The button touches the picture's bottom-right corner.
  set.menus = {{"MainMenu", kBlue, "",
                {{"picture", 0, 0, 40, 30, kRed, kRed, "", 0},
                 {"button", c.pictureW - 70, c.pictureH - 50, 70, 50, kGreen, kGreen, "Next", 0}}},
               {"Next", kAqua, "", {}}};
  const TRgb around = c.windowColorAround ? kFuchsia : server_->Bare();
  const auto screen = [&](const char* menu) {
    return Placed(MenuPicture(set.Menu(menu)), c.pictureW, c.pictureH, c.left, c.top, c.scale,
                  around);
  };
  ASSERT_TRUE(LaunchAndReadAtMap(set, screen("MainMenu")));
  ASSERT_TRUE(server_->WaitForScene(screen("MainMenu")));
  // cage offers no input to a native client: the placement is all there is.
  if (!server_->DrivesInput()) return;
  // The button's first pointer position inside (its edges are not), so a
  // mapping one pixel off misses it.
  const TWidget& button = set.menus[0].widgets[1];
  server_->Click(c.left + button.x * c.scale + 1, c.top + button.y * c.scale + 1, 1, true);
  EXPECT_TRUE(server_->WaitForScene(screen("Next")));
}

// On a desktop: Xvfb without a window manager, and sway, where windows
// float at their own size.
const TDisplayCase kDisplayCases[] = {
    {"Windowed", 800, 600, 400, 300, false, false, false, 200, 150, 1, false},
    // An odd margin: (1023-400) div 2 = 311.
    {"Maximised", 1023, 767, 400, 300, false, true, false, 311, 233, 1, true},
    // min(1280 div 400, 720 div 300) = 2: 800 x 600 at ((1280-800)/2, (720-600)/2).
    {"MaximisedFitScreen", 1280, 720, 400, 300, false, true, true, 240, 60, 2, true},
    // The server has one mode only: the picture stays 1:1 at the top left.
    {"FullScreen", 800, 600, 400, 300, true, false, false, 0, 0, 1, true},
};

// In cage's kiosk every window fills the 1280 x 720 output.
const TDisplayCase kKioskDisplayCases[] = {
    // Windowed, the window is the output: the picture in its middle.
    {"Windowed", 1280, 720, 400, 300, false, false, false, 440, 210, 1, true},
    // Odd margins: (1280-401) div 2 = 439, (720-301) div 2 = 209.
    {"Maximised", 1280, 720, 401, 301, false, true, false, 439, 209, 1, true},
    {"MaximisedFitScreen", 1280, 720, 400, 300, false, true, true, 240, 60, 2, true},
    {"FullScreen", 1280, 720, 400, 300, true, false, false, 0, 0, 1, true},
};

const auto kDisplayName = [](const auto& row) {
  return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
};

INSTANTIATE_TEST_SUITE_P(Modes, DisplayModeTest,
                         ::testing::Combine(::testing::Values(kXvfb, kSway),
                                            ::testing::ValuesIn(kDisplayCases)),
                         kDisplayName);
INSTANTIATE_TEST_SUITE_P(KioskModes, DisplayModeTest,
                         ::testing::Combine(::testing::Values(kCage, kCageX),
                                            ::testing::ValuesIn(kKioskDisplayCases)),
                         kDisplayName);

// The input menu set: windowed, 400 x 300 (at (200, 150) on an 800 x 600
// screen; at (440, 210) in cage's 1280 x 720 output). A green button (yellow under the
// pointer) leads to "Clicked"; a row of small buttons each leads by its hot
// key to a menu of its own colour. Positions are relative to the picture.
constexpr int kGoX = 90, kGoY = 65;      // the green button's middle
constexpr int kRestX = 300, kRestY = 150;  // bare background

struct THotKeyMenu {
  const char* menu;
  int hotKey;
  TRgb background;
};

const THotKeyMenu kHotKeyMenus[] = {
    {"Letter", 97, 0xFFFFFF},   {"CtrlLetter", 1, 0x808080}, {"Enter", 13, 0x800000},
    {"CtrlEnter", 10, 0x008000}, {"Escape", 27, 0x000080},   {"Backspace", 8, 0x808000},
    {"Eacute", 233, 0x800080},  {"Euro", 128, 0x008080},    {"Digit", '1', 0xC0C0C0},
};

TMenuSet InputSet() {
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.windowColor = kFuchsia;  // seen only where the window is larger than the picture
  TMenu main{"MainMenu", kBlue, "", {{"button", 40, 40, 100, 50, kGreen, kYellow, "Clicked", 0}}};
  set.menus.push_back({"Clicked", kAqua, "", {}});
  int x = 20;
  for (const THotKeyMenu& h : kHotKeyMenus) {
    main.widgets.push_back({"button", x, 250, 20, 20, kRed, kRed, h.menu, h.hotKey});
    set.menus.push_back({h.menu, h.background, "", {}});
    x += 30;
  }
  set.menus.insert(set.menus.begin(), main);
  return set;
}

// A user's action, given where the picture's top-left pixel is on screen.
using TAction = std::function<void(TSession&, int left, int top)>;

struct TInputStep {
  TAction act;
  const char* menu;  // what must show afterwards
  int hovered;       // the widget drawn with its hover image, or -1
};

struct TInputCase {
  const char* name;
  std::vector<TInputStep> steps;
  const char* layout = nullptr;  // the keyboard's XKB layout; US without one
};

void PrintTo(const TInputCase& c, std::ostream* os) { *os << c.name; }

class InputTest : public WindowTest,
                  public ::testing::WithParamInterface<std::tuple<TSessionKind, TInputCase>> {};

TEST_P(InputTest, ReachesTheMenu) {
  const TSessionKind& kind = std::get<0>(GetParam());
  StartSession(kind, 800, 600);
  if (IsSkipped()) return;
  if (const char* layout = std::get<1>(GetParam()).layout) server_->UseLayout(layout);
  const TMenuSet set = InputSet();
  ASSERT_TRUE(Launch(set));
  const int left = (server_->Screen().w - 400) / 2;
  const int top = (server_->Screen().h - 300) / 2;
  const auto screen = [&](const char* menu, int hovered) {
    return Windowed(kind, *server_, MenuPicture(set.Menu(menu), hovered), 400, 300, kFuchsia);
  };
  ASSERT_TRUE(server_->WaitForScene(screen("MainMenu", -1)));
  int step = 0;
  for (const TInputStep& s : std::get<1>(GetParam()).steps) {
    SCOPED_TRACE("step " + std::to_string(++step) + ", expecting " + s.menu);
    s.act(*server_, left, top);
    ASSERT_TRUE(server_->WaitForScene(screen(s.menu, s.hovered)));
  }
}

// Keys go to the window under the pointer: there is no window manager to
// give the focus on X.
TAction Key(unsigned long keysym, bool ctrl = false) {
  return [keysym, ctrl](TSession& s, int left, int top) {
    s.MoveTo(left + kRestX, top + kRestY);
    s.PressKey(keysym, ctrl);
  };
}

TAction ClickGo(unsigned button, bool held) {
  return [button, held](TSession& s, int left, int top) {
    s.Click(left + kGoX, top + kGoY, button, held);
  };
}

TAction MoveTo(int x, int y) {
  return [x, y](TSession& s, int left, int top) { s.MoveTo(left + x, top + y); };
}

const TInputCase kInputCases[] = {
    {"HoverShowsTheHoverImageUntilThePointerLeaves",
     {{MoveTo(kGoX, kGoY), "MainMenu", 0}, {MoveTo(kRestX, kRestY), "MainMenu", -1}}},
    {"HeldClick", {{ClickGo(1, true), "Clicked", -1}}},
    {"QuickClick", {{ClickGo(1, false), "Clicked", -1}}},
    {"HeldRightClick", {{ClickGo(3, true), "Clicked", -1}}},
    {"QuickRightClick", {{ClickGo(3, false), "Clicked", -1}}},
    {"Letter", {{Key(XK_a), "Letter", -1}}},
    {"CtrlLetter", {{Key(XK_a, true), "CtrlLetter", -1}}},
    {"Enter", {{Key(XK_Return), "Enter", -1}}},
    {"CtrlEnter", {{Key(XK_Return, true), "CtrlEnter", -1}}},
    {"Escape", {{Key(XK_Escape), "Escape", -1}}},
    {"Backspace", {{Key(XK_BackSpace), "Backspace", -1}}},
    {"TypedEacute", {{Key(XK_eacute), "Eacute", -1}}},
    {"TypedEuro", {{Key(XK_EuroSign), "Euro", -1}}},
    // The first arrow focuses the button nearest the top left, shown as the
    // hover; Return then runs it instead of being the hotkey 13.
    {"ArrowFocusesAndReturnRunsTheFocusedButton",
     {{Key(XK_Down), "MainMenu", 0}, {Key(XK_Return), "Clicked", -1}}},
    {"APointerMoveTakesOverFromTheFocus",
     {{Key(XK_Right), "MainMenu", 0},
      {MoveTo(kRestX + 20, kRestY), "MainMenu", -1},
      {Key(XK_Return), "Enter", -1}}},
};

const auto kInputName = [](const auto& row) {
  return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
};

// cage offers no input to a native client.
INSTANTIATE_TEST_SUITE_P(Inputs, InputTest,
                         ::testing::Combine(::testing::Values(kXvfb, kSway, kCageX),
                                            ::testing::ValuesIn(kInputCases)),
                         kInputName);

// Keyboards of other layouts. Under the Arabic one the key of `a` on a US
// keyboard types ش, which no hotkey can be: it fires the hotkey `a` of its
// place. Keys that type a hotkey's character (the digits there, the French
// keyboard's `a`, at the place of the US `q`) fire that hotkey as before.
const TInputCase kLayoutInputCases[] = {
    {"ArabicLetter", {{Key(XK_Arabic_sheen), "Letter", -1}}, "ara"},
    {"ArabicCtrlLetter", {{Key(XK_Arabic_sheen, true), "CtrlLetter", -1}}, "ara"},
    {"ArabicDigit", {{Key(XK_1), "Digit", -1}}, "ara"},
    {"ArabicEnter", {{Key(XK_Return), "Enter", -1}}, "ara"},
    {"ArabicEscape", {{Key(XK_Escape), "Escape", -1}}, "ara"},
    {"FrenchLetter", {{Key(XK_a), "Letter", -1}}, "fr"},
};

// The sessions whose keyboard can take another layout.
INSTANTIATE_TEST_SUITE_P(Layouts, InputTest,
                         ::testing::Combine(::testing::Values(kXvfb, kSway),
                                            ::testing::ValuesIn(kLayoutInputCases)),
                         kInputName);

// The X server's tests below show a 400 x 300 picture windowed on an
// 800 x 600 screen: at (200, 150).
constexpr int kLeft = 200, kTop = 150;

// Under an X session whose input method is not running (XMODIFIERS names
// one that is gone), the X library types no text for a key beyond Latin-1:
// the Arabic key's press alone still fires the hotkey of its US place.
TEST_F(WindowTest, AnArabicKeyThatTypesNoTextFiresTheHotkeyOfItsPlace) {
  StartServer(800, 600);
  server_->UseLayout("ara");
  const TMenuSet set = InputSet();
  {
    // The binary inherits the test's environment.
    const char* was = getenv("XMODIFIERS");
    const bool had = was != nullptr;
    const std::string saved = had ? was : "";
    setenv("XMODIFIERS", "@im=not-running", 1);
    const auto launched = Launch(set);
    if (had) {
      setenv("XMODIFIERS", saved.c_str(), 1);
    } else {
      unsetenv("XMODIFIERS");
    }
    ASSERT_TRUE(launched);
  }
  const auto screen = [&](const char* menu) {
    return Placed(MenuPicture(set.Menu(menu)), 400, 300, kLeft, kTop, 1, kBlack);
  };
  ASSERT_TRUE(server_->WaitForScene(screen("MainMenu")));
  Key(XK_Arabic_sheen)(*server_, kLeft, kTop);
  EXPECT_TRUE(server_->WaitForScene(screen("Letter"))) << app_->ErrorOutput();
}

// A 2 x 2 grid of buttons around a picture, each button with hover colours of
// its own, windowed at (200, 150) on an 800 x 600 screen.
struct TFocusCase {
  const char* name;
  std::vector<unsigned long> keys;
  int focused;  // the widget shown with its hover image
};

void PrintTo(const TFocusCase& c, std::ostream* os) { *os << c.name; }

class FocusTest : public WindowTest, public ::testing::WithParamInterface<TFocusCase> {};

TEST_P(FocusTest, ArrowsMoveTheHoverLook) {
  StartServer(800, 600);
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.menus = {{"MainMenu", kBlue, "",
                {{"button", 40, 40, 60, 40, kGreen, kYellow, "", 0},
                 {"button", 240, 40, 60, 40, kGreen, kRed, "", 0},
                 {"picture", 140, 110, 60, 40, kAqua, kAqua, "", 0},
                 {"button", 40, 180, 60, 40, kGreen, kFuchsia, "", 0},
                 {"button", 240, 180, 60, 40, kGreen, 0xFFFFFF, "", 0}}}};
  ASSERT_TRUE(Launch(set));
  const auto screen = [&](int hovered) {
    return Placed(MenuPicture(set.menus[0], hovered), 400, 300, kLeft, kTop, 1, kBlack);
  };
  server_->MoveTo(kLeft + kRestX, kTop + kRestY);
  ASSERT_TRUE(server_->WaitForScene(screen(-1)));
  for (const unsigned long key : GetParam().keys) server_->PressKey(key);
  EXPECT_TRUE(server_->WaitForScene(screen(GetParam().focused)));
}

const TFocusCase kFocusCases[] = {
    {"FirstArrowFocusesTheTopLeft", {XK_Left}, 0},
    {"RightThenDown", {XK_Right, XK_Right, XK_Down}, 4},
    {"DownThenRight", {XK_Down, XK_Down, XK_Right}, 4},
    {"NoWrapAroundAndPicturesAreSkipped", {XK_Up, XK_Left, XK_Down, XK_Down, XK_Up}, 0},
    {"KeypadArrows", {XK_KP_Down, XK_KP_Right}, 1},
};

INSTANTIATE_TEST_SUITE_P(Arrows, FocusTest, ::testing::ValuesIn(kFocusCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The demo's main menu: four buttons, each an image button of 320 x 66 at
// x 160 with a caption and a key label over it, shown windowed at (80, 60)
// of an 800 x 600 screen.
constexpr int kDemoLeft = 80, kDemoTop = 60;
constexpr int kPillX = 160, kPillWidth = 320, kPillHeight = 66, kPillFrames = 12;

// A pixel of an animated button where every frame of its hover strip shows
// one colour and every frame of its normal strip another: whatever frame is
// shown, it tells whether the button is lit.
struct TLitProbe {
  int x = 0, y = 0;  // in the button
  TRgb normal = 0, hover = 0;
};

TLitProbe FindLitProbe(const TBitmap& normal, const TBitmap& hover) {
  const auto channelDistance = [](TRgb a, TRgb b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d;
  };
  TLitProbe best;
  int bestDistance = 0;
  // The icon disc at the button's left end: no caption lies over it.
  for (int y = 12; y < kPillHeight - 12; ++y) {
    for (int x = 12; x < 56; ++x) {
      const TRgb n = normal.At(x, y) & 0xFFFFFFu, h = hover.At(x, y) & 0xFFFFFFu;
      bool steady = true;
      for (int k = 1; k < kPillFrames && steady; ++k)
        steady = (normal.At(k * kPillWidth + x, y) & 0xFFFFFFu) == n &&
                 (hover.At(k * kPillWidth + x, y) & 0xFFFFFFu) == h;
      if (steady && channelDistance(n, h) > bestDistance) {
        bestDistance = channelDistance(n, h);
        best = {x, y, n, h};
      }
    }
  }
  EXPECT_GT(bestDistance, 60) << "no pixel tells the lit button from the others";
  return best;
}

// Each Down lights the next of the demo's buttons, top to bottom, with no
// stop in between on the same button, and Up goes back the same way.
TEST_F(WindowTest, DemoArrowsStopOncePerButtonInScreenOrder) {
  StartServer(800, 600);
  fs::copy(MENUSHELL_DEMO_DIR, folder_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const char* const files[] = {"main_start", "main_options", "main_credits", "main_quit"};
  std::vector<TLitProbe> probes;
  for (const char* file : files) {
    probes.push_back(FindLitProbe(ReadBmp(folder_ + "/" + file + "_normal.bmp"),
                                  ReadBmp(folder_ + "/" + file + "_hover.bmp")));
  }
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(StartApp());
  // Keys go to the window under the pointer; it rests over no widget.
  server_->MoveTo(kDemoLeft + 20, kDemoTop + 20);
  const auto showsLit = [&](int lit) {
    for (int b = 0; b < 4; ++b) {
      const TLitProbe& p = probes[static_cast<size_t>(b)];
      const TRgb expected = b == lit ? p.hover : p.normal;
      const TRect pixel{kDemoLeft + kPillX + p.x, kDemoTop + 152 + b * kPillHeight + p.y, 1, 1};
      if (auto shown = server_->WaitForScene([expected](int, int) { return expected; }, pixel); !shown)
        return shown << " (button " << b << ", " << (b == lit ? "lit" : "not lit") << ")";
    }
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(showsLit(-1));
  const struct {
    unsigned long key;
    int lit;
  } steps[] = {{XK_Down, 0}, {XK_Down, 1}, {XK_Down, 2}, {XK_Down, 3}, {XK_Down, 3},
               {XK_Up, 2},   {XK_Up, 1},   {XK_Up, 0},   {XK_Up, 0}};
  for (const auto& step : steps) {
    server_->PressKey(step.key);
    ASSERT_TRUE(showsLit(step.lit)) << (step.key == XK_Down ? "Down" : "Up") << " to " << step.lit;
  }
}

// An author edits the set while it runs with --watch: a new background shows
// without a restart, on the same menu; a broken script is reported and the
// last good menus stay.
TEST_F(WindowTest, WatchFollowsEditsAndSurvivesABrokenOne) {
  StartServer(800, 600);
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.menus = {{"MainMenu", kBlue, "", {{"button", 40, 40, 100, 50, kGreen, kGreen, "Second", 0}}},
               {"Second", kAqua, "", {}}};
  WriteMenuSet(folder_, set);
  app_ = server_->Start(folder_, dir_, {"--watch"});
  ASSERT_TRUE(app_->WaitForWindow(*server_));
  const TRect window{kLeft, kTop, 400, 300};
  const auto solid = [](TRgb c) { return [c](int, int) { return c; }; };
  ASSERT_TRUE(server_->WaitForScene(Placed(MenuPicture(set.menus[0]), 400, 300, kLeft, kTop, 1, kBlack)));
  server_->Click(kLeft + 90, kTop + 65, 1, true);
  ASSERT_TRUE(server_->WaitForScene(solid(kAqua), window));

  // The second menu's background changes: it shows, still on that menu.
  set.menus[1].background = kYellow;
  WriteMenuSet(folder_, set);
  EXPECT_TRUE(server_->WaitForScene(solid(kYellow), window));

  // A broken script: the problem goes to stderr, the menus stay.
  WriteFile(folder_ + "/menus.dat", "x1y\r\n");
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (app_->ErrorOutput().find("menus.dat:1: error: Invalid numeric input") == std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(app_->ErrorOutput().find("menus.dat:1: error: Invalid numeric input 'x1y' for the menu count\n"), std::string::npos)
      << app_->ErrorOutput();
  EXPECT_TRUE(server_->Shows(solid(kYellow), window));

  // Mended, it reloads again.
  set.menus[1].background = kRed;
  WriteMenuSet(folder_, set);
  EXPECT_TRUE(server_->WaitForScene(solid(kRed), window));
}

// A reload keeps the way back: after the hotkey into Options and a reload,
// Escape ("PreviousMenu") shows the main menu again, not Options once more.
TEST_F(WindowTest, WatchKeepsTheWayBackAcrossAReload) {
  StartServer(800, 600);
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.menus = {{"MainMenu", kBlue, "", {{"button", 40, 40, 100, 50, kGreen, kYellow, "Options", 'o'}}},
               {"Options", kAqua, "", {{"button", 40, 40, 100, 50, kRed, kFuchsia, "PreviousMenu", 27}}}};
  WriteMenuSet(folder_, set);
  app_ = server_->Start(folder_, dir_, {"--watch"});
  ASSERT_TRUE(app_->WaitForWindow(*server_));
  const auto screen = [&](const char* menu) {
    return Placed(MenuPicture(set.Menu(menu)), 400, 300, kLeft, kTop, 1, kBlack);
  };
  // Keys go to the window under the pointer; it rests off the buttons.
  server_->MoveTo(kLeft + 300, kTop + 200);
  ASSERT_TRUE(server_->WaitForScene(screen("MainMenu")));
  server_->PressKey(XK_o);
  ASSERT_TRUE(server_->WaitForScene(screen("Options")));

  // touch menus.dat: a later time, the same bytes.
  const fs::path script = folder_ + "/menus.dat";
  fs::last_write_time(script, fs::last_write_time(script) + std::chrono::seconds(2));
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (app_->ErrorOutput().find("menus reloaded") == std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(app_->ErrorOutput().find("menus reloaded"), std::string::npos) << app_->ErrorOutput();
  EXPECT_TRUE(server_->Shows(screen("Options")));

  server_->PressKey(XK_Escape);
  EXPECT_TRUE(server_->WaitForScene(screen("MainMenu"))) << app_->ErrorOutput();
}

// The input set with a caption drawn from a font on its main menu, and
// what --screenshot writes for it, run in the session.
void CaptionedSetAndScreenshot(TSession& session, const std::string& folder,
                               const std::string& dir, TBitmap& reference) {
  WriteMenuSet(folder, InputSet());
  WriteFile(folder + "/data/MainMenu.mn",
            CaptionFileText({{"button", "150", "120", "200", "40", "Transparent", "Arial", "18", "$00FFFFFF",
                              "Start", "Clicked", "0"}}));
  const std::string png = dir + "/reference.png";
  {
    const auto shot = session.Start(folder, dir, {"--screenshot", png});
    int status = -1;
    ASSERT_TRUE(shot->WaitForExit(status));
    ASSERT_EQ(status, 0) << shot->ErrorOutput();
  }
  reference = ReadPng(png);
  ASSERT_EQ(reference.Width, 400);
  ASSERT_EQ(reference.Height, 300);
  // The caption is there: white text inside its box.
  bool white = false;
  for (int y = 120; y < 160; ++y)
    for (int x = 150; x < 350; ++x) white = white || (reference.At(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
  ASSERT_TRUE(white) << "the reference shows no caption";
}

// Where the pointer rests over the captioned set: off the caption, whose
// hover look the reference does not show.
constexpr int kCaptionRestX = 300, kCaptionRestY = 200;

// What --screenshot writes is what the window shows: the tool is the
// reference an author can trust, also for captions drawn from a font.
TEST_F(WindowTest, TheWindowShowsWhatScreenshotWrites) {
  StartServer(800, 600);
  TBitmap reference;
  ASSERT_NO_FATAL_FAILURE(CaptionedSetAndScreenshot(*server_, folder_, dir_, reference));
  ASSERT_TRUE(StartApp());
  server_->MoveTo(kLeft + kCaptionRestX, kTop + kCaptionRestY);
  const TPicture picture = [&](int x, int y) { return reference.At(x, y) & 0xFFFFFFu; };
  EXPECT_TRUE(server_->WaitForScene(Placed(picture, 400, 300, kLeft, kTop, 1, kBlack)));
}

// On a sway output of scale 2 (1024 x 768 pixels, a 512 x 384 layout) the
// 400 x 300 window floats centred at (56, 42) of the layout, and every pixel
// of its picture is a 2 x 2 block of the output: exactly --screenshot's
// picture scaled by 2, nearest, with nothing blurred.
TEST_F(WindowTest, WaylandScaledOutputShowsTheScreenshotTwiceAsLarge) {
  StartSession(kSway, 1024, 768, 2);
  if (IsSkipped()) return;
  TBitmap reference;
  ASSERT_NO_FATAL_FAILURE(CaptionedSetAndScreenshot(*server_, folder_, dir_, reference));
  ASSERT_TRUE(StartApp());
  constexpr int kScaledLeft = 2 * 56, kScaledTop = 2 * 42;
  server_->MoveTo(kScaledLeft + 2 * kCaptionRestX, kScaledTop + 2 * kCaptionRestY);
  const TPicture picture = [&](int x, int y) { return reference.At(x, y) & 0xFFFFFFu; };
  EXPECT_TRUE(server_->WaitForScene(
      Placed(picture, 400, 300, kScaledLeft, kScaledTop, 2, server_->Bare())));
}

TEST_F(WindowTest, TimedWaitMovesOnToTheNextMenuByItself) {
  StartServer(800, 600);
  TMenuSet set;
  set.width = 400;
  set.height = 300;
  set.menus = {{"MainMenu", kBlue, "WaitAndGoToNext:300", {}}, {"After", kGreen, "", {}}};
  ASSERT_TRUE(Launch(set));
  // Only the window's area: the first menu shows for 300 ms.
  const TRect window{200, 150, 400, 300};
  EXPECT_TRUE(server_->WaitForScene([](int, int) { return kBlue; }, window));
  EXPECT_TRUE(server_->WaitForScene([](int, int) { return kGreen; }, window));
}

TEST_F(WindowTest, ExitButtonEndsTheRunAndWritesTheConfiguration) {
  StartServer(800, 600);
  TMenuSet set;
  set.writeConfig = false;  // 640 x 480, windowed
  set.menus = {{"MainMenu", kBlue, "", {{"button", 300, 200, 40, 40, kGreen, kGreen, "Exit", 0}}}};
  ASSERT_TRUE(Launch(set));
  ASSERT_TRUE(server_->WaitForScene(Placed(MenuPicture(set.menus[0]), 640, 480, 80, 60, 1, kBlack)));
  server_->Click(80 + 320, 60 + 220, 1, true);
  int status = -1;
  ASSERT_TRUE(app_->WaitForExit(status));
  EXPECT_EQ(status, 0) << app_->ErrorOutput();
  std::ifstream in(folder_ + "/config.cfg", std::ios::binary);
  ASSERT_TRUE(in) << "no config.cfg was written";
  std::stringstream config;
  config << in.rdbuf();
  EXPECT_EQ(config.str().rfind("[PARAMS]\r\n", 0), 0u) << config.str();
  EXPECT_NE(config.str().find("\r\nScreenWidth=640\r\n"), std::string::npos) << config.str();
  EXPECT_NE(config.str().find("\r\nMaxScreen=0\r\n"), std::string::npos) << config.str();
}

}  // namespace
