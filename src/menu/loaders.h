// Implemented in script_loader.cpp and text_widgets.cpp.
// Loading the menu model: the menu script and each menu's text-widget file.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "menu/diagnostics.h"
#include "menu/line_reader.h"
#include "menu/model.h"
#include "base/memory_budget.h"

// Reads the script named by Config.MenuFileName into the model. A load that
// fails leaves in the model what was read up to the failure.
void LoadMenus();
// The same from the script's bytes (tests feed strings).
void LoadMenusFromBytes(std::string bytes);

// Loads the whole menu set named by Config.MenuFileName into a fresh set,
// leaving the model alone; the load is charged to the memory budget, which
// the caller clears first. Without a sink the first problem is thrown, as a
// start reports it. With one, every problem goes to the sink, placed at its
// file and line, and nothing is thrown: an image or a text-widget file that
// fails is reported and the load goes on; a record that fails, or that the
// end of its file cuts short, ends the reading of that file; and `set`
// keeps the line of every field read (TMenuSet::Sources).
void LoadMenuSet(TMenuSet& set, TDiagnosticSink* sink = nullptr);

// What a start says of a script that counts no menu.
std::string NoMenuMessage(const std::string& menuFileName);

// A loader's error as a load with a sink reports it: the error, and for a
// record that failed, a note that its file is not read past it.
void ReportLoadError(TDiagnosticSink& sink, const ELocatedError& error);

// The text-widget file of a menu: the script name's directory part, "\data\",
// the menu name and ".mn", cut to 255 characters.
std::string TextWidgetFileName(const std::string& menuFileName, const std::string& menuName);

// Appends the widgets of a text-widget file to Menus[menuIndex]; a missing
// file, or a name that is not a regular file, is skipped silently.
void LoadTextWidgets(const std::string& fileName, int32_t menuIndex);
// The same from the file's bytes; fileName is what a message names.
void LoadTextWidgetsFrom(TLineReader& reader, int32_t menuIndex, const std::string& fileName = "");

// The same from the file's bytes into any menu, with the lines of each
// widget read (sources) and the warnings (sink) as LoadTextWidgetsInto
// gives them; `shown` is the name messages give.
void LoadTextWidgetsFromBytes(TMenus& menu, std::string bytes, const std::string& shown,
                              std::vector<TWidgetSource>* sources = nullptr, TDiagnosticSink* sink = nullptr);

// Appends the widgets of a text-widget file to a menu; returns false when
// there is no such file. Errors leave as ELocatedError naming the file as
// found; a check and a start read the file alike, so that both give the
// same message. With sources, the lines of each widget read are appended;
// with a sink, the warnings of fields read otherwise than written go to it.
bool LoadTextWidgetsInto(TMenus& menu, const std::string& fileName,
                         std::vector<TWidgetSource>* sources, TDiagnosticSink* sink = nullptr);

// Reads one record of a file. An error raised in it leaves as an
// ELocatedError naming `shown`: at the line the error names, else at the
// line read last; a strict reader that meets the end of the file gives "this
// <what> is cut short by the end of the file" at the record's first line.
template <typename Read>
void ReadRecordAt(const std::string& shown, const std::string& nameAsWritten,
                  TLineReader& reader, const char* what, Read read) {
  const int32_t firstLine = reader.NextLine();
  try {
    read();
  } catch (const ELocatedError& e) {
    if (!e.File.empty()) throw;
    throw ELocatedError(shown, e.Line, e.what(), e.CutShort);
  } catch (const EEndOfFile&) {
    throw ELocatedError(shown, firstLine,
                        std::string("this ") + what + " is cut short by the end of the file", true);
  } catch (const EError& e) {
    throw ELocatedError(shown, reader.LastLine(), e.what());
  } catch (const std::bad_alloc& e) {
    try {
      ThrowNotEnoughMemory(nameAsWritten, e);
    } catch (const EError& message) {
      throw ELocatedError(shown, reader.LastLine(), message.what());
    }
  }
}
