// Opening the data files that the menu set names: the whole file as bytes,
// with the messages a user of the menu set needs when it cannot be read.
// Only regular files are read (a FIFO or a device is a file that cannot be
// opened), never more than their size, and every read is charged to the
// load's memory budget first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "formats/bitmap.h"
#include "formats/image_reader.h"

// Throws "File not found", "Invalid filename" (the folder is missing),
// "File access denied" (also for anything that is not a regular file) or
// "I/O error %d"; past the memory budget, the message names nameAsWritten
// (the host path when that is empty).
std::string ReadDataFile(const std::string& hostPath, const std::string& nameAsWritten = "");

// The same for a file that may be left out: nullopt when the path names
// nothing or something that is not a regular file.
std::optional<std::string> ReadOptionalDataFile(const std::string& hostPath,
                                                const std::string& nameAsWritten);

// Decoded images of one load. Images never change once loaded, so widgets
// that name the same file share one: the file is known by device and inode,
// whatever the spelling ("./back.bmp", "BACK.BMP", a hard link), and by the
// decoder its name chose; names met before skip even the lookup.
struct TBitmapCache {
  using TFileKey = std::pair<std::pair<uint64_t, uint64_t>, TImageKind>;
  std::unordered_map<std::string, TBitmapPtr> ByName;  // as written in the data
  std::map<TFileKey, TBitmapPtr> ByFile;
};

// Loads an image named in the data (Windows-style name, mapped to the host),
// from the cache when given one that holds it: a BMP, or a PNG or JPEG when
// the name says so (ImageKindOfName).
// Throws "Cannot open file %s" with the name as written, "Bitmap image is not
// valid", or the memory budget's message naming the file.
TBitmapPtr LoadBitmapFile(const std::string& nameAsWritten, TBitmapCache* cache = nullptr);
