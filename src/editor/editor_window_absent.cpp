// A build without Dear ImGui has no editor window; --edit says so.
#include "editor/editor_window.h"

#include "seams/seams.h"

int RunEditor(const TEditorRun&, TMediaProbe*) {
  WriteStderrLine("the editor is not part of this build");
  return 1;
}
