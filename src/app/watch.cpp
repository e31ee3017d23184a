#include "app/watch.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "menu/check.h"
#include "menu/diagnostics.h"
#include "menu/focus.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "base/memory_budget.h"
#include "os/os.h"
#include "seams/seams.h"

namespace {

// As the checker writes them: one "file:line: severity: text" per line, so
// that an editor can jump to each.
void WriteDiagnostics(const TDiagnosticList& problems) {
  for (const TDiagnostic& d : problems.Items) std::fprintf(stderr, "%s\n", FormatDiagnostic(d).c_str());
  std::fflush(stderr);
}

}  // namespace

void TMenuWatch::Start() {
  files_.Reset(TakeFileStamps());
  ticks_ = 0;
}

void TMenuWatch::Start(std::string folder, TEnterFolder enter) {
  Start();
  folder_ = std::move(folder);
  enter_ = std::move(enter);
}

bool TMenuWatch::FolderReplaced() const {
  if (folder_.empty() || !enter_) return false;
  const TFileInfo named = OsFileInfo(folder_);
  // Between the two steps of a swap the name may name nothing for a moment:
  // the next poll looks again.
  if (named.Kind != TFileKind::Folder) return false;
  // The current folder is the one entered, even once it is renamed away or
  // removed.
  const TFileInfo current = OsFileInfo(".");
  return named.Device != current.Device || named.Inode != current.Inode;
}

bool TMenuWatch::Tick() {
  if (++ticks_ < kTicksPerPoll) return false;
  ticks_ = 0;
  return PollNow();
}

bool TMenuWatch::PollNow() {
  // Never inside a wait, nor once the run is ending.
  if (RunState != kRunMenu) return false;
  if (FolderReplaced()) {
    if (!enter_(folder_)) return false;
    WriteStderrLine(folder_ + " names another folder now: loading it");
  } else if (!files_.Changed()) {
    return false;
  }
  return Reload();
}

bool TMenuWatch::Reload() {
  // The menus on screen stay loaded until the new ones are complete, so both
  // count against the budget.
  const uint64_t before = MemoryCharged();
  TMenuSet set;
  TDiagnosticList problems;
  TakeFileStamps();
  LoadMenuSet(set, &problems);
  const std::vector<TFileStamp> opened = TakeFileStamps();
  const uint64_t loaded = MemoryCharged() - before;
  ClearMemoryCharges();

  // From now on: the files this load opened, as it read them, and those of
  // the menus on screen as they are now (a failed load may not have reached
  // them), so that only a further change counts.
  std::vector<TFileStamp> watched = opened;
  std::unordered_set<std::string> seen;
  for (const TFileStamp& s : opened) seen.insert(s.Path);
  for (const TFileStamp& s : files_.Stamps()) {
    if (seen.insert(s.Path).second) watched.push_back(StampFile(s.Path));
  }

  SortByPlace(problems.Items, set);
  if (problems.HasErrors() || set.Menus.empty()) {
    ChargeMemory(before);
    files_.Reset(watched);
    if (!problems.HasErrors()) problems.Report({set.ScriptFile, 0, TSeverity::Error, NoMenuMessage(set.ScriptFile)});
    WriteDiagnostics(problems);
    WriteStderrLine("the menus were not reloaded: the last good ones stay on screen");
    return false;
  }

  // The menu on screen and the way back carry over by name; a name the new
  // set lacks gives the main menu, the way back a start leaves.
  const int32_t shown = SameMenuIn(Menus, CurrentMenu, set.Menus);
  const int32_t back = SameMenuIn(Menus, LastMenu, set.Menus);
  UseMenuSet(std::move(set));
  ChargeMemory(loaded);
  files_.Reset(opened);
  if (shown >= 0) CurrentMenu = shown;
  LastMenu = back >= 0 ? back : MainMenuIndex;
  FocusedWidget = -1;
  WriteDiagnostics(problems);
  WriteStderrLine("menus reloaded");
  return true;
}
