// The editing session driven as the window drives it, by pointer and key
// events, against a small menu set on disk: what a change writes (only its
// own lines), snapping while dragging, undo back to the bytes that were
// opened, that a click never runs a command, and that unsaved work is never
// lost without a question.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/edit_session.h"
#include "editor/new_set.h"
#include "engine/engine.h"
#include "menu/loaders.h"
#include "menu/model.h"
#include "support/fixtures.h"
#include "support/menu_records.h"
#include "support/recorders.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using ::testing::HasSubstr;

// Puts a TEditorSession through pointer and key events and compares three things: the bytes on
// disk, the edited bytes the session holds, and the global Menus that the session changes in
// place. The fixture writes the files, loads them into Menus and opens the session, in that order,
// since the session must find files that match the model. File 0 is menus.dat and file 1 the
// caption file of Options. Expected files are built by replacing single lines of Script() or
// Captions(), so a stray change anywhere else in a file fails the comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// MainMenu: a button at 10,20 30x4 (lines 7-17, X on line 8) that would
// exit, a picture at 100,60 40x10 whose X line has text after its number
// (lines 18-27); Options (lines 28-33) whose one caption lies in its
// text-widget file (X on line 1).
TLines Script() {
  return ScriptLines({
      {"MainMenu", "bg.bmp", "", "", "", {
           {"button", "10", "20", "30", "4", "n.bmp", "h.bmp", "1", "Exit", "0", "49"},
           {"picture", "100 left edge", "60", "40", "10", "n.bmp", "n.bmp", "2", "Exec:prog", "0"},
       }},
      {"Options", "bg.bmp", "", "", ""},
  });
}

TLines Captions() {
  return CaptionLines({"button", "20", "30", "50", "12", "Transparent", "Arial", "10", "clWhite", "Back",
                       "MainMenu", "0"});
}

TLines With(TLines lines, size_t at, const std::string& text) {
  // Replaces a line in the copy and leaves the count of lines as it was, so calls can be nested
  // with indexes that stay valid. at() throws on a wrong index instead of writing past the end.
  lines.at(at) = text;
  return lines;
}

// The three flags are Shift, Ctrl and Alt in that order; {true, true, false} further down is Ctrl
// with Shift.
constexpr TEditModifiers kNone{};
constexpr TEditModifiers kShift{true, false, false};
constexpr TEditModifiers kCtrl{false, true, false};
constexpr TEditModifiers kAlt{false, false, true};

class EditSessionTest : public TSeamsTest {
protected:
  void SetUp() override {
    TSeamsTest::SetUp();
    WriteBmp24("bg.bmp", 320, 200, 0x101010);
    // Both strips are 60 x 4, two frames of the 30 x 4 button.
    WriteBmp24("n.bmp", 60, 4, 0x00FF00);
    WriteBmp24("h.bmp", 60, 4, 0x0000FF);
    WriteFile("menus.dat", JoinLines(Script()));
    // Written with bare line feeds, and later comparisons of this file ask for the same, so a save
    // that turned them into another line end would be noticed.
    WriteFile("data/Options.mn", JoinLines(Captions(), "\n"));
    LoadMenus();
    // 640 x 480 is the back buffer's size, not the 320 x 200 of bg.bmp; new widgets are centred in
    // it and the checker measures against it.
    session_ = std::make_unique<TEditorSession>(Menus, 0, 640, 480);
  }
  void TearDown() override {
    // As a member the session would outlive TearDown, so it is dropped here, before the base class
    // takes down what the session was working under.
    session_.reset();
    TSeamsTest::TearDown();
  }

  // Presses, moves halfway, moves to the end and lets go. The stop on the way shows that a drag is
  // measured from the press: for 15 to 45 the moves are 15 and 30 pixels from the start, and a sum
  // of them would give 45 instead of 30.
  void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, TEditModifiers mods = kNone) {
    session_->PointerDown(fromX, fromY, mods);
    session_->PointerMove((fromX + toX) / 2, (fromY + toY) / 2, mods);
    session_->PointerMove(toX, toY, mods);
    session_->PointerUp(toX, toY, mods);
  }

  // Declared before the session, so it is destroyed after it.
  TTempDir dir_;
  std::unique_ptr<TEditorSession> session_;
};

TEST_F(EditSessionTest, ADragBy30PixelsSavedChangesOnlyTheXAndYLines) {
  // The press at x 15 is 5 px from the button's left edge at 10, just past a handle's reach, so
  // the body moves. At 40,50 the button has no snap line within 4 px, and the result is the plain
  // sum.
  Drag(15, 21, 45, 51);
  EXPECT_TRUE(session_->Unsaved());
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(Script())) << "nothing is written before a save";
  session_->Key(TEditKey::S, kCtrl);
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(With(With(Script(), 8, "40"), 9, "50")));
  EXPECT_EQ(ReadAll("data/Options.mn"), JoinLines(Captions(), "\n")) << "an unchanged file is not rewritten";
  EXPECT_FALSE(session_->Unsaved());
  EXPECT_EQ(Menus[0].Widgets[0].X, 40);
  EXPECT_EQ(Menus[0].Widgets[0].Y, 50);
  // What was saved is what a start loads.
  LoadMenus();
  EXPECT_EQ(Menus[0].Widgets[0].X, 40);
  // The line reads "100 left edge"; loading takes the number and leaves the text.
  EXPECT_EQ(Menus[0].Widgets[1].X, 100);
}

TEST_F(EditSessionTest, KeysMoveAndResizeTheSelectionKeepingTextAfterNumbers) {
  // With nothing selected, the first Tab takes widget 0 and the second widget 1, the picture.
  session_->Key(TEditKey::Tab, kNone);
  session_->Key(TEditKey::Tab, kNone);
  ASSERT_EQ(session_->Selected(), 1);
  session_->Key(TEditKey::Right, kShift);   // X 100 -> 110
  session_->Key(TEditKey::Up, kNone);       // Y 60 -> 59
  session_->Key(TEditKey::Right, kCtrl);    // Width 40 -> 41
  // Shift makes the step 10 instead of 1, and Ctrl turns a move into a resize, so the two together
  // add 10 to the height.
  session_->Key(TEditKey::Down, TEditModifiers{true, true, false});  // Height 10 -> 20
  ASSERT_TRUE(session_->Save());
  TLines expected = Script();
  // Just the digits are replaced; the author's words after the number stay on the line.
  expected[19] = "110 left edge";
  expected[20] = "59";
  expected[21] = "41";
  expected[22] = "20";
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(expected));
}

TEST_F(EditSessionTest, ACaptionIsMovedInItsMenusTextWidgetFile) {
  session_->Key(TEditKey::PageDown, kNone);
  ASSERT_EQ(session_->Menu(), 1);
  session_->Key(TEditKey::Tab, kNone);
  // Place counts lines from 1, while With and the line numbers beside Script() count from 0: the X
  // line is 2 here and index 1 below.
  EXPECT_EQ(session_->Place(0, TMenuField::X).Line, 2);
  session_->Key(TEditKey::Left, kNone);
  ASSERT_TRUE(session_->Save());
  EXPECT_EQ(ReadAll("data/Options.mn"), JoinLines(With(Captions(), 1, "19"), "\n"));
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(Script()));
}

// The button (10,20 30x4) dragged towards the picture (x 100..140, y 60..70).
TEST_F(EditSessionTest, ADraggedEdgeSnapsWithin4PixelsUnlessAltIsHeld) {
  struct TCase {
    const char* Name;
    int32_t FromX, FromY, ToX, ToY;
    TEditModifiers Mods;
    TEditRect Expected;
    bool Guide;  // a guide line is drawn while the drag holds
  };
  const TCase cases[] = {
      {"left edge 4 px from the picture's right", 15, 21, 149, 21, kNone, {140, 20, 30, 4}, true},
      {"5 px: no snap", 15, 21, 150, 21, kNone, {145, 20, 30, 4}, false},
      {"Alt: no snap", 15, 21, 149, 21, kAlt, {144, 20, 30, 4}, false},
      {"top 2 px below the picture's bottom", 15, 21, 15, 72, kNone, {10, 70, 30, 4}, true},
      {"the right handle to 3 px short of the picture", 40, 22, 97, 22, kNone, {10, 20, 90, 4}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A handle belongs to the selected widget. The last case needs it: x 40 is already outside the
    // button's body, which covers 10 to 39, so nothing but its right handle can take that press.
    session_->Select(0);
    session_->PointerDown(c.FromX, c.FromY, c.Mods);
    // In the first case the pointer goes 134 px, which puts the left edge at 144, and it snaps to
    // 140; one pixel more gives 145, which stays. In the last the right edge goes from 40 to 97
    // and snaps to 100, making the width 90.
    session_->PointerMove(c.ToX, c.ToY, c.Mods);
    // Asked before the pointer is let go, since PointerUp clears the guides.
    EXPECT_EQ(session_->Guides().X.has_value() || session_->Guides().Y.has_value(), c.Guide);
    session_->PointerUp(c.ToX, c.ToY, c.Mods);
    EXPECT_EQ(session_->RectOf(0), c.Expected);
    EXPECT_FALSE(session_->Guides().X || session_->Guides().Y) << "guides go with the drag";
    // One undo must take back the whole drag, however many moves it had, and it also gives the
    // next case its starting place.
    ASSERT_TRUE(session_->Undo());
    EXPECT_EQ(session_->RectOf(0), (TEditRect{10, 20, 30, 4}));
  }
}

TEST_F(EditSessionTest, UndoGoesBackToTheOpenedBytesAndRedoForward) {
  const std::string opened = JoinLines(Script());
  Drag(15, 21, 45, 51);                         // move
  session_->Key(TEditKey::Right, kCtrl);        // resize
  ASSERT_TRUE(session_->SetText(TMenuField::Command, "Options"));
  session_->Key(TEditKey::D, kCtrl);            // duplicate
  session_->Key(TEditKey::Up, kAlt);            // later in the script
  session_->Key(TEditKey::Delete, kNone);
  session_->Key(TEditKey::PageDown, kNone);
  session_->Key(TEditKey::Tab, kNone);
  session_->Key(TEditKey::Down, kShift);        // the caption file too
  const std::string scriptAfter = session_->File(0).Disk.Edit.Bytes();
  const std::string captionsAfter = session_->File(1).Disk.Edit.Bytes();
  ASSERT_NE(scriptAfter, opened);
  // The copy and the deletion cancel out in the count, so the bytes, not the number of widgets,
  // have to show that something changed.
  ASSERT_EQ(Menus[0].Widgets.size(), 2u);

  int steps = 0;
  while (session_->CanUndo()) {
    session_->Key(TEditKey::Z, kCtrl);
    ++steps;
  }
  // Move, resize, command, duplicate, reorder, delete and the caption's move make seven. Changing
  // menu and selecting with Tab are no steps.
  EXPECT_EQ(steps, 7);
  // One history covers both files, so undoing to its start must bring back the opened bytes of
  // each, and with them the state that counts as saved.
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), opened);
  EXPECT_EQ(session_->File(1).Disk.Edit.Bytes(), JoinLines(Captions(), "\n"));
  EXPECT_FALSE(session_->Unsaved());
  ASSERT_EQ(Menus[0].Widgets.size(), 2u);
  EXPECT_EQ(Menus[0].Widgets[0].X, 10);
  EXPECT_EQ(Menus[0].Widgets[0].Width, 30);
  EXPECT_EQ(Menus[0].Widgets[0].Command, "Exit");
  EXPECT_EQ(Menus[1].Widgets[0].Y, 30);
  EXPECT_FALSE(session_->Undo()) << "nothing before the opened state";

  session_->Key(TEditKey::Y, kCtrl);
  session_->Key(TEditKey::Z, TEditModifiers{true, true, false});  // Ctrl+Shift+Z redoes too
  // Redo returns false when nothing is left, which ends the loop after the two steps redone by
  // key.
  while (session_->Redo()) {
  }
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), scriptAfter);
  EXPECT_EQ(session_->File(1).Disk.Edit.Bytes(), captionsAfter);
  EXPECT_EQ(Menus[1].Widgets[0].Y, 40);
}

TEST_F(EditSessionTest, ACaptionIsDrawnAgainWhereItNowLiesAndAtItsNewSize) {
  session_->GoToMenu(1);
  session_->Select(0);
  // Keeps hold of the picture first drawn, so that the comparison after the undo can tell that the
  // very same one is put back and not another drawn alike.
  const TBitmapPtr before = Menus[1].Widgets[0].Normal;
  ASSERT_EQ(before->Width, 50);
  ASSERT_TRUE(session_->SetRect({25, 30, 60, 14}));
  const TMenuWidget& w = Menus[1].Widgets.at(0);
  EXPECT_EQ(w.X, 25);
  EXPECT_EQ(w.Normal->Width, 60);
  EXPECT_EQ(w.Normal->Height, 14);
  EXPECT_EQ(w.Hover->Width, 60);
  EXPECT_EQ(w.Command, "MainMenu");
  ASSERT_TRUE(session_->Undo());
  EXPECT_EQ(Menus[1].Widgets.at(0).Normal, before);
  ASSERT_TRUE(session_->SetText(TMenuField::Caption, "Back|home"));
  EXPECT_EQ(Menus[1].Widgets.at(0).Caption, "Back|home");
  EXPECT_NE(Menus[1].Widgets.at(0).Normal, before);
  // Compared with the opened captions plus one line, so this also shows that the undo above left
  // none of the rectangle's new numbers behind.
  EXPECT_EQ(session_->File(1).Disk.Edit.Bytes(), JoinLines(With(Captions(), 9, "Back|home"), "\n"));
}

// The checker's warnings follow each change, placed at the edited lines.
TEST_F(EditSessionTest, EachChangeIsCheckedAsTheSetNowStands) {
  TFakeMediaProbe probe;
  session_->UseChecker(&probe);
  // Picks out one kind of warning, so that others the checker may give for this small set do not
  // disturb the counts, and pairs its line with what ConcernOf says about the menu being shown.
  const auto outside = [&] {
    std::vector<std::pair<int32_t, int32_t>> found;  // line, concern
    for (const TDiagnostic& d : session_->Diagnostics())
      if (d.Text.find("outside the 640 x 480 back buffer") != std::string::npos)
        found.emplace_back(d.Line, session_->ConcernOf(d));
    return found;
  };
  EXPECT_TRUE(outside().empty());
  session_->Select(1);
  ::testing::internal::CaptureStderr();
  // 620 + 40 = 660 lies past the right side at 640.
  ASSERT_TRUE(session_->SetRect({620, 60, 40, 10}));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(said, HasSubstr("menus.dat:20: warning: the widget's rectangle (620, 60, 40 x 10)"));
  // The first line break being the last character means exactly one line was printed; warnings
  // that already stood are not said again.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, for what is new";
  EXPECT_EQ(outside(), (std::vector<std::pair<int32_t, int32_t>>{{20, 1}}));  // the picture's X line
  ASSERT_TRUE(session_->Undo());
  EXPECT_TRUE(outside().empty());
  ASSERT_TRUE(session_->Redo());
  EXPECT_EQ(outside().size(), 1u);

  session_->GoToMenu(1);
  session_->Select(0);
  ASSERT_TRUE(session_->SetRect({630, 30, 50, 12}));
  const auto found = outside();
  // The picture is still outside after the redo, and the caption has joined it, as 630 + 50 = 680.
  // ConcernOf gives a widget's index in the shown menu, or -2 for a warning about another menu.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1], (std::pair<int32_t, int32_t>{2, 0})) << "the caption file's X line, its one widget";
  EXPECT_EQ(found[0].second, -2) << "MainMenu's picture is none of this menu's";
}

TEST_F(EditSessionTest, ANumberDraggedInThePanelIsOneChangeWhenLetGo) {
  session_->Select(0);
  // Ten previews, x 11 to 20, as a number dragged in a panel would send them. They change the
  // model at once, but make no step and leave the file's text alone until EndPreview.
  for (int32_t x = 11; x <= 20; ++x) session_->PreviewRect({x, 20, 30, 4});
  EXPECT_EQ(Menus[0].Widgets[0].X, 20) << "the picture follows";
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(Script())) << "the file waits for the end";
  EXPECT_TRUE(session_->EndPreview());
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(With(Script(), 8, "20")));
  ASSERT_TRUE(session_->Undo());
  EXPECT_FALSE(session_->CanUndo()) << "one step for the whole gesture";
  EXPECT_EQ(Menus[0].Widgets[0].X, 10);
  // A preview of the rectangle that already stands: EndPreview compares where the gesture ended
  // with where it began and must report no change.
  session_->PreviewRect({10, 20, 30, 4});
  EXPECT_FALSE(session_->EndPreview()) << "back where it began: no change";
}

TEST_F(EditSessionTest, AButtonMadeAPictureLosesItsHotkeyLineUntilUndone) {
  session_->Select(0);
  ASSERT_TRUE(session_->SetText(TMenuField::Kind, "picture"));
  TLines expected = With(Script(), 7, "picture");
  // Index 17 is the button's hotkey line. A picture's record has no such line, and leaving it
  // would make the next record be read one line off.
  expected.erase(expected.begin() + 17);
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(expected));
  EXPECT_EQ(Menus[0].Widgets[0].Kind, TWidgetKind::Picture);
  EXPECT_EQ(Menus[0].Widgets[0].HotKey, 0);
  // 0 stands for a field the record does not have, which is free for this because lines count from
  // 1.
  EXPECT_EQ(session_->Place(0, TMenuField::HotKey).Line, 0);
  ASSERT_TRUE(session_->Undo());
  EXPECT_EQ(Menus[0].Widgets[0].Kind, TWidgetKind::Button);
  // The undo restores the removed line as well as the kind, so 49 is read as '1' again.
  EXPECT_EQ(Menus[0].Widgets[0].HotKey, '1');
}

TEST_F(EditSessionTest, AChangeAfterUndoDropsTheRedo) {
  session_->Select(0);
  session_->Key(TEditKey::Right, kNone);
  ASSERT_TRUE(session_->Undo());
  session_->Key(TEditKey::Left, kNone);
  EXPECT_FALSE(session_->CanRedo());
  // X goes 10, 11, back to 10, then 9. The step to 11 was made from a state that is no longer next
  // in line, so it cannot be kept for a redo.
  EXPECT_EQ(session_->RectOf(0).X, 9);
}

TEST_F(EditSessionTest, AClickSelectsAndRunsNoCommand) {
  RunState = kRunMenu;
  CurrentMenu = 0;
  // The first point lies on the button whose command is Exit, the second on the picture whose
  // command is Exec:prog. Had either run, RunState or the shell's records would show it.
  for (const auto& [x, y] : {std::pair{15, 21}, std::pair{110, 65}}) {
    session_->PointerDown(x, y, kNone);
    session_->PointerUp(x, y, kNone);
    session_->Key(TEditKey::Tab, kNone);  // nor does a hotkey-like key
  }
  EXPECT_EQ(RunState, kRunMenu);
  EXPECT_EQ(CurrentMenu, 0);
  EXPECT_TRUE(shell_.launched.empty());
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_FALSE(session_->Unsaved());
  EXPECT_FALSE(session_->CanUndo()) << "a click that moves nothing is no change";
}

TEST_F(EditSessionTest, AClickTakesTheTopmostWidgetAndAltTheOneBeneath) {
  session_->Select(1);
  session_->Key(TEditKey::D, kCtrl);  // a copy of the picture on top of it
  ASSERT_EQ(session_->Selected(), 2);
  struct TCase {
    int32_t X, Y;
    TEditModifiers Mods;
    int32_t Selected;
  };
  const TCase cases[] = {
      {110, 65, kNone, 2}, {110, 65, kAlt, 1}, {110, 65, kAlt, 2}, {15, 21, kNone, 0}, {300, 300, kNone, -1},
  };
  // The clicks build on each other: the plain one takes the copy on top, 2; Alt goes beneath it to
  // 1; Alt again finds nothing further down and comes round to 2. A click where there is no widget
  // leaves -1.
  for (const TCase& c : cases) {
    session_->PointerDown(c.X, c.Y, c.Mods);
    session_->PointerUp(c.X, c.Y, c.Mods);
    EXPECT_EQ(session_->Selected(), c.Selected);
  }
}

TEST_F(EditSessionTest, ACloseWithUnsavedChangesAsksBeforeAnythingIsLost) {
  EXPECT_TRUE(session_->RequestClose()) << "nothing to lose, nothing to ask";
  // The first session has just agreed to close, so the rest needs a new one.
  session_ = std::make_unique<TEditorSession>(Menus, 0, 640, 480);
  Drag(15, 21, 45, 51);
  EXPECT_FALSE(session_->RequestClose());
  EXPECT_TRUE(session_->CloseQuestionPending());
  EXPECT_FALSE(session_->Closing());
  EXPECT_THAT(session_->Status(), HasSubstr("unsaved"));
  // Input waits for the answer.
  session_->Key(TEditKey::Z, kCtrl);
  // Had Ctrl+Z been obeyed while the question stood, the one change would be undone and nothing
  // would be unsaved.
  EXPECT_TRUE(session_->Unsaved());

  session_->AnswerClose(TCloseAnswer::Cancel);
  EXPECT_FALSE(session_->Closing());
  EXPECT_FALSE(session_->CloseQuestionPending());
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(Script()));

  // Cancel drops the question but not the changes, so asking to close again must raise it anew.
  EXPECT_FALSE(session_->RequestClose());
  session_->AnswerClose(TCloseAnswer::Save);
  EXPECT_TRUE(session_->Closing());
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(With(With(Script(), 8, "40"), 9, "50")));
}

TEST_F(EditSessionTest, DiscardClosesAndWritesNothing) {
  Drag(15, 21, 45, 51);
  EXPECT_FALSE(session_->RequestClose());
  // Closing and saving are separate here: Discard closes with the file still as it was opened.
  session_->AnswerClose(TCloseAnswer::Discard);
  EXPECT_TRUE(session_->Closing());
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(Script()));
}

TEST_F(EditSessionTest, AFileChangedOnDiskIsNotOverwritten) {
  Drag(15, 21, 45, 51);
  const std::string theirs = JoinLines(With(Script(), 14, "3"));
  WriteFile("menus.dat", theirs);
  EXPECT_FALSE(session_->Save());
  EXPECT_EQ(ReadAll("menus.dat"), theirs);
  EXPECT_FALSE(session_->Status().empty());
  EXPECT_TRUE(session_->Unsaved());
  // A close then still asks; Save leaves the window open.
  EXPECT_FALSE(session_->RequestClose());
  session_->AnswerClose(TCloseAnswer::Save);
  // The answer Save closes the window only if the save succeeds; otherwise the user's changes
  // would go with it.
  EXPECT_FALSE(session_->Closing());
  EXPECT_EQ(ReadAll("menus.dat"), theirs);
  EXPECT_TRUE(session_->SaveRefused());

  // Reloading takes what is on disk and forgets what was done here.
  session_->GoToMenu(1);
  ASSERT_TRUE(session_->Reload());
  // Reload keeps the menu that was shown, although the model behind it is read anew.
  EXPECT_EQ(session_->Menu(), 1);
  EXPECT_FALSE(session_->SaveRefused());
  EXPECT_FALSE(session_->Unsaved());
  EXPECT_FALSE(session_->CanUndo());
  EXPECT_EQ(Menus[0].Widgets[0].X, 10);
  EXPECT_EQ(Menus[0].Widgets[0].FrameDelay, 3);
  session_->GoToMenu(0);
  Drag(15, 21, 45, 51);
  ASSERT_TRUE(session_->Save());
  EXPECT_EQ(ReadAll("menus.dat"), JoinLines(With(With(With(Script(), 14, "3"), 8, "40"), 9, "50")));
}

TEST_F(EditSessionTest, ASetThatNoLongerLoadsIsNotReloaded) {
  Drag(15, 21, 45, 51);
  WriteFile("menus.dat", JoinLines(With(Script(), 12, "missing.bmp")));
  EXPECT_FALSE(session_->Reload());
  EXPECT_THAT(session_->Status(), HasSubstr("missing.bmp"));
  // A failed reload must leave the model, the edits and the undo steps as they were; dropping them
  // before the new set is known to load would lose the work.
  EXPECT_EQ(Menus[0].Widgets[0].X, 40);
  EXPECT_TRUE(session_->Unsaved());
  EXPECT_TRUE(session_->CanUndo());
}

TEST_F(EditSessionTest, AChangeTheFileRefusesIsUndoneAndSaid) {
  session_->Select(0);
  // A value takes exactly one line of the script. A line break inside it would push the lines
  // after it down by one, so that they were read as the wrong fields.
  EXPECT_FALSE(session_->SetText(TMenuField::Command, "two\nlines"));
  EXPECT_FALSE(session_->Status().empty());
  EXPECT_EQ(Menus[0].Widgets[0].Command, "Exit");
  EXPECT_FALSE(session_->Unsaved());
  EXPECT_FALSE(session_->CanUndo());
}

// MainMenu's own lines: name 1, background 2, check marks 3 and 4, entry
// command 5.
TEST_F(EditSessionTest, TheMenusOwnFieldsAreEditedAndUndone) {
  struct TCase {
    const char* Name;
    int32_t Menu;
    TMenuField Field;
    std::string Text;
    size_t Line;  // from 0; 0: refused
  };
  const TCase cases[] = {
      {"rename", 0, TMenuField::Name, "Start", 1},
      {"background", 0, TMenuField::Background, "h.bmp", 2},
      {"check mark", 0, TMenuField::CheckOn, "n.bmp", 3},
      {"entry command", 0, TMenuField::EnterCommand, "MusicPlay", 5},
      {"a menu whose captions are found by its name keeps it", 1, TMenuField::Name, "Settings", 0},
      {"no name whose caption file is there already", 0, TMenuField::Name, "Options", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    session_->GoToMenu(c.Menu);
    // A copy, since the change and the undo replace the name in the model.
    const std::string before = Menus[static_cast<size_t>(c.Menu)].Name;
    EXPECT_EQ(session_->SetMenuText(c.Field, c.Text), c.Line != 0);
    const std::string bytes = session_->File(0).Disk.Edit.Bytes();
    if (c.Line == 0) {
      EXPECT_EQ(bytes, JoinLines(Script()));
      EXPECT_FALSE(session_->Status().empty());
      // A refused change leaves no step, so the undo below would have nothing to take back.
      continue;
    }
    EXPECT_EQ(bytes, JoinLines(With(Script(), c.Line, c.Text)));
    if (c.Field == TMenuField::Name) {
      EXPECT_EQ(Menus[0].Name, c.Text);
    }
    if (c.Field == TMenuField::EnterCommand) {
      EXPECT_EQ(Menus[0].EnterCommand, c.Text);
    }
    ASSERT_TRUE(session_->Undo());
    EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(Script()));
    EXPECT_EQ(Menus[0].Name, before);
    EXPECT_EQ(Menus[0].EnterCommand, "");
  }
}

// n.bmp is 60 x 4, h.bmp 60 x 4 of another colour, wide.bmp 90 x 6.
TEST_F(EditSessionTest, AnImageNamedIsShownAtOnceAndOneThatDoesNotLoadIsRefused) {
  WriteBmp24("wide.bmp", 90, 6, 0x123456);
  session_->Select(0);
  ASSERT_TRUE(session_->SetText(TMenuField::Normal, "wide.bmp"));
  ASSERT_TRUE(Menus[0].Widgets[0].Normal);
  EXPECT_EQ(Menus[0].Widgets[0].Normal->Width, 90);
  // The 30 x 4 button was not made for a 6 px high strip: it takes a frame's
  // size, here the whole strip, no wider than half the menu.
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(),
            JoinLines(With(With(With(Script(), 12, "wide.bmp"), 10, "90"), 11, "6")));
  EXPECT_EQ(session_->RectOf(0), (TEditRect{10, 20, 90, 6}));
  ASSERT_TRUE(session_->SetMenuText(TMenuField::Background, "wide.bmp"));
  EXPECT_EQ(Menus[0].Background->Width, 90);
  ASSERT_TRUE(session_->SetMenuText(TMenuField::CheckOn, "h.bmp"));
  EXPECT_EQ(Menus[0].CheckOnFile, "h.bmp");
  EXPECT_TRUE(Menus[0].CheckOn);

  const std::string before = session_->File(0).Disk.Edit.Bytes();
  EXPECT_FALSE(session_->SetText(TMenuField::Hover, "missing.bmp"));
  EXPECT_THAT(session_->Status(), HasSubstr("missing.bmp"));
  // A menu must have a background, so an empty name is refused here, while an empty check mark is
  // allowed, as the opened set has it.
  EXPECT_FALSE(session_->SetMenuText(TMenuField::Background, ""));
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), before);
  // After a refusal the hover picture shown is still h.bmp, 60 wide.
  EXPECT_EQ(Menus[0].Widgets[0].Hover->Width, 60);

  while (session_->Undo()) {
  }
  EXPECT_EQ(Menus[0].Widgets[0].Normal->Width, 60);
  EXPECT_EQ(Menus[0].Background->Width, 320);
  EXPECT_FALSE(Menus[0].CheckOn);
  EXPECT_EQ(Menus[0].CheckOnFile, "");
}

TEST_F(EditSessionTest, InsertAddsAWidgetOfTheKindChosenAfterTheScriptWidgets) {
  struct TCase {
    const char* Name;
    int32_t Menu;
    int32_t Selected;
    TWidgetKind Kind;
    TLines Record;  // the lines added after the menu's script widgets
    bool OnlyBackground = false;  // the other pictures removed first
  };
  // New widgets are centred in 640 x 480: 30 x 4 lands at (640 - 30) / 2 = 305 and (480 - 4) / 2 =
  // 238, and 60 x 4 at 290. A selected button lends its size and pictures, but not its command or
  // hotkey. Without a selection h.bmp is used, which comes before n.bmp by name.
  const TCase cases[] = {
      {"a button like the selected widget", 0, 0, TWidgetKind::Button,
       {"button", "305", "238", "30", "4", "n.bmp", "h.bmp", "1", "", "0", "0"}},
      {"the folder's first picture that is no background, a frame of it", 0, -1, TWidgetKind::Picture,
       {"picture", "290", "238", "60", "4", "h.bmp", "h.bmp", "1", "", "0"}},
      {"before the captions of a menu that has them", 1, 0, TWidgetKind::Checkbox,
       {"checkbox", "290", "238", "60", "4", "h.bmp", "h.bmp", "1", "", "0"}},
      {"with no other picture, the background", 0, -1, TWidgetKind::Picture,
       {"picture", "288", "224", "64", "32", "bg.bmp", "bg.bmp", "1", "", "0"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The files are not put back, so the case that removes them has to be the last.
    if (c.OnlyBackground) {
      std::filesystem::remove("h.bmp");
      std::filesystem::remove("n.bmp");
    }
    session_->GoToMenu(c.Menu);
    session_->Select(c.Selected);
    session_->NewKind = c.Kind;
    session_->Key(TEditKey::Insert, kNone);
    TLines expected = Script();
    // Index 28 is the line after MainMenu's last widget, where Options begins; 34 is the end of
    // the script, after Options' own count.
    const size_t after = c.Menu == 0 ? 28 : 34;
    // The widget count must grow with the record, or a load would stop one widget early. It is set
    // before the insertion, while the indexes of Script() still hold.
    expected.at(c.Menu == 0 ? 6 : 33) = c.Menu == 0 ? "3" : "1";
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(after), c.Record.begin(), c.Record.end());
    EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(expected));
    const auto& widgets = Menus[static_cast<size_t>(c.Menu)].Widgets;
    // Script widgets come before captions in the model, so in Options the new one takes index 0
    // and moves the caption to 1.
    const int32_t added = c.Menu == 0 ? 2 : 0;
    EXPECT_EQ(session_->Selected(), added);
    EXPECT_EQ(widgets.at(static_cast<size_t>(added)).Kind, c.Kind);
    EXPECT_EQ(session_->RecordOf(added).File, 0u);
    if (c.Menu == 1) {
      EXPECT_EQ(session_->RecordOf(1).File, 1u) << "the caption comes after it";
    }
    ASSERT_TRUE(session_->Undo());
    EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(Script()));
  }
}

TEST_F(EditSessionTest, CtrlMAddsAMenuOnTheShownBackgroundAndUndoTakesItBack) {
  session_->Key(TEditKey::M, kCtrl);
  ASSERT_EQ(Menus.size(), 3u);
  EXPECT_EQ(session_->Menu(), 2);
  EXPECT_EQ(Menus[2].Name, "Menu2");
  EXPECT_TRUE(Menus[2].Background);
  TLines expected = Script();
  // The first line counts the menus and has to follow, as a widget count does for its widgets.
  expected[0] = "3";
  const TLines added{"Menu2", "bg.bmp", "", "", "", "0"};
  expected.insert(expected.end(), added.begin(), added.end());
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(expected));
  // The new menu takes widgets like any other.
  session_->Key(TEditKey::Insert, kNone);
  EXPECT_EQ(Menus[2].Widgets.size(), 1u);
  session_->Key(TEditKey::M, kCtrl);
  EXPECT_EQ(Menus[3].Name, "Menu3");

  while (session_->Undo()) {
  }
  EXPECT_EQ(Menus.size(), 2u);
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), JoinLines(Script()));
  session_->Key(TEditKey::PageDown, kNone);
  session_->Key(TEditKey::Tab, kNone);
  // Menus added and taken away must not disturb which file belongs to which menu.
  EXPECT_EQ(session_->RecordOf(0).File, 1u) << "Options keeps its caption file";
}

TEST(EditSessionOpen, AModelThatNoLongerMatchesItsFilesIsRefused) {
  TTempDir dir;
  WriteBmp24("bg.bmp", 32, 20, 0x101010);
  WriteBmp24("n.bmp", 60, 4, 0x00FF00);
  WriteBmp24("h.bmp", 60, 4, 0x0000FF);
  WriteFile("menus.dat", JoinLines(Script()));
  LoadMenus();
  // Changed between the load and the opening: the model holds two menus with widgets, the file now
  // one menu without any. Edits placed by such a model would hit the wrong lines, so the
  // constructor throws.
  WriteFile("menus.dat", JoinLines(ScriptLines({{"MainMenu", "bg.bmp", "", "", ""}})));
  EXPECT_THROW(TEditorSession(Menus, 0, 640, 480), EError);
  // This test has no fixture to clear up for it, and the menus it loaded are global.
  FreeMenus();
}

// A strip chosen for a widget: one it fits leaves the widget's size alone;
// one it does not fit sizes it to a frame; Frames then steps through the
// counts that divide the strip, the width following, each step undoable.
TEST_F(EditSessionTest, AStripTheWidgetDoesNotFitSizesItToAFrameAndFramesStepThroughTheCuts) {
  WriteBmp24("fits.bmp", 120, 4, 0x123456);    // 4 frames of 30 x 4
  WriteBmp24("strip.bmp", 3840, 66, 0x654321);  // 12 frames of 320 x 66, say
  session_->Select(0);
  ASSERT_TRUE(session_->SetText(TMenuField::Normal, "fits.bmp"));
  // 120 is four times the widget's 30 and the heights agree, so the strip fits as it is.
  EXPECT_EQ(session_->RectOf(0), (TEditRect{10, 20, 30, 4}));
  EXPECT_EQ(session_->Frames(), 4);

  ASSERT_TRUE(session_->SetText(TMenuField::Normal, "strip.bmp"));
  EXPECT_EQ(session_->RectOf(0), (TEditRect{10, 20, 320, 66})) << "the widest cut no wider than 640 / 2";
  EXPECT_EQ(session_->Frames(), 12);
  EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(),
            JoinLines(With(With(With(Script(), 12, "strip.bmp"), 10, "320"), 11, "66")));
  // From 12 frames the next count is 15, as neither 13 nor 14 divides 3840; 3840 / 15 = 256. The
  // step after it is 16, with frames 240 wide.
  ASSERT_TRUE(session_->StepFrames(1));
  EXPECT_EQ(session_->RectOf(0).Width, 256) << "15 frames";
  ASSERT_TRUE(session_->StepFrames(1));
  EXPECT_EQ(session_->Frames(), 16);
  ASSERT_TRUE(session_->StepFrames(-1));
  EXPECT_EQ(session_->Frames(), 15);
  // The last step went from 16 back to 15, so undoing it gives 16.
  ASSERT_TRUE(session_->Undo());
  EXPECT_EQ(session_->Frames(), 16);

  // A picture widget is cut the same way; its width no longer dividing the
  // strip, it has no frame count and steps nowhere.
  session_->Select(1);
  ASSERT_TRUE(session_->SetRect({100, 60, 7, 10}));
  // The picture's strip is 60 wide, and 7 does not divide it.
  EXPECT_EQ(session_->Frames(), 0);
  EXPECT_FALSE(session_->StepFrames(1));
}

TEST(FittingFrameWidthTest, TheWidestDivisorNoWiderThanTheLimit) {
  struct Case {
    int32_t Strip, Limit, Width;
  };
  for (const Case& c : std::vector<Case>{
           {3840, 320, 320}, {2304, 320, 288}, {90, 160, 90}, {160, 160, 160}, {7, 3, 1}, {1, 1, 1}}) {
    // The limit itself is allowed, as 160 under 160 shows. For 2304 under 320, seven does not
    // divide it and eight gives 288. A prime such as 7 under 3 falls to 1, which divides any
    // width.
    EXPECT_EQ(FittingFrameWidth(c.Strip, c.Limit), c.Width) << c.Strip << " under " << c.Limit;
  }
}

// A caption added to a menu without captions begins its text-widget file,
// in UTF-8 with CR LF line ends, written by the next save; undo back past
// it and a save remove the file again, and redo and a save bring it back.
TEST_F(EditSessionTest, ACaptionBeginsTheMenusTextFileWhichUndoAndSaveTakeAwayAgain) {
  ASSERT_EQ(session_->Menu(), 0);
  ASSERT_TRUE(session_->AddCaption());
  // Captions come after the script's two widgets, so the first one gets index 2.
  EXPECT_EQ(session_->Selected(), 2);
  ASSERT_EQ(Menus[0].Widgets.size(), 3u);
  EXPECT_TRUE(Menus[0].Widgets[2].Normal) << "drawn at once";
  EXPECT_EQ(session_->RectOf(2),
            (TEditRect{(session_->MenuWidth() - 160) / 2, (session_->MenuHeight() - 24) / 2, 160, 24}));
  ASSERT_TRUE(session_->SetText(TMenuField::Caption, "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"));
  ASSERT_TRUE(session_->AddCaption());
  EXPECT_EQ(session_->Selected(), 3);
  EXPECT_FALSE(std::filesystem::exists("data/MainMenu.mn")) << "nothing is written before a save";
  EXPECT_TRUE(session_->Unsaved());

  ASSERT_TRUE(session_->Save());
  const std::string saved = ReadAll("data/MainMenu.mn");
  ASSERT_TRUE(saved.starts_with("\xEF\xBB\xBF")) << saved;
  // Looks at the first line break of the file: its line feed must come right after the carriage
  // return of the first CR LF pair.
  EXPECT_EQ(saved.find('\n'), saved.find("\r\n") + 1) << "CR LF line ends";
  // Read afresh from the saved bytes, so the count and the Greek text come from the file and not
  // from what the session remembers.
  const TMenuFileEdit read(TMenuFileKind::TextWidgets, saved);
  EXPECT_EQ(read.WidgetCount(0), 2);
  EXPECT_EQ(read.Place(TMenuField::Caption, 0, 0).Text, "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1");
  EXPECT_FALSE(session_->Unsaved());

  // A save does not cut off the history, so the undo goes past it to the opened state.
  while (session_->Undo()) {
  }
  EXPECT_EQ(Menus[0].Widgets.size(), 2u);
  // Unsaved compares with what is on disk, not with the opened state: the session now has no
  // caption file for this menu, and the disk has one.
  EXPECT_TRUE(session_->Unsaved()) << "the saved file is still there";
  ASSERT_TRUE(session_->Save());
  EXPECT_FALSE(std::filesystem::exists("data/MainMenu.mn"));
  EXPECT_FALSE(session_->Unsaved());

  while (session_->Redo()) {
  }
  EXPECT_EQ(Menus[0].Widgets.size(), 4u);
  ASSERT_TRUE(session_->Save());
  // The file made again from the redone steps must match the first one byte for byte.
  EXPECT_EQ(ReadAll("data/MainMenu.mn"), saved);
}

// A menu laid out from a folder of pictures as an author does it, without a
// coordinate typed: the set begun, a button added from the folder's first
// picture that is no background, its strips chosen, dragged until its centre
// snaps to the menu's, duplicated and the copy dragged until its top snaps
// to the first one's bottom, its command and hotkey chosen, saved.
TEST_F(EditSessionTest, AMenuIsBuiltFromAFolderOfPicturesWithoutACoordinateTyped) {
  // The old session goes first, as the files it was opened on are deleted next.
  session_.reset();
  std::filesystem::remove_all("data");
  // StartNewSetIfNone begins a set just where there is none, so menus.dat must be gone.
  for (const char* name : {"menus.dat", "n.bmp", "h.bmp"}) std::filesystem::remove(name);
  WriteBmp24("back.bmp", 320, 240, 0x101030);
  std::filesystem::remove("bg.bmp");
  // Strips of 6 frames of 160 x 20.
  WriteBmp24("a_hover.bmp", 960, 20, 0x00FF00);
  WriteBmp24("a_normal.bmp", 960, 20, 0x008000);
  WriteBmp24("b_hover.bmp", 960, 20, 0x0000FF);
  WriteBmp24("b_normal.bmp", 960, 20, 0x000080);
  ASSERT_TRUE(StartNewSetIfNone());
  LoadMenus();
  session_ = std::make_unique<TEditorSession>(Menus, 0, 320, 240);

  session_->NewKind = TWidgetKind::Button;
  session_->Key(TEditKey::Insert, kNone);
  ASSERT_EQ(session_->Selected(), 0);
  // The strip is 960 wide and half of the 320 menu is 160, so a frame is 160 x 20; centred, that
  // gives (320 - 160) / 2 = 80 and (240 - 20) / 2 = 110.
  EXPECT_EQ(session_->RectOf(0), (TEditRect{80, 110, 160, 20})) << "a frame of a_hover.bmp, in the middle";
  ASSERT_TRUE(session_->SetText(TMenuField::Normal, "a_normal.bmp"));
  EXPECT_EQ(session_->Frames(), 6);
  Drag(100, 115, 103, 52);  // the centre 3 px off the menu's: it snaps
  // The pointer went 3 right and 63 up. The x of 83 puts the centre at 163, which snaps to 160,
  // and y 110 - 63 = 47 is near no line and stays.
  EXPECT_EQ(session_->RectOf(0), (TEditRect{80, 47, 160, 20}));

  session_->Key(TEditKey::D, kCtrl);
  ASSERT_EQ(session_->Selected(), 1);
  Drag(150, 57, 151, 79);  // the copy's top 2 px below the first's bottom: it snaps
  // The copy started at 80,47 and was dragged by 1 and 22, to 81,69. The first button's left edge
  // at 80 and its bottom at 47 + 20 = 67 pull it into place on both axes.
  EXPECT_EQ(session_->RectOf(1), (TEditRect{80, 67, 160, 20}));
  ASSERT_TRUE(session_->SetText(TMenuField::Normal, "b_normal.bmp"));
  ASSERT_TRUE(session_->SetText(TMenuField::Hover, "b_hover.bmp"));
  ASSERT_TRUE(session_->SetText(TMenuField::Command, "Exit"));
  // The script holds a hotkey as its character code in decimal, so '2' is saved as 50.
  ASSERT_TRUE(session_->SetNumber(TMenuField::HotKey, '2'));
  session_->Key(TEditKey::S, kCtrl);

  EXPECT_EQ(ReadAll("menus.dat"), JoinLines({"1", "MainMenu", "back.bmp", "", "", "", "2",
                                             "button", "80", "47", "160", "20", "a_normal.bmp", "a_hover.bmp", "1",
                                             "", "0", "0",
                                             "button", "80", "67", "160", "20", "b_normal.bmp", "b_hover.bmp", "1",
                                             "Exit", "0", "50"}));
  // What was saved is what a start loads.
  LoadMenus();
  ASSERT_EQ(Menus[0].Widgets.size(), 2u);
  EXPECT_EQ(Menus[0].Widgets[1].Y, 67);
  EXPECT_EQ(Menus[0].Widgets[1].HotKey, '2');
}

// A menu named like a path gets no caption file, which would lie elsewhere
// than beside the others.
TEST_F(EditSessionTest, AMenuNamedLikeAPathGetsNoCaptionFile) {
  for (const char* name : {"../up", "a\\b", "c:d"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(session_->SetMenuText(TMenuField::Name, name));
    // Taken after the rename, which is itself allowed; it is the caption that must add nothing to
    // the script.
    const std::string before = session_->File(0).Disk.Edit.Bytes();
    EXPECT_FALSE(session_->AddCaption());
    EXPECT_THAT(session_->Status(), HasSubstr("cannot be a file's"));
    EXPECT_EQ(session_->File(0).Disk.Edit.Bytes(), before);
    // Still the script and the caption file of Options, so the refusal left no third file half
    // begun.
    EXPECT_EQ(session_->FileCount(), 2u);
    EXPECT_EQ(Menus[0].Widgets.size(), 2u);
  }
  EXPECT_TRUE(session_->Save());
  // Where data/../up.mn would have landed, outside the data folder; the folder data/a is what
  // "a\b" could have made.
  EXPECT_FALSE(std::filesystem::exists("up.mn"));
  EXPECT_FALSE(std::filesystem::exists("data/a"));
}

}  // namespace
