// BMP bytes are laid out here; PNG bytes come from SDL2_image's encoder fed
// a surface in the exact layout it writes (RGB or RGBA bytes), so that it
// converts nothing, and writing into memory through a stream of our own, so
// that its output is whole before anyone writes it. Needs no SDL_Init.
#include "formats/image_encode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/errors.h"

namespace {

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void CheckNotEmpty(const TBitmap& image, const char* format) {
  if (image.Width <= 0 || image.Height <= 0)
    throw EError(std::string("Cannot write an empty image as ") + format);
}

// An SDL stream that appends whatever is written to a string.
struct TMemorySink {
  std::string Bytes;
  bool Failed = false;

  static size_t Write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* sink = static_cast<TMemorySink*>(rw->hidden.unknown.data1);
    try {
      sink->Bytes.append(static_cast<const char*>(data), size * count);
      return count;
    } catch (const std::bad_alloc&) {
      sink->Failed = true;  // no exception may pass through the C encoder
      return 0;
    }
  }
};

std::string EncodeSurface(SDL_Surface* surface) {
  TMemorySink sink;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) throw std::bad_alloc();
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
  rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = TMemorySink::Write;
  rw->close = [](SDL_RWops* self) {
    SDL_FreeRW(self);
    return 0;
  };
  rw->hidden.unknown.data1 = &sink;
  const int result = IMG_SavePNG_RW(surface, rw, 0);
  SDL_FreeRW(rw);
  if (result != 0 || sink.Failed || sink.Bytes.empty())
    throw EError(std::string("Cannot encode the image as PNG: ") + SDL_GetError());
  return std::move(sink.Bytes);
}

}  // namespace

std::string EncodeBmp(const TBitmap& image) {
  CheckNotEmpty(image, "BMP");
  const uint64_t rowBytes = (static_cast<uint64_t>(image.Width) * 3 + 3) & ~uint64_t{3};
  const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(image.Height);
  constexpr uint32_t kHeaderBytes = 14 + 40;
  if (pixelBytes > UINT32_MAX - kHeaderBytes) throw EError("Cannot write so large an image as BMP");
  std::string out;
  out.reserve(kHeaderBytes + pixelBytes);
  out += "BM";
  PutLe(out, kHeaderBytes + static_cast<uint32_t>(pixelBytes), 4);
  PutLe(out, 0, 4);  // reserved
  PutLe(out, kHeaderBytes, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(image.Width), 4);
  PutLe(out, static_cast<uint32_t>(image.Height), 4);  // positive: bottom-up
  PutLe(out, 1, 2);                                     // planes
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);  // uncompressed
  PutLe(out, static_cast<uint32_t>(pixelBytes), 4);
  PutLe(out, 3780, 4);  // 96 dots per inch, in dots per metre
  PutLe(out, 3780, 4);
  PutLe(out, 0, 4);  // colours used, important
  PutLe(out, 0, 4);
  const size_t padding = rowBytes - static_cast<uint64_t>(image.Width) * 3;
  for (int y = image.Height - 1; y >= 0; --y) {
    const uint32_t* row = image.Row(y);
    for (int x = 0; x < image.Width; ++x) PutLe(out, row[x], 3);  // blue, green, red
    out.append(padding, '\0');
  }
  return out;
}

std::string EncodePng(const TBitmap& image) {
  CheckNotEmpty(image, "PNG");
  const int channels = image.Alpha ? 4 : 3;
  const size_t pitch = static_cast<size_t>(image.Width) * channels;
  if (pitch > INT_MAX) throw EError("Cannot write so large an image as PNG");
  std::vector<uint8_t> bytes(pitch * static_cast<size_t>(image.Height));
  uint8_t* out = bytes.data();
  for (const uint32_t p : image.Pixels) {
    *out++ = static_cast<uint8_t>(p >> 16);
    *out++ = static_cast<uint8_t>(p >> 8);
    *out++ = static_cast<uint8_t>(p);
    if (image.Alpha) *out++ = static_cast<uint8_t>(p >> 24);
  }
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), image.Width, image.Height, channels * 8,
                                         static_cast<int>(pitch),
                                         image.Alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24),
      SDL_FreeSurface);
  if (!surface) throw EError(std::string("Cannot encode the image as PNG: ") + SDL_GetError());
  return EncodeSurface(surface.get());
}
