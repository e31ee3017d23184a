// Opening the data files that the menu set names: the whole file as bytes,
// with the messages a user of the menu set needs when it cannot be read.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/bitmap.h"

// Throws "File not found", "Invalid filename" (the folder is missing),
// "File access denied" or "I/O error %d".
std::string ReadDataFile(const std::string& hostPath);

bool IsRegularFile(const std::string& hostPath);

// Decoded images by host path. Images never change once loaded, so widgets
// that name the same file can share one.
using TBitmapCache = std::unordered_map<std::string, TBitmapPtr>;

// Loads a BMP named in the data (Windows-style name, mapped to the host),
// from the cache when given one that holds it.
// Throws "Cannot open file %s" with the name as written, or
// "Bitmap image is not valid".
TBitmapPtr LoadBitmapFile(const std::string& nameAsWritten, TBitmapCache* cache = nullptr);
