// X errors that come late: SDL sends a wake-up note to its own window on a
// second connection while it waits for events, and the server may read it
// after the window was destroyed at the end of a run. The error is told when
// SDL closes that connection, after it has put back the handler it found; a
// run that ended well must not end with status 1 because of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sdl/sdl_host.h"
#include "window/x_session.h"
// Last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>

using window_test::TXServer;

namespace {

// A window on its own connection, destroyed at once: requests about it
// fail with BadWindow.
struct TGoneWindow {
  Display* Connection = nullptr;
  Window Id = 0;
  explicit TGoneWindow(const std::string& display) : Connection(XOpenDisplay(display.c_str())) {
    if (!Connection) std::exit(3);
    Id = XCreateSimpleWindow(Connection, DefaultRootWindow(Connection), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(Connection, Id);
    XSync(Connection, False);
  }
  void Note() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Id;
    event.xclient.message_type = XInternAtom(Connection, "WAKE_UP", False);
    event.xclient.format = 8;
    XSendEvent(Connection, Id, False, NoEventMask, &event);
    XSync(Connection, False);
  }
};

// SDL's video on the display, started and ended as a run does.
void StartVideo(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // As the program starts: with Xlib's own handler, not the test client's.
  XSetErrorHandler(nullptr);
  ForgiveGoneWindowsBeforeVideo();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::exit(4);
  ForgiveGoneWindowsFromNowOn(SDL_GetCurrentVideoDriver());
}

}  // namespace

TEST(XErrorTest, ANoteToAGoneWindowEndsNothingWhileVideoRunsNorAfter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TXServer server{320, 240};
  EXPECT_EXIT(
      {
        StartVideo(server.DisplayName());
        TGoneWindow gone(server.DisplayName());
        gone.Note();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gone.Note();
        XCloseDisplay(gone.Connection);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(XErrorTest, AnyOtherErrorStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TXServer server{320, 240};
  EXPECT_EXIT(
      {
        StartVideo(server.DisplayName());
        TGoneWindow gone(server.DisplayName());
        // A picture of no size is a bad value.
        XCreatePixmap(gone.Connection, DefaultRootWindow(gone.Connection), 0, 0, 24);
        XSync(gone.Connection, False);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "BadValue");
}
