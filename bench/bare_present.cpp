// A plain SDL2 program that presents a 640x480 picture on every 30 ms tick,
// with no frame skipping: the yardstick against which scripts/measure-cpu
// sets menushell's own processor use. The tick comes from an SDL timer that
// pushes an event to the loop waiting in SDL_WaitEvent, as in menushell.
// With --one-frame it is the yardstick of scripts/measure-start instead: it
// presents the first frame, tells on stderr when (counted from process start,
// as menushell's --exit-after-frames line is) and closes at once.
// Usage: bare_present [--software] [--one-frame]
//   --software   SDL's software renderer into the window surface (what
//                menushell uses) instead of SDL's default renderer.
//   --one-frame  present one frame, then close in order and exit.
// Otherwise ends on SDL_QUIT, which SIGTERM and SIGINT give. Names the
// renderer in use on stderr.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Set during static initialisation, before main, like menushell's own clock.
const auto gStarted = std::chrono::steady_clock::now();

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr Uint32 kTickInterval = 30;

std::atomic<bool> gTickPending{false};
Uint32 gTickEvent = 0;

Uint32 TimerCallback(Uint32 interval, void*) {
  if (!gTickPending.exchange(true)) {
    SDL_Event event{};
    event.type = gTickEvent;
    if (SDL_PushEvent(&event) != 1) gTickPending = false;
  }
  return interval;
}

uint32_t Background(int x, int y) {
  const auto r = static_cast<uint32_t>(x * 255 / kWidth);
  const auto g = static_cast<uint32_t>(y * 255 / kHeight);
  return (r << 16) | (g << 8) | 0x40u;
}

// A smooth picture with a white bar that moves one column per frame; only
// the two columns that change are drawn, so nearly all the cost is SDL's.
void Draw(std::vector<uint32_t>& pixels, int frame) {
  const int bar = frame % kWidth;
  const int old = (bar + kWidth - 1) % kWidth;
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * kWidth;
    if (frame == 0)
      for (int x = 0; x < kWidth; ++x) row[x] = Background(x, y);
    else
      row[old] = Background(old, y);
    row[bar] = 0xFFFFFFu;
  }
}

int Fail(const char* what) {
  std::fprintf(stderr, "bare_present: %s: %s\n", what, SDL_GetError());
  SDL_Quit();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool software = false;
  bool oneFrame = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--software") == 0) {
      software = true;
    } else if (std::strcmp(argv[i], "--one-frame") == 0) {
      oneFrame = true;
    } else {
      std::fprintf(stderr, "Usage: bare_present [--software] [--one-frame]\n");
      return 2;
    }
  }
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return Fail("SDL_Init");
  gTickEvent = SDL_RegisterEvents(1);
  SDL_Window* window = SDL_CreateWindow("bare_present", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  if (!window) return Fail("SDL_CreateWindow");
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : 0);
  if (!renderer) return Fail("SDL_CreateRenderer");
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    std::fprintf(stderr, "bare_present: renderer %s\n", info.name);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!texture) return Fail("SDL_CreateTexture");
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  const auto present = [&](int frame) {
    Draw(pixels, frame);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };

  if (oneFrame) {
    present(0);
    const auto elapsed = std::chrono::steady_clock::now() - gStarted;
    std::fprintf(stderr, "bare_present: first frame presented %lld ms after start\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
  }

  const SDL_TimerID timer = SDL_AddTimer(kTickInterval, TimerCallback, nullptr);
  long frame = 0;
  bool quit = false;
  SDL_Event event;
  while (!quit && SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) {
      quit = true;
    } else if (event.type == gTickEvent) {
      gTickPending = false;
      present(static_cast<int>(frame++ % kWidth));
    }
  }

  if (timer) SDL_RemoveTimer(timer);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
