// The session keeps the model and the files in step: every change is made
// to both, and a state of undo is both (the files' bytes and the menus'
// widgets), so that undo and redo restore exactly what was, whatever the
// change. Widgets of a menu are its script records first, then its
// text-widget file's, as the loaders append them.
#include "editor/edit_session.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <utility>

#include "base/errors.h"
#include "editor/new_set.h"
#include "base/memory_budget.h"
#include "engine/config.h"
#include "menu/check.h"
#include "menu/loaders.h"
#include "menu/renderer.h"
#include "os/data_file.h"
#include "os/file_stamps.h"
#include "os/os.h"
#include "os/paths.h"
#include "seams/seams.h"

namespace {

// Edits a menu set that is held twice, as loaded menus and as the bytes of its files. Input ends
// in Apply, which runs a change on both, redraws the shown menu's captions, keeps the state
// captured beforehand for undo and checks the set again; an exception brings that state back. File
// 0 is the script, and textFileOf_ gives each menu the index of its text-widget file, or -1. Drags
// and previews alter the model first and write the file bytes when they end. The disk is written
// by Save alone.
TEditedFile OpenFile(TMenuFileKind kind, const std::string& hostPath) {
  TMenuFileOnDisk disk = ReadMenuFile(kind, hostPath);
  std::string bytes = disk.Edit.Bytes();
  return TEditedFile{hostPath, ShownPath(hostPath), std::move(disk), std::move(bytes)};
}

}  // namespace

TEditorSession::TEditorSession(std::vector<TMenus>& menus, int32_t startMenu, int32_t menuWidth,
                               int32_t menuHeight)
    : menus_(menus), menuWidth_(menuWidth), menuHeight_(menuHeight) {
  OpenFiles();
  GoToMenu(startMenu);
}

// Widget indexes are turned into record indexes by counting, so the files must hold as many menus
// and widgets as the model. A mismatch throws here, before an edit could reach the wrong record.
void TEditorSession::OpenFiles() {
  files_.clear();
  textFileOf_.clear();
  files_.push_back(OpenFile(TMenuFileKind::Script, MapDataPath(Config.MenuFileName)));
  if (static_cast<size_t>(files_[0].Disk.Edit.MenuCount()) != menus_.size())
    throw EError("the menu script " + files_[0].Shown + " no longer holds the menus that were loaded");
  for (size_t m = 0; m < menus_.size(); ++m) {
    int32_t text = -1;
    const std::string host = MapDataPath(TextWidgetFileName(Config.MenuFileName, menus_[m].Name));
    if (OsIsRegularFile(host)) {
      const auto same = std::find_if(files_.begin(), files_.end(),
                                     [&](const TEditedFile& f) { return f.HostPath == host; });
      // When no open file matches, same is end(), and the distance is the index the push below
      // gives the new file. It has to be worked out before that push, which can invalidate the
      // iterator.
      text = static_cast<int32_t>(same - files_.begin());
      if (same == files_.end()) files_.push_back(OpenFile(TMenuFileKind::TextWidgets, host));
    }
    textFileOf_.push_back(text);
    const int32_t count = files_[0].Disk.Edit.WidgetCount(static_cast<int32_t>(m)) +
                          (text >= 0 ? files_[static_cast<size_t>(text)].Disk.Edit.WidgetCount(0) : 0);
    if (static_cast<size_t>(count) != menus_[m].Widgets.size())
      throw EError("the menu '" + menus_[m].Name + "' was loaded with " + std::to_string(menus_[m].Widgets.size()) +
                   " widgets, but its files now hold " + std::to_string(count));
  }
}

bool TEditorSession::Reload() {
  // The set as it is on disk, loaded whole before anything is let go.
  const uint64_t before = MemoryCharged();
  TMenuSet set;
  try {
    LoadMenuSet(set);
  } catch (const std::exception& e) {
    // What the failed load charged is dropped and the charge of the set still in use put back.
    ClearMemoryCharges();
    ChargeMemory(before);
    Tell(e.what());
    return false;
  }
  const uint64_t loaded = MemoryCharged() - before;
  const std::string shown = menus_[static_cast<size_t>(menu_)].Name;
  // OpenFiles works on the members themselves, so the old menus, files and mapping are kept aside
  // together. If it throws, all three go back and their indexes still agree.
  std::vector<TMenus> was = std::move(menus_);
  std::vector<TEditedFile> wasFiles = std::move(files_);
  std::vector<int32_t> wasTextFiles = std::move(textFileOf_);
  menus_ = std::move(set.Menus);
  try {
    OpenFiles();
  } catch (const std::exception& e) {
    menus_ = std::move(was);
    files_ = std::move(wasFiles);
    textFileOf_ = std::move(wasTextFiles);
    ClearMemoryCharges();
    ChargeMemory(before);
    Tell(e.what());
    return false;
  }
  ClearMemoryCharges();
  ChargeMemory(loaded);
  // The history and the begun files describe the set that was just replaced. Restoring one of
  // those states would put the old bytes over the newly loaded files.
  undo_.clear();
  redo_.clear();
  begun_.clear();
  saveRefused_ = false;
  // The shown menu is found again by name, as its index may have changed; a negative result, for a
  // name that is gone, becomes menu 0.
  GoToMenu(std::max(0, FindMenu(menus_, shown)));
  ForgetRenderedFrame();
  Check();
  Tell("Reloaded the menu set from disk");
  return true;
}

TEditorSession::~TEditorSession() = default;

// ---- where things are

int32_t TEditorSession::ScriptWidgetCount(int32_t menu) const {
  return files_[0].Disk.Edit.WidgetCount(menu);
}

// With 5 script widgets in the shown menu, widget 7 is record 2 of its text-widget file, where the
// menu index is 0 because such a file serves one menu. An index past the script's widgets needs a
// text file to be there, which the count check in OpenFiles ensures at the start.
TRecordPlace TEditorSession::RecordOf(int32_t widget) const {
  const int32_t inScript = ScriptWidgetCount(menu_);
  if (widget < inScript) return {0, menu_, widget};
  return {static_cast<size_t>(textFileOf_[static_cast<size_t>(menu_)]), 0, widget - inScript};
}

TMenuFileEdit& TEditorSession::EditOf(const TRecordPlace& place) { return files_[place.File].Disk.Edit; }

TFieldPlace TEditorSession::Place(int32_t widget, TMenuField field) const {
  const TRecordPlace place = RecordOf(widget);
  return files_[place.File].Disk.Edit.Place(field, place.Menu, place.Widget);
}

TEditRect TEditorSession::RectOf(int32_t widget) const {
  const TMenuWidget& w = menus_[static_cast<size_t>(menu_)].Widgets[static_cast<size_t>(widget)];
  return {w.X, w.Y, w.Width, w.Height};
}

// The pointer goes into the menu's widget list. Inserting, erasing, redrawing captions or
// restoring a state can leave it dangling, so it must be fetched again after those.
TMenuWidget* TEditorSession::SelectedWidget() {
  if (selected_ < 0) return nullptr;
  return &menus_[static_cast<size_t>(menu_)].Widgets[static_cast<size_t>(selected_)];
}

int32_t TEditorSession::WidgetAt(int32_t x, int32_t y, bool beneath) const {
  // Topmost first: the last drawn is the one a click meets.
  std::vector<int32_t> under;
  const auto& widgets = menus_[static_cast<size_t>(menu_)].Widgets;
  for (size_t i = widgets.size(); i-- > 0;)
    if (RectOf(static_cast<int32_t>(i)).Contains(x, y)) under.push_back(static_cast<int32_t>(i));
  if (under.empty()) return -1;
  if (beneath) {
    const auto at = std::find(under.begin(), under.end(), selected_);
    // Steps down through the pile and wraps to the top: with widgets 6, 4 and 1 under the point, a
    // selected 4 gives 1 and a selected 1 gives 6.
    if (at != under.end()) return *(at + 1 == under.end() ? under.begin() : at + 1);
  }
  return under.front();
}

// ---- navigation

void TEditorSession::GoToMenu(int32_t menu) {
  if (menus_.empty()) return;
  const auto count = static_cast<int32_t>(menus_.size());
  // Wraps both ways: of 3 menus, -1 becomes (-1 + 3) % 3 = 2 and 3 becomes 0. The added count is
  // needed because % keeps the sign of a negative number.
  menu_ = ((menu % count) + count) % count;
  selected_ = -1;
  drag_.reset();
  guides_ = {};
}

void TEditorSession::Select(int32_t widget) {
  const auto count = static_cast<int32_t>(menus_[static_cast<size_t>(menu_)].Widgets.size());
  // An index out of range means no selection. Callers rely on this: deleting the last remaining
  // widget passes -1.
  selected_ = widget >= 0 && widget < count ? widget : -1;
}

// ---- input

void TEditorSession::PointerDown(int32_t x, int32_t y, TEditModifiers mods) {
  if (closeAsked_) return;
  uint8_t edges = kNoEdge;
  std::optional<uint8_t> handle;
  // The selected widget's handles come before the widgets under the pointer, since they reach past
  // its rectangle and may lie over a neighbour. Alt skips them, so that a press can pick what is
  // beneath.
  if (selected_ >= 0 && !mods.Alt) handle = HandleAt(RectOf(selected_), x, y, HandleReach);
  if (handle) {
    edges = *handle;
  } else {
    selected_ = WidgetAt(x, y, mods.Alt);
    if (selected_ < 0) return;
  }
  std::vector<TEditRect> others;
  for (size_t i = 0; i < menus_[static_cast<size_t>(menu_)].Widgets.size(); ++i)
    if (static_cast<int32_t>(i) != selected_) others.push_back(RectOf(static_cast<int32_t>(i)));
  // The state is captured at the press, while the model and the files still agree. PointerMove
  // alters only the model, so a capture made at release would already hold the moved rectangle.
  drag_ = TDrag{edges, x, y, RectOf(selected_), Capture(), SnapLinesOf(others, menuWidth_, menuHeight_)};
}

void TEditorSession::PointerMove(int32_t x, int32_t y, TEditModifiers mods) {
  if (!drag_) return;
  // Measured from the rectangle at the press, not from the last move, so snapping does not add up
  // and a widget can be pulled off a line again.
  TEditRect r = Dragged(drag_->Start, drag_->Edges, x - drag_->StartX, y - drag_->StartY);
  if (mods.Alt)
    guides_ = {};
  else
    r = Snapped(r, drag_->Edges, drag_->Lines, guides_);
  TMenuWidget& w = *SelectedWidget();
  w.X = r.X;
  w.Y = r.Y;
  w.Width = r.Width;
  w.Height = r.Height;
}

void TEditorSession::PointerUp(int32_t x, int32_t y, TEditModifiers mods) {
  if (!drag_) return;
  // The release point may differ from that of the last move, so it is applied like one more move.
  PointerMove(x, y, mods);
  TDrag drag = std::move(*drag_);
  drag_.reset();
  guides_ = {};
  // The model already holds the new rectangle, so the change only has to write it to the file. A
  // click that moved nothing adds no undo step.
  if (RectOf(selected_) != drag.Start) Apply(std::move(drag.Before), [&] { WriteRect(selected_, drag.Start); });
}

void TEditorSession::Key(TEditKey key, TEditModifiers mods) {
  // During a drag the keys are ignored, because they could change the selection, the menu or the
  // widget list the drag refers to.
  if (closeAsked_ || drag_) return;
  const auto count = static_cast<int32_t>(menus_[static_cast<size_t>(menu_)].Widgets.size());
  switch (key) {
    case TEditKey::Tab:
      if (count == 0) return;
      // Going back adds count - 1 instead of taking 1 away, so the remainder is never negative: of
      // 4 widgets, 0 goes to (0 + 3) % 4 = 3.
      if (selected_ < 0)
        selected_ = mods.Shift ? count - 1 : 0;
      else
        selected_ = (selected_ + (mods.Shift ? count - 1 : 1)) % count;
      return;
    case TEditKey::Up:
    case TEditKey::Down:
      // Up raises the widget: a later place in the list is drawn later and so lies on top.
      if (mods.Alt) {
        (void)ReorderSelected(key == TEditKey::Up ? 1 : -1);
        return;
      }
      Nudge(key, mods);
      return;
    case TEditKey::Left:
    case TEditKey::Right: Nudge(key, mods); return;
    case TEditKey::PageUp: GoToMenu(menu_ - 1); return;
    case TEditKey::PageDown: GoToMenu(menu_ + 1); return;
    case TEditKey::Escape: selected_ = -1; return;
    case TEditKey::Delete: (void)DeleteSelected(); return;
    case TEditKey::Insert: (void)AddWidget(NewKind); return;
    case TEditKey::Z:
      if (mods.Ctrl) (void)(mods.Shift ? Redo() : Undo());
      return;
    case TEditKey::Y:
      if (mods.Ctrl) (void)Redo();
      return;
    case TEditKey::S:
      if (mods.Ctrl) (void)Save();
      return;
    case TEditKey::D:
      if (mods.Ctrl) (void)DuplicateSelected();
      return;
    case TEditKey::M:
      if (mods.Ctrl) (void)AddMenu();
      return;
  }
}

void TEditorSession::Nudge(TEditKey key, TEditModifiers mods) {
  if (selected_ < 0) return;
  const int32_t step = mods.Shift ? 10 : 1;
  const int32_t dx = key == TEditKey::Left ? -step : key == TEditKey::Right ? step : 0;
  const int32_t dy = key == TEditKey::Up ? -step : key == TEditKey::Down ? step : 0;
  TEditRect r = RectOf(selected_);
  // With Ctrl the right and bottom edges move while the position stays. At width 1, Left leaves
  // the rectangle as it was, and SetRect then records nothing.
  if (mods.Ctrl) {
    r.Width = std::max(1, r.Width + dx);
    r.Height = std::max(1, r.Height + dy);
  } else {
    r.X += dx;
    r.Y += dy;
  }
  (void)SetRect(r);
}

// ---- changes

TEditorSession::TState TEditorSession::Capture() const {
  // Paths and Bytes follow the order of files_, the script first. Restore matches them by index,
  // so that order must not change while a state is kept.
  TState state;
  for (const TEditedFile& f : files_) {
    state.Paths.push_back(f.HostPath);
    state.Bytes.push_back(f.Disk.Edit.Bytes());
  }
  state.Menus = menus_;
  state.Menu = menu_;
  state.Selected = selected_;
  return state;
}

void TEditorSession::Restore(const TState& state) {
  // Files are only ever added last: text-widget files begun here, which a
  // state from before they were begun does not hold.
  if (files_.size() > state.Bytes.size())
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(state.Bytes.size()), files_.end());
  for (size_t i = 0; i < state.Bytes.size(); ++i) {
    // A redo brings back a file that an undo had taken out. Its stamp and saved bytes come from
    // the begun record: if it was never written, the saved bytes are empty and the file counts as
    // unsaved.
    if (i == files_.size()) {
      const TBegun& begun = BegunFile(state.Paths[i]);
      files_.push_back(TEditedFile{
          state.Paths[i], ShownPath(state.Paths[i]),
          TMenuFileOnDisk{TMenuFileEdit(TMenuFileKind::TextWidgets, state.Bytes[i], state.Paths[i]),
                          begun.Written.value_or(begun.Before)},
          begun.Written ? begun.WrittenBytes : ""});
      continue;
    }
    TMenuFileEdit& edit = files_[i].Disk.Edit;
    // Only the edit is replaced. The stamp and SavedBytes stay those of the disk, so undoing past
    // a save makes the file unsaved again.
    if (edit.Bytes() != state.Bytes[i]) edit = TMenuFileEdit(edit.Kind(), state.Bytes[i], files_[i].HostPath);
  }
  menus_ = state.Menus;
  // Needs both the files and the menus restored, since it matches menu names to the paths of the
  // files held.
  FindTextFiles();
  // Set before Select, which checks the index against the widgets of the shown menu.
  menu_ = state.Menu;
  Select(state.Selected);
  // The widgets' record of what was drawn came back with them.
  ForgetRenderedFrame();
}

// Runs one change as a single undo step. The state passed in must date from before any change to
// the model, including what a drag or preview has already shown, because a throw from the change
// or from the caption redraw goes back to it.
template <typename Change>
bool TEditorSession::Apply(TState before, Change change) {
  try {
    change();
    RedrawCaptions();
  } catch (const std::exception& e) {
    Restore(before);
    Tell(e.what());
    return false;
  }
  // Only a change that succeeded enters the history. It also clears redo_, whose states followed
  // from the one just left.
  undo_.push_back(std::move(before));
  redo_.clear();
  ForgetRenderedFrame();
  Check();
  return true;
}

void TEditorSession::RedrawCaptions() {
  const int32_t file = textFileOf_[static_cast<size_t>(menu_)];
  if (file < 0) return;
  TMenus& menu = menus_[static_cast<size_t>(menu_)];
  // Cuts the menu down to its script widgets, and the loader then adds the captions from the
  // file's bytes. A caption edit therefore has to reach those bytes, as one made only in the model
  // is lost here. With 5 script widgets and 3 captions, the list goes from 8 to 5 and back to 8.
  menu.Widgets.resize(static_cast<size_t>(ScriptWidgetCount(menu_)));
  // The captions drawn before are let go as these are drawn.
  const uint64_t charged = MemoryCharged();
  try {
    LoadTextWidgetsFromBytes(menu, files_[static_cast<size_t>(file)].Disk.Edit.Bytes(),
                             files_[static_cast<size_t>(file)].HostPath);
  } catch (...) {
    ClearMemoryCharges();
    ChargeMemory(charged);
    throw;
  }
  // The charge returns to its earlier value, on success as on failure. Otherwise each edit would
  // add its captions again and a long session would run out of budget.
  ClearMemoryCharges();
  ChargeMemory(charged);
}

void TEditorSession::UseChecker(TMediaProbe* probe) {
  probe_ = probe;
  Check();
}

void TEditorSession::Check() {
  if (!probe_) return;
  // The set as the files now describe it: the script's widgets as the model
  // holds them, placed at the lines of their records, and each menu's
  // captions read again from their file's bytes.
  TMenuSet set;
  set.ScriptFile = files_[0].HostPath;
  // This set is put together by hand instead of by LoadMenuSet, so the marks that it is complete
  // are set here too.
  set.ScriptComplete = true;
  const TMenuFileEdit& script = files_[0].Disk.Edit;
  TDiagnosticList found;
  const uint64_t charged = MemoryCharged();
  for (size_t m = 0; m < menus_.size(); ++m) {
    const auto index = static_cast<int32_t>(m);
    // A copy, because its captions are cut off and read anew below while the menus on screen stay
    // as they are.
    TMenus menu = menus_[m];
    const int32_t inScript = script.WidgetCount(index);
    menu.Widgets.resize(static_cast<size_t>(inScript));
    TMenuSource& source = set.Sources.emplace_back();
    source.NameLine = script.Place(TMenuField::Name, index).Line;
    source.EnterCommandLine = script.Place(TMenuField::EnterCommand, index).Line;
    source.CountLine = script.Place(TMenuField::WidgetCount, index).Line;
    for (int32_t w = 0; w < inScript; ++w) {
      const auto line = [&](TMenuField field) { return script.Place(field, index, w).Line; };
      TWidgetSource& ws = source.Widgets.emplace_back();
      ws.KindLine = line(TMenuField::Kind);
      ws.RectLine = line(TMenuField::X);
      ws.NormalLine = line(TMenuField::Normal);
      ws.HoverLine = line(TMenuField::Hover);
      ws.CommandLine = line(TMenuField::Command);
      ws.HotKeyLine = line(TMenuField::HotKey);
    }
    if (const int32_t text = textFileOf_[m]; text >= 0) {
      const TEditedFile& file = files_[static_cast<size_t>(text)];
      source.TextFile = file.HostPath;
      try {
        LoadTextWidgetsFromBytes(menu, file.Disk.Edit.Bytes(), file.HostPath, &source.Widgets, &found);
      } catch (const ELocatedError& e) {
        // A located error becomes one more diagnostic, and the remaining menus are still checked.
        // Other exceptions are not caught here.
        ReportLoadError(found, e);
      }
    }
    source.Complete = true;
    if (menu.Name == "MainMenu") set.MainMenuIndex = index;
    set.Menus.push_back(std::move(menu));
  }
  WarnAboutMenuSet(set, menuWidth_, menuHeight_, *probe_, found);
  SortByPlace(found.Items, set);
  // The captions read for this check go away with the local set, so their charge is taken back.
  ClearMemoryCharges();
  ChargeMemory(charged);
  // What the panel newly shows goes to stderr too, as the checker writes it.
  for (const TDiagnostic& d : found.Items)
    if (std::find(diagnostics_.begin(), diagnostics_.end(), d) == diagnostics_.end())
      std::fprintf(stderr, "%s\n", FormatDiagnostic(d).c_str());
  std::fflush(stderr);
  diagnostics_ = std::move(found.Items);
}

// Gives the index of the widget a diagnostic belongs to, -1 when it concerns the shown menu but no
// widget of it, and -2 when it lies in another menu or file.
int32_t TEditorSession::ConcernOf(const TDiagnostic& d) const {
  // The shown menu's lines in the file the diagnostic names: from its first
  // line to the next menu's, in the script; the whole of its caption file.
  const TMenuFileEdit& script = files_[0].Disk.Edit;
  const int32_t text = textFileOf_[static_cast<size_t>(menu_)];
  const bool inScript = d.File == files_[0].HostPath;
  const bool inText = text >= 0 && d.File == files_[static_cast<size_t>(text)].HostPath;
  if (!inScript && !inText) return -2;
  if (inScript) {
    const int32_t first = script.Place(TMenuField::Name, menu_).Line;
    const bool last = menu_ + 1 >= script.MenuCount();
    const int32_t next = last ? INT32_MAX : script.Place(TMenuField::Name, menu_ + 1).Line;
    if (d.Line < first || d.Line >= next) return -2;
  }
  int32_t concern = -1;
  const auto count = static_cast<int32_t>(menus_[static_cast<size_t>(menu_)].Widgets.size());
  for (int32_t w = 0; w < count; ++w) {
    // Script widgets and captions have their lines in different files, so only the widgets of the
    // file named can be compared.
    if ((RecordOf(w).File == 0) != inScript) continue;
    if (Place(w, TMenuField::Kind).Line <= d.Line) concern = w;
  }
  return concern;
}

void TEditorSession::WriteRect(int32_t widget, const TEditRect& was) {
  const TRecordPlace place = RecordOf(widget);
  TMenuFileEdit& edit = EditOf(place);
  const TEditRect now = RectOf(widget);
  const auto set = [&](TMenuField field, int32_t value, int32_t old) {
    // Only the numbers that changed go to the file edit; the other fields are left alone.
    if (value != old) edit.SetNumber(field, place.Menu, place.Widget, value);
  };
  set(TMenuField::X, now.X, was.X);
  set(TMenuField::Y, now.Y, was.Y);
  set(TMenuField::Width, now.Width, was.Width);
  set(TMenuField::Height, now.Height, was.Height);
}

bool TEditorSession::SetRect(const TEditRect& rect) {
  (void)EndPreview();
  // Fetched after EndPreview, whose Apply may redraw the captions or restore a state and so
  // rebuild the widget list.
  TMenuWidget* w = SelectedWidget();
  if (!w || RectOf(selected_) == rect) return false;
  // Captured before the four assignments, as Apply requires. The old rectangle is kept apart, so
  // that WriteRect can tell which numbers changed.
  TState before = Capture();
  const TEditRect was = RectOf(selected_);
  w->X = rect.X;
  w->Y = rect.Y;
  w->Width = rect.Width;
  w->Height = rect.Height;
  return Apply(std::move(before), [&] { WriteRect(selected_, was); });
}

void TEditorSession::PreviewRect(const TEditRect& rect) {
  TMenuWidget* w = SelectedWidget();
  if (!w) return;
  // Only the first preview keeps the start rectangle and the state. Later ones reuse them, so a
  // whole run of previews becomes one undo step.
  if (!preview_) preview_.emplace(RectOf(selected_), Capture());
  w->X = rect.X;
  w->Y = rect.Y;
  w->Width = std::max(1, rect.Width);
  w->Height = std::max(1, rect.Height);
}

// Turns the previews shown so far into one undo step. The model already has the last rectangle, so
// only the file's numbers are written; a rectangle back at its start makes no step.
bool TEditorSession::EndPreview() {
  if (!preview_) return false;
  auto [start, before] = std::move(*preview_);
  preview_.reset();
  if (selected_ < 0 || RectOf(selected_) == start) return false;
  return Apply(std::move(before), [&] { WriteRect(selected_, start); });
}

bool TEditorSession::SetNumber(TMenuField field, int32_t value) {
  TMenuWidget* w = SelectedWidget();
  if (!w) return false;
  // The four sides go through SetRect, which ends a preview first and makes no undo step for an
  // unchanged value. The other fields are applied below.
  switch (field) {
    case TMenuField::X: return SetRect({value, w->Y, w->Width, w->Height});
    case TMenuField::Y: return SetRect({w->X, value, w->Width, w->Height});
    case TMenuField::Width: return SetRect({w->X, w->Y, value, w->Height});
    case TMenuField::Height: return SetRect({w->X, w->Y, w->Width, value});
    default: break;
  }
  const TRecordPlace place = RecordOf(selected_);
  return Apply(Capture(), [&] {
    EditOf(place).SetNumber(field, place.Menu, place.Widget, value);
    if (field == TMenuField::Tag) w->Tag = static_cast<uint8_t>(value);
    if (field == TMenuField::HotKey) w->HotKey = static_cast<uint8_t>(value);
    if (field == TMenuField::FrameDelay) w->FrameDelay = static_cast<uint8_t>(value);
  });
}

int32_t TEditorSession::Frames() const {
  if (selected_ < 0) return 0;
  const TMenuWidget& w = menus_[static_cast<size_t>(menu_)].Widgets[static_cast<size_t>(selected_)];
  // A count exists only when the width divides the strip evenly: a strip of 256 with a width of 64
  // has 4 frames, while a width of 60 gives 0.
  if (!CutIntoFrames(w.Kind) || !w.Normal || w.Width <= 0 || w.Normal->Width % w.Width != 0) return 0;
  return w.Normal->Width / w.Width;
}

bool TEditorSession::StepFrames(int32_t step) {
  const int32_t frames = Frames();
  if (frames == 0 || step == 0) return false;
  const int32_t strip = menus_[static_cast<size_t>(menu_)].Widgets[static_cast<size_t>(selected_)].Normal->Width;
  // Counts that do not divide the strip are passed over: a strip of 100 at 5 frames with step 1
  // skips 6 to 9 and stops at 10, a width of 10. Past 1 or the strip's width the search ends with
  // nothing changed.
  for (int32_t n = frames + step; n >= 1 && n <= strip; n += step) {
    if (strip % n != 0) continue;
    TEditRect rect = RectOf(selected_);
    rect.Width = strip / n;
    return SetRect(rect);
  }
  return false;
}

bool TEditorSession::SetText(TMenuField field, const std::string& text) {
  TMenuWidget* w = SelectedWidget();
  if (!w) return false;
  const TRecordPlace place = RecordOf(selected_);
  if (EditOf(place).Place(field, place.Menu, place.Widget).Text == text) return false;
  const bool image = EditOf(place).Kind() == TMenuFileKind::Script &&
                     (field == TMenuField::Normal || field == TMenuField::Hover);
  TBitmapPtr picture;
  // Loaded before Apply, so a picture that cannot be read changes neither model nor file and adds
  // no undo step; LoadImage has already told why.
  if (image && !(picture = LoadImage(text))) return false;
  return Apply(Capture(), [&] {
    EditOf(place).SetText(field, place.Menu, place.Widget, text);
    if (field == TMenuField::Normal && CutIntoFrames(w->Kind) && picture->Width > 0 &&
        (picture->Height != w->Height || w->Width <= 0 || picture->Width % w->Width != 0)) {
      // A strip the widget was not made for: it takes the size of a frame,
      // the strip's height and the widest width that divides the strip no
      // wider than half the menu; Frames steps on from there.
      const TEditRect was = RectOf(selected_);
      // For a strip of 512 in a menu 640 wide the limit is 320: the whole strip is too wide, and
      // two frames give 256.
      w->Width = FittingFrameWidth(picture->Width, std::max(1, menuWidth_ / 2));
      w->Height = picture->Height;
      WriteRect(selected_, was);
    }
    if (field == TMenuField::Command) w->Command = text;
    if (field == TMenuField::Kind) {
      w->Kind = KindOf(text);
      w->KindText = text;
      // Only a button's record has a hotkey line.
      if (w->Kind != TWidgetKind::Button) w->HotKey = 0;
    }
    if (field == TMenuField::Normal) w->Normal = picture;
    if (field == TMenuField::Hover) w->Hover = picture;
  });
}

TFieldPlace TEditorSession::MenuPlace(TMenuField field) const {
  return files_[0].Disk.Edit.Place(field, menu_);
}

bool TEditorSession::SetMenuText(TMenuField field, const std::string& text) {
  TMenuFileEdit& script = files_[0].Disk.Edit;
  if (script.Place(field, menu_).Text == text) return false;
  TMenus& menu = menus_[static_cast<size_t>(menu_)];
  if (field == TMenuField::Name) {
    if (textFileOf_[static_cast<size_t>(menu_)] >= 0) {
      Tell("The menu '" + menu.Name + "' keeps its name: its captions are found by it in " +
           files_[static_cast<size_t>(textFileOf_[static_cast<size_t>(menu_)])].Shown);
      return false;
    }
    const std::string taken = MapDataPath(TextWidgetFileName(Config.MenuFileName, text));
    if (OsExists(taken)) {
      Tell("No menu is named '" + text + "' here: " + ShownPath(taken) + " would become its captions");
      return false;
    }
  }
  // A check mark may be left out; a background may not.
  const bool mark = field == TMenuField::CheckOn || field == TMenuField::CheckOff;
  TBitmapPtr picture;
  // An emptied check mark skips the load and leaves picture null, which clears the mark's image
  // below.
  if ((field == TMenuField::Background || (mark && !text.empty())) && !(picture = LoadImage(text)))
    return false;
  return Apply(Capture(), [&] {
    if (field == TMenuField::Name) {
      script.RenameMenu(menu_, text);
      menu.Name = text;
      return;
    }
    // The -1 stands where a widget index would go, as these fields belong to the menu itself.
    script.SetText(field, menu_, -1, text);
    if (field == TMenuField::EnterCommand) menu.EnterCommand = text;
    if (field == TMenuField::Background) menu.Background = picture;
    if (field == TMenuField::CheckOn) {
      menu.CheckOn = picture;
      menu.CheckOnFile = text;
    }
    if (field == TMenuField::CheckOff) {
      menu.CheckOff = picture;
      menu.CheckOffFile = text;
    }
  });
}

bool TEditorSession::DeleteSelected() {
  if (selected_ < 0) return false;
  // Worked out before the change, because RecordOf counts the records in the script and the
  // deletion alters that count.
  const TRecordPlace place = RecordOf(selected_);
  const int32_t widget = selected_;
  const bool done = Apply(Capture(), [&] {
    EditOf(place).DeleteWidget(place.Menu, place.Widget);
    auto& widgets = menus_[static_cast<size_t>(menu_)].Widgets;
    widgets.erase(widgets.begin() + widget);
    // The selection passes to the widget that moved into the gap, or to the new last one: deleting
    // index 4 of 5 selects 3, and deleting the only widget selects none.
    Select(std::min<int32_t>(widget, static_cast<int32_t>(widgets.size()) - 1));
  });
  ForgetRenderedFrame();
  return done;
}

bool TEditorSession::AddWidget(TWidgetKind kind) {
  const char* word = KindName(kind);
  if (!word) return false;
  TScriptWidgetValues values;
  values.Kind = word;
  values.Width = 64;
  values.Height = 32;
  // The menu's background is the last resort. The pictures and size of a selected script widget
  // come first, then the first usable picture in the folder.
  values.Normal = values.Hover = MenuPlace(TMenuField::Background).Text;
  if (selected_ >= 0 && RecordOf(selected_).File == 0) {
    values.Normal = Place(selected_, TMenuField::Normal).Text;
    values.Hover = Place(selected_, TMenuField::Hover).Text;
    values.Width = RectOf(selected_).Width;
    values.Height = RectOf(selected_).Height;
  } else if (const auto first = FirstWidgetPicture()) {
    values.Normal = values.Hover = first->first;
    values.Width = FittingFrameWidth(first->second->Width, std::max(1, menuWidth_ / 2));
    values.Height = first->second->Height;
  }
  values.X = (menuWidth_ - values.Width) / 2;
  values.Y = (menuHeight_ - values.Height) / 2;
  const TBitmapPtr normal = LoadImage(values.Normal);
  // The hover picture is tried only once the normal one has loaded, so a null hover covers both
  // failures and a single message is shown.
  const TBitmapPtr hover = normal ? LoadImage(values.Hover) : nullptr;
  if (!hover) return false;
  // After the last script widget and before the captions, which keeps the order RecordOf relies
  // on.
  const int32_t at = ScriptWidgetCount(menu_);
  return Apply(Capture(), [&] {
    files_[0].Disk.Edit.AddScriptWidget(menu_, at, values);
    TMenuWidget w;
    w.Kind = kind;
    w.KindText = word;
    w.X = values.X;
    w.Y = values.Y;
    w.Width = values.Width;
    w.Height = values.Height;
    w.Normal = normal;
    w.Hover = hover;
    w.FrameDelay = static_cast<uint8_t>(values.FrameDelay);
    auto& widgets = menus_[static_cast<size_t>(menu_)].Widgets;
    widgets.insert(widgets.begin() + at, std::move(w));
    selected_ = at;
  });
}

TEditorSession::TBegun& TEditorSession::BegunFile(const std::string& hostPath) {
  const auto found =
      std::find_if(begun_.begin(), begun_.end(), [&](const TBegun& b) { return b.HostPath == hostPath; });
  if (found != begun_.end()) return *found;
  // Stamps the path when the session first meets it, before Save writes it. Later calls return the
  // same record, so this first stamp survives undo and redo.
  return begun_.emplace_back(TBegun{hostPath, StampFile(hostPath), std::nullopt, ""});
}

void TEditorSession::FindTextFiles() {
  textFileOf_.assign(menus_.size(), -1);
  for (size_t m = 0; m < menus_.size(); ++m) {
    const std::string host = MapDataPath(TextWidgetFileName(Config.MenuFileName, menus_[m].Name));
    // Starts at 1, as file 0 is the script. Unlike OpenFiles it looks only at the files held, so a
    // text file that an undo took out stays unmapped even if it is on disk.
    for (size_t f = 1; f < files_.size(); ++f)
      if (files_[f].HostPath == host) textFileOf_[m] = static_cast<int32_t>(f);
  }
}

bool TEditorSession::AddCaption() {
  TTextWidgetValues values;
  values.Width = std::min(160, menuWidth_);
  values.Height = std::min(24, menuHeight_);
  values.X = (menuWidth_ - values.Width) / 2;
  values.Y = (menuHeight_ - values.Height) / 2;
  values.FontSize = 15;
  values.Caption = "Caption";
  const auto m = static_cast<size_t>(menu_);
  TState before = Capture();
  return Apply(std::move(before), [&] {
    if (textFileOf_[m] < 0) {
      // The menu's first caption begins its file: one record, UTF-8 so that
      // any caption can be written in it. A name that reads as a path would
      // put the file elsewhere than beside the others.
      const std::string& name = menus_[m].Name;
      if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
        throw EError("The menu '" + name + "' has a name that cannot be a file's: rename it to give it captions");
      const std::string host = MapDataPath(TextWidgetFileName(Config.MenuFileName, menus_[m].Name));
      // Getting here means the session holds no text file for this menu, so one found on disk has
      // content that was never loaded.
      if (OsExists(host))
        throw EError(ShownPath(host) + " is there, but was not there when the set was loaded; load the set again " +
                     "to edit its captions");
      std::string bytes = "\xEF\xBB\xBF";
      for (const std::string& line : TextWidgetRecord(values)) bytes += line + "\r\n";
      const TBegun& begun = BegunFile(host);
      // The saved bytes are empty unless the file was written earlier in this session, so a new
      // caption file counts as unsaved.
      files_.push_back(TEditedFile{
          host, ShownPath(host),
          TMenuFileOnDisk{TMenuFileEdit(TMenuFileKind::TextWidgets, bytes, host), begun.Written.value_or(begun.Before)},
          begun.Written ? begun.WrittenBytes : ""});
      textFileOf_[m] = static_cast<int32_t>(files_.size() - 1);
      // No widget is added to the model here: RedrawCaptions reads it from the new bytes once the
      // change returns. With 5 script widgets the new caption becomes widget 5, which is what this
      // selects.
      selected_ = ScriptWidgetCount(menu_);
      return;
    }
    TMenuFileEdit& edit = files_[static_cast<size_t>(textFileOf_[m])].Disk.Edit;
    const int32_t at = edit.WidgetCount(0);
    edit.AddTextWidget(at, values);
    // Valid only after the redraw, too: with 5 script widgets and 2 captions, at is 2 and the new
    // widget is 7.
    selected_ = ScriptWidgetCount(menu_) + at;
  });
}

std::optional<std::pair<std::string, TBitmapPtr>> TEditorSession::FirstWidgetPicture() {
  // By the files they name, as a load finds them.
  std::vector<std::string> backgrounds;
  for (int32_t m = 0; m < files_[0].Disk.Edit.MenuCount(); ++m)
    backgrounds.push_back(MapDataPath(files_[0].Disk.Edit.Place(TMenuField::Background, m).Text));
  const auto names = OsListFolder(".");
  // A folder that cannot be listed counts as empty, and the function then returns nothing.
  for (const std::string& name : BackgroundCandidates(names.value_or(std::vector<std::string>{}))) {
    // Backgrounds are passed over, whether they are known by their name or because a menu of the
    // script uses them. Both sides go through MapDataPath, so that paths of the same form are
    // compared.
    if (NamedAsBackground(name) ||
        std::find(backgrounds.begin(), backgrounds.end(), MapDataPath(name)) != backgrounds.end())
      continue;
    try {
      return std::make_pair(name, LoadBitmapFile(name));
    } catch (const EError&) {
      // The next, then.
    }
  }
  return std::nullopt;
}

bool TEditorSession::AddMenu() {
  std::string name;
  // Tries Menu2, Menu3 and so on. A name is also taken when a caption file for it exists, since
  // the new menu would pick that file up: with a menu Menu2 and a caption file for Menu3, the
  // result is Menu4.
  for (int n = 2; name.empty() || FindMenu(menus_, name) >= 0 ||
                  OsExists(MapDataPath(TextWidgetFileName(Config.MenuFileName, name)));
       ++n)
    name = "Menu" + std::to_string(n);
  TScriptMenuValues values;
  values.Name = name;
  values.Background = MenuPlace(TMenuField::Background).Text;
  const TBitmapPtr background = LoadImage(values.Background);
  if (!background) return false;
  return Apply(Capture(), [&] {
    files_[0].Disk.Edit.AddMenu(values);
    TMenus& menu = menus_.emplace_back();
    menu.Name = name;
    menu.Background = background;
    // The mapping must stay as long as menus_, because RedrawCaptions looks up the new menu's
    // entry as soon as this change returns.
    textFileOf_.push_back(-1);
    GoToMenu(static_cast<int32_t>(menus_.size()) - 1);
  });
}

bool TEditorSession::DuplicateSelected() {
  if (selected_ < 0) return false;
  const TRecordPlace place = RecordOf(selected_);
  const int32_t widget = selected_;
  const bool done = Apply(Capture(), [&] {
    EditOf(place).DuplicateWidget(place.Menu, place.Widget);
    auto& widgets = menus_[static_cast<size_t>(menu_)].Widgets;
    const TMenuWidget copy = widgets[static_cast<size_t>(widget)];
    // Right after the original, as in the file, so that the widgets and the records keep the same
    // order.
    widgets.insert(widgets.begin() + widget + 1, copy);
    selected_ = widget + 1;
  });
  ForgetRenderedFrame();
  return done;
}

bool TEditorSession::ReorderSelected(int32_t step) {
  if (selected_ < 0) return false;
  const TRecordPlace place = RecordOf(selected_);
  const int32_t inFile = EditOf(place).WidgetCount(place.Menu);
  const int32_t to = place.Widget + step;
  // A widget moves only among the records of its own file. The last script widget cannot rise
  // above the captions, nor can the first caption sink below the script's widgets.
  if (to < 0 || to >= inFile) return false;
  const int32_t widget = selected_;
  const bool done = Apply(Capture(), [&] {
    EditOf(place).MoveWidget(place.Menu, place.Widget, to);
    auto& widgets = menus_[static_cast<size_t>(menu_)].Widgets;
    // Swapping two neighbours is the same as moving one only for a step of 1 or -1, which are the
    // steps Key passes.
    std::swap(widgets[static_cast<size_t>(widget)], widgets[static_cast<size_t>(widget + step)]);
    selected_ = widget + step;
  });
  ForgetRenderedFrame();
  return done;
}

// A preview still open becomes a step of its own first, so that it is the one taken back.
bool TEditorSession::Undo() {
  (void)EndPreview();
  if (undo_.empty()) return false;
  // Captured before Restore overwrites it, so that Redo can return to exactly this point.
  redo_.push_back(Capture());
  Restore(undo_.back());
  undo_.pop_back();
  Check();
  return true;
}

// Ending a preview that changed something goes through Apply, which clears redo_, so in that case
// nothing is left to redo.
bool TEditorSession::Redo() {
  (void)EndPreview();
  if (redo_.empty()) return false;
  undo_.push_back(Capture());
  Restore(redo_.back());
  redo_.pop_back();
  Check();
  return true;
}

// ---- saving and closing

bool TEditorSession::Unsaved() const {
  const auto held = [&](const std::string& host) {
    return std::any_of(files_.begin(), files_.end(), [&](const TEditedFile& f) { return f.HostPath == host; });
  };
  // There are two kinds of unsaved work: bytes that differ from those last saved, and a file
  // written in this session that an undo has since taken out, which the next Save would remove
  // from disk.
  return std::any_of(files_.begin(), files_.end(),
                     [](const TEditedFile& f) { return f.Disk.Edit.Bytes() != f.SavedBytes; }) ||
         std::any_of(begun_.begin(), begun_.end(),
                     [&](const TBegun& b) { return b.Written && !held(b.HostPath); });
}

bool TEditorSession::Save() {
  (void)EndPreview();
  saveRefused_ = false;
  int written = 0;
  for (TEditedFile& f : files_) {
    std::string bytes = f.Disk.Edit.Bytes();
    if (bytes == f.SavedBytes) continue;
    try {
      // A text-widget file begun here may be the first of its folder.
      if (const size_t slash = f.HostPath.find_last_of("/\\"); !f.Disk.Stamp.Exists && slash != std::string::npos) {
        const std::string folder = f.HostPath.substr(0, slash);
        if (const int failure = OsMakeFolder(folder); failure != 0)
          throw EError("Cannot make the folder " + ShownPath(folder) + ": " + OsErrorText(failure));
      }
      WriteMenuFile(f.Disk);
    } catch (const std::exception& e) {
      // Stops at the first failure. Files written before it already have their new SavedBytes, so
      // another Save skips them and goes on with the rest.
      saveRefused_ = true;
      Tell(e.what());
      return false;
    }
    f.SavedBytes = std::move(bytes);
    for (TBegun& b : begun_) {
      if (b.HostPath != f.HostPath) continue;
      // The stamp as it stands after the write. If the file is dropped later, ChangedSince
      // compares against it before anything is removed.
      b.Written = f.Disk.Stamp;
      b.WrittenBytes = f.SavedBytes;
    }
    ++written;
  }
  // A text-widget file begun and saved here that the state saved no longer
  // has goes again, unless it changed on disk since.
  for (TBegun& b : begun_) {
    if (!b.Written ||
        std::any_of(files_.begin(), files_.end(), [&](const TEditedFile& f) { return f.HostPath == b.HostPath; }))
      continue;
    if (ChangedSince(*b.Written)) {
      saveRefused_ = true;
      Tell(ShownPath(b.HostPath) + " was changed on disk since it was saved, so it is left as it is");
      return false;
    }
    if (const int failure = OsRemoveFile(b.HostPath); failure != 0) {
      saveRefused_ = true;
      Tell("Cannot remove " + ShownPath(b.HostPath) + ": " + OsErrorText(failure));
      return false;
    }
    // With the file gone, Unsaved no longer counts it. If a redo brings it back, it starts from
    // the first stamp with empty saved bytes and is written again.
    b.Written.reset();
    ++written;
  }
  Tell(written == 0 ? "Nothing to save" : "Saved " + std::to_string(written) + (written == 1 ? " file" : " files"));
  return true;
}

bool TEditorSession::RequestClose() {
  (void)EndPreview();
  if (!Unsaved()) {
    closing_ = true;
    return true;
  }
  // Until AnswerClose clears this, PointerDown and Key ignore their input, so the set cannot
  // change through them while the question is open.
  closeAsked_ = true;
  Tell("There are unsaved changes: save them, discard them or go back to editing");
  return false;
}

void TEditorSession::AnswerClose(TCloseAnswer answer) {
  closeAsked_ = false;
  if (answer == TCloseAnswer::Discard) closing_ = true;
  // A save that fails leaves closing_ false, so the session stays open with its changes and the
  // message Save gave.
  if (answer == TCloseAnswer::Save) closing_ = Save();
}

// Turns a failed load into a message and a null picture. Callers test for null before they call
// Apply, so a bad name never begins a change.
TBitmapPtr TEditorSession::LoadImage(const std::string& name) {
  try {
    return LoadBitmapFile(name);
  } catch (const std::exception& e) {
    Tell(e.what());
    return nullptr;
  }
}

void TEditorSession::Tell(const std::string& message) {
  status_ = message;
  WriteStderrLine(message);
}
