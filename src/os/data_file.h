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
#include "os/file_stamps.h"

// Throws "File not found", "Invalid filename" (the folder is missing),
// "File access denied" (also for anything that is not a regular file) or
// "I/O error %d"; past the memory budget, the message names nameAsWritten
// (the host path when that is empty).
std::string ReadDataFile(const std::string& hostPath, const std::string& nameAsWritten = "");

// The same for a file that may be left out: nullopt when the path names
// nothing or something that is not a regular file.
std::optional<std::string> ReadOptionalDataFile(const std::string& hostPath,
                                                const std::string& nameAsWritten);

// A data file read to be written back: its bytes, and the file as it was
// just before the read, so that the write can tell it was changed since.
struct TStampedFile {
  std::string Bytes;
  TFileStamp Stamp;
};
// Reads as ReadDataFile does, with the same messages.
TStampedFile ReadDataFileForEdit(const std::string& hostPath, const std::string& nameAsWritten = "");

// Replaces the file a stamp was taken of with bytes, atomically, keeping its
// mode, owner and the links that lead to it (OsReplaceFile). A file that
// changed on disk since the stamp is left as it is: throws "<path> was
// changed on disk since it was read: it is left as it is"; a failed write
// throws "Unable to write to <path>" with the system's reason. Returns the
// stamp of the file written, for the next write.
TFileStamp ReplaceDataFile(const TFileStamp& asRead, const std::string& bytes);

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
