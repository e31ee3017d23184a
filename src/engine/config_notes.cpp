// The keys are read by TIniText's rules: the first [PARAMS] section, the
// first line of a key within it, names in any case, numbers by the integer
// rule. The notes follow the same rules, so that each says what a run does.
#include "engine/config_notes.h"

#include <algorithm>
#include <map>
#include <optional>

#include "formats/codepage.h"
#include "formats/int_text.h"
#include "formats/nearest_name.h"

namespace {

// Tells the user where config.cfg's text will not do what it seems to ask. NoteConfigProblems
// finds the first [PARAMS], then walks the entries once, tracking the current section, and passes
// number and switch keys to NoteNumber and NoteSwitch, which stay silent when ParseNumberToken
// accepts the value. The two tables supply defaults and wording, while ConfigKeys decides which
// names count as known. Nothing here alters a setting: the notes are the only result.
constexpr const char* kSection = "PARAMS";

// Folds ASCII letters only, so the bytes of other UTF-8 characters pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

struct TNumberKey {
  const char* Name;
  int32_t Default;
  const char* DefaultMeans;  // "" when the number says it all
};
// These defaults repeat those of TConfig; change both together, or a note will name a number that
// the run does not use.
constexpr TNumberKey kNumberKeys[] = {
    {"ScreenWidth", 640, ""},
    {"ScreenHeight", 480, ""},
    {"IdleSeconds", 0, " (never idle)"},
};

struct TSwitchKey {
  const char* Name;
  const char* OffMeans;  // what 0, the default, does
};
constexpr TSwitchKey kSwitchKeys[] = {
    {"FullScreen", "the screen's mode is not switched"},
    {"MaxScreen", "the window is not maximised"},
    {"FitScreen", "the picture is not enlarged"},
    {"Kiosk", "the kiosk lock is off"},
    {"HideCursor", "the pointer shows"},
    {"Speak", "nothing is spoken"},
};

// Returns a pointer into the constant table, valid for the whole run, or null when the name is no
// number key.
const TNumberKey* NumberKey(const std::string& name) {
  for (const TNumberKey& k : kNumberKeys) {
    if (SameIniName(name, k.Name)) return &k;
  }
  return nullptr;
}

const TSwitchKey* SwitchKey(const std::string& name) {
  for (const TSwitchKey& k : kSwitchKeys) {
    if (SameIniName(name, k.Name)) return &k;
  }
  return nullptr;
}

// The number that a value with a unit was meant as, when the unit is one of
// the key's: pixels for the size, seconds, minutes or hours for idling.
std::optional<int64_t> MeantNumber(const std::string& key, const std::string& value) {
  size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  // Nine digits at most keep stoll in range and leave room for the factor 3600. A sign or a letter
  // in front gives no digits, and so no suggestion.
  if (digits == 0 || digits > 9) return std::nullopt;
  const int64_t number = std::stoll(value.substr(0, digits));
  std::string unit = value.substr(digits);
  // Without a unit the search gives npos and the erase empties the string, which matches no unit
  // below.
  unit.erase(0, unit.find_first_not_of(' '));
  unit = Lower(unit);
  if (SameIniName(key, "IdleSeconds")) {
    if (unit == "s" || unit == "sec" || unit == "secs" || unit == "seconds") return number;
    // "5 min" gives 5 * 60 = 300.
    if (unit == "m" || unit == "min" || unit == "mins" || unit == "minutes") return number * 60;
    if (unit == "h" || unit == "hour" || unit == "hours") return number * 3600;
    return std::nullopt;
  }
  if (unit == "px") return number;
  return std::nullopt;
}

void NoteNumber(const TNumberKey& key, const std::string& value, int32_t line, std::vector<TConfigNote>& notes) {
  if (ParseNumberToken(value)) return;
  const std::string used = std::to_string(key.Default) + key.DefaultMeans;
  std::string text = value.empty()
                         ? std::string(key.Name) + " is empty, so the default " + used + " is used"
                         : std::string(key.Name) + "='" + value + "' is not a whole number, so the default " +
                               used + " is used";
  // The suggestion is added only when the unit fits the key: a rejected ScreenWidth of "800px"
  // ends in "write ScreenWidth=800", while "800 min" names just the default.
  if (const auto meant = MeantNumber(key.Name, value)) text += "; write " + std::string(key.Name) + "=" + std::to_string(*meant);
  notes.push_back({line, text});
}

void NoteSwitch(const TSwitchKey& key, const std::string& value, int32_t line, std::vector<TConfigNote>& notes) {
  if (ParseNumberToken(value)) return;
  static const char* const kYes[] = {"yes", "y", "true", "on", "enabled", "enable"};
  static const char* const kNo[] = {"no", "n", "false", "off", "disabled", "disable"};
  const std::string word = Lower(value);
  const auto in = [&](const auto& words) {
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return word == w; });
  };
  // "Yes" suggests 1 and "off" suggests 0; an empty or unlisted word leaves the choice open.
  const char* write = in(kYes) ? "1" : in(kNo) ? "0" : "1 or 0";
  notes.push_back({line, std::string(key.Name) + "='" + value + "' is read as 0: " + key.OffMeans + "; write " + write});
}

// Whether a section's name looks like a misspelt [PARAMS].
bool LooksLikeParams(const std::string& name) {
  // The exact name is ruled out first, so a real [PARAMS] never counts as misspelt.
  return !SameIniName(name, kSection) && !NearestName(name, {kSection}).empty();
}

}  // namespace

const std::vector<std::string>& ConfigKeys() {
  // Text keys such as Title and IdleMenu are in neither table above, so they are known here but
  // their values are not checked.
  static const std::vector<std::string> keys = {
      "ScreenWidth", "ScreenHeight", "FullScreen", "MaxScreen", "FitScreen", "MenuFileName", "BackgroundColor",
      "Title",       "IdleSeconds",  "IdleMenu",   "Kiosk",     "HideCursor", "Speak"};
  return keys;
}

std::vector<TConfigNote> NoteConfigProblems(std::string_view bytes, const TIniText& ini) {
  std::vector<TConfigNote> notes;
  if (const auto unmarked = FindUnmarkedUtf8(bytes)) notes.push_back({unmarked->Line, UnmarkedUtf8Warning(unmarked->Word)});
  if (const TUtf16 order = Utf16MarkOf(bytes); order != TUtf16::Absent)
    notes.push_back({0, std::string("this file is ") + Utf16Name(order) + " text, read as such and written back so",
                     true});
  const std::vector<TIniText::TEntry> entries = ini.Entries();
  const auto known = [](const std::string& name) {
    return std::any_of(ConfigKeys().begin(), ConfigKeys().end(), [&](const std::string& k) { return SameIniName(k, name); });
  };
  // Found in a pass of its own, since notes on earlier sections depend on whether a [PARAMS] comes
  // later.
  int32_t paramsLine = 0;  // the [PARAMS] that is read
  for (const auto& e : entries) {
    if (e.Section && SameIniName(e.Name, kSection)) {
      paramsLine = e.Line;
      break;
    }
  }
  // Where each entry stands: 0 before any section, else its section's line.
  std::string section;
  int32_t sectionLine = 0;
  std::map<std::string, int32_t> firstLine;  // keys of the [PARAMS] read, by lower-case name
  bool keys = false;
  for (const auto& e : entries) {
    if (e.Section) {
      section = e.Name;
      sectionLine = e.Line;
      if (SameIniName(e.Name, kSection) && e.Line != paramsLine) {
        notes.push_back({e.Line, "a second [PARAMS] section: its keys are not read; those of the first, at line " +
                                     std::to_string(paramsLine) + ", are"});
      } else if (LooksLikeParams(e.Name)) {
        notes.push_back({e.Line, "section [" + e.Name + "] is not [PARAMS], so its keys are not read"});
      }
      continue;
    }
    keys = true;
    // This test must come before the comparison with paramsLine: in a file without [PARAMS] both
    // are 0, and keys before any section would pass as belonging to it.
    if (sectionLine == 0) {
      if (known(e.Name))
        notes.push_back({e.Line, e.Name + " stands before any section, so it is not read; put it under [PARAMS]"});
      continue;
    }
    if (sectionLine != paramsLine) {
      // Other sections are other programs' business, unless the file has no
      // [PARAMS] at all and our keys stand there.
      if (paramsLine == 0 && known(e.Name) && !LooksLikeParams(section))
        notes.push_back({e.Line, e.Name + " is under [" + section + "], not [PARAMS], so it is not read"});
      continue;
    }
    const auto [it, first] = firstLine.emplace(Lower(e.Name), e.Line);
    if (!first) {
      notes.push_back({e.Line, e.Name + " is given again here; the first, at line " + std::to_string(it->second) +
                                   ", is used"});
      continue;
    }
    if (const TNumberKey* number = NumberKey(e.Name)) {
      NoteNumber(*number, e.Value, e.Line, notes);
    } else if (const TSwitchKey* onOff = SwitchKey(e.Name)) {
      NoteSwitch(*onOff, e.Value, e.Line, notes);
    } else if (!known(e.Name)) {
      notes.push_back({e.Line, "unknown key '" + e.Name + "' in [PARAMS]: it is not read" +
                                   DidYouMean(e.Name, ConfigKeys())});
    }
  }
  // A file without any key, such as an empty one, gets no such note.
  if (paramsLine == 0 && keys) notes.push_back({0, "no [PARAMS] section: every setting takes its default"});
  std::stable_sort(notes.begin(), notes.end(),
                   [](const TConfigNote& a, const TConfigNote& b) { return a.Line < b.Line; });
  return notes;
}
