// An editing session over a loaded menu set: the model as the renderer draws
// it, and the menu script and text-widget files it was read from, kept as
// edits of their own bytes. Input arrives as plain events (pointer and keys
// in menu pixels, with modifiers); the session selects, drags, snaps,
// applies each change to the model and to the file that holds the field,
// and keeps every state since the set was opened for undo and redo. Nothing
// here runs a command, and no file is written but by Save.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "seams/seams.h"
#include "editor/edit_geometry.h"
#include "menu/diagnostics.h"
#include "menu/model.h"
#include "menu/script_edit.h"

struct TEditModifiers {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// The keys the picture takes (the panel takes the rest).
enum class TEditKey : uint8_t {
  Tab, Left, Right, Up, Down, PageUp, PageDown, Escape, Delete, Insert, Z, Y, S, D, M,
};

enum class TCloseAnswer : uint8_t { Save, Discard, Cancel };

// A file of the set open for editing.
struct TEditedFile {
  std::string HostPath;
  std::string Shown;  // as messages name it
  TMenuFileOnDisk Disk;
  std::string SavedBytes;  // what the file on disk holds, as far as the session knows
};

// Where a widget's record lies: a file of the session, and the menu and
// widget within that file.
struct TRecordPlace {
  size_t File = 0;
  int32_t Menu = 0;
  int32_t Widget = 0;
};

class TEditorSession {
public:
  // Opens the script named by Config.MenuFileName and each menu's
  // text-widget file beside the model they were loaded into (`menus`, which
  // must outlive the session). Throws an EError when a file cannot be read
  // or does not hold the widgets the model has.
  TEditorSession(std::vector<TMenus>& menus, int32_t startMenu, int32_t menuWidth, int32_t menuHeight);
  ~TEditorSession();
  TEditorSession(const TEditorSession&) = delete;
  TEditorSession& operator=(const TEditorSession&) = delete;

  // Pointer events, in menu pixels.
  void PointerDown(int32_t x, int32_t y, TEditModifiers mods);
  void PointerMove(int32_t x, int32_t y, TEditModifiers mods);
  void PointerUp(int32_t x, int32_t y, TEditModifiers mods);
  void Key(TEditKey key, TEditModifiers mods);
  // How near a handle's centre, in menu pixels, a press takes it: more where
  // the picture is shown smaller.
  int32_t HandleReach = kHandleReach;

  int32_t Menu() const { return menu_; }
  void GoToMenu(int32_t menu);
  // The selected widget of the shown menu, or -1.
  int32_t Selected() const { return selected_; }
  void Select(int32_t widget);
  bool Dragging() const { return drag_.has_value(); }
  const TSnapGuides& Guides() const { return guides_; }
  TEditRect RectOf(int32_t widget) const;
  int32_t MenuWidth() const { return menuWidth_; }
  int32_t MenuHeight() const { return menuHeight_; }

  // Changes of the selected widget, each one step of undo. A change the
  // files refuse is reported (Status) and undone. Returns whether it took.
  // An image named is loaded at once and shown; one that does not load,
  // which would stop a start, is refused.
  bool SetRect(const TEditRect& rect);
  bool SetNumber(TMenuField field, int32_t value);
  // A rectangle dragged in the panel: the model follows at once, as under a
  // pointer drag, and EndPreview makes the whole gesture one change.
  void PreviewRect(const TEditRect& rect);
  bool EndPreview();
  // A button's, checkbox's or picture's Normal strip the widget does not
  // fit (another height, a width its width does not divide) resizes it to a
  // frame of the strip in the same step: see FittingFrameWidth.
  bool SetText(TMenuField field, const std::string& text);
  // The frames the selected widget's Normal strip is cut into at its width
  // (0: it is not cut so, or the width does not divide the strip), and a
  // step to the next count that divides it, more (+1) or fewer (-1), the
  // width following.
  int32_t Frames() const;
  bool StepFrames(int32_t step);
  // A field of the shown menu's own record: Name, Background, CheckOn,
  // CheckOff or EnterCommand. A menu whose widgets lie partly in its
  // text-widget file keeps its name, since the file is found by it, and no
  // menu takes the name whose text-widget file is already there.
  bool SetMenuText(TMenuField field, const std::string& text);
  TFieldPlace MenuPlace(TMenuField field) const;
  bool DeleteSelected();
  // Adds a widget of the kind to the shown menu's script entry, drawn last
  // of its script widgets, in the middle of the menu, and selects it. It
  // takes the selected widget's images and size, else the first picture of
  // the folder that is no background, sized to a frame as a strip chosen
  // for it would size it, else the menu's background at 64 x 32, until
  // others are chosen. Insert adds the kind
  // last chosen (NewKind).
  bool AddWidget(TWidgetKind kind);
  TWidgetKind NewKind = TWidgetKind::Button;
  // Adds a caption (a text widget) to the shown menu's text-widget file,
  // drawn last, in the middle of the menu, and selects it. A menu without
  // that file gets one, in UTF-8 with CR LF line ends, written by Save.
  bool AddCaption();
  // Appends a menu to the script, on the shown menu's background, with no
  // widgets, named "Menu" and a number no menu has, and shows it (Ctrl+M).
  bool AddMenu();
  bool DuplicateSelected();
  // Moves the selected widget one place later (+1) or earlier (-1) in its
  // file, which is also the drawing order.
  bool ReorderSelected(int32_t step);

  // The record of a widget of the shown menu, and a field's place in it.
  TRecordPlace RecordOf(int32_t widget) const;
  const TEditedFile& File(size_t index) const { return files_[index]; }
  size_t FileCount() const { return files_.size(); }
  TFieldPlace Place(int32_t widget, TMenuField field) const;

  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // Whether a file differs from what is on disk.
  bool Unsaved() const;
  // Writes every changed file; a file that changed on disk since it was
  // read is left alone and reported. Returns whether all were written.
  bool Save();

  // Whether the last save left a file alone (it changed on disk, or could
  // not be written).
  bool SaveRefused() const { return saveRefused_; }
  // Loads the set again as it is on disk, dropping every change and the
  // undo history, and stays on the menu of the same name. A set that does
  // not load is said and the session stays as it was.
  bool Reload();

  // A close asked for: true when nothing would be lost; otherwise the
  // question is pending until answered.
  bool RequestClose();
  bool CloseQuestionPending() const { return closeAsked_; }
  void AnswerClose(TCloseAnswer answer);
  bool Closing() const { return closing_; }

  // Live checking: the checker's warnings about the set as edited, in
  // memory, found again after every change with the probe given (none: no
  // checking).
  void UseChecker(TMediaProbe* probe);
  const std::vector<TDiagnostic>& Diagnostics() const { return diagnostics_; }
  // What a diagnostic concerns in the shown menu: a widget's index, -1 for
  // the menu itself, -2 for nothing of it.
  int32_t ConcernOf(const TDiagnostic& diagnostic) const;

  // The last thing the session said (also written to stderr).
  const std::string& Status() const { return status_; }
  // Says something in the session's status, and on stderr.
  void Say(const std::string& message) { Tell(message); }

private:
  struct TState {
    std::vector<std::string> Paths;                 // per file: its host path
    std::vector<std::string> Bytes;                 // per file
    std::vector<TMenus> Menus;  // the model, pictures shared
    int32_t Menu = 0;
    int32_t Selected = -1;
  };
  struct TDrag {
    uint8_t Edges = kNoEdge;
    int32_t StartX = 0, StartY = 0;
    TEditRect Start;
    TState Before;
    TSnapLines Lines;
  };

  std::vector<TMenus>& menus_;
  int32_t menuWidth_ = 0, menuHeight_ = 0;
  std::vector<TEditedFile> files_;
  std::vector<int32_t> textFileOf_;  // per menu: a file index, or -1
  // Text-widget files begun in the session: how their place was when they
  // were begun (not there), which a save checks as for any other file, and
  // what the last save wrote there, which a save of a state without the
  // file removes again.
  struct TBegun {
    std::string HostPath;
    TFileStamp Before;
    std::optional<TFileStamp> Written;
    std::string WrittenBytes;
  };
  std::vector<TBegun> begun_;
  TBegun& BegunFile(const std::string& hostPath);
  int32_t menu_ = 0;
  int32_t selected_ = -1;
  std::optional<TDrag> drag_;
  std::optional<std::pair<TEditRect, TState>> preview_;  // where it began, and the state before
  TSnapGuides guides_;
  std::vector<TState> undo_, redo_;
  bool closeAsked_ = false;
  bool closing_ = false;
  bool saveRefused_ = false;
  TMediaProbe* probe_ = nullptr;
  std::vector<TDiagnostic> diagnostics_;
  std::string status_;

  // Reads the files of the model's menus; throws when they no longer hold
  // the widgets the model has.
  void OpenFiles();
  TMenuWidget* SelectedWidget();
  TMenuFileEdit& EditOf(const TRecordPlace& place);
  int32_t ScriptWidgetCount(int32_t menu) const;
  // The first picture of the folder that is no menu's background and not
  // named as one, loaded, for a widget added with nothing to copy.
  std::optional<std::pair<std::string, TBitmapPtr>> FirstWidgetPicture();
  // Each menu's text-widget file among the session's files, by its name.
  void FindTextFiles();
  TState Capture() const;
  void Restore(const TState& state);
  // Runs a change of files and model; a failure restores `before` and says
  // why. On success `before` becomes a step of undo.
  template <typename Change>
  bool Apply(TState before, Change change);
  // Draws the shown menu's captions again from their file as it now is,
  // where they lie and with the background under them, as a start would.
  void RedrawCaptions();
  void Check();
  // Writes the model's rectangle of a widget into its record, field by
  // field where it differs from `was`.
  void WriteRect(int32_t widget, const TEditRect& was);
  int32_t WidgetAt(int32_t x, int32_t y, bool beneath) const;
  void Nudge(TEditKey key, TEditModifiers mods);
  // The image a field now names; null, said, when it does not load.
  TBitmapPtr LoadImage(const std::string& name);
  void Tell(const std::string& message);
};
