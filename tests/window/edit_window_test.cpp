// --edit in a real X session (Xvfb, no window manager), driven with XTest as
// a user's hand drives it: a button dragged by 30 pixels and saved with
// Ctrl+S rewrites only its X and Y lines and is drawn where it went; its
// command never runs; a close with unsaved work waits for an answer and
// writes nothing.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/menu_records.h"
#include "window/menu_set.h"
#include "window/wayland_session.h"
#include "window/x_session.h"

namespace {

using namespace window_test;

constexpr TRgb kBlue = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000;

// A 320 x 240 menu with a green 100 x 50 button at 40,40 and a red 60 x 50
// one at 200,40, each of which would end the run if its command ran.
TMenuSet EditSet() {
  TMenuSet set;
  set.width = 320;
  set.height = 240;
  set.menus.push_back({"MainMenu", kBlue, "", {{"button", 40, 40, 100, 50, kGreen, kGreen, "Exit", 0},
                                               {"button", 200, 40, 60, 50, kRed, kRed, "Exit", 0}}});
  return set;
}

// Where the program's window lies once the session lists it: found by its
// process, it may take a moment more to be viewable. Null when none shows.
std::optional<TShownWindow> ShownWindow(TSession& session) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  std::vector<TShownWindow> windows;
  while ((windows = session.Windows()).empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (windows.empty()) return std::nullopt;
  return windows.front();
}

// Asks the window to close as a window manager would; the exit status, or
// -1 when the program did not end.
int CloseAndWait(TXServer& server, TApp& app) {
  server.AskToClose(server.FindWindow(app.Pid()));
  int status = -1;
  return app.WaitForExit(status) ? status : -1;
}

// Polls until the file holds the bytes.
bool WaitForFile(const std::string& path, const std::string& bytes) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < until) {
    if (ReadWhole(path) == bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class EditWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    WriteMenuSet(folder_, EditSet());
    opened_ = ReadWhole(folder_ + "/menus.dat");
    app_ = server_.Start(folder_, temp_.Path(), {"--edit"});
    ASSERT_TRUE(app_->WaitForWindow(server_));
    const auto window = ShownWindow(server_);
    ASSERT_TRUE(window);
    left_ = window->rect.x;
    top_ = window->rect.y;
    // The menu as it runs, at 1:1 in the window's top-left corner.
    ASSERT_TRUE(server_.WaitForScene(Placed(MenuPicture(EditSet().menus[0]), 320, 240, left_, top_, 1, 0),
                                     {left_, top_, 320, 240}));
  }
  void TearDown() override { app_.reset(); }

  // A patch of one colour at picture coordinates.
  ::testing::AssertionResult ShowsPatch(int x, int y, int w, int h, TRgb colour) {
    return server_.WaitForScene([colour](int, int) { return colour; }, {left_ + x, top_ + y, w, h});
  }

  TTempDir temp_;
  const std::string folder_ = temp_.Path() + "/set";
  TXServer server_{1024, 768};
  std::unique_ptr<TApp> app_;
  std::string opened_;
  int left_ = 0, top_ = 0;
};

TEST_F(EditWindowTest, ADragBy30PixelsSavedRewritesOnlyXAndY) {
  // The hand comes from the panel, as an author's does between edits.
  server_.MoveTo(left_ + 500, top_ + 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server_.Drag(left_ + 90, top_ + 65, left_ + 120, top_ + 95);
  // Drawn where it went (inside the selection's outline), gone from where it was.
  EXPECT_TRUE(ShowsPatch(80, 80, 80, 30, kGreen));
  EXPECT_TRUE(ShowsPatch(42, 42, 25, 25, kBlue));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ReadWhole(folder_ + "/menus.dat"), opened_) << "nothing is written before a save";

  server_.PressKey(XK_s, true);
  TLines expected = CrLfLines(opened_);
  expected.at(8) = "70";
  expected.at(9) = "70";
  EXPECT_TRUE(WaitForFile(folder_ + "/menus.dat", JoinLines(expected)))
      << ReadWhole(folder_ + "/menus.dat");
  EXPECT_FALSE(app_->Ended()) << "the button's Exit never ran: " << app_->ErrorOutput();

  // Saved: a close asks nothing.
  EXPECT_EQ(CloseAndWait(server_, *app_), 0);
}

// Frames send only what changed: once the selection is let go, the picture
// is the menu with the button where it went, with no outline, handle or
// guide left over from the way there.
TEST_F(EditWindowTest, ADragLeavesNothingBehindOnThePicture) {
  server_.Drag(left_ + 90, top_ + 65, left_ + 120, top_ + 95);
  EXPECT_TRUE(ShowsPatch(80, 80, 80, 30, kGreen));
  server_.PressKey(XK_Escape, false);
  TMenuSet moved = EditSet();
  moved.menus[0].widgets[0].x = 70;
  moved.menus[0].widgets[0].y = 70;
  EXPECT_TRUE(server_.WaitForScene(Placed(MenuPicture(moved.menus[0]), 320, 240, left_, top_, 1, 0),
                                   {left_, top_, 320, 240}));
}

TEST_F(EditWindowTest, ARightEdgeDraggedTo3PixelsFromANeighbourSnapsToIt) {
  server_.Drag(left_ + 90, top_ + 65, left_ + 147, top_ + 65);
  EXPECT_TRUE(ShowsPatch(105, 45, 90, 40, kGreen)) << "the right edge at 200, touching the red button";
  server_.PressKey(XK_s, true);
  TLines expected = CrLfLines(opened_);
  expected.at(8) = "100";
  EXPECT_TRUE(WaitForFile(folder_ + "/menus.dat", JoinLines(expected))) << ReadWhole(folder_ + "/menus.dat");
}

TEST_F(EditWindowTest, UndoGoesBackToTheOpenedStateAndAClickRunsNothing) {
  server_.Drag(left_ + 90, top_ + 65, left_ + 120, top_ + 95);
  EXPECT_TRUE(ShowsPatch(80, 80, 80, 30, kGreen));
  server_.PressKey(XK_z, true);
  EXPECT_TRUE(ShowsPatch(45, 45, 90, 40, kGreen));
  server_.Click(left_ + 230, top_ + 65, 1, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(app_->Ended()) << "the red button's Exit never ran: " << app_->ErrorOutput();
  server_.PressKey(XK_s, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadWhole(folder_ + "/menus.dat"), opened_);
  // Nothing is unsaved: a close asks nothing.
  EXPECT_EQ(CloseAndWait(server_, *app_), 0);
}

TEST_F(EditWindowTest, ACloseWithUnsavedWorkWaitsAndWritesNothing) {
  server_.Drag(left_ + 90, top_ + 65, left_ + 120, top_ + 95);
  EXPECT_TRUE(ShowsPatch(80, 80, 80, 30, kGreen));
  server_.AskToClose(server_.FindWindow(app_->Pid()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(app_->Ended()) << app_->ErrorOutput();
  EXPECT_EQ(ReadWhole(folder_ + "/menus.dat"), opened_);
  EXPECT_NE(app_->ErrorOutput().find("unsaved changes"), std::string::npos) << app_->ErrorOutput();
}

// A set whose background is missing opens on why it does not load; once the
// picture is copied in, as an operator copies files, the menu shows at 1:1
// without a restart, and nothing was written meanwhile.
TEST(EditNotLoadedTest, ASetMendedWhileShownLoads) {
  TTempDir temp;
  const std::string folder = temp.Path() + "/set";
  std::filesystem::create_directories(folder);
  WriteMenuSet(folder, EditSet());
  const std::string script = ReadWhole(folder + "/menus.dat");
  const std::string back = folder + "/MainMenu_back.bmp";
  std::filesystem::rename(back, temp.Path() + "/kept.bmp");
  TXServer server{1024, 768};
  const auto app = server.Start(folder, temp.Path(), {"--edit"});
  ASSERT_TRUE(app->WaitForWindow(server));
  const auto window = ShownWindow(server);
  ASSERT_TRUE(window);
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (app->ErrorOutput().find("MainMenu_back.bmp") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(app->ErrorOutput().find("menus.dat:3: error:"), std::string::npos) << app->ErrorOutput();

  std::filesystem::copy_file(temp.Path() + "/kept.bmp", back);
  const int left = window->rect.x, top = window->rect.y;
  EXPECT_TRUE(server.WaitForScene(Placed(MenuPicture(EditSet().menus[0]), 320, 240, left, top, 1, 0),
                                  {left, top, 320, 240}));
  EXPECT_EQ(CloseAndWait(server, *app), 0) << app->ErrorOutput();
  EXPECT_EQ(ReadWhole(folder + "/menus.dat"), script);
}

// A menu larger than the screen opens at half its size beside the panel:
// a drag by 15 pixels of the screen moves the button by 30 of the menu.
TEST(EditHalfTest, AMenuLargerThanTheScreenOpensAtHalfAndADragMovesTwiceAsFar) {
  TTempDir temp;
  const std::string folder = temp.Path() + "/set";
  std::filesystem::create_directories(folder);
  TMenuSet set = EditSet();
  set.width = 1600;
  set.height = 1000;
  WriteMenuSet(folder, set);
  const std::string opened = ReadWhole(folder + "/menus.dat");
  TXServer server{1024, 768};
  const auto app = server.Start(folder, temp.Path(), {"--edit"});
  ASSERT_TRUE(app->WaitForWindow(server));
  const auto window = ShownWindow(server);
  ASSERT_TRUE(window);
  const int left = window->rect.x, top = window->rect.y;
  // The green button at 40,40 (100 x 50) is shown at 20,20 (50 x 25).
  ASSERT_TRUE(server.WaitForScene([](int, int) { return kGreen; }, {left + 22, top + 22, 46, 21}));
  server.Drag(left + 45, top + 32, left + 60, top + 47);
  // Inside the selection's outline and handles.
  ASSERT_TRUE(server.WaitForScene([](int, int) { return kGreen; }, {left + 40, top + 40, 40, 15}));
  server.PressKey(XK_s, true);
  TLines expected = CrLfLines(opened);
  expected.at(8) = "70";
  expected.at(9) = "70";
  EXPECT_TRUE(WaitForFile(folder + "/menus.dat", JoinLines(expected))) << ReadWhole(folder + "/menus.dat");
}

// The same drag under sway, the editor a native Wayland client of it, run
// as the compositor's user: the set is that user's, as an author's own set
// is.
TEST(EditWaylandTest, SwayWaylandADragBy30PixelsSavedRewritesOnlyXAndY) {
  std::unique_ptr<TSwaySession> sway;
  try {
    sway = std::make_unique<TSwaySession>(800, 600);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no sway session could start here: " << e.what();
  }
  TTempDir temp;
  const std::string folder = temp.Path() + "/set";
  std::filesystem::create_directories(folder);
  WriteMenuSet(folder, EditSet());
  if (getuid() == 0) {
    const unsigned user = CompositorUser();
    ASSERT_EQ(chown(folder.c_str(), user, user), 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ASSERT_EQ(chown(entry.path().c_str(), user, user), 0);
  }
  const std::string opened = ReadWhole(folder + "/menus.dat");
  std::unique_ptr<TApp> app = sway->Start(folder, temp.Path(), {"--edit"});
  ASSERT_TRUE(app->WaitForWindow(*sway));
  const auto window = ShownWindow(*sway);
  ASSERT_TRUE(window);
  const int left = window->rect.x, top = window->rect.y;
  ASSERT_TRUE(sway->WaitForScene(Placed(MenuPicture(EditSet().menus[0]), 320, 240, left, top, 1, 0),
                                 {left, top, 320, 240}));
  sway->Drag(left + 90, top + 65, left + 120, top + 95);
  EXPECT_TRUE(sway->WaitForScene([](int, int) { return kGreen; }, {left + 80, top + 80, 80, 30}));
  sway->PressKey(XK_s, true);
  TLines expected = CrLfLines(opened);
  expected.at(8) = "70";
  expected.at(9) = "70";
  EXPECT_TRUE(WaitForFile(folder + "/menus.dat", JoinLines(expected)))
      << ReadWhole(folder + "/menus.dat") << app->ErrorOutput();
  EXPECT_FALSE(app->Ended()) << app->ErrorOutput();
}

}  // namespace
