// Which character a key press delivers, as the window system's character
// messages do: Enter, Escape, Backspace and Tab give their control codes,
// Ctrl with a letter or with [ \ ] gives 1 to 29, and while Ctrl is held
// typed text gives nothing else. The SDL key codes stay in sdl_keys.cpp.
#pragma once

#include <cstdint>
#include <optional>

#include "seams/window_host.h"

// The character of a key going down, or 0 when the key gives none (text
// keys deliver theirs through text input). `sym` and `mod` are SDL's key
// code and modifier state.
uint8_t KeyDownCharacter(int32_t sym, uint16_t mod);

// The arrow of an arrow key pressed without Ctrl or Alt (keypad arrows too
// when Num Lock is off), or none.
std::optional<TNavigation> ArrowOf(int32_t sym, uint16_t mod);

// Whether text typed with these modifiers is dropped: Ctrl without Alt
// turns keys into control characters (or none), never into text.
bool TextSuppressed(uint16_t mod);
