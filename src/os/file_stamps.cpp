/*
 * Turns file metadata into stamps and compares them with the disk later. Recorded stamps gather in
 * one mutex-guarded list until taken. A watch keeps its own copies, without a lock.
 */
#include "os/file_stamps.h"

#include "os/os.h"

#include <mutex>
#include <utility>
#include <unordered_set>

namespace {

std::mutex gMutex;
std::vector<TFileStamp> gRecorded;

}  // namespace

TFileStamp StampFile(const std::string& path) { return StampFromInfo(path, OsFileInfo(path)); }

bool ChangedSince(const TFileStamp& stamp) { return StampFile(stamp.Path) != stamp; }

TFileStamp StampFromInfo(const std::string& path, const TFileInfo& info) {
  TFileStamp stamp;
  stamp.Path = path;
  // An absent file keeps only its path, so two looks at it compare equal and its creation counts
  // as a change.
  if (info.Kind == TFileKind::Missing) return stamp;
  stamp.Exists = true;
  stamp.Device = info.Device;
  stamp.Inode = info.Inode;
  stamp.Size = info.Size;
  stamp.Modified = info.Modified;
  stamp.StatusChanged = info.StatusChanged;
  return stamp;
}

void RecordFileStamp(TFileStamp stamp) {
  const std::lock_guard lock(gMutex);
  gRecorded.push_back(std::move(stamp));
}

std::vector<TFileStamp> TakeFileStamps() {
  const std::lock_guard lock(gMutex);
  return std::exchange(gRecorded, {});
}

size_t PendingFileStamps() {
  const std::lock_guard lock(gMutex);
  return gRecorded.size();
}

void TFileWatch::Reset(const std::vector<TFileStamp>& stamps) {
  stamps_.clear();
  Add(stamps);
}

void TFileWatch::Add(const std::vector<TFileStamp>& stamps) {
  std::unordered_set<std::string> known;
  for (const TFileStamp& s : stamps_) known.insert(s.Path);
  for (const TFileStamp& s : stamps) {
    // A later stamp of a known path is dropped, so a change between the two still shows against
    // the older one.
    if (known.insert(s.Path).second) stamps_.push_back(s);
  }
}

bool TFileWatch::Changed() const {
  for (const TFileStamp& s : stamps_) {
    if (ChangedSince(s)) return true;
  }
  return false;
}
