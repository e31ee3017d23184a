// PNG chunks and JPEG markers walked with bounds-checked reads; sizes are
// computed in 64 bits and the image's sides capped as for bitmaps.
#include "formats/image_header.h"

#include <algorithm>
#include <cstring>

#include "formats/bitmap.h"
#include "base/errors.h"

namespace {

[[noreturn]] void Invalid() { throw EError("Bitmap image is not valid"); }

// Big-endian reads that throw instead of stepping outside the buffer.
class TBigEndian {
public:
  TBigEndian(const uint8_t* data, size_t size) : Data(data), Size(size) {}

  bool Holds(uint64_t pos, uint64_t count) const { return pos <= Size && count <= Size - pos; }
  const uint8_t* At(uint64_t pos, uint64_t count) const {
    if (!Holds(pos, count)) Invalid();
    return Data + pos;
  }
  uint8_t U8(uint64_t pos) const { return *At(pos, 1); }
  uint16_t U16(uint64_t pos) const {
    const uint8_t* p = At(pos, 2);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  uint32_t U32(uint64_t pos) const {
    const uint8_t* p = At(pos, 4);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }

private:
  const uint8_t* Data;
  size_t Size;
};

void CheckSides(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      width * height > kMaxImagePixels)
    Invalid();
}

// ---------------------------------------------------------------------------
// PNG

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool IsValidDepth(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

TPngLayout ReadIhdr(const TBigEndian& bytes, uint64_t at, uint32_t length) {
  if (length != 13) Invalid();
  TPngLayout layout;
  const uint32_t width = bytes.U32(at), height = bytes.U32(at + 4);
  CheckSides(width, height);
  layout.Width = static_cast<int>(width);
  layout.Height = static_cast<int>(height);
  layout.BitDepth = bytes.U8(at + 8);
  layout.ColorType = bytes.U8(at + 9);
  if (!IsValidDepth(layout.ColorType, layout.BitDepth)) Invalid();
  // Compression and filter method 0, no interlace or Adam7.
  if (bytes.U8(at + 10) != 0 || bytes.U8(at + 11) != 0 || bytes.U8(at + 12) > 1) Invalid();
  layout.PaletteAlpha.fill(255);
  return layout;
}

// A sample of the image's depth as the decoder gives it at 8 bits: small
// depths scaled up to full range, 16 bits cut to the high byte.
uint32_t EightBit(uint32_t sample, int depth) {
  if (depth == 16) return sample >> 8;
  return sample * 255 / ((1u << depth) - 1);
}

// tRNS is ancillary: one that does not fit the image is ignored, as decoders do.
void ReadTransparency(const TBigEndian& bytes, uint64_t at, uint32_t length, int paletteSize,
                      TPngLayout& layout) {
  const uint32_t limit = 1u << layout.BitDepth;  // samples lie below it
  if (layout.ColorType == 3 && length >= 1 && length <= static_cast<uint32_t>(paletteSize)) {
    for (uint32_t i = 0; i < length; ++i) layout.PaletteAlpha[i] = bytes.U8(at + i);
  } else if (layout.ColorType == 0 && length == 2 && bytes.U16(at) < limit) {
    const uint32_t grey = EightBit(bytes.U16(at), layout.BitDepth);
    layout.TransparentColor = MakePixel(static_cast<uint8_t>(grey), static_cast<uint8_t>(grey),
                                        static_cast<uint8_t>(grey));
  } else if (layout.ColorType == 2 && length == 6) {
    uint32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
      const uint32_t sample = bytes.U16(at + 2 * static_cast<uint64_t>(i));
      if (sample >= limit) return;
      rgb[i] = EightBit(sample, layout.BitDepth);
    }
    layout.TransparentColor = MakePixel(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                                        static_cast<uint8_t>(rgb[2]));
  }
}

bool IsCritical(const uint8_t* type) { return (type[0] & 0x20) == 0; }

bool IsType(const uint8_t* type, const char* name) {
  return std::equal(type, type + 4, reinterpret_cast<const uint8_t*>(name));
}

}  // namespace

TPngLayout ReadPngLayout(const uint8_t* data, size_t size, std::string& picture) {
  const TBigEndian bytes(data, size);
  if (!std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.At(0, 8))) Invalid();
  picture.append(reinterpret_cast<const char*>(data), 8);
  TPngLayout layout;
  bool haveHeader = false, haveTransparency = false, haveData = false;
  int paletteSize = 0;  // entries; 0 before PLTE
  for (uint64_t pos = 8;;) {
    const uint32_t length = bytes.U32(pos);
    if (length > 0x7FFFFFFFu) Invalid();
    const uint8_t* chunk = bytes.At(pos, uint64_t{length} + 12);
    const uint8_t* type = chunk + 4;
    for (int i = 0; i < 4; ++i) {
      const uint8_t c = type[i] | 0x20;
      if (c < 'a' || c > 'z') Invalid();
    }
    if (Crc32(type, uint64_t{length} + 4) != bytes.U32(pos + 8 + length)) Invalid();
    const uint64_t at = pos + 8;
    bool keep = false;
    if (!haveHeader) {
      if (!IsType(type, "IHDR")) Invalid();
      layout = ReadIhdr(bytes, at, length);
      haveHeader = keep = true;
    } else if (IsType(type, "PLTE")) {
      if (paletteSize > 0 || haveData || length == 0 || length % 3 != 0 || length > 3 * 256)
        Invalid();
      paletteSize = static_cast<int>(length / 3);
      if (layout.ColorType == 3 && paletteSize > (1 << layout.BitDepth)) Invalid();
      // Only a palette image uses its palette; for the others it is a hint.
      keep = layout.ColorType == 3;
    } else if (IsType(type, "IDAT")) {
      if (layout.ColorType == 3 && paletteSize == 0) Invalid();
      haveData = keep = true;
    } else if (IsType(type, "IEND")) {
      if (!haveData || length != 0) Invalid();
      picture.append(reinterpret_cast<const char*>(chunk), 12);
      return layout;
    } else if (IsType(type, "tRNS")) {
      if (!haveTransparency && !haveData) ReadTransparency(bytes, at, length, paletteSize, layout);
      haveTransparency = true;
    } else if (IsCritical(type)) {
      Invalid();  // a second header, or a critical chunk nobody knows
    }
    // Ancillary chunks are dropped wherever they stand, even between two
    // image data chunks, so the decoder sees one run of IDAT chunks.
    if (keep) picture.append(reinterpret_cast<const char*>(chunk), uint64_t{length} + 12);
    pos += uint64_t{length} + 12;
  }
}

// ---------------------------------------------------------------------------
// JPEG

namespace {

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
bool IsProgressive(uint8_t m) { return m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE; }

struct TFrame {
  uint8_t Marker = 0;
  int Components = 0;
  uint8_t H[4] = {}, V[4] = {};
};

TFrame ReadFrame(const TBigEndian& bytes, uint64_t at, uint16_t length, uint8_t marker,
                 TJpegLayout& layout) {
  TFrame frame;
  frame.Marker = marker;
  // Precision, height, width, component count, then three bytes a component.
  const uint16_t height = bytes.U16(at + 3), width = bytes.U16(at + 5);
  frame.Components = bytes.U8(at + 7);
  // A height of 0 would come later in a DNL marker, which no decoder here reads.
  CheckSides(width, height);
  const int n = frame.Components;
  if ((n != 1 && n != 3 && n != 4) || length != 8 + 3 * n) Invalid();
  for (int i = 0; i < n; ++i) {
    const uint8_t sampling = bytes.U8(at + 9 + 3 * static_cast<uint64_t>(i));
    frame.H[i] = sampling >> 4;
    frame.V[i] = sampling & 15;
    if (frame.H[i] < 1 || frame.H[i] > 4 || frame.V[i] < 1 || frame.V[i] > 4) Invalid();
  }
  layout.Width = width;
  layout.Height = height;
  layout.Components = n;
  return frame;
}

uint64_t DivUp(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

bool IsRestart(uint8_t m) { return m >= 0xD0 && m <= 0xD7; }

// Counts the scans from the one that starts at `pos` (just after its marker):
// entropy-coded data runs to the next marker that is neither a stuffed 0xFF
// nor a restart; segments between scans are skipped by their length. A file
// cut short ends the count, as the decoder pads such a file.
void CheckScanCount(const TBigEndian& bytes, const uint8_t* data, size_t size, uint64_t pos) {
  int scans = 1;
  bool inScan = true;
  while (pos < size) {
    if (inScan) {
      const void* ff = std::memchr(data + pos, 0xFF, size - pos);
      if (!ff) return;
      pos = static_cast<uint64_t>(static_cast<const uint8_t*>(ff) - data);
    }
    while (pos < size && data[pos] == 0xFF) ++pos;
    if (pos >= size) return;
    const uint8_t marker = data[pos++];
    if (inScan && (marker == 0x00 || IsRestart(marker))) continue;
    if (marker == 0xD9) return;
    if (!bytes.Holds(pos, 2)) return;
    inScan = marker == 0xDA;
    if (inScan && ++scans > kMaxJpegScans) Invalid();
    pos += bytes.U16(pos);
  }
}

// The whole-image coefficient buffer: per component, its 8 x 8 blocks
// (rounded up to whole sampling units), 64 coefficients of 2 bytes each.
uint64_t CoefficientBytes(const TFrame& f, const TJpegLayout& layout) {
  const uint64_t hMax = *std::max_element(f.H, f.H + f.Components);
  const uint64_t vMax = *std::max_element(f.V, f.V + f.Components);
  uint64_t total = 0;
  for (int i = 0; i < f.Components; ++i) {
    const uint64_t w = DivUp(DivUp(uint64_t(layout.Width) * f.H[i], hMax), 8);
    const uint64_t h = DivUp(DivUp(uint64_t(layout.Height) * f.V[i], vMax), 8);
    total += DivUp(w, f.H[i]) * f.H[i] * DivUp(h, f.V[i]) * f.V[i] * 128;
  }
  return total;
}

}  // namespace

TJpegLayout ReadJpegLayout(const uint8_t* data, size_t size) {
  const TBigEndian bytes(data, size);
  if (bytes.U8(0) != 0xFF || bytes.U8(1) != 0xD8) Invalid();
  TJpegLayout layout;
  TFrame frame;
  for (uint64_t pos = 2;;) {
    // Decoders skip stray bytes before a marker and any run of fill bytes.
    while (bytes.U8(pos) != 0xFF) ++pos;
    while (bytes.U8(pos) == 0xFF) ++pos;
    const uint8_t marker = bytes.U8(pos++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8 || marker == 0xD9) Invalid();
    const uint16_t length = bytes.U16(pos);
    if (length < 2 || !bytes.Holds(pos, length)) Invalid();
    if (IsFrameMarker(marker)) {
      if (frame.Marker != 0) Invalid();
      frame = ReadFrame(bytes, pos, length, marker, layout);
    } else if (marker == 0xDA) {
      if (frame.Marker == 0) Invalid();
      const int inScan = bytes.U8(pos + 2);
      if (inScan < 1 || inScan > frame.Components || length != 6 + 2 * inScan) Invalid();
      if (IsProgressive(frame.Marker) || inScan < frame.Components)
        layout.CoefficientBytes = CoefficientBytes(frame, layout);
      CheckScanCount(bytes, data, size, pos + length);
      return layout;
    } else if (marker == 0xEE && length >= 14) {
      static constexpr uint8_t kAdobe[5] = {'A', 'd', 'o', 'b', 'e'};
      layout.Adobe = layout.Adobe || std::equal(kAdobe, kAdobe + 5, bytes.At(pos + 2, 5));
    }
    pos += length;
  }
}
