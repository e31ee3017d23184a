// Which character a key press delivers: the control codes of Enter, Escape,
// Backspace and Tab, Ctrl with letters and brackets, and nothing for keys
// without a character; typed text is dropped while Ctrl alone is held. A key
// of another script counts as the key at its place on a US keyboard.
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

// What the keys of an Arabic keyboard and others give hotkeys: a key whose
// own character Windows-1252 has not counts as its US place; any other key
// is itself, with no stand-in for its text.
TEST(LatinKeyTest, AKeyOfAnotherScriptCountsAsItsUsPlace) {
  constexpr SDL_Keycode kLam = 0x0644;    // ل, on the key of G
  constexpr SDL_Keycode kKaf = 0x0643;    // ك, on the key of ;
  constexpr SDL_Keycode kIndicOne = 0x0661;  // ١, the digits of Arabic (digits)
  constexpr SDL_Keycode kAlpha = 0x03B1;  // α, on the key of A
  struct Case {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    int32_t key;
    uint8_t standIn;
    uint8_t control;  // what KeyDownCharacter makes of the key
  } cases[] = {
      {"Arabic letter", kLam, SDL_SCANCODE_G, KMOD_NONE, 'g', 'g', 0},
      {"Arabic letter with Shift", kLam, SDL_SCANCODE_G, KMOD_LSHIFT, 'g', 'G', 0},
      {"Arabic letter with Caps Lock", kLam, SDL_SCANCODE_G, KMOD_CAPS, 'g', 'G', 0},
      {"Arabic letter with Caps Lock and Shift", kLam, SDL_SCANCODE_G, KMOD_CAPS | KMOD_RSHIFT,
       'g', 'g', 0},
      {"Ctrl with an Arabic letter: its control code, no text", kLam, SDL_SCANCODE_G, KMOD_LCTRL,
       'g', 0, 7},
      {"AltGr with an Arabic letter types text", kLam, SDL_SCANCODE_G, KMOD_LCTRL | KMOD_RALT,
       'g', 'g', 0},
      {"Arabic letter on a punctuation key", kKaf, SDL_SCANCODE_SEMICOLON, KMOD_NONE, ';', ';', 0},
      {"... with Shift", kKaf, SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, ';', ':', 0},
      {"Arabic-Indic digit", kIndicOne, SDL_SCANCODE_1, KMOD_NONE, '1', '1', 0},
      {"Greek letter", kAlpha, SDL_SCANCODE_A, KMOD_NONE, 'a', 'a', 0},
      {"digit of the Arabic keyboard", SDLK_1, SDL_SCANCODE_1, KMOD_NONE, '1', 0, 0},
      {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, SDLK_RETURN, 0, 13},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, SDLK_ESCAPE, 0, 27},
      {"French a, at the place of q", SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, 'a', 0, 0},
      {"Ctrl with the French a", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, 'a', 0, 1},
      {"German u-umlaut, at the place of [", 0xFC, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, 0xFC, 0, 0},
      {"euro sign, in Windows-1252 at 128", 0x20AC, SDL_SCANCODE_E, KMOD_NONE, 0x20AC, 0, 0},
      {"Arabic letter on a key with no US place", kLam, SDL_SCANCODE_KP_1, KMOD_NONE, kLam, 0, 0},
      {"function key", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, SDLK_F1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TLatinKey latin = LatinKeyOf(c.sym, c.scancode, c.mod);
    EXPECT_EQ(latin.Key, c.key);
    EXPECT_EQ(latin.StandIn, c.standIn);
    EXPECT_EQ(KeyDownCharacter(latin.Key, c.mod), c.control);
  }
}

TEST(LatinKeyTest, TheXKeyboardsNamesOfPlacesGiveTheirScancodes) {
  EXPECT_EQ(ScancodeOfPlace("AC05"), SDL_SCANCODE_G);
  EXPECT_EQ(ScancodeOfPlace("AE01"), SDL_SCANCODE_1);
  EXPECT_EQ(ScancodeOfPlace("AE10"), SDL_SCANCODE_0);
  EXPECT_EQ(ScancodeOfPlace("AD01"), SDL_SCANCODE_Q);
  EXPECT_EQ(ScancodeOfPlace("AB10"), SDL_SCANCODE_SLASH);
  EXPECT_EQ(ScancodeOfPlace("TLDE"), SDL_SCANCODE_GRAVE);
  EXPECT_EQ(ScancodeOfPlace("RTRN"), SDL_SCANCODE_UNKNOWN);  // no key that types text
  EXPECT_EQ(ScancodeOfPlace("AC0"), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(ScancodeOfPlace(""), SDL_SCANCODE_UNKNOWN);
}

}  // namespace
