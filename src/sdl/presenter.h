// Implemented in presenter.cpp, surface_presenter.cpp and gpu_presenter.cpp.
// How the picture reaches the window: a presenter per kind of display behind
// one interface, chosen by what the video driver offers. Only the parts of
// the picture that changed are scaled and sent, unless the whole is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "formats/bitmap.h"
#include "formats/damage.h"

struct SDL_Window;
struct SDL_Surface;

enum class TPresenterKind {
  Surface,  // the window system's own image of the window (X11, Windows)
  Gpu,      // an accelerated renderer and one streaming texture
};

// What a video driver offers for drawing into a window.
struct TDriverOffer {
  bool WindowSurface = false;  // an image of the window of the driver's own
  bool GpuRenderer = false;    // an accelerated renderer
};

// The presenter to use: the one asked for if the driver offers it, else the
// window surface where there is one, else the GPU; none when the driver
// offers neither, or not the one asked for.
std::optional<TPresenterKind> ChoosePresenter(const TDriverOffer& offer,
                                              std::optional<TPresenterKind> asked);

// "surface" or "gpu", as the command line names them.
const char* PresenterName(TPresenterKind kind);
std::optional<TPresenterKind> PresenterNamed(const std::string& name);

class TPresenter {
public:
  virtual ~TPresenter() = default;
  virtual TPresenterKind Kind() const = 0;
  // Draws the image enlarged by a whole factor into `place` (pixels of the
  // drawing area; it may reach past the area's edges) over the colour
  // (0x00RRGGBB). With `whole` the entire drawing area is drawn and sent,
  // else only the damaged parts of the image.
  virtual void Present(const TBitmap& image, const TPixelRect& place, uint32_t color,
                       const TDamage& damage, bool whole) = 0;
  // The drawing area in pixels.
  virtual void OutputSize(int& width, int& height) = 0;
  // The window system's own image of the window, where it has one.
  virtual SDL_Surface* WindowImage() { return nullptr; }
};

// Finds out what the window's driver offers, chooses and creates the
// presenter. Throws EError with a message for the user when there is none.
std::unique_ptr<TPresenter> MakePresenter(SDL_Window* window, std::optional<TPresenterKind> asked);

std::unique_ptr<TPresenter> MakeSurfacePresenter(SDL_Window* window);
// Throws EError when no accelerated renderer can be made for the window.
std::unique_ptr<TPresenter> MakeGpuPresenter(SDL_Window* window);
