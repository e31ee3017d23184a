// The tables of input_map.h, read row by row: they are short, and a row
// found first wins.
#include "sdl/input_map.h"

namespace {

bool HeldAllows(THeld held, uint16_t mod) {
  if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_MODE)) != 0) return false;
  return held != THeld::NoCtrlOrAltNumLockOff || (mod & KMOD_NUM) == 0;
}

}  // namespace

const TInputAction* KeyAction(SDL_Keycode key, uint16_t mod) {
  for (const TKeyRow& row : kKeys) {
    if (row.Key == key && HeldAllows(row.Held, mod)) return &row.Does;
  }
  return nullptr;
}

TInputAction CharacterAction(uint8_t character) {
  for (const TCharacterRow& row : kCharacters) {
    if (row.Character == character) return row.Does;
  }
  return Hotkey(character);
}

const TInputAction* PadButtonAction(uint8_t button) {
  for (const TPadButtonRow& row : kPadButtons) {
    if (row.Button == button) return &row.Does;
  }
  return nullptr;
}
