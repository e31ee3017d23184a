// The kinds of display session the shared window cases run in, and a session
// of each kind started on demand. Wayland kinds carry "Wayland" in their
// names: ctest gives their tests the label wayland.
#pragma once

#include <memory>
#include <ostream>

#include "window/session.h"

namespace window_test {

enum class TKind { Xvfb, Sway, Cage, CageX };

struct TSessionKind {
  const char* name;
  TKind kind;
};

constexpr TSessionKind kXvfb{"Xvfb", TKind::Xvfb};
constexpr TSessionKind kSway{"SwayWayland", TKind::Sway};
constexpr TSessionKind kCage{"CageWayland", TKind::Cage};
constexpr TSessionKind kCageX{"CageXWayland", TKind::CageX};

// cage gives its one client the whole output, whatever the client asks for.
inline bool Kiosk(const TSessionKind& k) {
  return k.kind == TKind::Cage || k.kind == TKind::CageX;
}

inline void PrintTo(const TSessionKind& k, std::ostream* os) { *os << k.name; }

// A session of the kind with a screen of the size asked for (cage's output
// is always 1280 x 720). Throws when it cannot start.
std::unique_ptr<TSession> StartSessionOfKind(const TSessionKind& kind, int width, int height,
                                             int scale = 1);

}  // namespace window_test
