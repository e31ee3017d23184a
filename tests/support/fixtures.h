// Small helpers for tests that need files on disk: a scratch folder that is
// also the current directory while it lives, writers for data files and
// 24-bit bitmaps, and readers of what came back (CR LF lines, the message of
// a failed call). They need nothing of the program but its image writer, so
// the tests that run the real binary use them too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Creates a fresh folder, makes it the current directory, and on destruction
// returns to the previous directory and removes the folder with its contents.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The folder's absolute host path.
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  std::string previous_;
};

// Writes bytes to a host path (relative to the current directory unless
// absolute), creating missing parent folders.
void WriteFile(const std::string& name, const std::string& bytes);

// Writes a valid uncompressed 24-bit BMP of w x h pixels (WriteBmp),
// creating missing parent folders. Pixels are 0x00RRGGBB, as in TBitmap;
// pixel(x, y) gives the pixel at column x of row y, row 0 at the top.
using TPixelFn = std::function<uint32_t(int x, int y)>;
void WriteBmp24(const std::string& name, int w, int h, const TPixelFn& pixel);
void WriteBmp24(const std::string& name, int w, int h, uint32_t color);

// Writes a short, silent mono 16-bit PCM WAV file: music any audio library
// can open.
void WriteSilentWav(const std::string& name);

// The lines of CR LF text, without their ends; text after the last CR LF is
// no line.
std::vector<std::string> CrLfLines(const std::string& bytes);

// The message a call ends with, or "" when it succeeds.
std::string MessageOf(const std::function<void()>& call);
