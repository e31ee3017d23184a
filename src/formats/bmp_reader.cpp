// Bitmap files come from menu data we do not control, so every field is
// distrusted: each byte is fetched through a bounds-checked read, every size is
// computed in 64 bits, and the image's dimensions are capped, its rows checked
// against the bytes present and its pixels charged to the memory budget before
// anything is allocated.
#include "formats/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "base/errors.h"
#include "base/memory_budget.h"

namespace {

[[noreturn]] void Invalid() { throw EError("Bitmap image is not valid"); }

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr size_t kFileHeaderSize = 14;

// Little-endian reads that throw instead of stepping outside the buffer.
class TBytes {
public:
  TBytes(const uint8_t* data, size_t size) : Data(data), Size(size) {}

  size_t Length() const { return Size; }
  bool Holds(uint64_t pos, uint64_t count) const { return pos <= Size && count <= Size - pos; }

  // The bytes [pos, pos + count), checked to lie in the file.
  const uint8_t* Span(uint64_t pos, uint64_t count) const {
    Need(pos, count);
    return Data + pos;
  }
  uint8_t U8(uint64_t pos) const {
    Need(pos, 1);
    return Data[pos];
  }
  uint16_t U16(uint64_t pos) const {
    Need(pos, 2);
    return static_cast<uint16_t>(Data[pos] | Data[pos + 1] << 8);
  }
  uint32_t U32(uint64_t pos) const {
    Need(pos, 4);
    return uint32_t{Data[pos]} | uint32_t{Data[pos + 1]} << 8 | uint32_t{Data[pos + 2]} << 16 |
           uint32_t{Data[pos + 3]} << 24;
  }
  int32_t I32(uint64_t pos) const { return static_cast<int32_t>(U32(pos)); }

private:
  void Need(uint64_t pos, uint64_t count) const {
    if (!Holds(pos, count)) Invalid();
  }

  const uint8_t* Data;
  size_t Size;
};

// Turns one bit-field mask of any width into an 8-bit channel, so that the
// field's full scale always lands on 255.
class TChannel {
public:
  TChannel() = default;
  explicit TChannel(uint32_t mask) : Mask(mask) {
    if (mask == 0) return;
    Shift = std::countr_zero(mask);
    // A mask with holes is tolerated: its span still bounds every value.
    Max = (uint64_t{1} << std::bit_width(mask >> Shift)) - 1;
  }

  uint8_t Extract(uint32_t value) const {
    if (Max == 0) return 0;
    const uint64_t field = (value & Mask) >> Shift;
    return static_cast<uint8_t>((field * 255 + Max / 2) / Max);
  }

private:
  uint32_t Mask = 0;
  int Shift = 0;
  uint64_t Max = 0;
};

struct TLayout {
  int Width = 0;
  int Height = 0;
  bool TopDown = false;
  int Bits = 0;
  uint32_t Compression = kRgb;
  std::array<TChannel, 3> Channels;  // red, green, blue; used for 16 and 32 bits
  std::vector<uint32_t> Palette;
  uint64_t PixelsAt = 0;
};

// The raw header fields in one shape, whichever header variant carried them.
struct THeader {
  uint32_t Size = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  uint16_t Planes = 0;
  uint16_t Bits = 0;
  uint32_t Compression = kRgb;
  uint32_t ColorsUsed = 0;
  size_t EntrySize = 4;  // bytes per palette entry
};

constexpr size_t kCoreHeader = 12, kInfoHeader = 40, kOs2Header = 64;

bool IsKnownHeaderSize(uint32_t size) {
  for (uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
    if (size == known) return true;
  return false;
}

THeader ReadHeader(const TBytes& bytes) {
  if (bytes.Length() < kFileHeaderSize + 4 || bytes.U8(0) != 'B' || bytes.U8(1) != 'M') Invalid();
  THeader h;
  h.Size = bytes.U32(kFileHeaderSize);
  if (!IsKnownHeaderSize(h.Size) || !bytes.Holds(kFileHeaderSize, h.Size)) Invalid();
  const size_t at = kFileHeaderSize;
  if (h.Size == kCoreHeader) {
    // The old OS/2 header has unsigned 16-bit sides (so no top-down rows) and
    // 3-byte palette entries.
    h.Width = bytes.U16(at + 4);
    h.Height = bytes.U16(at + 6);
    h.Planes = bytes.U16(at + 8);
    h.Bits = bytes.U16(at + 10);
    h.EntrySize = 3;
    return h;
  }
  // Every larger header, including OS/2 2.x, starts with the same 40-byte layout.
  h.Width = bytes.I32(at + 4);
  h.Height = bytes.I32(at + 8);
  h.Planes = bytes.U16(at + 12);
  h.Bits = bytes.U16(at + 14);
  h.Compression = bytes.U32(at + 16);
  h.ColorsUsed = bytes.U32(at + 32);
  return h;
}

bool IsBitFields(uint32_t compression) {
  return compression == kBitFields || compression == kAlphaBitFields;
}

bool IsSupportedFormat(const THeader& h) {
  const bool paletted = h.Bits == 1 || h.Bits == 4 || h.Bits == 8;
  if (h.Size == kCoreHeader) return paletted || h.Bits == 24;
  switch (h.Compression) {
    case kRgb: return paletted || h.Bits == 16 || h.Bits == 24 || h.Bits == 32;
    case kRle8: return h.Bits == 8;
    case kRle4: return h.Bits == 4;
    case kBitFields:
    case kAlphaBitFields:
      // OS/2 2.x gives 3 another meaning (Huffman coding), which nobody decodes.
      return h.Size != kOs2Header && (h.Bits == 16 || h.Bits == 32);
    default: return false;
  }
}

void CheckHeader(const THeader& h) {
  if (h.Width <= 0 || h.Height == 0 || h.Planes != 1 || !IsSupportedFormat(h)) Invalid();
  const int64_t height = h.Height < 0 ? -h.Height : h.Height;
  if (h.Width > kMaxImageSide || height > kMaxImageSide || h.Width * height > kMaxImagePixels)
    Invalid();
  // RLE streams address lines from the bottom, so flipped rows make no sense.
  const bool rle = h.Compression == kRle8 || h.Compression == kRle4;
  if (rle && h.Height < 0) Invalid();
}

// Reads the masks and returns where the palette begins: a 40-byte header keeps
// its masks after itself, the larger ones inside.
uint64_t ReadChannels(const TBytes& bytes, const THeader& h, TLayout& layout) {
  uint64_t end = kFileHeaderSize + h.Size;
  std::array<uint32_t, 3> masks{};
  if (IsBitFields(h.Compression)) {
    const uint64_t at = h.Size == kInfoHeader ? end : kFileHeaderSize + kInfoHeader;
    for (size_t i = 0; i < masks.size(); ++i) masks[i] = bytes.U32(at + 4 * i);
    if (h.Size == kInfoHeader) end += h.Compression == kAlphaBitFields ? 16 : 12;
  } else if (h.Bits == 16) {
    masks = {0x7C00, 0x03E0, 0x001F};
  } else {
    masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }
  for (size_t i = 0; i < masks.size(); ++i) layout.Channels[i] = TChannel(masks[i]);
  return end;
}

// Reads the colours the pixels can reach and works out where the pixel data
// starts: at the file header's offset unless that points back into the headers
// or palette, in which case the data is taken to follow the palette directly.
void ReadPalette(const TBytes& bytes, const THeader& h, uint64_t paletteAt, uint32_t declaredOffset,
                 TLayout& layout) {
  const uint64_t reachable = h.Bits <= 8 ? uint64_t{1} << h.Bits : 0;
  uint64_t listed = h.Size == kCoreHeader ? reachable : h.ColorsUsed;
  if (listed == 0) listed = reachable;
  const uint64_t used = std::min(listed, reachable);
  const uint64_t usedEnd = paletteAt + used * h.EntrySize;
  if (!bytes.Holds(paletteAt, used * h.EntrySize)) Invalid();
  layout.Palette.reserve(used);
  for (uint64_t i = 0; i < used; ++i) {
    const uint64_t at = paletteAt + i * h.EntrySize;
    layout.Palette.push_back(MakePixel(bytes.U8(at + 2), bytes.U8(at + 1), bytes.U8(at)));
  }
  layout.PixelsAt = declaredOffset >= usedEnd ? declaredOffset : paletteAt + listed * h.EntrySize;
}

TLayout ReadLayout(const TBytes& bytes) {
  const THeader h = ReadHeader(bytes);
  CheckHeader(h);
  TLayout layout;
  layout.Width = static_cast<int>(h.Width);
  layout.Height = static_cast<int>(h.Height < 0 ? -h.Height : h.Height);
  layout.TopDown = h.Height < 0;
  layout.Bits = h.Bits;
  layout.Compression = h.Compression;
  const uint64_t paletteAt = ReadChannels(bytes, h, layout);
  ReadPalette(bytes, h, paletteAt, bytes.U32(10), layout);
  return layout;
}

uint32_t PaletteColor(const TLayout& layout, unsigned index) {
  // Stray indexes are common in sloppy files; black is the least surprising.
  return index < layout.Palette.size() ? layout.Palette[index] : 0;
}

uint32_t MaskedColor(const TLayout& layout, uint32_t value) {
  const auto& c = layout.Channels;
  return MakePixel(c[0].Extract(value), c[1].Extract(value), c[2].Extract(value));
}

uint32_t ReadPixel(const TBytes& bytes, const TLayout& layout, uint64_t row, uint64_t x) {
  switch (layout.Bits) {
    case 16: return MaskedColor(layout, bytes.U16(row + 2 * x));
    case 24: {
      const uint64_t at = row + 3 * x;
      return MakePixel(bytes.U8(at + 2), bytes.U8(at + 1), bytes.U8(at));
    }
    case 32: return MaskedColor(layout, bytes.U32(row + 4 * x));
    default: {
      const uint64_t bit = x * layout.Bits;
      const unsigned shift = 8 - layout.Bits - static_cast<unsigned>(bit % 8);
      const unsigned index = (bytes.U8(row + bit / 8) >> shift) & ((1u << layout.Bits) - 1);
      return PaletteColor(layout, index);
    }
  }
}

uint64_t RowStride(const TLayout& layout) {
  return (static_cast<uint64_t>(layout.Width) * layout.Bits + 31) / 32 * 4;
}

// Uncompressed pixels take a known number of bytes, so a header that claims
// more rows than the file holds is refused before the image is allocated.
void CheckRowsPresent(const TBytes& bytes, const TLayout& layout) {
  // Some writers leave out the padding after the last row; its pixels are
  // all that must be there.
  const uint64_t lastRow = (static_cast<uint64_t>(layout.Width) * layout.Bits + 7) / 8;
  const uint64_t rows = static_cast<uint64_t>(layout.Height) - 1;
  if (!bytes.Holds(layout.PixelsAt, RowStride(layout) * rows + lastRow)) Invalid();
}

void DecodeRows(const TBytes& bytes, const TLayout& layout, TBitmap& image) {
  const uint64_t width = static_cast<unsigned>(layout.Width);
  const uint64_t stride = RowStride(layout);
  for (int line = 0; line < layout.Height; ++line) {
    const uint64_t row = layout.PixelsAt + stride * static_cast<unsigned>(line);
    uint32_t* out = image.Row(layout.TopDown ? line : layout.Height - 1 - line);
    if (layout.Bits == 24) {
      // The common case, read straight from the checked row.
      const uint8_t* in = bytes.Span(row, width * 3);
      for (uint64_t x = 0; x < width; ++x, in += 3) out[x] = MakePixel(in[2], in[1], in[0]);
      continue;
    }
    for (uint64_t x = 0; x < width; ++x) out[x] = ReadPixel(bytes, layout, row, x);
  }
}

// The RLE cursor counts lines from the bottom and drops whatever falls past
// the right edge, so a stream can never write outside the image.
class TRleCursor {
public:
  TRleCursor(TBitmap& image, const TLayout& layout) : Image(image), Layout(layout) {}

  bool Done() const { return Y >= Image.Height; }
  void Put(unsigned index) {
    if (X >= Image.Width) return;
    Image.Row(Image.Height - 1 - Y)[X++] = PaletteColor(Layout, index);
  }
  void NextLine() {
    X = 0;
    ++Y;
  }
  // Unlike a run spilling over the edge, a jump out of the image means the
  // stream has lost track of the picture.
  void Jump(int dx, int dy) {
    if (X + dx > Image.Width || Y + dy > Image.Height) Invalid();
    X += dx;
    Y += dy;
  }

private:
  TBitmap& Image;
  const TLayout& Layout;
  int X = 0;
  int Y = 0;
};

unsigned Nibble(uint8_t value, unsigned i) { return i % 2 == 0 ? value >> 4 : value & 0x0F; }

// Copies an absolute run and returns where the stream continues: runs occupy
// a whole number of 16-bit words.
uint64_t AbsoluteRun(const TBytes& bytes, uint64_t pos, unsigned count, bool rle4,
                     TRleCursor& cursor) {
  for (unsigned i = 0; i < count; ++i)
    cursor.Put(rle4 ? Nibble(bytes.U8(pos + i / 2), i) : bytes.U8(pos + i));
  const uint64_t used = rle4 ? (count + 1) / 2 : count;
  return pos + used + used % 2;
}

void DecodeRle(const TBytes& bytes, const TLayout& layout, TBitmap& image) {
  const bool rle4 = layout.Compression == kRle4;
  TRleCursor cursor(image, layout);
  uint64_t pos = layout.PixelsAt;
  while (!cursor.Done()) {
    const uint8_t count = bytes.U8(pos), value = bytes.U8(pos + 1);
    pos += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) cursor.Put(rle4 ? Nibble(value, i) : value);
    } else if (value == 0) {
      cursor.NextLine();
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      cursor.Jump(bytes.U8(pos), bytes.U8(pos + 1));
      pos += 2;
    } else {
      pos = AbsoluteRun(bytes, pos, value, rle4, cursor);
    }
  }
}

}  // namespace

TBitmap DecodeBmp(const uint8_t* data, size_t size) {
  const TBytes bytes(data, size);
  const TLayout layout = ReadLayout(bytes);
  const bool rle = layout.Compression == kRle8 || layout.Compression == kRle4;
  // A few bytes of RLE can fill a huge image; the memory budget decides.
  if (!rle) CheckRowsPresent(bytes, layout);
  ChargeMemory(static_cast<uint64_t>(layout.Width) * static_cast<uint64_t>(layout.Height) *
               sizeof(uint32_t));
  TBitmap image(layout.Width, layout.Height);
  if (rle)
    DecodeRle(bytes, layout, image);
  else
    DecodeRows(bytes, layout, image);
  return image;
}
