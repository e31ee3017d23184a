// Ctrl+Enter is a line feed and Ctrl+Backspace a delete, as on the systems
// whose menu sets we run; Alt with Ctrl is AltGr on many keyboards, which
// types ordinary text.
#include "sdl/sdl_keys.h"

#include <SDL.h>

namespace {

bool CtrlOnly(uint16_t mod) {
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_MODE)) == 0;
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

std::optional<TNavigation> ArrowOf(int32_t sym, uint16_t mod) {
  if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_MODE)) != 0) return std::nullopt;
  const bool numLock = (mod & KMOD_NUM) != 0;
  switch (sym) {
    case SDLK_LEFT: return TNavigation::Left;
    case SDLK_RIGHT: return TNavigation::Right;
    case SDLK_UP: return TNavigation::Up;
    case SDLK_DOWN: return TNavigation::Down;
    case SDLK_KP_4: return numLock ? std::nullopt : std::optional(TNavigation::Left);
    case SDLK_KP_6: return numLock ? std::nullopt : std::optional(TNavigation::Right);
    case SDLK_KP_8: return numLock ? std::nullopt : std::optional(TNavigation::Up);
    case SDLK_KP_2: return numLock ? std::nullopt : std::optional(TNavigation::Down);
    default: return std::nullopt;
  }
}

bool TextSuppressed(uint16_t mod) { return CtrlOnly(mod); }
