// The real SDL window host under the headless video driver: an unchanged
// picture is not sent again, but everything that can change what the window
// shows besides our own frames makes the next one go out.
#include "sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "support/recorders.h"

namespace {

// The window's resize in a full-screen switch comes as events on Linux; on
// Windows SDL leaves it to the window system's own messages, which the
// headless video driver never sends, so there the window stays as it was.
#ifdef _WIN32
constexpr bool kSwitchResizesByEvents = false;
#else
constexpr bool kSwitchResizesByEvents = true;
#endif

TEST(SdlHostTest, SendsAFrameAgainAfterAnythingThatCanChangeTheWindow) {
  TSdlHost host;
  TBitmap image(64, 48, 0x102030u);
  bool changed = false;
  const auto present = [&] {
    TDamage damage;
    if (changed) damage.All(image.Width, image.Height);
    host.Present(image, 0, 0, image.Width, image.Height, damage);
  };
  const auto windowEvent = [&](SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
    host.ProcessMessages();
  };
  struct Step {
    const char* name;
    std::function<void()> change;
    bool sent;
  } steps[] = {
      {"a frame drawn while hidden", [] {}, true},
      {"the window is shown", [&] { host.Show(); }, true},
      {"nothing changed", [] {}, false},
      {"the picture changed", [&] { changed = true; }, true},
      {"nothing changed again", [&] { changed = false; }, false},
      {"exposed", [&] { windowEvent(SDL_WINDOWEVENT_EXPOSED); }, true},
      {"moved", [&] { windowEvent(SDL_WINDOWEVENT_MOVED); }, true},
      {"restored", [&] { windowEvent(SDL_WINDOWEVENT_RESTORED); }, true},
      {"resized, before its event is handled", [&] { host.SetClientSize(320, 200); }, true},
      {"its events handled", [&] { host.ProcessMessages(); }, true},
      {"settled", [] {}, false},
      {"the window colour changed", [&] { host.SetColor(0xFF0000u); }, true},
      {"a display mode switch", [&] { host.SetDisplayMode(640, 480); }, true},
      {"settled after the switch", [&] { host.ProcessMessages(); }, kSwitchResizesByEvents},
      {"settled at last", [] {}, false},
      {"maximised", [&] { host.SetState(TWindowState::Maximized); }, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const long before = host.FramesSent();
    present();
    changed = false;
    EXPECT_EQ(host.FramesSent() - before, step.sent ? 1 : 0);
  }
}

TEST(SdlHostTest, AnotherPlaceSizeOrImageIsSent) {
  TSdlHost host;
  host.Show();
  TBitmap image(32, 32, 0x00FF00u);
  TBitmap other(32, 32, 0x00FF00u);
  TDamage all, none;
  all.All(32, 32);
  host.Present(image, 0, 0, 32, 32, all);
  const long before = host.FramesSent();
  host.Present(image, 0, 0, 32, 32, none);
  host.Present(image, 5, 0, 32, 32, none);
  host.Present(image, 5, 0, 64, 64, none);
  host.Present(other, 5, 0, 64, 64, none);
  EXPECT_EQ(host.FramesSent() - before, 3);
}

// Once the window shows a frame, a changed picture goes out in its changed
// parts only; anything the window itself went through sends it whole.
TEST(SdlHostTest, SendsOnlyTheDamageUntilTheWindowChanges) {
  TSdlHost host;
  EXPECT_EQ(host.Presenter(), TPresenterKind::Surface);  // the headless driver has one
  host.Show();
  TBitmap image(32, 32, 0x00FF00u);
  TDamage all, part;
  all.All(32, 32);
  part.Add({4, 4, 8, 8}, 32, 32);
  host.Present(image, 0, 0, 32, 32, all);
  const long frames = host.FramesSent(), whole = host.WholeFramesSent();
  host.Present(image, 0, 0, 32, 32, part);
  host.Present(image, 0, 0, 32, 32, part);
  EXPECT_EQ(host.FramesSent() - frames, 2);
  EXPECT_EQ(host.WholeFramesSent() - whole, 0);
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&exposed);
  host.ProcessMessages();
  host.Present(image, 0, 0, 32, 32, part);
  EXPECT_EQ(host.WholeFramesSent() - whole, 1);
  host.Present(image, 0, 0, 64, 64, part);  // placed anew
  EXPECT_EQ(host.WholeFramesSent() - whole, 2);
}

// The tick is a deadline the message handling keeps: it runs when due,
// once, however long nobody handled messages, and a wait for messages ends
// when it is due.
TEST(SdlHostTest, TicksComeWhenDueAndNeverPileUp) {
  TSdlHost host;
  TRecordingEvents events;
  host.SetEvents(&events);
  host.ProcessMessages();
  EXPECT_EQ(events.ticks, 1);  // the first one is due at once
  host.ProcessMessages();
  EXPECT_EQ(events.ticks, 1);  // the next one is a period away
  SDL_Delay(200);              // several periods without handling messages
  host.ProcessMessages();
  EXPECT_EQ(events.ticks, 2);
  host.WaitMessage(5000);  // ends when the next tick is due
  host.ProcessMessages();
  EXPECT_EQ(events.ticks, 3);
  host.SetEvents(nullptr);
}

TEST(SdlHostTest, ACloseRequestMakesTheNextTickDueAtOnce) {
  TSdlHost host;
  TRecordingEvents events;
  host.SetEvents(&events);
  host.ProcessMessages();
  ASSERT_EQ(events.ticks, 1);  // the next one is a period away
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  host.ProcessMessages();
  EXPECT_EQ(events.quitRequests, 1);
  EXPECT_EQ(events.ticks, 2);  // without waiting for the period
  host.SetEvents(nullptr);
}

#ifndef _WIN32
// SDL's quit event, once signals are the program's own, means that the
// window system ended the connection (a compositor that went away): the run
// ends in order, once, and fails.
TEST(SdlHostTest, ALostWindowSystemEndsTheRunOnceAndFails) {
  TSdlHost host;
  TRecordingEvents events;
  host.SetEvents(&events);
  EXPECT_FALSE(host.WindowSystemLost());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  SDL_PushEvent(&quit);
  testing::internal::CaptureStderr();
  host.ProcessMessages();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host.WindowSystemLost());
  EXPECT_EQ(events.quitRequests, 1);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  host.SetEvents(nullptr);
}
#endif

// A kiosk refuses the window's close but not a signal's quit, so the two
// must reach the form apart. A signal is not a lost window system either.
TEST(SdlHostTest, TheWindowsCloseAndASignalsQuitReachTheFormApart) {
  TSdlHost host;
  TRecordingEvents events;
  host.SetEvents(&events);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  host.ProcessMessages();
  EXPECT_EQ(events.closeRequests, 1);
  EXPECT_EQ(events.quitRequests, 0);
#ifndef _WIN32
  raise(SIGTERM);
  host.ProcessMessages();
  EXPECT_EQ(events.quitRequests, 1);
  EXPECT_EQ(events.closeRequests, 1);
  EXPECT_FALSE(host.WindowSystemLost());
#endif
  host.SetEvents(nullptr);
}

#ifndef _WIN32
// A window system can keep SDL waiting inside a call, so that the message
// loop never comes round to the signal: the signal still ends the program,
// a few seconds later, with one line saying why.
TEST(SdlHostDeathTest, ASignalTheLoopNeverTakesStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TSdlHost host;
        TRecordingEvents events;
        host.SetEvents(&events);
        raise(SIGTERM);
        for (;;) pause();  // stuck, as inside SDL
      },
      ::testing::KilledBySignal(SIGTERM), "kept the program from ending in order; ended by the signal");
}
#endif

TEST(SdlHostTest, ArrowsReturnAndPadButtonsReachTheFormAsArrowsActivationsAndKeys) {
  TSdlHost host;
  TRecordingEvents events;
  host.SetEvents(&events);
  const auto key = [&](SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  };
  const auto button = [&](SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    SDL_PushEvent(&e);
  };
  const auto stick = [&](SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    SDL_PushEvent(&e);
  };
  key(SDLK_LEFT, KMOD_NONE);
  key(SDLK_DOWN, KMOD_LCTRL);  // not an arrow with Ctrl
  key(SDLK_KP_8, KMOD_NONE);   // keypad arrows without Num Lock
  key(SDLK_KP_8, KMOD_NUM);
  key(SDLK_RETURN, KMOD_NONE);
  key(SDLK_KP_ENTER, KMOD_NONE);
  key(SDLK_RETURN, KMOD_LCTRL);  // Ctrl+Enter keeps its own code
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_START, true);
  button(SDL_CONTROLLER_BUTTON_B, true);
  button(SDL_CONTROLLER_BUTTON_B, false);
  stick(SDL_CONTROLLER_AXIS_LEFTX, 8000);   // inside the dead zone
  stick(SDL_CONTROLLER_AXIS_LEFTX, 30000);  // right
  stick(SDL_CONTROLLER_AXIS_LEFTX, 32000);  // still right: no new move
  stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
  stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);  // up
  stick(SDL_CONTROLLER_AXIS_RIGHTX, 30000);  // the right stick does nothing
  host.ProcessMessages();
  EXPECT_EQ(events.moves, "LURRU");
  EXPECT_EQ(events.activations, (std::vector<uint8_t>{13, 13, 0, 13}));
  EXPECT_EQ(events.keys, (std::vector<uint8_t>{10, 27}));
  host.SetEvents(nullptr);
}

// A key of another script reaches the hotkey of its US place, once, whether
// the window system gave its press text or none; text that can be a hotkey
// stands as typed.
TEST(SdlHostTest, AKeyOfAnotherScriptReachesTheHotkeyOfItsUsPlace) {
  TSdlHost host;
  TRecordingEvents events;
  host.SetEvents(&events);
  // A press and, as the window system queues it right behind, its text.
  const auto press = [&](SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, const char* text,
                         bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      SDL_strlcpy(t.text.text, text, sizeof t.text.text);
      SDL_PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    SDL_PushEvent(&e);
  };
  constexpr SDL_Keycode kLam = 0x0644, kBeh = 0x0628;
  press(kLam, SDL_SCANCODE_G, KMOD_NONE, "\xD9\x84");   // ل: g
  press(kLam, SDL_SCANCODE_G, KMOD_NONE, nullptr);      // no text at all: g
  press(kLam, SDL_SCANCODE_G, KMOD_NONE, "\xD9\x84", true);  // a repeat: nothing
  press(kLam, SDL_SCANCODE_G, KMOD_LSHIFT, "\xEF\xBB\xB7");  // ﻷ: G
  press(kBeh, SDL_SCANCODE_F, KMOD_LSHIFT, "[");        // Shift+ب types [: [
  press(kLam, SDL_SCANCODE_G, KMOD_LCTRL, "\xD9\x84");   // Ctrl+G: 7, its text dropped
  press(SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, "a");        // French a: a
  press(SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, nullptr);    // a Latin key without text: nothing
  press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, nullptr);
  host.ProcessMessages();
  EXPECT_EQ(events.keys, (std::vector<uint8_t>{'g', 'g', 'G', '[', 7, 'a', 27}));
  host.SetEvents(nullptr);
}

// A finger reaches the form once, as a finger, where it lies in the drawing
// area. The pointer events SDL makes of a finger, a second finger while the
// first is down, and fingers made of the mouse are left out; the mouse
// itself still comes through.
TEST(SdlHostTest, AFingerReachesTheFormOnceWhereItLies) {
  TSdlHost host;  // 640 x 480
  TRecordingEvents events;
  host.SetEvents(&events);
  const auto finger = [](Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  const auto mouse = [](Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 1, 7, 0.5f, 0.25f);
  mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 320, 120);
  mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 320, 120);
  finger(SDL_FINGERDOWN, 1, 8, 0.1f, 0.1f);  // a second finger
  finger(SDL_FINGERMOTION, 1, 8, 0.2f, 0.2f);
  finger(SDL_FINGERMOTION, 1, 7, 0.75f, 0.5f);
  mouse(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 480, 240);
  finger(SDL_FINGERUP, 1, 8, 0.2f, 0.2f);
  finger(SDL_FINGERUP, 1, 7, 1.0f, 1.0f);  // at the very edge: the last pixel
  mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 639, 479);
  finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
  finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f);
  mouse(SDL_MOUSEBUTTONDOWN, 0, 10, 20);
  finger(SDL_FINGERDOWN, 2, 3, 0.0f, 0.0f);  // the next touch, on another device
  host.ProcessMessages();
  EXPECT_EQ(events.pointer, (std::vector<std::string>{"touch 320,120", "drag 480,240", "lift 639,479",
                                                      "down 1 10,20", "touch 0,0"}));
  host.SetEvents(nullptr);
}

}  // namespace
