// PNG and JPEG through SDL2_image, decoded from memory: the bytes were read
// by the data-file reader under its rules, and the header parsers have sized
// the image and charged its memory before SDL2_image allocates anything.
// SDL2_image's own surfaces (8-bit indexed, 24-bit RGB, 32-bit with alpha,
// raw CMYK) are converted here into our 0xAARRGGBB pixels; transparency comes
// from our reading of the tRNS chunk, not from the decoder's colour key.
#include "formats/image_reader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "formats/bmp_reader.h"
#include "base/errors.h"
#include "formats/image_header.h"
#include "base/memory_budget.h"

namespace {

[[noreturn]] void Invalid() { throw EError("Bitmap image is not valid"); }

struct TSurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TSurface = std::unique_ptr<SDL_Surface, TSurfaceFree>;

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b); });
}

// Hands the bytes to one of SDL2_image's loaders; null when it cannot decode them.
TSurface Decode(SDL_Surface* (*load)(SDL_RWops*), const void* data, size_t size, int width,
                int height) {
  if (size > INT_MAX) Invalid();
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!source) Invalid();
  TSurface surface(load(source));
  SDL_RWclose(source);
  // The memory was charged for the size the header gave.
  if (!surface || surface->w != width || surface->h != height) Invalid();
  return surface;
}

const uint8_t* SurfaceRow(const SDL_Surface& s, int y) {
  return static_cast<const uint8_t*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
}

uint64_t SurfaceBytes(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
  return (width * bytesPerPixel + 3) / 4 * 4 * height;  // rows padded to 4 bytes
}

// Palette entries by index (black past the palette's end), with the alpha
// that tRNS gives each entry.
void ConvertIndexed(const SDL_Surface& s, const TPngLayout& layout, TBitmap& out) {
  const SDL_Palette& palette = *s.format->palette;
  const bool paletteImage = layout.ColorType == 3;
  for (int y = 0; y < s.h; ++y) {
    const uint8_t* in = SurfaceRow(s, y);
    uint32_t* row = out.Row(y);
    for (int x = 0; x < s.w; ++x) {
      const uint8_t i = in[x];
      const uint32_t alpha = paletteImage ? layout.PaletteAlpha[i] : 255;
      uint32_t rgb = 0;
      if (i < palette.ncolors) {
        const SDL_Color& c = palette.colors[i];
        rgb = MakePixel(c.r, c.g, c.b);
      }
      row[x] = alpha << 24 | rgb;
    }
  }
}

// Any other surface format, through SDL's own conversion; a format without
// alpha comes out opaque.
void ConvertDirect(const SDL_Surface& s, TBitmap& out) {
  if (s.format->palette ||
      SDL_ConvertPixels(s.w, s.h, s.format->format, s.pixels, s.pitch, SDL_PIXELFORMAT_ARGB8888,
                        out.Pixels.data(), out.Width * 4) != 0)
    Invalid();
  if (!SDL_ISPIXELFORMAT_ALPHA(s.format->format))
    for (uint32_t& p : out.Pixels) p |= 0xFF000000u;
}

// An image whose every pixel is opaque is drawn by plain copies, with the
// top byte 0 as in any opaque bitmap.
void SettleAlpha(TBitmap& image) {
  image.Alpha = std::any_of(image.Pixels.begin(), image.Pixels.end(),
                            [](uint32_t p) { return p >> 24 != 255; });
  if (!image.Alpha)
    for (uint32_t& p : image.Pixels) p &= 0x00FFFFFFu;
}

uint8_t Ink(uint32_t stored, uint32_t black, bool inverted) {
  if (!inverted) {
    stored = 255 - stored;
    black = 255 - black;
  }
  return static_cast<uint8_t>((stored * black + 127) / 255);
}

// Raw CMYK, one byte each; Adobe files store them inverted (255 is no ink).
void ConvertCmyk(const SDL_Surface& s, bool adobe, TBitmap& out) {
  if (s.format->BytesPerPixel != 4) Invalid();
  for (int y = 0; y < s.h; ++y) {
    const uint8_t* in = SurfaceRow(s, y);
    uint32_t* row = out.Row(y);
    for (int x = 0; x < s.w; ++x, in += 4)
      row[x] = MakePixel(Ink(in[0], in[3], adobe), Ink(in[1], in[3], adobe), Ink(in[2], in[3], adobe));
  }
}

}  // namespace

TImageKind ImageKindOfName(std::string_view name) {
  if (EndsWithNoCase(name, ".png")) return TImageKind::Png;
  if (EndsWithNoCase(name, ".jpg") || EndsWithNoCase(name, ".jpeg")) return TImageKind::Jpeg;
  return TImageKind::Bmp;
}

// The kind the bytes themselves hold, by their first bytes; none when they
// are none of the three.
std::optional<TImageKind> ImageKindOfBytes(const uint8_t* data, size_t size) {
  static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof png && std::equal(png, png + sizeof png, data)) return TImageKind::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return TImageKind::Jpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return TImageKind::Bmp;
  return std::nullopt;
}

TBitmap DecodeImage(TImageKind kind, const uint8_t* data, size_t size) {
  // An image saved in one format under another's name is read by its name,
  // and fails; the message says which format it is.
  if (const std::optional<TImageKind> actual = ImageKindOfBytes(data, size); actual && *actual != kind) {
    static const char* const names[] = {"BMP", "PNG", "JPEG"};
    static const char* const endings[] = {".bmp", ".png", ".jpg"};
    const auto at = [](TImageKind k) { return static_cast<size_t>(k); };
    throw EError(std::string("Bitmap image is not valid: this is a ") + names[at(*actual)] +
                 " image under a " + endings[at(kind)] + " name; name it " + endings[at(*actual)]);
  }
  switch (kind) {
    case TImageKind::Png: return DecodePng(data, size);
    case TImageKind::Jpeg: return DecodeJpeg(data, size);
    case TImageKind::Bmp: break;
  }
  return DecodeBmp(data, size);
}

TBitmap DecodePng(const uint8_t* data, size_t size) {
  ChargeMemory(size);
  std::string picture;
  picture.reserve(size);
  const TPngLayout layout = ReadPngLayout(data, size, picture);
  const uint64_t w = static_cast<uint64_t>(layout.Width), h = static_cast<uint64_t>(layout.Height);
  ChargeMemory(SurfaceBytes(w, h, 4) + w * h * sizeof(uint32_t));
  const TSurface surface = Decode(IMG_LoadPNG_RW, picture.data(), picture.size(), layout.Width,
                                  layout.Height);
  TBitmap image(layout.Width, layout.Height);
  if (surface->format->palette && surface->format->BytesPerPixel == 1)
    ConvertIndexed(*surface, layout, image);
  else
    ConvertDirect(*surface, image);
  if (layout.TransparentColor) {
    for (uint32_t& p : image.Pixels)
      if ((p & 0x00FFFFFFu) == *layout.TransparentColor) p &= 0x00FFFFFFu;
  }
  SettleAlpha(image);
  return image;
}

TBitmap DecodeJpeg(const uint8_t* data, size_t size) {
  const TJpegLayout layout = ReadJpegLayout(data, size);
  const uint64_t w = static_cast<uint64_t>(layout.Width), h = static_cast<uint64_t>(layout.Height);
  const uint64_t surfaceBytes = SurfaceBytes(w, h, layout.Components == 4 ? 4 : 3);
  ChargeMemory(surfaceBytes + layout.CoefficientBytes + w * h * sizeof(uint32_t));
  const TSurface surface = Decode(IMG_LoadJPG_RW, data, size, layout.Width, layout.Height);
  TBitmap image(layout.Width, layout.Height);
  if (layout.Components == 4) {
    ConvertCmyk(*surface, layout.Adobe, image);
  } else {
    ConvertDirect(*surface, image);
    for (uint32_t& p : image.Pixels) p &= 0x00FFFFFFu;
  }
  return image;
}
