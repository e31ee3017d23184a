// The back buffer: one 32-bit image of the configured size, composed every
// tick and presented on the window. Created once, freed at shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/bitmap.h"
#include "formats/damage.h"

struct TBackBuffer {
  std::unique_ptr<TBitmap> Bitmap;  // owns the pixel memory
  uint8_t* Bits = nullptr;          // top-left pixel; blue, green, red, unused
  int32_t Width = 0;
  int32_t Height = 0;
  // Changes whenever the buffer is created anew, so that whoever remembers
  // what it holds knows to forget it.
  uint32_t Generation = 0;
  // What the last composition changed, for the window to send only that.
  TDamage Damage;
};

extern TBackBuffer BackBuffer;

// The largest side accepted; larger sizes cannot be presented.
constexpr int32_t kMaxBackBufferSide = 16384;

// Throws EError naming the key and value when a size is not usable (0 or
// less, or too large).
void CheckBackBufferSize(int32_t width, int32_t height);

// Throws EError when the size is not usable (0 or less, or too large).
void CreateBackBuffer(int32_t width, int32_t height);
void FreeBackBuffer();

// Puts this room's shared state back as a process starts: no back buffer,
// its size and generation 0. A global added to this room belongs in this
// reset and in DescribeBackBufferState.
void ResetBackBufferState();
// This room's globals as "name=value" lines, so that a test can tell them
// from a fresh process's.
std::string DescribeBackBufferState();
