// Which character a key press delivers: the control codes of Enter, Escape,
// Backspace and Tab, Ctrl with letters and brackets, and nothing for keys
// without a character; typed text is dropped while Ctrl alone is held.
#include "sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(KeyDownCharacterTest, GivesWhatCharacterMessagesGive) {
  struct Case {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    uint8_t character;
  } cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, 13},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 13},
      {"Ctrl+Enter: line feed", SDLK_RETURN, KMOD_LCTRL, 10},
      {"Shift+Enter", SDLK_RETURN, KMOD_LSHIFT, 13},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
      {"Ctrl+Backspace: delete", SDLK_BACKSPACE, KMOD_RCTRL, 127},
      {"Tab", SDLK_TAB, KMOD_NONE, 9},
      {"Ctrl+Tab: none", SDLK_TAB, KMOD_LCTRL, 0},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, 1},
      {"Ctrl+Shift+A", SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, 1},
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, 26},
      {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, 27},
      {"Ctrl+\\", SDLK_BACKSLASH, KMOD_LCTRL, 28},
      {"Ctrl+]", SDLK_RIGHTBRACKET, KMOD_LCTRL, 29},
      {"Ctrl+1: none", SDLK_1, KMOD_LCTRL, 0},
      {"Ctrl+2 would be 0 and is never delivered", SDLK_2, KMOD_LCTRL, 0},
      {"a plain letter comes as text, not here", SDLK_a, KMOD_NONE, 0},
      {"AltGr (Ctrl+Alt) with a letter types text", SDLK_e, KMOD_LCTRL | KMOD_RALT, 0},
      {"Alt+Enter: none", SDLK_RETURN, KMOD_LALT, 0},
      {"a function key", SDLK_F1, KMOD_NONE, 0},
      {"an arrow", SDLK_LEFT, KMOD_LCTRL, 0},
      {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyDownCharacter(c.sym, c.mod), c.character);
  }
}

TEST(KeyDownCharacterTest, TextIsDroppedOnlyWhileCtrlAloneIsHeld) {
  EXPECT_FALSE(TextSuppressed(KMOD_NONE));
  EXPECT_FALSE(TextSuppressed(KMOD_LSHIFT));
  EXPECT_TRUE(TextSuppressed(KMOD_LCTRL));
  EXPECT_TRUE(TextSuppressed(KMOD_RCTRL | KMOD_LSHIFT));
  EXPECT_FALSE(TextSuppressed(KMOD_LCTRL | KMOD_RALT));  // AltGr
  EXPECT_FALSE(TextSuppressed(KMOD_MODE));
}

}  // namespace
