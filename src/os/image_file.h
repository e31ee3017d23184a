// Image files: encoded by formats/image_encode.h, written through a temporary
// file beside the target that is renamed over it, so a failed write never
// leaves half a file.
#pragma once

#include <string>

#include "formats/bitmap.h"
#include "formats/image_encode.h"

// Throw EError("Cannot write <path>: <reason>") when the file cannot be
// written, and whatever the encoder throws.
void WriteBmp(const std::string& path, const TBitmap& image);
void WritePng(const std::string& path, const TBitmap& image);
