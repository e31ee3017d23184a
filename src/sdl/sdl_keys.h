// Which character a key press delivers, as the window system's character
// messages do: Enter, Escape, Backspace and Tab give their control codes,
// Ctrl with a letter or with [ \ ] gives 1 to 29, and while Ctrl is held
// typed text gives nothing else. A key of another script stands for the key
// at its place on a US keyboard. The SDL key codes stay in sdl_keys.cpp;
// what a key or its character does is input_map.h's.
#pragma once

#include <cstdint>
#include <string_view>

// The character of a key going down, or 0 when the key gives none (text
// keys deliver theirs through text input). `sym` and `mod` are SDL's key
// code and modifier state.
uint8_t KeyDownCharacter(int32_t sym, uint16_t mod);

// Whether text typed with these modifiers is dropped: Ctrl without Alt
// turns keys into control characters (or none), never into text.
bool TextSuppressed(uint16_t mod);

// A key press as hotkeys take it. Under a layout of another script (Arabic,
// Greek, Cyrillic) a key's own character is one that Windows-1252 has not,
// and no hotkey can be; such a key counts as the key at its place on a US
// keyboard, so the G key of an Arabic keyboard fires the hotkey `g`.
struct TLatinKey {
  // The key code the press counts as: its own, or that of its US place.
  int32_t Key = 0;
  // The character that takes the place of the press's text when that text
  // holds nothing Windows-1252 has: the US place's, with Shift (and Caps
  // Lock for letters) as a US keyboard types it. 0 for a key whose own
  // character can be a hotkey, a key without a place that types text, and
  // while Ctrl alone is held (no text is taken then).
  uint8_t StandIn = 0;
};

// `sym`, `scancode` and `mod` are SDL's: the key code the layout gives, the
// key's place, the modifier state.
TLatinKey LatinKeyOf(int32_t sym, int32_t scancode, uint16_t mod);

// The SDL scancode of the key that the X keyboard extension names by its
// place ("AC05", the key of G on a US keyboard), for the keys that type text;
// 0 (unknown) for any other name.
int32_t ScancodeOfPlace(std::string_view name);
