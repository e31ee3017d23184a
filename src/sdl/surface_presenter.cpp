// The window surface presenter: the picture is scaled by our own loop
// straight into the window system's image of the window, and only the
// rectangles that changed are sent (on X11 one shared-memory put each), so a
// big window costs what its moving widgets cover, not the whole screen.
#include <SDL.h>

#include <algorithm>
#include <array>

#include "sdl/presenter.h"

namespace {

// The part of `rect` inside the surface.
SDL_Rect Clip(const SDL_Surface& surface, int64_t x, int64_t y, int64_t w, int64_t h) {
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + w, surface.w);
  const int64_t bottom = std::min<int64_t>(y + h, surface.h);
  if (left >= right || top >= bottom) return {0, 0, 0, 0};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

// Whether the surface holds pixels as the image does (red, green, blue in
// the low three bytes), so that rows can be written without conversion.
bool SameLayout(const SDL_Surface& surface) {
  const SDL_PixelFormat& f = *surface.format;
  return f.BytesPerPixel == 4 && f.Rmask == 0xFF0000u && f.Gmask == 0xFF00u && f.Bmask == 0xFFu;
}

class TSurfacePresenter final : public TPresenter {
public:
  explicit TSurfacePresenter(SDL_Window* window) : window_(window) {}
  ~TSurfacePresenter() override {
    if (wrapper_) SDL_FreeSurface(wrapper_);
  }

  void Present(const TBitmap& image, const TPixelRect& place, uint32_t color, const TDamage& damage,
               bool whole) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // A new surface (the window changed size) holds nothing of ours yet.
    if (surface != last_) whole = true;
    last_ = surface;
    const int scale = std::max(1, place.W / std::max(1, image.Width));
    if (whole) {
      FillAround(*surface, place, color);
      Copy(*surface, image, {0, 0, image.Width, image.Height}, place, scale);
      SDL_UpdateWindowSurface(window_);
      return;
    }
    int count = 0;
    for (const TPixelRect& r : damage) {
      const SDL_Rect sent = Copy(*surface, image, r, place, scale);
      if (sent.w > 0 && sent.h > 0) rects_[static_cast<size_t>(count++)] = sent;
    }
    if (count > 0) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), count);
  }

  TPresenterKind Kind() const override { return TPresenterKind::Surface; }

  void OutputSize(int& width, int& height) override {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  }

  SDL_Surface* WindowImage() override { return SDL_GetWindowSurface(window_); }

private:
  // The window colour where the picture does not lie.
  static void FillAround(SDL_Surface& surface, const TPixelRect& place, uint32_t color) {
    const Uint32 pixel = SDL_MapRGB(surface.format, static_cast<Uint8>(color >> 16),
                                    static_cast<Uint8>(color >> 8), static_cast<Uint8>(color));
    const int64_t right = int64_t{place.X} + place.W, bottom = int64_t{place.Y} + place.H;
    const SDL_Rect around[] = {
        Clip(surface, 0, 0, surface.w, place.Y),                      // above
        Clip(surface, 0, bottom, surface.w, surface.h - bottom),      // below
        Clip(surface, 0, place.Y, place.X, place.H),                  // left
        Clip(surface, right, place.Y, surface.w - right, place.H),    // right
    };
    for (const SDL_Rect& r : around) {
      if (r.w > 0 && r.h > 0) SDL_FillRect(&surface, &r, pixel);
    }
  }

  // Scales the part `r` of the image into the surface; returns the part of
  // the surface written.
  SDL_Rect Copy(SDL_Surface& surface, const TBitmap& image, const TPixelRect& r,
                const TPixelRect& place, int scale) {
    const SDL_Rect out = Clip(surface, int64_t{place.X} + int64_t{r.X} * scale,
                              int64_t{place.Y} + int64_t{r.Y} * scale, int64_t{r.W} * scale,
                              int64_t{r.H} * scale);
    if (out.w <= 0 || out.h <= 0) return out;
    if (!SameLayout(surface)) return Convert(surface, image, out, place, scale);
    const Uint32 alpha = surface.format->Amask;
    auto* pixels = static_cast<uint8_t*>(surface.pixels);
    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int y = out.y; y < out.y + out.h; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * surface.pitch) + out.x;
      const int sourceRow = (y - place.Y) / scale;
      // The rows a source row becomes are all alike: the first is copied.
      if (sourceRow == previousRow) {
        std::copy_n(previous, out.w, row);
        continue;
      }
      const uint32_t* source = image.Row(sourceRow);
      int sx = (out.x - place.X) / scale;
      int run = scale - (out.x - place.X) % scale;
      uint32_t* to = row;
      for (int left = out.w; left > 0; ++sx, run = scale) {
        const int n = std::min(run, left);
        std::fill_n(to, n, source[sx] | alpha);
        to += n;
        left -= n;
      }
      previous = row;
      previousRow = sourceRow;
    }
    return out;
  }

  // Any other pixel layout goes through SDL's own converting blit.
  SDL_Rect Convert(SDL_Surface& surface, const TBitmap& image, const SDL_Rect& out,
                   const TPixelRect& place, int scale) {
    if (!wrapper_ || wrapper_->pixels != image.Pixels.data() || wrapper_->w != image.Width ||
        wrapper_->h != image.Height) {
      if (wrapper_) SDL_FreeSurface(wrapper_);
      wrapper_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.Pixels.data()),
                                                    image.Width, image.Height, 32, image.Width * 4,
                                                    SDL_PIXELFORMAT_RGB888);
      if (!wrapper_) return {0, 0, 0, 0};
    }
    // Whole source pixels: the edges of the part written are widened to
    // them, which the clip to `out` then cuts back.
    const int left = (out.x - place.X) / scale, top = (out.y - place.Y) / scale;
    const int right = (out.x + out.w - place.X + scale - 1) / scale;
    const int bottom = (out.y + out.h - place.Y + scale - 1) / scale;
    SDL_Rect from{left, top, right - left, bottom - top};
    SDL_Rect to{place.X + left * scale, place.Y + top * scale, from.w * scale, from.h * scale};
    SDL_SetClipRect(&surface, &out);
    SDL_BlitScaled(wrapper_, &from, &surface, &to);
    SDL_SetClipRect(&surface, nullptr);
    return out;
  }

  SDL_Window* window_;
  SDL_Surface* last_ = nullptr;
  SDL_Surface* wrapper_ = nullptr;  // the image seen as an SDL surface, for Convert
  std::array<SDL_Rect, TDamage::kMaxRects> rects_{};
};

}  // namespace

std::unique_ptr<TPresenter> MakeSurfacePresenter(SDL_Window* window) {
  return std::make_unique<TSurfacePresenter>(window);
}
