// What each key, pad button and finger does in the menu: the one place that
// gives input its meaning. The window host looks every key press and pad
// button up here (sdl_keys.cpp, sdl_host.cpp) and hands on what the row
// says; the form (app/form_main.cpp) carries it out on the menu:
//
//   Navigate(direction)  the arrows' focus moves to the next place that way
//   Activate(key)        the focused place is clicked; with nothing focused,
//                        the hotkey `key` is pressed instead (0: nothing)
//   Hotkey(key)          the widget whose hotkey is `key` runs its command
//
// A key held down moves the focus on as a held pad direction does; a key
// held down does any other work once.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "seams/window_host.h"

enum class TInputKind : uint8_t { Navigate, Activate, Hotkey };

struct TInputAction {
  TInputKind Kind = TInputKind::Hotkey;
  TNavigation Direction = TNavigation::Left;  // Navigate
  uint8_t Key = 0;                            // Activate, Hotkey
};

constexpr TInputAction Navigate(TNavigation direction) {
  return {TInputKind::Navigate, direction, 0};
}
constexpr TInputAction Activate(uint8_t key) { return {TInputKind::Activate, {}, key}; }
constexpr TInputAction Hotkey(uint8_t key) { return {TInputKind::Hotkey, {}, key}; }

// The modifiers a key of kKeys may be held with and still do what its row
// says; with others it is a key like any other.
enum class THeld : uint8_t {
  NoCtrlOrAlt,             // Shift and the locks go
  NoCtrlOrAltNumLockOff,   // the same, and Num Lock off: with it on they type digits
};

struct TKeyRow {
  SDL_Keycode Key;
  THeld Held;
  TInputAction Does;
};

// Keys, by what they are.
inline constexpr TKeyRow kKeys[] = {
    {SDLK_LEFT, THeld::NoCtrlOrAlt, Navigate(TNavigation::Left)},
    {SDLK_RIGHT, THeld::NoCtrlOrAlt, Navigate(TNavigation::Right)},
    {SDLK_UP, THeld::NoCtrlOrAlt, Navigate(TNavigation::Up)},
    {SDLK_DOWN, THeld::NoCtrlOrAlt, Navigate(TNavigation::Down)},
    {SDLK_KP_4, THeld::NoCtrlOrAltNumLockOff, Navigate(TNavigation::Left)},
    {SDLK_KP_6, THeld::NoCtrlOrAltNumLockOff, Navigate(TNavigation::Right)},
    {SDLK_KP_8, THeld::NoCtrlOrAltNumLockOff, Navigate(TNavigation::Up)},
    {SDLK_KP_2, THeld::NoCtrlOrAltNumLockOff, Navigate(TNavigation::Down)},
};

struct TCharacterRow {
  uint8_t Character;
  TInputAction Does;
};

// Any other key, by the character it types (sdl_keys.h: Return and keypad
// Enter 13, Escape 27, Tab 9, Backspace 8, Ctrl with a letter 1 to 26, and
// typed text in Windows-1252, Space 32 among it).
inline constexpr TCharacterRow kCharacters[] = {
    {13, Activate(13)},  // Return, keypad Enter, Ctrl+M
};
// Every character not listed is a hotkey: Hotkey(character).

struct TPadButtonRow {
  SDL_GameControllerButton Button;
  TInputAction Does;
};

// A game pad's buttons. A direction held moves on (pad_repeat.h).
inline constexpr TPadButtonRow kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Navigate(TNavigation::Left)},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Navigate(TNavigation::Right)},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Navigate(TNavigation::Up)},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Navigate(TNavigation::Down)},
    {SDL_CONTROLLER_BUTTON_A, Activate(0)},      // the focused place only
    {SDL_CONTROLLER_BUTTON_START, Activate(13)},  // as Return
    {SDL_CONTROLLER_BUTTON_B, Hotkey(27)},        // as Escape
};

// The pad's stick that moves the focus as its D-pad does, past a dead zone;
// a D-pad direction held wins over it.
inline constexpr SDL_GameControllerAxis kPadStickX = SDL_CONTROLLER_AXIS_LEFTX;
inline constexpr SDL_GameControllerAxis kPadStickY = SDL_CONTROLLER_AXIS_LEFTY;

// A finger on a touch screen is the form's touch (TWindowEvents::OnTouch*):
// a tap clicks where it lands and leaves no pointer resting there, and a
// finger that went down on a scrollbar drags it. One finger at a time: the
// first down is followed until it lifts.

// The readers of the tables (input_map.cpp).

// What a key press does by its key (SDL's key code and modifier state):
// its row's work when its key has one and the modifiers let it; else null,
// and the character it types decides.
const TInputAction* KeyAction(SDL_Keycode key, uint16_t mod);
// What typing a character does: its row's work, else the hotkey it is.
TInputAction CharacterAction(uint8_t character);
// What a pad button does, or null for a button without a row.
const TInputAction* PadButtonAction(uint8_t button);
