// Writes the PNG and JPEG seeds of the image fuzz target into a folder, each
// behind the byte that picks its decoder (3 PNG with CRCs made right by the
// target, so that mutations reach the decoder; 2 JPEG): one of each colour
// type, depth and transparency PNG has, interlaced too, and JPEGs baseline,
// grey, progressive, arithmetic-coded, with restart markers and in CMYK.
// Usage: fuzz_image_seeds FOLDER
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "os/image_file.h"
#include "support/png_builder.h"

namespace {

using png::Bytes;

std::string gFolder;

void Save(const std::string& name, char kind, const std::string& bytes) {
  std::ofstream out(gFolder + "/" + name, std::ios::binary | std::ios::trunc);
  out << kind << bytes;
  if (!out) {
    std::fprintf(stderr, "fuzz_image_seeds: cannot write %s\n", name.c_str());
    std::exit(1);
  }
}

uint8_t Wave(int x, int y, int k) { return static_cast<uint8_t>((x * 37 + y * 23 + k * 71) & 0xFF); }

TBitmap Gradient(int w, int h, bool alpha) {
  TBitmap image(w, h);
  image.Alpha = alpha;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.Row(y)[x] = (alpha ? uint32_t(Wave(x, y, 3)) << 24 : 0) |
                        MakePixel(Wave(x, y, 0), Wave(x, y, 1), Wave(x, y, 2));
  return image;
}

// Rows of an image of `bytesPerPixel` bytes a pixel, for the seven Adam7
// passes when interlaced, all in one IDAT chunk.
std::string Rows(int w, int h, int bytesPerPixel, bool interlaced) {
  struct Pass {
    int X, Y, Dx, Dy;
  };
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  std::vector<std::string> rows;
  for (const Pass& p : passes) {
    if (p.X >= w) continue;
    for (int y = p.Y; y < h; y += p.Dy) {
      std::string row;
      for (int x = p.X; x < w; x += p.Dx)
        for (int k = 0; k < bytesPerPixel; ++k) row += static_cast<char>(Wave(x, y, k));
      rows.push_back(row);
    }
  }
  return png::Data(rows);
}

void PngSeeds() {
  Save("png_rgb", 3, EncodePng(Gradient(16, 8, false)));
  Save("png_rgba", 3, EncodePng(Gradient(16, 8, true)));
  const std::string palette = png::Chunk("PLTE", Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}));
  Save("png_palette_trns", 3,
       png::File({png::Header(4, 2, 2, 3), palette, png::Chunk("tRNS", Bytes({0, 128})),
                  png::Data({Bytes({0x1B}), Bytes({0xE4})})}));
  Save("png_grey1_trns", 3,
       png::File({png::Header(8, 2, 1, 0), png::Chunk("tRNS", Bytes({0, 1})),
                  png::Data({Bytes({0xA5}), Bytes({0x3C})})}));
  Save("png_grey16", 3, png::File({png::Header(4, 4, 16, 0), Rows(4, 4, 2, false)}));
  Save("png_rgb16_trns", 3,
       png::File({png::Header(4, 4, 16, 2), png::Chunk("tRNS", Bytes({0, 1, 0, 2, 0, 3})),
                  Rows(4, 4, 6, false)}));
  Save("png_grey_alpha", 3, png::File({png::Header(5, 3, 8, 4), Rows(5, 3, 2, false)}));
  Save("png_rgba_interlaced", 3, png::File({png::Header(9, 9, 8, 6, 1), Rows(9, 9, 4, true)}));
  Save("png_ancillary", 3,
       png::File({png::Header(3, 3, 8, 2), png::Chunk("gAMA", Bytes({0, 0, 0xB1, 0x8F})),
                  png::Chunk("tEXt", std::string("Title\0seed", 10)), Rows(3, 3, 3, false)}));
}

// A JPEG from libjpeg with the given settings applied after the defaults.
std::string Jpeg(int w, int h, int components, J_COLOR_SPACE space,
                 const std::function<void(jpeg_compress_struct&)>& settings) {
  jpeg_compress_struct c{};
  jpeg_error_mgr error{};
  c.err = jpeg_std_error(&error);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 80, TRUE);
  settings(c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(w) * components);
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) row[static_cast<size_t>(x * components + k)] = Wave(x, y, k);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

void JpegSeeds() {
  const auto none = [](jpeg_compress_struct&) {};
  Save("jpeg_rgb", 2, Jpeg(16, 16, 3, JCS_RGB, none));
  Save("jpeg_grey", 2, Jpeg(9, 7, 1, JCS_GRAYSCALE, none));
  Save("jpeg_progressive", 2, Jpeg(16, 16, 3, JCS_RGB, [](auto& c) { jpeg_simple_progression(&c); }));
  Save("jpeg_arithmetic", 2, Jpeg(16, 16, 3, JCS_RGB, [](auto& c) { c.arith_code = TRUE; }));
  Save("jpeg_restarts", 2, Jpeg(24, 16, 3, JCS_RGB, [](auto& c) { c.restart_in_rows = 1; }));
  Save("jpeg_cmyk", 2, Jpeg(8, 8, 4, JCS_CMYK, none));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_image_seeds FOLDER\n");
    return 2;
  }
  gFolder = argv[1];
  PngSeeds();
  JpegSeeds();
  return 0;
}
