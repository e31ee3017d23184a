// Shared by the fuzz targets: a scratch folder per process and small files
// written into it, so that readers which take a path see only fuzz input.
#pragma once

#include <string>

// The demo menu set of the build, whose files seed several targets.
const std::string& DemoFolder();

// A fresh folder under $TMPDIR (or /tmp), removed when the process exits.
const std::string& ScratchFolder();

void WriteBytes(const std::string& path, const std::string& bytes);

// A valid 2 x 2 24-bit bitmap file.
std::string TinyBmp();

// Writes TinyBmp() under every name that a BMP of the demo set has, so that
// a script derived from the demo finds its images without decoding large ones.
void WriteDemoImageStandIns(const std::string& folder);

// Starts one input: nothing charged to the load-time memory budget, which is
// kept small (256 MiB) so that a run is spent on parsing rather than on
// filling giant images that a few bytes may legitimately describe. Past the
// budget a reader throws std::bad_alloc, which the program turns into a
// message naming the file: an ordinary outcome here.
void BeginInput();
