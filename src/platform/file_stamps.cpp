/*
 * Records what files looked like when they were used, so that a later look can tell whether one
 * has changed. Stamps gather in one mutex-guarded list until TakeFileStamps empties it; a
 * TFileWatch given them stats each path again and compares.
 */
#include "platform/file_stamps.h"

#include <sys/stat.h>

#include <mutex>
#include <utility>
#include <unordered_set>

namespace {

std::mutex gMutex;
std::vector<TFileStamp> gRecorded;

}  // namespace

TFileStamp StampFile(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    TFileStamp missing;
    missing.Path = path;
    return missing;
  }
  return StampFromStat(path, st);
}

TFileStamp StampFromStat(const std::string& path, const struct stat& st) {
  TFileStamp stamp;
  stamp.Path = path;
  stamp.Exists = true;
  stamp.Device = static_cast<uint64_t>(st.st_dev);
  stamp.Inode = static_cast<uint64_t>(st.st_ino);
  stamp.Size = static_cast<uint64_t>(st.st_size);
  stamp.Modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  // The status time also moves when a writer puts the old modification time back.
  stamp.StatusChanged = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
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

void TFileWatch::Reset(const std::vector<TFileStamp>& stamps) {
  stamps_.clear();
  Add(stamps);
}

void TFileWatch::Add(const std::vector<TFileStamp>& stamps) {
  std::unordered_set<std::string> known;
  for (const TFileStamp& s : stamps_) known.insert(s.Path);
  for (const TFileStamp& s : stamps) {
    // The first stamp of a path wins, so a file altered between two recorded uses still differs
    // from the one kept.
    if (known.insert(s.Path).second) stamps_.push_back(s);
  }
}

bool TFileWatch::Changed() const {
  for (const TFileStamp& s : stamps_) {
    if (StampFile(s.Path) != s) return true;
  }
  return false;
}
