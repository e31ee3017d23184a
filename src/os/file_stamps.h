// What the files of a menu set were like when a load opened them, so that a
// watcher can tell, by polling, that one was written, replaced, created or
// removed since: no notification interface of one system is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TFileStamp {
  std::string Path;  // as the load opened it
  bool Exists = false;
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t Modified = 0, StatusChanged = 0;  // nanoseconds

  bool operator==(const TFileStamp&) const = default;
};

struct TFileInfo;

// The file as it is now.
TFileStamp StampFile(const std::string& path);
// The file as a look at it (or at its open handle) saw it.
TFileStamp StampFromInfo(const std::string& path, const TFileInfo& info);
// Whether the file at the stamp's path is no longer what the stamp saw:
// written, replaced, created or removed since.
bool ChangedSince(const TFileStamp& stamp);

// Every data file opened, or looked for and not found, is recorded with what
// the open saw. Safe from any thread.
void RecordFileStamp(TFileStamp stamp);
// The stamps recorded since the last call, in order; the record starts empty.
std::vector<TFileStamp> TakeFileStamps();
// How many stamps are recorded and not taken yet.
size_t PendingFileStamps();

// A set of files to poll.
class TFileWatch {
public:
  // Watches these files from the state given (one stamp per path: the first).
  void Reset(const std::vector<TFileStamp>& stamps);
  // Adds files not watched yet.
  void Add(const std::vector<TFileStamp>& stamps);
  // Whether any watched file differs now from its stamp.
  bool Changed() const;
  const std::vector<TFileStamp>& Stamps() const { return stamps_; }

private:
  std::vector<TFileStamp> stamps_;
};
