// Ctrl+Enter is a line feed and Ctrl+Backspace a delete, as on the systems
// whose menu sets we run; Alt with Ctrl is AltGr on many keyboards, which
// types ordinary text.
//
// A key whose own character is one Windows-1252 has not (a letter of another
// script) is taken as the key at its place on a US keyboard, found by SDL's
// scancode, which names the place whatever the layout.
#include "sdl/sdl_keys.h"

#include <SDL.h>

#include <array>

#include "formats/codepage.h"

namespace {

bool CtrlOnly(uint16_t mod) {
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_MODE)) == 0;
}

// A key that types text, by its place: SDL's scancode, the X keyboard
// extension's name, and what a US keyboard types there without and with
// Shift.
struct TUsPlace {
  SDL_Scancode Scancode;
  std::string_view Name;
  char Plain, Shifted;
};

constexpr std::array<TUsPlace, 47> kUsPlaces{{
    {SDL_SCANCODE_GRAVE, "TLDE", '`', '~'},
    {SDL_SCANCODE_1, "AE01", '1', '!'},
    {SDL_SCANCODE_2, "AE02", '2', '@'},
    {SDL_SCANCODE_3, "AE03", '3', '#'},
    {SDL_SCANCODE_4, "AE04", '4', '$'},
    {SDL_SCANCODE_5, "AE05", '5', '%'},
    {SDL_SCANCODE_6, "AE06", '6', '^'},
    {SDL_SCANCODE_7, "AE07", '7', '&'},
    {SDL_SCANCODE_8, "AE08", '8', '*'},
    {SDL_SCANCODE_9, "AE09", '9', '('},
    {SDL_SCANCODE_0, "AE10", '0', ')'},
    {SDL_SCANCODE_MINUS, "AE11", '-', '_'},
    {SDL_SCANCODE_EQUALS, "AE12", '=', '+'},
    {SDL_SCANCODE_Q, "AD01", 'q', 'Q'},
    {SDL_SCANCODE_W, "AD02", 'w', 'W'},
    {SDL_SCANCODE_E, "AD03", 'e', 'E'},
    {SDL_SCANCODE_R, "AD04", 'r', 'R'},
    {SDL_SCANCODE_T, "AD05", 't', 'T'},
    {SDL_SCANCODE_Y, "AD06", 'y', 'Y'},
    {SDL_SCANCODE_U, "AD07", 'u', 'U'},
    {SDL_SCANCODE_I, "AD08", 'i', 'I'},
    {SDL_SCANCODE_O, "AD09", 'o', 'O'},
    {SDL_SCANCODE_P, "AD10", 'p', 'P'},
    {SDL_SCANCODE_LEFTBRACKET, "AD11", '[', '{'},
    {SDL_SCANCODE_RIGHTBRACKET, "AD12", ']', '}'},
    {SDL_SCANCODE_A, "AC01", 'a', 'A'},
    {SDL_SCANCODE_S, "AC02", 's', 'S'},
    {SDL_SCANCODE_D, "AC03", 'd', 'D'},
    {SDL_SCANCODE_F, "AC04", 'f', 'F'},
    {SDL_SCANCODE_G, "AC05", 'g', 'G'},
    {SDL_SCANCODE_H, "AC06", 'h', 'H'},
    {SDL_SCANCODE_J, "AC07", 'j', 'J'},
    {SDL_SCANCODE_K, "AC08", 'k', 'K'},
    {SDL_SCANCODE_L, "AC09", 'l', 'L'},
    {SDL_SCANCODE_SEMICOLON, "AC10", ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, "AC11", '\'', '"'},
    {SDL_SCANCODE_BACKSLASH, "BKSL", '\\', '|'},
    {SDL_SCANCODE_Z, "AB01", 'z', 'Z'},
    {SDL_SCANCODE_X, "AB02", 'x', 'X'},
    {SDL_SCANCODE_C, "AB03", 'c', 'C'},
    {SDL_SCANCODE_V, "AB04", 'v', 'V'},
    {SDL_SCANCODE_B, "AB05", 'b', 'B'},
    {SDL_SCANCODE_N, "AB06", 'n', 'N'},
    {SDL_SCANCODE_M, "AB07", 'm', 'M'},
    {SDL_SCANCODE_COMMA, "AB08", ',', '<'},
    {SDL_SCANCODE_PERIOD, "AB09", '.', '>'},
    {SDL_SCANCODE_SLASH, "AB10", '/', '?'},
}};

const TUsPlace* UsPlaceOf(int32_t scancode) {
  for (const TUsPlace& place : kUsPlaces) {
    if (place.Scancode == scancode) return &place;
  }
  return nullptr;
}

// Whether the key code is a character that Windows-1252 has not: no
// hotkey can be it. Named keys (arrows, F1) are no characters.
bool ForeignCharacter(int32_t sym) {
  return sym > 0 && (sym & SDLK_SCANCODE_MASK) == 0 &&
         UnicodeToWindows1252(static_cast<uint32_t>(sym)) == 0;
}

}  // namespace

uint8_t KeyDownCharacter(int32_t sym, uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & (KMOD_ALT | KMOD_MODE)) != 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return alt ? 0 : ctrl ? 10 : 13;
    case SDLK_BACKSPACE: return alt ? 0 : ctrl ? 127 : 8;
    case SDLK_ESCAPE: return alt ? 0 : 27;
    case SDLK_TAB: return alt || ctrl ? 0 : 9;
    default: break;
  }
  if (!CtrlOnly(mod)) return 0;
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint8_t>(sym - SDLK_a + 1);
  switch (sym) {
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    default: return 0;
  }
}

bool TextSuppressed(uint16_t mod) { return CtrlOnly(mod); }

TLatinKey LatinKeyOf(int32_t sym, int32_t scancode, uint16_t mod) {
  const TUsPlace* place = ForeignCharacter(sym) ? UsPlaceOf(scancode) : nullptr;
  if (!place) return {sym, 0};
  const bool letter = place->Plain >= 'a' && place->Plain <= 'z';
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool upper = (letter && (mod & KMOD_CAPS) != 0) ? !shift : shift;
  const char typed = upper ? place->Shifted : place->Plain;
  return {place->Plain, CtrlOnly(mod) ? uint8_t{0} : static_cast<uint8_t>(typed)};
}

int32_t ScancodeOfPlace(std::string_view name) {
  for (const TUsPlace& place : kUsPlaces) {
    if (place.Name == name) return place.Scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}
