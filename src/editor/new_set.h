// A menu set begun in the editor: a folder with pictures but no menu script
// gets one with a MainMenu on one of its pictures, written as the demo's
// script is (Windows-1252, CR LF), so that there is something to lay out.
#pragma once

#include <string>
#include <vector>

// Of the names in a folder (UTF-8), the pictures a new MainMenu may stand
// on, best first: BMP, PNG and JPEG files, those named as backgrounds
// ("bg", "back") before the others, each group in byte order; names that
// Windows-1252 cannot hold are left out.
std::vector<std::string> BackgroundCandidates(const std::vector<std::string>& names);

// Whether a picture's name says it is a background ("bg", "back" in it, in
// any case).
bool NamedAsBackground(const std::string& name);

// The script of one MainMenu on the background, with no widgets; the name
// is UTF-8 and is written in Windows-1252.
std::string NewScriptBytes(const std::string& background);

// When the script Config.MenuFileName names is missing, writes a new one on
// the first candidate of the current folder that loads, and says so on
// stderr; returns whether it did. Throws when no picture of the folder
// loads.
bool StartNewSetIfNone();
