// The new script is written at once, through the same atomic replace as
// every data file, so that the start that follows loads it like any other.
#include "editor/new_set.h"

#include <algorithm>
#include <cctype>

#include "base/errors.h"
#include "engine/config.h"
#include "formats/codepage.h"
#include "os/data_file.h"
#include "os/os.h"
#include "os/paths.h"
#include "seams/seams.h"

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which UTF-8 bytes
// above 127 become where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The name must be longer than its ending, so a file called just ".png" is no picture while
// "a.PNG" is.
bool IsPictureName(const std::string& name) {
  const std::string lower = Lower(name);
  for (const char* ending : {".bmp", ".png", ".jpg", ".jpeg"})
    if (lower.size() > std::string(ending).size() && lower.ends_with(ending)) return true;
  return false;
}

}  // namespace

// The match is anywhere in the name, so "Feedback.png" counts as well.
bool NamedAsBackground(const std::string& name) {
  const std::string lower = Lower(name);
  return lower.find("bg") != std::string::npos || lower.find("back") != std::string::npos;
}

std::vector<std::string> BackgroundCandidates(const std::vector<std::string>& names) {
  std::vector<std::string> pictures;
  for (const std::string& name : names)
    if (IsPictureName(name) && Utf8ToWindows1252(name)) pictures.push_back(name);
  // The groups are compared before the names: "zbg.png" sorts ahead of "a.png", and "a.png" ahead
  // of "b.png".
  std::sort(pictures.begin(), pictures.end(), [](const std::string& a, const std::string& b) {
    const bool aBack = NamedAsBackground(a), bBack = NamedAsBackground(b);
    return aBack != bBack ? aBack : a < b;
  });
  return pictures;
}

std::string NewScriptBytes(const std::string& background) {
  // Names from BackgroundCandidates have passed this same conversion; the fallback to the
  // unconverted bytes serves other callers.
  const std::string name = Utf8ToWindows1252(background).value_or(background);
  return "1\r\nMainMenu\r\n" + name + "\r\n\r\n\r\n\r\n0\r\n";
}

bool StartNewSetIfNone() {
  const std::string script = MapDataPath(Config.MenuFileName);
  // A script that exists is left alone, even if it would not load.
  if (OsExists(script)) return false;
  const auto names = OsListFolder(".");
  for (const std::string& name : BackgroundCandidates(names.value_or(std::vector<std::string>{}))) {
    try {
      (void)LoadBitmapFile(name);
    } catch (const EError&) {
      // A picture that fails to load gives way to the next candidate; exceptions other than EError
      // go on to the caller.
      continue;
    }
    // A failed write ends the search, since another picture would go to the same path.
    if (const int failure = OsReplaceFile(script, NewScriptBytes(name)); failure != 0)
      throw EError("Cannot write " + ShownPath(script) + ": " + OsErrorText(failure));
    WriteStderrLine("Began " + ShownPath(script) + ": a MainMenu on " + name);
    return true;
  }
  // Also reached when the folder could not be listed, as that counts as having no names.
  throw EError("There is no " + ShownPath(script) + " to edit, and no picture (BMP, PNG or JPEG) here " +
               "that loads to begin one on");
}
