// Back buffer memory: Width x Height x 4 bytes, rows top-down without
// padding, all zero (black) after creation.
#include "back_buffer/back_buffer.h"

#include <new>
#include <string>

#include "base/errors.h"

// Holds one shared image and the state that goes with it. A creation checks both sides, allocates
// zeroed pixels and only then sets the size, the raw pixel pointer and the generation, so a call
// that throws leaves the earlier buffer as it was.
TBackBuffer BackBuffer;

namespace {

void CheckSide(const char* key, int32_t value) {
  if (value <= 0 || value > kMaxBackBufferSide) {
    throw EError(std::string("Invalid ") + key + " " + std::to_string(value) +
                 " in config.cfg: it must be between 1 and " + std::to_string(kMaxBackBufferSide));
  }
}

}  // namespace

void CheckBackBufferSize(int32_t width, int32_t height) {
  CheckSide("ScreenWidth", width);
  CheckSide("ScreenHeight", height);
}

void CreateBackBuffer(int32_t width, int32_t height) {
  CheckBackBufferSize(width, height);
  try {
    BackBuffer.Bitmap = std::make_unique<TBitmap>(width, height, 0u);
  } catch (const std::bad_alloc&) {
    throw EError("Not enough memory for a " + std::to_string(width) + " x " +
                 std::to_string(height) + " back buffer (ScreenWidth, ScreenHeight in config.cfg)");
  }
  BackBuffer.Width = width;
  BackBuffer.Height = height;
  // Bits borrows the memory Bitmap owns, so it has to be taken again whenever Bitmap is replaced.
  BackBuffer.Bits = reinterpret_cast<uint8_t*>(BackBuffer.Bitmap->Pixels.data());
  ++BackBuffer.Generation;
}

// Width, Height and Generation keep their values, so after this call Bitmap or Bits tells that the
// buffer is gone, not its size.
void FreeBackBuffer() {
  BackBuffer.Bitmap.reset();
  BackBuffer.Bits = nullptr;
}

void ResetBackBufferState() { BackBuffer = TBackBuffer{}; }

std::string DescribeBackBufferState() {
  return "back_buffer.BackBuffer.Bitmap=" + std::string(BackBuffer.Bitmap ? "set" : "none") +
         "\n" +
         "back_buffer.BackBuffer.Bits=" + (BackBuffer.Bits ? "set" : "none") + "\n" +
         "back_buffer.BackBuffer.Width=" + std::to_string(BackBuffer.Width) + "\n" +
         "back_buffer.BackBuffer.Height=" + std::to_string(BackBuffer.Height) + "\n" +
         "back_buffer.BackBuffer.Generation=" + std::to_string(BackBuffer.Generation) + "\n";
}
