// The choice of presenter for what a driver offers, and the window surface
// presenter writing into a real (headless) window surface: the picture
// enlarged and placed, the window colour around it, and after the first
// frame only the damaged parts of the image.
#include "sdl/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using TKind = std::optional<TPresenterKind>;
constexpr TKind kNone = std::nullopt;
constexpr TKind kSurface = TPresenterKind::Surface;
constexpr TKind kGpu = TPresenterKind::Gpu;

TEST(PresenterChoiceTest, FollowsWhatTheDriverOffers) {
  struct Case {
    const char* name;
    bool surface, gpu;
    TKind asked, chosen;
  } cases[] = {
      {"X11 or Windows: the window surface first", true, true, kNone, kSurface},
      {"a surface without any GPU", true, false, kNone, kSurface},
      {"Wayland or KMSDRM: the GPU", false, true, kNone, kGpu},
      {"neither: none, never a guess", false, false, kNone, kNone},
      {"the GPU asked for where both are offered", true, true, kGpu, kGpu},
      {"the surface asked for where both are offered", true, true, kSurface, kSurface},
      {"the surface asked for where there is none", false, true, kSurface, kNone},
      {"the GPU asked for where there is none", true, false, kGpu, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChoosePresenter({c.surface, c.gpu}, c.asked), c.chosen);
  }
}

TEST(PresenterChoiceTest, NamesAreThoseOfTheCommandLine) {
  for (const TPresenterKind kind : {TPresenterKind::Surface, TPresenterKind::Gpu})
    EXPECT_EQ(PresenterNamed(PresenterName(kind)), kind);
  EXPECT_EQ(PresenterNamed("surface"), kSurface);
  EXPECT_EQ(PresenterNamed("gpu"), kGpu);
  EXPECT_EQ(PresenterNamed("GPU"), kNone);
  EXPECT_EQ(PresenterNamed(""), kNone);
}

// A window of its own under the headless driver, whose surface is memory
// the test can read.
class SurfacePresenterTest : public ::testing::Test {
protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    presenter_ = MakePresenter(window_, std::nullopt);
    ASSERT_EQ(presenter_->Kind(), TPresenterKind::Surface);
  }
  void TearDown() override {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The window's pixel at (x, y) as 0xRRGGBB.
  uint32_t Shown(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    const auto* row = reinterpret_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    Uint32 p = 0;
    std::memcpy(&p, row + static_cast<size_t>(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return MakePixel(r, g, b);
  }

  // Compares the whole window with `image` at `place`, `color` around it;
  // returns the first pixel that differs.
  std::string Differs(const TBitmap& image, const TPixelRect& place, uint32_t color) {
    const int scale = place.W / image.Width;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= place.X && x < place.X + place.W && y >= place.Y && y < place.Y + place.H;
        const uint32_t want = inside ? image.At((x - place.X) / scale, (y - place.Y) / scale) : color;
        if (Shown(x, y) != want)
          return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(Shown(x, y)) +
                 " instead of " + std::to_string(want);
      }
    return "";
  }

  static constexpr int kW = 40, kH = 30;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<TPresenter> presenter_;
};

// Every pixel of the image tells where it comes from.
TBitmap Pattern(int w, int h, uint32_t mark) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Row(y)[x] = mark | static_cast<uint32_t>(x << 8 | y);
  return b;
}

TEST_F(SurfacePresenterTest, ScalesPlacesAndThenSendsOnlyTheDamage) {
  struct Case {
    const char* name;
    int imageW, imageH;
    TPixelRect place;
    TPixelRect damage;  // in image pixels
  } cases[] = {
      {"1:1 in the middle", 10, 8, {5, 4, 10, 8}, {2, 3, 4, 2}},
      {"twice, a corner damaged", 10, 8, {3, 2, 20, 16}, {9, 7, 1, 1}},
      {"three times, cut on every side", 20, 15, {-7, -5, 60, 45}, {0, 0, 3, 15}},
      {"three times, damage where the window cuts it", 20, 15, {-7, -5, 60, 45}, {14, 8, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap image = Pattern(c.imageW, c.imageH, 0x100000);
    const TDamage none;
    presenter_->Present(image, c.place, 0x00FF00, none, true);
    ASSERT_EQ(Differs(image, c.place, 0x00FF00), "");

    // The image changes inside the damage and outside it; only what the
    // damage covers is sent.
    TBitmap shown = image;
    for (int y = 0; y < c.imageH; ++y)
      for (int x = 0; x < c.imageW; ++x) {
        const bool damaged = x >= c.damage.X && x < c.damage.X + c.damage.W && y >= c.damage.Y &&
                             y < c.damage.Y + c.damage.H;
        image.Row(y)[x] = 0x200000u | static_cast<uint32_t>(x << 8 | y);
        if (damaged) shown.Row(y)[x] = image.Row(y)[x];
      }
    TDamage damage;
    damage.Add(c.damage, image.Width, image.Height);
    presenter_->Present(image, c.place, 0x00FF00, damage, false);
    EXPECT_EQ(Differs(shown, c.place, 0x00FF00), "");
  }
}

}  // namespace
