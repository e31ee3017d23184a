// One place that turns a kind of session into a running one.
#include "window/session_kinds.h"

#include "window/wayland_session.h"
#include "window/x_session.h"

namespace window_test {

std::unique_ptr<TSession> StartSessionOfKind(const TSessionKind& kind, int width, int height,
                                             int scale) {
  switch (kind.kind) {
    case TKind::Xvfb: return std::make_unique<TXServer>(width, height);
    case TKind::Sway: return std::make_unique<TSwaySession>(width, height, scale);
    case TKind::Cage: return std::make_unique<TCageSession>(false);
    case TKind::CageX: return std::make_unique<TCageSession>(true);
  }
  return nullptr;
}

}  // namespace window_test
