// The choice of presenter: a pure rule over what the driver offers, and the
// probe that finds out what that is. The window surface is asked for with
// SDL's texture-backed stand-in turned off, so it is the driver's own image
// of the window or nothing.
#include "sdl/presenter.h"

#include <SDL.h>

#include "base/errors.h"

std::optional<TPresenterKind> ChoosePresenter(const TDriverOffer& offer,
                                              std::optional<TPresenterKind> asked) {
  const auto offers = [&](TPresenterKind kind) {
    return kind == TPresenterKind::Surface ? offer.WindowSurface : offer.GpuRenderer;
  };
  if (asked) return offers(*asked) ? asked : std::nullopt;
  if (offer.WindowSurface) return TPresenterKind::Surface;
  if (offer.GpuRenderer) return TPresenterKind::Gpu;
  return std::nullopt;
}

const char* PresenterName(TPresenterKind kind) {
  return kind == TPresenterKind::Surface ? "surface" : "gpu";
}

std::optional<TPresenterKind> PresenterNamed(const std::string& name) {
  for (const TPresenterKind kind : {TPresenterKind::Surface, TPresenterKind::Gpu}) {
    if (name == PresenterName(kind)) return kind;
  }
  return std::nullopt;
}

namespace {

bool OffersGpuRenderer() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED))
      return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<TPresenter> MakePresenter(SDL_Window* window, std::optional<TPresenterKind> asked) {
  TDriverOffer offer;
  // Asking for the surface makes it: a window asked to use the GPU never
  // gets one.
  if (asked != TPresenterKind::Gpu) offer.WindowSurface = SDL_GetWindowSurface(window) != nullptr;
  offer.GpuRenderer = OffersGpuRenderer();
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "?";
  const auto kind = ChoosePresenter(offer, asked);
  if (!kind && asked) {
    throw EError("The video driver " + name + " offers no " +
                 (*asked == TPresenterKind::Surface ? "window surface" : "accelerated renderer") +
                 " for --presenter " + PresenterName(*asked));
  }
  if (!kind) {
    throw EError("The video driver " + name +
                 " offers neither a window surface nor an accelerated renderer to draw with");
  }
  return *kind == TPresenterKind::Surface ? MakeSurfacePresenter(window) : MakeGpuPresenter(window);
}
