// SDL2 under the main window. The 30 ms tick is a deadline kept by the GUI
// thread itself: the message loop and the waits sleep until the next event
// or the deadline, whichever comes first, so an idle menu costs one wake-up
// per tick and no other thread. A late tick is not made up for, so a slow
// tick or a long wait never makes ticks pile up. The picture goes out
// through a presenter (presenter.h), laid out by the form in the drawing area
// the window really has.
#include "sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#define MENUSHELL_X11 1
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/codepage.h"
#include "base/errors.h"
#include "sdl/input_map.h"
#include "sdl/pad_repeat.h"
#include "sdl/sdl_boxes.h"
#include "sdl/sdl_keys.h"

namespace {

constexpr Uint64 kTickInterval = 30;

// Whether the video driver shows nothing on any screen (none at all, or
// offscreen and dummy, which draw into memory).
bool DrawsNowhere(const char* driver) {
  return !driver || SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

// Whether the comma-separated list of driver names holds this one.
bool NamesDriver(const char* list, const char* driver) {
  if (!list) return false;
  const std::string names = list;
  size_t start = 0;
  while (start <= names.size()) {
    const size_t end = std::min(names.find(',', start), names.size());
    if (SDL_strcasecmp(names.substr(start, end - start).c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

// SDL falls back to a driver that shows nothing (offscreen) when no window
// system answers, and the run would look healthy: a kiosk's service started
// before the session's display variables reached it would report itself
// ready with nothing on any screen. Those drivers serve only whoever names
// them. Empty when there is a display.
std::string MissingDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!DrawsNowhere(driver)) return {};
  if (driver && NamesDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER), driver)) return {};
  std::string tried;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(name);
    if (!value || !*value) continue;
    tried += std::string(tried.empty() ? "" : " or ") + name + "='" + value + "'";
  }
  if (tried.empty())
    return "No display to show the menu on: neither DISPLAY nor WAYLAND_DISPLAY is set "
           "(a service must be given the session's)";
  return "No display to show the menu on: no window system answers at " + tried;
}

// How long a program's start waits for the keys held to be let go: a tool
// lets go of a key it sent within a few milliseconds; a hand may not.
constexpr Uint64 kLetGoMs = 250;

// Whether SDL has any key down now, modifiers included.
bool AnyKeyHeld() {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  return std::any_of(state, state + count, [](Uint8 down) { return down != 0; });
}

// Whether the next event queued is text: the text of a key press is queued
// right behind the press.
bool TextFollows() {
  SDL_Event next;
  return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         next.type == SDL_TEXTINPUT;
}

#ifdef MENUSHELL_X11
// The SDL key an X keysym gives, for the keys that can run a command or
// move the focus: text keys and the named keys the menu knows.
SDL_Keycode KeyOfKeysym(KeySym sym) {
  if (sym >= 'A' && sym <= 'Z') return static_cast<SDL_Keycode>(sym - 'A' + 'a');
  if (sym >= 0x20 && sym <= 0x7E) return static_cast<SDL_Keycode>(sym);
  if (sym >= 0xA0 && sym <= 0xFF) return static_cast<SDL_Keycode>(sym);
  switch (sym) {
    case XK_Return: return SDLK_RETURN;
    case XK_KP_Enter: return SDLK_KP_ENTER;
    case XK_BackSpace: return SDLK_BACKSPACE;
    case XK_Tab: return SDLK_TAB;
    case XK_Escape: return SDLK_ESCAPE;
    case XK_Left: return SDLK_LEFT;
    case XK_Right: return SDLK_RIGHT;
    case XK_Up: return SDLK_UP;
    case XK_Down: return SDLK_DOWN;
    default: return SDLK_UNKNOWN;
  }
}
#endif

// The keys held down now, as far as the window system tells: SDL's own
// state, which forgets keys while the window has no keyboard, and under
// X11 the server's, which holds them still. An X key is found by its keysym
// in SDL's key map, or by its place where the keysym is of another script
// (it still runs the hotkey of its US place).
std::vector<SDL_Scancode> KeysHeld(SDL_Window* window) {
  std::vector<SDL_Scancode> held;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int code = 0; code < count; ++code) {
    if (state[code]) held.push_back(static_cast<SDL_Scancode>(code));
  }
#ifdef MENUSHELL_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return held;
  Display* display = info.info.x11.display;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  XkbDescPtr places = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (places && XkbGetNames(display, XkbKeyNamesMask, places) != Success) {
    XkbFreeKeyboard(places, 0, True);
    places = nullptr;
  }
  for (int code = 8; code < 256; ++code) {
    if ((keys[code / 8] & (1 << (code % 8))) == 0) continue;
    const SDL_Keycode key =
        KeyOfKeysym(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
    SDL_Scancode scancode =
        key == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(key);
    if (scancode == SDL_SCANCODE_UNKNOWN && places && places->names && places->names->keys &&
        code <= places->max_key_code) {
      const char* name = places->names->keys[code].name;
      scancode = static_cast<SDL_Scancode>(
          ScancodeOfPlace(std::string_view(name, strnlen(name, XkbKeyNameLength))));
    }
    if (scancode != SDL_SCANCODE_UNKNOWN) held.push_back(scancode);
  }
  if (places) XkbFreeKeyboard(places, 0, True);
#else
  (void)window;
#endif
  return held;
}

#ifndef _WIN32
// SIGINT and SIGTERM are the program's own, not SDL's: SDL turns them into
// the same quit event it sends when the window system's connection is lost,
// and the two must end the run differently. The handler only notes the
// signal and tells a thread of its own, which wakes the message loop with an
// event; the loop then takes the orderly end. Should the loop not come
// round (a window system that keeps SDL waiting inside a call) or the end
// not finish, the thread ends the program by the signal itself a few
// seconds later, with one line on stderr.
volatile sig_atomic_t gSignal = 0;
int gSignalPipe[2] = {-1, -1};
constexpr int kSignalGraceMs = 5000;

struct TSignalWatch {
  std::thread thread;
  std::mutex lock;         // held while the wake-up event is pushed
  bool sdlRunning = false;  // SDL's event queue may take it
  Uint32 wakeEvent = 0;
};
TSignalWatch* gSignalWatch = nullptr;

void OnEndSignal(int number) {
  gSignal = number;
  const char byte = 's';
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

void WatchSignals(TSignalWatch& watch) {
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGINT);
  sigaddset(&ends, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ends, nullptr);
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    int wait = -1;
    if (deadline) {
      wait = static_cast<int>(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(
                 *deadline - std::chrono::steady_clock::now()).count()));
    }
    pollfd ready{gSignalPipe[0], POLLIN, 0};
    const int got = poll(&ready, 1, wait);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    if (got == 0) {
      WriteStderrLine("the window system kept the program from ending in order; ended by the signal");
      const int ending = gSignal != 0 ? static_cast<int>(gSignal) : SIGTERM;
      signal(ending, SIG_DFL);
      kill(getpid(), ending);
      return;
    }
    char byte = 0;
    if (read(gSignalPipe[0], &byte, 1) != 1 || byte == 'q') return;
    if (deadline) continue;  // a second signal: the first one's time runs on
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSignalGraceMs);
    const std::lock_guard<std::mutex> held(watch.lock);
    if (watch.sdlRunning) {
      SDL_Event wake{};
      wake.type = watch.wakeEvent;
      SDL_PushEvent(&wake);
    }
  }
}

// Before SDL_Init, which then leaves the signals alone.
void TakeEndSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (gSignalWatch || pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  gSignalWatch = new TSignalWatch;
  gSignalWatch->wakeEvent = SDL_RegisterEvents(1);
  gSignalWatch->thread = std::thread(WatchSignals, std::ref(*gSignalWatch));
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// After SDL_Init: the wake-up event has a queue to go to; before SDL_Quit:
// no longer.
void SetSdlRunning(bool running) {
  if (!gSignalWatch) return;
  const std::lock_guard<std::mutex> held(gSignalWatch->lock);
  gSignalWatch->sdlRunning = running;
}

bool EndSignalled() { return gSignal != 0; }

// The loop came out of SDL for good: the signals go back to their default.
void GiveBackEndSignals() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGINT, &byDefault, nullptr);
  sigaction(SIGTERM, &byDefault, nullptr);
  if (gSignalWatch) {
    const char byte = 'q';
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
    gSignalWatch->thread.join();
    delete gSignalWatch;
    gSignalWatch = nullptr;
    close(gSignalPipe[0]);
    close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
  }
  gSignal = 0;
}
#else
// SDL's own handlers turn a Ctrl+C into its quit event.
void TakeEndSignals() {}
void SetSdlRunning(bool) {}
bool EndSignalled() { return false; }
void GiveBackEndSignals() {}
#endif

// The window's picture so far becomes its background, which the X server
// paints as part of mapping it: the window never appears without its
// picture, not even for the moment until the first frame is sent. Elsewhere
// the first frame follows the window's appearance at once.
void PaintBeforeMap(SDL_Window* window, SDL_Surface* surface) {
#ifdef MENUSHELL_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  if (!surface || surface->format->BytesPerPixel != 4) return;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return;
  XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                               ZPixmap, 0, static_cast<char*>(surface->pixels),
                               static_cast<unsigned>(surface->w), static_cast<unsigned>(surface->h),
                               32, surface->pitch);
  if (!image) return;
  const Pixmap pixmap = XCreatePixmap(display, xwindow, static_cast<unsigned>(surface->w),
                                      static_cast<unsigned>(surface->h),
                                      static_cast<unsigned>(attributes.depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(surface->w),
            static_cast<unsigned>(surface->h));
  XSetWindowBackgroundPixmap(display, xwindow, pixmap);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);  // the window keeps it while it uses it
  image->data = nullptr;         // the surface's pixels stay SDL's
  XDestroyImage(image);
#else
  (void)window;
  (void)surface;
#endif
}

#ifdef MENUSHELL_X11
XErrorHandler gXlibXErrorHandler = nullptr;  // the process's before ours
XErrorHandler gSdlXErrorHandler = nullptr;   // SDL's, which hands on to ours
thread_local bool tHandedOn = false;

// A window that is gone by the time the X server reads a request about it
// ends nothing: such a request has nothing left to act on. Two come late:
// one about the window manager's frame of the window just hidden, while a
// started program runs; and SDL's wake-up note to its own window, sent on a
// second connection while it waits for events, which the server may read
// only after the window was destroyed at the end, and which is told when
// that connection closes (Xlib's own handler would end a run that ended
// well with status 1). Every other error goes on to SDL's handler, which
// hands it back to the one it found, this one; that goes on to Xlib's, which
// ends the run.
int ForgiveGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  const XErrorHandler next = !tHandedOn && gSdlXErrorHandler ? gSdlXErrorHandler : gXlibXErrorHandler;
  if (!next) return 0;
  tHandedOn = true;
  const int result = next(display, error);
  tHandedOn = false;
  return result;
}
#endif

}  // namespace

void ForgiveGoneWindowsBeforeVideo() {
#ifdef MENUSHELL_X11
  const XErrorHandler previous = XSetErrorHandler(ForgiveGoneWindows);
  if (previous != ForgiveGoneWindows) gXlibXErrorHandler = previous;
#endif
}

void ForgiveGoneWindowsFromNowOn(const char* driver) {
#ifdef MENUSHELL_X11
  if (!driver || SDL_strcmp(driver, "x11") != 0) return;
  const XErrorHandler previous = XSetErrorHandler(ForgiveGoneWindows);
  if (previous != ForgiveGoneWindows) gSdlXErrorHandler = previous;
#else
  (void)driver;
#endif
}

namespace {

// Once mapped, the window goes back to no background: a later exposure
// keeps what it shows until the next frame is sent, never an old picture.
void ClearBackground(SDL_Window* window) {
#ifdef MENUSHELL_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetWindowBackgroundPixmap(info.info.x11.display, info.info.x11.window, None);
  XFlush(info.info.x11.display);
#else
  (void)window;
#endif
}

}  // namespace

struct TSdlHost::Impl {
  SDL_Window* window = nullptr;
  std::unique_ptr<TPresenter> presenter;
  // Where a compositor governs the geometry (Wayland), full screen and
  // maximised are asked for as the window system's full-screen state, and the
  // window must accept any size; elsewhere the window covers the screen by
  // its geometry, which every X server honours, also without a window
  // manager.
  bool usesStates = false;
  // Where and how the last frame was sent, so that an unchanged picture is
  // not sent again, and only its changed parts otherwise. Anything that can
  // change what the window shows besides our own frames (showing it, any
  // window event, a display mode switch, a new drawing area size) makes the
  // next frame go out whole.
  const TBitmap* shownImage = nullptr;
  SDL_Rect shownRect{};
  uint32_t shownColor = 0;
  int shownOutputW = 0, shownOutputH = 0;
  bool stale = true;
  long framesSent = 0;
  long wholeFramesSent = 0;
  // The drawing area as the form last heard of it, and the window's size
  // in its own units, which pointer positions come in.
  TClientArea reported;
  int unitsW = 0, unitsH = 0;
  std::chrono::steady_clock::time_point firstFrameSentAt;
  uint16_t keyMod = 0;  // modifiers of the last key press, for its text
  // The last key press was dropped, and so is its text: a key held down
  // repeats no command, and a key held as the window came back (pressed
  // while a started program ran, or stuck down for the window system)
  // does nothing until it is let go.
  bool keyDropped = false;
  // The character of its US place that stands in for the text of the last
  // key press, should that text hold nothing a hotkey can be (TLatinKey);
  // 0 once given, or when there is none.
  uint8_t standIn = 0;
  std::vector<SDL_Scancode> heldWhenBack;
  Uint64 nextTick = 0;  // when the next tick is due, on SDL's clock
  TWindowEvents* events = nullptr;
  TBoxShow boxShow = ShowSdlBox;
  bool quit = false;
  bool signalTaken = false;
  bool windowSystemLost = false;
  bool maximised = false;
  bool shown = false;
  bool switched = false;   // the full-screen mode is in use
  bool exclusive = false;  // ... with the display switched to the asked size
  uint32_t color = 0;

  void Dispatch(const SDL_Event& e);
  // Hands on what a row of input_map.h says an input does.
  void Do(const TInputAction& action) {
    switch (action.Kind) {
      case TInputKind::Navigate: events->OnNavigate(action.Direction); break;
      case TInputKind::Activate: events->OnActivate(action.Key); break;
      case TInputKind::Hotkey: events->OnKeyPress(action.Key); break;
    }
  }

  // Pads: open controllers by instance, what their D-pads and left sticks
  // hold, and the repeat of the direction held.
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  bool dpad[4] = {false, false, false, false};  // by TNavigation: left, right, up, down
  int stickX = 0, stickY = 0;
  TNavRepeat padRepeat;

  // The direction the pads hold now: the D-pad first, then the stick.
  std::optional<TNavigation> PadDirection() const {
    constexpr TNavigation kDpad[4] = {TNavigation::Left, TNavigation::Right, TNavigation::Up,
                                      TNavigation::Down};
    for (int i = 0; i < 4; ++i) {
      if (dpad[i]) return kDpad[i];
    }
    return StickDirection(stickX, stickY);
  }
  void PadMoved() {
    if (const auto move = padRepeat.Hold(PadDirection(), SDL_GetTicks64()); move && events)
      events->OnNavigate(*move);
  }

  // Draws the last frame sent into the window, whole.
  void Redraw() {
    const TDamage none;
    presenter->Present(*shownImage, {shownRect.x, shownRect.y, shownRect.w, shownRect.h},
                       shownColor, none, true);
  }

  // The drawing area: the window's pixels. Before it appears, a window that
  // will cover the screen by its geometry reports the screen.
  TClientArea Measure() {
    SDL_Rect bounds{};
    if (!shown && maximised && !switched && !usesStates && SDL_GetDisplayBounds(0, &bounds) == 0) {
      unitsW = bounds.w;
      unitsH = bounds.h;
      return {bounds.w, bounds.h, 1};
    }
    SDL_GetWindowSize(window, &unitsW, &unitsH);
    TClientArea area;
    presenter->OutputSize(area.Width, area.Height);
    area.Density = std::max(1, area.Width / std::max(1, unitsW));
    return area;
  }
  // Tells the form when the drawing area took another size or density; the
  // next frame then goes out whole.
  void CheckClientArea() {
    const TClientArea now = Measure();
    if (now == reported) return;
    reported = now;
    stale = true;
    if (events) events->OnClientArea(now);
  }
  // A pointer position in window units, in pixels of the drawing area.
  int ToPixelsX(int x) const {
    return unitsW > 0 ? static_cast<int>(int64_t{x} * reported.Width / unitsW) : x;
  }
  int ToPixelsY(int y) const {
    return unitsH > 0 ? static_cast<int>(int64_t{y} * reported.Height / unitsH) : y;
  }
  // A finger's position, a share of the window's size, in pixels of the
  // drawing area: the window unit it falls in, as SDL places the pointer it
  // makes of a finger.
  static int ToUnits(float share, int units) {
    return std::clamp(static_cast<int>(share * static_cast<float>(units)), 0, std::max(0, units - 1));
  }
  int FingerX(float x) const { return ToPixelsX(ToUnits(x, unitsW)); }
  int FingerY(float y) const { return ToPixelsY(ToUnits(y, unitsH)); }

  // The finger being followed; others that touch meanwhile are left out.
  bool fingerDown = false;
  SDL_TouchID touchId = 0;
  SDL_FingerID fingerId = 0;
  bool FollowedFinger(const SDL_TouchFingerEvent& f) const {
    return fingerDown && f.touchId == touchId && f.fingerId == fingerId;
  }

  // Milliseconds until the next tick is due (0: due now).
  int UntilTick() const {
    const Uint64 now = SDL_GetTicks64();
    return now >= nextTick ? 0 : static_cast<int>(nextTick - now);
  }
  // The next tick takes the exit path; it is due at once rather than at the
  // end of the period, so a close ends the run without waiting for it.
  void CloseRequested(bool signalled) {
    if (signalled) {
      events->OnQuitRequest();
    } else {
      events->OnCloseRequest();
    }
    nextTick = std::min(nextTick, SDL_GetTicks64());
  }
  void RunDueTick() {
    if (EndSignalled() && !signalTaken && events) {
      signalTaken = true;
      CloseRequested(true);
    }
    const Uint64 now = SDL_GetTicks64();
    if (const auto move = padRepeat.Due(now); move && events) events->OnNavigate(*move);
    if (now < nextTick) return;
    nextTick += kTickInterval;
    if (nextTick <= now) nextTick = now + kTickInterval;
    // The deadline moves on first: a tick that waits runs the next ones
    // nested in its wait. A drawing area that changed without an event
    // (an output's scale) is laid out anew before the frame.
    CheckClientArea();
    if (events) events->OnTick();
  }

  // A box over a window that was never shown would be placed as if over
  // nothing; it is centred on the screen instead.
  SDL_Window* BoxParent() const { return shown ? window : nullptr; }

  // Under X11 and Windows the window covers the screen by its geometry,
  // and only a real display mode switch takes SDL's full-screen state.
  // Where a compositor governs the geometry, the window is made full screen
  // and takes the size it is given.
  void CoverScreen() {
    SDL_Rect bounds{};
    stale = true;
    if (exclusive) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    if (usesStates) {
      // The maximised mode covers the whole screen, as its geometry does
      // under X11: the window system's full-screen state is that, and
      // compositors that leave a floating window's size alone on a
      // maximise (sway) honour it too.
      if (!exclusive) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return;
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
  }
};

TSdlHost::TSdlHost(const TWindowPlan& plan) : impl_(std::make_unique<Impl>()) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Where the driver has an image of the window of its own, the picture is
  // drawn straight into it. SDL would otherwise stand in for one with a GL
  // texture, whose drawable may keep the size it had before a resize for a
  // frame it believes it drew at the new size; the window surface follows
  // every size change at once. A driver without one gets the GPU presenter.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A finger is handled as a finger: SDL is not to make pointer events of
  // it as well, nor fingers of the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A close of the window arrives as the window's own close event and
  // nothing else, so that it can be told from a signal's quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  TakeEndSignals();
  // SDL's own mapping database names the buttons of known pads; pads are
  // opened as they are plugged in (those present come as events too).
  ForgiveGoneWindowsBeforeVideo();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    GiveBackEndSignals();
    throw EError(std::string("Unable to start the window system: ") + SDL_GetError());
  }
  SetSdlRunning(true);
  if (const std::string missing = MissingDisplay(); !missing.empty()) {
    SetSdlRunning(false);
    SDL_Quit();
    GiveBackEndSignals();
    throw EError(missing);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  ForgiveGoneWindowsFromNowOn(driver);
  impl_->usesStates = driver && SDL_strcmp(driver, "wayland") == 0;
  // A compositor that offers server-side decorations and yet asks the
  // window to draw its own (a kiosk compositor such as cage, run without
  // -d) makes SDL unmap the window and map it again through libdecor, whose
  // frame such a compositor never configures: the window stays black, and
  // SDL waits for it inside the call that shows it. Such a window goes
  // without decorations. A compositor that offers no decorations at all
  // has had libdecor from the start (SDL_Init), which this leaves alone.
  if (impl_->usesStates) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // Created at the size it will have: a window system that manages windows
  // need not honour a resize once the window exists. On a scaled output the
  // drawing area has the output's pixels.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI |
                       (impl_->usesStates ? SDL_WINDOW_RESIZABLE : 0);
  impl_->window = SDL_CreateWindow("frmMain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   plan.Width, plan.Height, flags);
  try {
    if (!impl_->window) throw EError(std::string("Unable to create the window: ") + SDL_GetError());
    impl_->presenter = MakePresenter(impl_->window, plan.Presenter);
  } catch (...) {
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SetSdlRunning(false);
    SDL_Quit();
    GiveBackEndSignals();
    throw;
  }
  impl_->reported = impl_->Measure();
  SDL_StartTextInput();
}

TSdlHost::~TSdlHost() {
  for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
  impl_->presenter.reset();
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SetSdlRunning(false);
  SDL_Quit();
  GiveBackEndSignals();
}

void TSdlHost::SetEvents(TWindowEvents* events) { impl_->events = events; }

bool TSdlHost::HasDisplay() const {
  return !DrawsNowhere(SDL_GetCurrentVideoDriver());
}

void TSdlHost::Impl::Dispatch(const SDL_Event& e) {
  // Exposed, resized, moved, restored: the next frame goes out again, laid
  // out anew if the drawing area changed.
  if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_CLOSE) {
    stale = true;
    CheckClientArea();
  }
  if (!events) return;
  switch (e.type) {
    case SDL_QUIT:
#ifndef _WIN32
      // Signals do not reach SDL (TakeEndSignals): its quit event means
      // that the window system ended the connection. Nothing can be shown
      // any more; the run ends in order and fails.
      if (!windowSystemLost) {
        windowSystemLost = true;
        WriteStderrLine("the window system closed the connection to the window");
        CloseRequested(true);
      }
#else
      // Here it comes from Ctrl+C, through SDL's own handler.
      CloseRequested(true);
#endif
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseRequested(false);
      if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
        events->OnShown();
      break;
    // Pointer events SDL made of a finger, and fingers it made of the
    // mouse, would count the same input twice.
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      events->OnMouseMove(ToPixelsX(e.motion.x), ToPixelsY(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // While the left button is held, moves and its release are reported
      // even outside the window.
      if (e.button.button == SDL_BUTTON_LEFT) SDL_CaptureMouse(SDL_TRUE);
      events->OnMouseDown(e.button.button, ToPixelsX(e.button.x), ToPixelsY(e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) SDL_CaptureMouse(SDL_FALSE);
      events->OnMouseUp(e.button.button, ToPixelsX(e.button.x), ToPixelsY(e.button.y));
      break;
    case SDL_FINGERDOWN:
      if (fingerDown || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      fingerDown = true;
      touchId = e.tfinger.touchId;
      fingerId = e.tfinger.fingerId;
      events->OnTouchDown(FingerX(e.tfinger.x), FingerY(e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (FollowedFinger(e.tfinger)) events->OnTouchMove(FingerX(e.tfinger.x), FingerY(e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (!FollowedFinger(e.tfinger)) break;
      fingerDown = false;
      events->OnTouchUp(FingerX(e.tfinger.x), FingerY(e.tfinger.y));
      break;
    case SDL_TEXTINPUT: {
      // A key's text follows its press; with Ctrl held the press gave the
      // character already, or none.
      if (keyDropped || TextSuppressed(keyMod)) break;
      bool given = false;
      if (const auto text = Utf8ToCodePoints(e.text.text)) {
        for (const char32_t cp : *text) {
          if (const uint8_t key = UnicodeToWindows1252(cp); key != 0) {
            Do(CharacterAction(key));
            given = true;
          }
        }
      }
      if (!given && standIn != 0) Do(CharacterAction(standIn));
      standIn = 0;
      break;
    }
    case SDL_KEYDOWN: {
      keyMod = e.key.keysym.mod;
      standIn = 0;
      keyDropped = std::find(heldWhenBack.begin(), heldWhenBack.end(), e.key.keysym.scancode) !=
                   heldWhenBack.end();
      if (keyDropped) break;
      // A key held down moves the focus on, as a pad's direction does, and
      // does any other work once.
      const TInputAction* const does = KeyAction(e.key.keysym.sym, e.key.keysym.mod);
      if (does && does->Kind == TInputKind::Navigate) {
        Do(*does);
        break;
      }
      keyDropped = e.key.repeat != 0;
      if (keyDropped) break;
      if (does) {
        Do(*does);
        break;
      }
      const TLatinKey latin =
          LatinKeyOf(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
      if (const uint8_t key = KeyDownCharacter(latin.Key, e.key.keysym.mod); key != 0)
        Do(CharacterAction(key));
      // A key of another script: its text, which the window system queues
      // right behind the press, decides. A press that typed nothing gets
      // the stand-in now: under X without a running input method the X
      // library gives no text beyond Latin-1.
      standIn = latin.StandIn;
      if (standIn != 0 && !TextFollows()) {
        events->OnKeyPress(standIn);
        standIn = 0;
      }
      break;
    }
    case SDL_KEYUP:
      std::erase(heldWhenBack, e.key.keysym.scancode);
      keyDropped = false;
      standIn = 0;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        pads.emplace(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)), pad);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (const auto pad = pads.find(e.cdevice.which); pad != pads.end()) {
        SDL_GameControllerClose(pad->second);
        pads.erase(pad);
      }
      PadMoved();
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const TInputAction* const does = PadButtonAction(e.cbutton.button);
      if (!does) break;
      // A direction is held until its button is let go; other buttons work
      // as they go down.
      if (does->Kind == TInputKind::Navigate) {
        dpad[static_cast<int>(does->Direction)] = down;
        PadMoved();
      } else if (down) {
        Do(*does);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == kPadStickX) stickX = e.caxis.value;
      if (e.caxis.axis == kPadStickY) stickY = e.caxis.value;
      PadMoved();
      break;
    default: break;
  }
}

void TSdlHost::RunMessageLoop() {
  while (!impl_->quit) {
    SDL_Event event;
    const int wait = impl_->UntilTick();
    if (wait > 0 ? SDL_WaitEventTimeout(&event, wait) : SDL_PollEvent(&event)) impl_->Dispatch(event);
    if (!impl_->quit) impl_->RunDueTick();
  }
}

void TSdlHost::ProcessMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) impl_->Dispatch(event);
  impl_->RunDueTick();
}

void TSdlHost::WaitMessage(uint32_t timeoutMs) {
  // Input or a signal wakes the wait at once; a due tick ends it too.
  const int wait = std::min(impl_->UntilTick(), static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
  if (wait > 0) SDL_WaitEventTimeout(nullptr, wait);
}

void TSdlHost::SetClientSize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

void TSdlHost::SetColor(uint32_t pixel) { impl_->color = pixel; }

void TSdlHost::SetBorderless(bool borderless) {
  SDL_SetWindowBordered(impl_->window, borderless ? SDL_FALSE : SDL_TRUE);
}

void TSdlHost::SetState(TWindowState state) {
  // A borderless maximised window covers the whole screen; SDL's desktop-sized
  // full-screen window does the same, also where no window manager runs.
  // Applied when the window is shown, so that maximising and at once
  // restoring leaves the window as it was.
  impl_->maximised = state == TWindowState::Maximized;
  if (impl_->shown && impl_->maximised) impl_->CoverScreen();
}

void TSdlHost::GetWindowSize(int& width, int& height) {
  if (impl_->maximised) {
    width = ScreenWidth();
    height = ScreenHeight();
    return;
  }
  SDL_GetWindowSize(impl_->window, &width, &height);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(impl_->window, &top, &left, &bottom, &right) == 0) {
    width += left + right;
    height += top + bottom;
  }
}

TClientArea TSdlHost::ClientArea() {
  impl_->reported = impl_->Measure();
  return impl_->reported;
}

void TSdlHost::SetPosition(int left, int top) { SDL_SetWindowPosition(impl_->window, left, top); }

void TSdlHost::SetCaption(const std::string& caption) {
  SDL_SetWindowTitle(impl_->window, caption.c_str());
}

void TSdlHost::Show() {
  Impl& s = *impl_;
  // The window takes its size before it appears, except where the display
  // mode itself switches, which SDL applies as it shows the window.
  const bool coverFirst = (s.maximised || s.switched) && !s.exclusive && !s.usesStates;
  if (coverFirst) s.CoverScreen();
  const bool painted = s.shownImage && !s.exclusive;
  if (painted) {
    s.Redraw();
    if (SDL_Surface* image = s.presenter->WindowImage()) PaintBeforeMap(s.window, image);
  }
  SDL_ShowWindow(s.window);
  if (painted) {
    ClearBackground(s.window);
    if (s.framesSent > 0) s.firstFrameSentAt = std::chrono::steady_clock::now();
  }
  s.shown = true;
  s.stale = true;
  if ((s.maximised || s.switched) && !coverFirst) s.CoverScreen();
  SDL_RaiseWindow(s.window);
}

void TSdlHost::SetPointerHidden(bool hidden) { SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE); }

void TSdlHost::StepAside() {
  Impl& s = *impl_;
  if (!s.shown) return;
  // Hidden rather than minimised: without a window manager, or under a
  // kiosk compositor, a minimise request is not honoured. A switched display
  // mode goes back to the desktop's with it.
  SDL_CaptureMouse(SDL_FALSE);
  SDL_HideWindow(s.window);
  s.shown = false;
  s.stale = true;
}

void TSdlHost::ComeBack() {
  Impl& s = *impl_;
  if (s.shown) return;
  // It comes back with its last picture, as it first appeared.
  const bool painted = s.shownImage && !s.exclusive;
  if (painted) {
    s.Redraw();
    if (SDL_Surface* image = s.presenter->WindowImage()) PaintBeforeMap(s.window, image);
  }
  SDL_ShowWindow(s.window);
  if (painted) ClearBackground(s.window);
  s.shown = true;
  s.stale = true;
  if (s.maximised || s.switched) s.CoverScreen();
  SDL_RaiseWindow(s.window);
  // Without a window manager nobody else gives it the keyboard.
  SDL_SetWindowInputFocus(s.window);
  s.heldWhenBack = KeysHeld(s.window);
}

void TSdlHost::AwaitKeysLetGo() {
  Impl& s = *impl_;
  if (!s.shown) return;
  // Only input arrives meanwhile, and it is dropped; no tick runs inside
  // the command that is starting the program.
  TWindowEvents* const form = s.events;
  std::optional<TInputDrop> drop;
  if (form) s.events = &drop.emplace(*form);
  const Uint64 end = SDL_GetTicks64() + kLetGoMs;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) s.Dispatch(event);
    const Uint64 now = SDL_GetTicks64();
    if (!AnyKeyHeld() || now >= end) break;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<Uint64>(end - now, 10)));
  }
  s.events = form;
}

void TSdlHost::Close() {
  impl_->quit = true;
  SDL_HideWindow(impl_->window);
}

void TSdlHost::Present(const TBitmap& image, int x, int y, int w, int h, const TDamage& damage) {
  Impl& s = *impl_;
  if (image.Width <= 0 || image.Height <= 0) return;
  const SDL_Rect dst{x, y, w, h};
  int outputW = 0, outputH = 0;
  s.presenter->OutputSize(outputW, outputH);
  const bool whole = s.stale || s.shownImage != &image || s.shownColor != s.color ||
                     !SDL_RectEquals(&dst, &s.shownRect) || outputW != s.shownOutputW ||
                     outputH != s.shownOutputH;
  if (!whole && damage.Empty()) return;
  s.shownImage = &image;
  s.shownRect = dst;
  s.shownColor = s.color;
  s.shownOutputW = outputW;
  s.shownOutputH = outputH;
  // A hidden window shows nothing; its frame is painted as it appears and
  // goes out again once it is shown.
  s.stale = !s.shown;
  if (++s.framesSent == 1) s.firstFrameSentAt = std::chrono::steady_clock::now();
  if (whole) ++s.wholeFramesSent;
  s.presenter->Present(image, {x, y, w, h}, s.color, damage, whole);
}

int TSdlHost::ScreenWidth() {
  SDL_DisplayMode mode{};
  return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int TSdlHost::ScreenHeight() {
  SDL_DisplayMode mode{};
  return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

void TSdlHost::SetDisplayMode(int width, int height) {
  // The first request switches to the closest mode the display offers, in
  // a full-screen window; a request for the desktop's own size restores it.
  Impl& s = *impl_;
  if (width <= 0 || height <= 0) return;
  SDL_DisplayMode desktop{};
  SDL_GetDesktopDisplayMode(0, &desktop);
  if (s.switched && width == desktop.w && height == desktop.h) {
    SDL_SetWindowFullscreen(s.window, 0);
    s.switched = s.exclusive = false;
    s.stale = true;
    return;
  }
  SDL_DisplayMode wanted{0, width, height, 0, nullptr}, closest{};
  s.exclusive = SDL_GetClosestDisplayMode(0, &wanted, &closest) && closest.w == width &&
                closest.h == height && SDL_SetWindowDisplayMode(s.window, &closest) == 0;
  // A size the display does not offer leaves its resolution; the window
  // still covers the screen and shows the picture at its origin.
  s.switched = true;
  s.stale = true;
  if (s.shown) s.CoverScreen();
}

void TSdlHost::ShowMessage(const std::string& text) {
  ShowBox(SDL_MESSAGEBOX_INFORMATION, ApplicationTitle(), text);
}

void TSdlHost::ShowError(const std::string& caption, const std::string& text) {
  ShowBox(SDL_MESSAGEBOX_ERROR, caption, text);
}

void TSdlHost::SetBoxShow(TBoxShow show) { impl_->boxShow = std::move(show); }

void TSdlHost::ShowBox(uint32_t flags, const std::string& title, const std::string& text) {
  Impl& s = *impl_;
  // The program is ending: the line on stderr is all that is left to do.
  if (s.quit) return;
  // A press held as the box appears must not keep the pointer once the
  // box has it.
  SDL_CaptureMouse(SDL_FALSE);
  TBoxThread box(s.boxShow,
                 {flags, title, text, s.BoxParent()});
  // As in a pumped wait, ticks go on and may run nested boxes and waits of
  // their own; only the input of the window is lost.
  TWindowEvents* const form = s.events;
  std::optional<TInputDrop> drop;
  if (form) s.events = &drop.emplace(*form);
  for (;;) {
    ProcessMessages();
    if (box.Closed()) break;
    if (s.quit) {
      box.Close();
      break;
    }
    WaitMessage(static_cast<uint32_t>(kTickInterval));
  }
  // Input given just before the box went may still be queued behind it.
  ProcessMessages();
  s.events = form;
}

uint32_t TSdlHost::GetTickCount() { return SDL_GetTicks(); }

long TSdlHost::FramesSent() const { return impl_->framesSent; }

long TSdlHost::WholeFramesSent() const { return impl_->wholeFramesSent; }

bool TSdlHost::WindowSystemLost() const { return impl_->windowSystemLost; }

TPresenterKind TSdlHost::Presenter() const { return impl_->presenter->Kind(); }

std::chrono::steady_clock::time_point TSdlHost::FirstFrameSentAt() const {
  return impl_->firstFrameSentAt;
}
