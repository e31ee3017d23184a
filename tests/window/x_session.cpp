// Xvfb started by the test, and a client of any X server: its windows, its
// screen read back pixel by pixel, and XTest pointer and key input.
#include "window/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace window_test {

namespace {

using Clock = std::chrono::steady_clock;

// A window may vanish between listing and asking about it; the request then
// simply fails instead of ending the test program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace


// Starts Xvfb as a child, learns over a pipe which display it took, then connects client_ to it. A
// constructor that throws never gets its destructor run, so a failure after the fork goes through
// fail, which stops the child and deletes the log itself.
TXServer::TXServer(int width, int height) : width_(width), height_(height) {
  char logName[] = "/tmp/menushell-xvfb-XXXXXX";
  // mkstemp writes the final name over the X's in place, so the name is a writable array and log_
  // is set only afterwards.
  const int logFd = mkstemp(logName);
  if (logFd < 0) throw std::runtime_error("cannot create the Xvfb log");
  log_ = logName;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of Xvfb, which gets just the copy made on childFd.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  // Everything the child needs is made before the fork.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // A fixed number, because the descriptor has to stand in the argument list before the fork.
  const int childFd = 100;
  // With -displayfd Xvfb picks a free display itself, so servers can run side by side. Without
  // -noreset it would reset when its last client disconnects, and lose state such as the key map.
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(childFd), "-screen", "0",
                                screen, "-nolisten", "tcp", "-br", "-noreset"};
  // A fork copies just the calling thread. A lock another thread held at that moment, such as the
  // allocator's, would stay locked in the child, so strings and vectors are built here.
  std::vector<char*> argv = Argv(args);
  pid_ = fork();
  if (pid_ == 0) {
    // Has the kernel kill Xvfb when the thread that forked it ends, even by a crash that skips the
    // destructor. The setting survives exec. That thread must therefore live as long as the server
    // is needed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // dup2 leaves the copy open across exec (and fcntl when it is the same).
    if (fds[1] == childFd ? fcntl(childFd, F_SETFD, 0) < 0 : dup2(fds[1], childFd) < 0) _exit(127);
    if (dup2(logFd, 1) < 0 || dup2(logFd, 2) < 0) _exit(127);
    // Returns only on failure. The message then goes to descriptor 2, which is the log by now, and
    // so ends up in the text fail throws.
    execvp(argv[0], argv.data());
    constexpr char kMissing[] = "cannot run Xvfb (scripts/install-deps installs it)\n";
    [[maybe_unused]] const ssize_t written = write(2, kMissing, sizeof kMissing - 1);
    // Not exit: that would run the test program's exit handlers and flush its copied output
    // buffers a second time.
    _exit(127);
  }
  // While the parent held a write end, the pipe would never report its end, and an Xvfb that died
  // early would be noticed only after the 20 seconds.
  close(fds[1]);
  close(logFd);
  const auto fail = [&](const std::string& why) {
    close(fds[0]);
    if (pid_ > 0) Stop(pid_);
    // Read before the unlink, since the log is the only account of what went wrong.
    const std::string log = ReadWhole(log_);
    unlink(log_.c_str());
    throw std::runtime_error(why + "; Xvfb said:\n" + log);
  };
  if (pid_ < 0) fail("cannot fork");

  // Xvfb writes the display number and a newline once it accepts clients.
  std::string number;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (number.empty() || number.back() != '\n') {
    // Worked out anew on each pass, so neither arriving bytes nor interrupted polls stretch the 20
    // seconds.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) fail("Xvfb gave no display number in time");
    pollfd p{fds[0], POLLIN, 0};
    // Zero is a timeout and a negative result may be an interrupting signal; both go back to the
    // deadline check.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    // A result of 0 is the end of the pipe: no process holds the write end any more.
    if (read(fds[0], &c, 1) != 1) fail("Xvfb ended before giving a display number");
    number += c;
  }
  close(fds[0]);
  // Drops the newline: "99\n" becomes "99", and the display name ":99".
  number.pop_back();
  name_ = ":" + number;
  try {
    client_ = std::make_unique<TXClient>(name_);
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

// Takes things down in reverse order: the connection while the server still answers, then the
// window manager, then the server both depend on. The checks skip a process that was not started
// or whose start failed.
TXServer::~TXServer() {
  client_.reset();
  if (manager_ > 0) Stop(manager_);
  if (pid_ > 0) Stop(pid_);
  unlink(log_.c_str());
}

// Starts openbox on this display and returns once client_ sees it announce itself, so that windows
// opened afterwards are managed from the start.
void TXServer::RunWindowManager() {
  std::vector<std::string> args{"openbox", "--sm-disable"};
  std::vector<char*> argv = Argv(args);
  const std::string display = name_, log = log_;
  manager_ = fork();
  if (manager_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("DISPLAY", display.c_str(), 1);
    // The log already holds Xvfb's output. Without O_APPEND openbox would start writing at offset
    // 0, over that text.
    const int logFd = open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (logFd < 0 || dup2(logFd, 1) < 0 || dup2(logFd, 2) < 0) _exit(127);
    execvp(argv[0], argv.data());
    constexpr char kMissing[] = "cannot run openbox (scripts/install-deps installs it)\n";
    [[maybe_unused]] const ssize_t written = write(2, kMissing, sizeof kMissing - 1);
    _exit(127);
  }
  if (manager_ < 0) throw std::runtime_error("cannot fork");
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (!client_->Managed()) {
    // Reap with no waiting time notices an openbox that has already ended, so that failure is told
    // at once.
    if (Clock::now() > end || Reap(manager_, std::chrono::milliseconds(0))) {
      manager_ = -1;
      throw std::runtime_error("openbox did not start; it said:\n" + ReadWhole(log_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Unlike PressKey, which acts as the keyboard through XTest, xdotool with --window sends the event
// straight to that window, whichever has the focus.
void TXServer::SendKeyTo(unsigned long window, const std::string& keyName) {
  std::vector<std::string> args{"xdotool", "key", "--window", std::to_string(window), keyName};
  std::vector<char*> argv = Argv(args);
  const std::string display = name_;
  const pid_t tool = fork();
  if (tool == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = -1;
  // When the fork fails Reap is not called, and the message shows the initial status, -1.
  if (tool < 0 || !Reap(tool, kDeadline, &status) || status != 0)
    throw std::runtime_error("xdotool key --window failed (status " + std::to_string(status) + ")");
}

// Changes the key map for the whole server, then replaces client_. What belonged to the old
// connection goes with it, so WatchMaps must be called again before another WaitForMap.
void TXServer::UseLayout(const std::string& layout) {
  std::vector<std::string> args{"setxkbmap", "-display", name_, "-layout", layout};
  std::vector<char*> argv = Argv(args);
  const pid_t tool = fork();
  if (tool == 0) {
    execvp(argv[0], argv.data());
    constexpr char kMissing[] = "cannot run setxkbmap (scripts/install-deps installs it)\n";
    [[maybe_unused]] const ssize_t written = write(2, kMissing, sizeof kMissing - 1);
    _exit(127);
  }
  int status = -1;
  if (tool < 0 || !Reap(tool, kDeadline, &status) || status != 0)
    throw std::runtime_error("setxkbmap -layout " + layout + " failed (status " +
                             std::to_string(status) + ")");
  // A connection keeps the key map it read; a new one finds the keys of
  // the new layout.
  client_ = std::make_unique<TXClient>(name_);
}

std::vector<TRgb> TXServer::Grab(const TRect& area) { return client_->Grab(area); }

void TXServer::WatchMaps() { client_->WatchMaps(); }

unsigned long TXServer::WaitForMap(std::chrono::milliseconds deadline) {
  return client_->WaitForMap(deadline);
}

void TXServer::MoveTo(int x, int y) { client_->MoveTo(x, y); }

void TXServer::Click(int x, int y, unsigned button, bool held) {
  client_->Click(x, y, button, held);
}

void TXServer::PressKey(unsigned long keysym, bool ctrl) { client_->PressKey(keysym, ctrl); }

std::unique_ptr<TApp> TXServer::Start(const std::string& folder, const std::string& logDir,
                                      const std::vector<std::string>& options) {
  std::vector<std::string> args{"--no-dialogs"};
  args.insert(args.end(), options.begin(), options.end());
  return Run(std::move(args), folder, logDir);
}

std::unique_ptr<TApp> TXServer::StartWithDialogs(const std::string& folder,
                                                 const std::string& logDir) {
  return Run({}, folder, logDir);
}

// The command line is the binary, the options, then the folder last: Start with the option "--a"
// and the folder "/x" gives "--no-dialogs --a /x".
std::unique_ptr<TApp> TXServer::Run(std::vector<std::string> options, const std::string& folder,
                                    const std::string& logDir) {
  std::vector<std::string> args{MENUSHELL_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(folder);
  const std::string out = logDir + "/stdout.txt", err = logDir + "/stderr.txt";
  const std::string display = name_;
  return std::make_unique<TApp>(
      std::move(args),
      [&] {
        // The test runs with the offscreen driver in its environment.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Keeps the program from finding a Wayland session of the machine the test runs on.
        unsetenv("WAYLAND_DISPLAY");
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      },
      out, err);
}

// Connects, as another user if asked, and checks for XTEST, which all pointer and key input here
// needs. The error handler set first holds for the whole process, not just for this connection.
TXClient::TXClient(const std::string& displayName, uid_t connectAs) {
  XSetErrorHandler(IgnoreXError);
  // The server reads the client's user from the socket as it connects; the
  // test goes back to root at once.
  const bool switchUser = connectAs != geteuid();
  // The group goes first, because without root's rights it could no longer be changed; on the way
  // back the user goes first for the same reason. The user's number also serves as the group's.
  if (switchUser && (setegid(connectAs) != 0 || seteuid(connectAs) != 0))
    throw std::runtime_error("cannot connect to " + displayName + " as user " +
                             std::to_string(connectAs));
  display_ = XOpenDisplay(displayName.c_str());
  if (switchUser && (seteuid(0) != 0 || setegid(0) != 0))
    throw std::runtime_error("cannot become root again");
  if (!display_) throw std::runtime_error("cannot connect to " + displayName);
  // A server that ends first (XWayland goes with its compositor) leaves the
  // connection unusable, rather than ending the test program.
  XSetIOErrorHandler([](Display*) { return 0; });
  // Returning from the handler above is not enough: Xlib then calls this one, which by default
  // exits. It is set per connection, so each client sets its own.
  XSetIOErrorExitHandler(display_, [](Display*, void*) {}, nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    XCloseDisplay(display_);
    display_ = nullptr;
    throw std::runtime_error("the server " + displayName + " has no XTEST");
  }
}

TXClient::~TXClient() {
  if (display_) XCloseDisplay(display_);
}

// A window manager that follows the EWMH standard sets this property on the root window. If it is
// missing or of another type the call still succeeds but gives no items, hence the check for
// exactly one.
bool TXClient::Managed() {
  Display* d = display_;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool managed = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data) == Success &&
                       data && items == 1;
  if (data) XFree(data);
  return managed;
}

namespace {

// The window of the process among the viewable children of the window, and
// among their children (a window manager's frames hold the clients).
Window FindWindowBelow(Display* d, Window top, pid_t pid, int depth) {
  // An atom is the server's number for a name; False creates it if no client has used it yet.
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, top, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    // Passes over a window that has vanished since the listing, and one that is not shown together
    // with all below it.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    // Without a process to look for, the first shown child that a window manager would handle is
    // taken; menus and tooltips set override_redirect. Children come bottom to top, so this is the
    // lowest one.
    if (pid == 0) {
      if (!a.override_redirect) found = children[i];
      continue;
    }
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
      // Format 32 comes back as longs.
      if (type == XA_CARDINAL && format == 32 && items == 1 &&
          static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data)) == pid)
        found = children[i];
      XFree(data);
    }
    // The window itself is tried before its children. Depth 2 from the root reaches three levels:
    // its children, theirs, and theirs again.
    if (!found && depth > 0) found = FindWindowBelow(d, children[i], pid, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Gives 0 when no window matches, which is also the case while the program has not shown its
// window yet, so a caller can ask again.
unsigned long TXClient::FindWindow(pid_t pid) {
  return FindWindowBelow(display_, DefaultRootWindow(display_), pid, pid == 0 ? 0 : 2);
}

// Lists only the root's direct children, bottom to top, so the last one is in front. Under a
// window manager these may be frames rather than the programs' own windows.
std::vector<TShownWindow> TXClient::Windows() {
  Display* d = display_;
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<TShownWindow> shown;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
      shown.push_back({children[i], {a.x, a.y, a.width, a.height}});
  }
  if (children) XFree(children);
  return shown;
}

// The server refuses the focus to a window that is not viewable, and IgnoreXError swallows that
// error. XSync returns after the server has handled both requests.
void TXClient::BringToFront(unsigned long window) {
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

// The result can also be 0 for no focus or 1 (PointerRoot) when the focus follows the pointer;
// neither is a window.
unsigned long TXClient::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

// Sends the message a window manager sends for its close button. The program decides what to do
// with it, and this returns without waiting.
void TXClient::AskToClose(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

std::vector<TRgb> TXClient::Grab(const TRect& area) {
  Display* d = display_;
  // Read from the root, so overlapping windows come out as the screen shows them. An area reaching
  // off the screen is an error, which gives no image and thus an empty result.
  XImage* image = XGetImage(d, DefaultRootWindow(d), area.x, area.y,
                            static_cast<unsigned>(area.w), static_cast<unsigned>(area.h),
                            AllPlanes, ZPixmap);
  if (!image) return {};
  const Visual* v = DefaultVisual(d, DefaultScreen(d));
  const auto channel = [](unsigned long p, unsigned long mask) {
    // Shifts the channel down by the zero bits below its mask: for the pixel 0x123456 and the mask
    // 0xFF00, 0x3400 moves down 8 bits to 0x34.
    return static_cast<TRgb>(((p & mask) >> std::countr_zero(mask)) & 0xFF);
  };
  std::vector<TRgb> pixels;
  pixels.reserve(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
  // Row by row, so the pixel at x, y within the area is at index y * area.w + x.
  for (int y = 0; y < area.h; ++y) {
    for (int x = 0; x < area.w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels.push_back(channel(p, v->red_mask) << 16 | channel(p, v->green_mask) << 8 |
                       channel(p, v->blue_mask));
    }
  }
  XDestroyImage(image);
  return pixels;
}

// Asks for news of the root's direct children. XSync makes sure the server knows of it before the
// test opens a window, whose map would otherwise go unseen.
void TXClient::WatchMaps() {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

// Gives the next window mapped since WatchMaps, or 0 at the deadline. Maps that came earlier wait
// in the queue and count too; later ones stay there for the next call. It polls, because
// XNextEvent on an empty queue would block past the deadline.
unsigned long TXClient::WaitForMap(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return event.xmap.window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

void TXClient::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
}

void TXClient::Click(int x, int y, unsigned button, bool held) {
  MoveTo(x, y);
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  if (held) {
    // Without this flush the press would sit in Xlib's buffer through the pause and reach the
    // server together with the release.
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XFlush(display_);
}

// Moves in six steps with pauses, so the program sees a pointer travelling with the button down
// instead of one jump. The seven pauses make a drag last at least 210 ms.
void TXClient::Drag(int fromX, int fromY, int toX, int toY) {
  MoveTo(fromX, fromY);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XFlush(display_);
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Multiplying before dividing makes the last step land exactly on the target: from 0 to 10 the
    // steps are 1, 3, 5, 6, 8, 10.
    MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

// Puts a symbol the layout lacks on an unused keycode, searched from the highest down. The change
// holds for the whole server and is not undone, so each call uses up one code.
unsigned char TXClient::SpareKeycodeFor(unsigned long keysym) {
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(display_, &low, &high);
  // One flat table with perCode entries for each keycode: with low 8 and perCode 7, code 10 has
  // entries 14 to 20.
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
  int spare = 0;
  for (int code = high; code >= low && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i)
      empty = empty && map[(code - low) * perCode + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (!spare) throw std::runtime_error("the keyboard has no spare keycode");
  // The same symbol without and with Shift, so the state of Shift does not matter.
  KeySym syms[2] = {keysym, keysym};
  XChangeKeyboardMapping(display_, spare, 2, syms, 1);
  XSync(display_, False);
  // The client must see the MappingNotify before the key arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return static_cast<unsigned char>(spare);
}

void TXClient::PressKey(unsigned long keysym, bool ctrl) {
  KeyCode code = XKeysymToKeycode(display_, keysym);
  // Done before any key goes down, since it may throw and would then leave Ctrl pressed.
  if (code == 0) code = SpareKeycodeFor(keysym);
  const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
  if (ctrl) XTestFakeKeyEvent(display_, control, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (ctrl) XTestFakeKeyEvent(display_, control, False, CurrentTime);
  XFlush(display_);
}

void TXClient::HoldKey(unsigned long keysym, std::chrono::milliseconds held) {
  KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) code = SpareKeycodeFor(keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  // Sends the press before the sleep, so the server sees the key down for the whole time.
  XFlush(display_);
  std::this_thread::sleep_for(held);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XFlush(display_);
}

}  // namespace window_test
