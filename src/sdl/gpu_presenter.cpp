// The GPU presenter, for drivers without an image of the window of their own
// (Wayland, KMSDRM): one streaming texture the size of the picture, updated
// only where the picture changed, drawn enlarged by the GPU with
// nearest-pixel sampling. The renderer's buffers are swapped, so every frame
// is drawn whole from the texture; that costs the GPU, not the processor.
#include <SDL.h>

#include <string>

#include "base/errors.h"
#include "sdl/presenter.h"

namespace {

class TGpuPresenter final : public TPresenter {
public:
  explicit TGpuPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TGpuPresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  void Present(const TBitmap& image, const TPixelRect& place, uint32_t color, const TDamage& damage,
               bool whole) override {
    if (!texture_ || width_ != image.Width || height_ != image.Height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   image.Width, image.Height);
      if (!texture_) return;
      width_ = image.Width;
      height_ = image.Height;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      whole = true;
    }
    const int pitch = image.Width * 4;
    if (whole) {
      SDL_UpdateTexture(texture_, nullptr, image.Pixels.data(), pitch);
    } else {
      for (const TPixelRect& r : damage) {
        const SDL_Rect part{r.X, r.Y, r.W, r.H};
        SDL_UpdateTexture(texture_, &part, image.Row(r.Y) + r.X, pitch);
      }
    }
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(color >> 16),
                           static_cast<Uint8>(color >> 8), static_cast<Uint8>(color), 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect to{place.X, place.Y, place.W, place.H};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    SDL_RenderPresent(renderer_);
  }

  TPresenterKind Kind() const override { return TPresenterKind::Gpu; }

  void OutputSize(int& width, int& height) override {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  }

private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<TPresenter> MakeGpuPresenter(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) throw EError(std::string("Unable to draw in the window: ") + SDL_GetError());
  return std::make_unique<TGpuPresenter>(renderer);
}
