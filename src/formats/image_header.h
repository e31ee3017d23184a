// What the PNG and JPEG readers learn from a file before a decoder sees it:
// the image's size, so that its memory is charged to the budget first, and
// the parts of its layout that the conversion of the decoded pixels needs.
// Both parsers read only within the bytes given, and refuse what is malformed
// with "Bitmap image is not valid".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct TPngLayout {
  int Width = 0;
  int Height = 0;
  int BitDepth = 0;
  int ColorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGB and alpha
  // From the tRNS chunk: the alpha of each palette entry (255 for those it
  // leaves out), or for grey and RGB images the one transparent colour as
  // 0x00RRGGBB at 8 bits per channel (a 16-bit colour by its high bytes).
  std::array<uint8_t, 256> PaletteAlpha{};
  std::optional<uint32_t> TransparentColor;
};

// Checks the signature, every chunk's length and CRC, the header and the
// order of the chunks that make the picture. Appends to `picture` the file
// with only those chunks (IHDR, PLTE for a palette image, IDAT, IEND): the
// decoder then never sees ancillary chunks (colour profiles, text), which it
// would not use but might complain about, nor tRNS, which the caller applies
// itself. `picture` grows by at most `size` bytes.
TPngLayout ReadPngLayout(const uint8_t* data, size_t size, std::string& picture);

struct TJpegLayout {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 grey, 3 colour, 4 CMYK or YCCK
  // An Adobe marker: four-component data is stored inverted (255 is no ink).
  bool Adobe = false;
  // A progressive or non-interleaved file is decoded from a buffer of every
  // coefficient of the image, this many bytes; 0 for a single interleaved scan.
  uint64_t CoefficientBytes = 0;
};

// Each scan is a pass of the decoder over the whole image, and a scan takes a
// dozen bytes: a file may hold no more scans than this, far more than any
// encoder writes (a progressive file has about ten).
constexpr int kMaxJpegScans = 500;

// Reads the markers up to the first scan: the frame header (exactly one, of
// 1, 3 or 4 components) and the first scan header must be there and well
// formed. Then counts the scans, up to kMaxJpegScans.
TJpegLayout ReadJpegLayout(const uint8_t* data, size_t size);
