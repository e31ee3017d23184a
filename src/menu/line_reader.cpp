// A lone LF ends a line too, so scripts saved with Unix line ends read the
// same as those saved with CR LF.
#include "menu/line_reader.h"

#include "formats/codepage.h"
#include "formats/int_text.h"
#include "menu/diagnostics.h"

namespace {

// Walks one position through file bytes held in memory and hands out text lines and numbers as
// UTF-8. The constructor settles the encoding and the end of the text first, so the reads that
// follow only have to look for line ends. A read starts with BeginRead, which notes its line and
// place, and finishes with SkipLineEnd, which keeps the line count. What the Last getters tell
// belongs to the latest read, so a caller asks before reading on.
constexpr size_t kShortStringMax = 255;
constexpr size_t kNumberTokenMax = 32;
constexpr char kCtrlZ = 26;

}  // namespace

const char* ByteOrderMarkOf(const std::string& bytes) {
  // rfind with position 0 looks at the start alone, so a mark further inside the bytes does not
  // count.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return "UTF-8";
  if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) return "UTF-16";
  return nullptr;
}

const char* KindIgnoringCase(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return nullptr;
  const auto last = text.find_last_not_of(" \t");
  std::string word = text.substr(first, last - first + 1);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const char* kind : {"button", "checkbox", "picture", "scrollbar"}) {
    if (word == kind) return kind;
  }
  return nullptr;
}

std::string WithoutShiftHint(const std::string& message) {
  const std::string hint = ": a line seems to be missing above";
  std::string out = message;
  if (const auto at = out.find(hint); at != std::string::npos) out.erase(at, hint.size());
  return out;
}

bool LooksShifted(const std::string& text) {
  if (KindIgnoringCase(text)) return true;
  // A number mistyped still has a digit ("56px", "1O"); a name or a word in
  // a number's place is the next field come too early.
  for (const char c : text) {
    if (c >= '0' && c <= '9') return false;
  }
  return text.find_first_not_of(" \t") != std::string::npos;
}

std::optional<std::string> SpokenLabelIn(const std::string& text) {
  constexpr std::string_view kSay = "Say:";
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos || text.compare(first, kSay.size(), kSay) != 0) return std::nullopt;
  const auto begin = text.find_first_not_of(" \t", first + kSay.size());
  // "Say:" with nothing after it gives an empty string rather than nullopt, so the caller can
  // still tell that the label was there. " Say: Open door " gives "Open door".
  if (begin == std::string::npos) return std::string();
  const auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

TLineReader::TLineReader(std::string bytes) : bytes_(std::move(bytes)) {
  // A file saved as "Unicode" is read as the text it holds, like a UTF-8
  // one; one that is no UTF-16 after its mark stays as it is, and its first
  // number says so.
  if (const TUtf16 order = Utf16MarkOf(bytes_); order != TUtf16::Absent) {
    // The two bytes of the mark are dropped and the text is put behind a UTF-8 mark, so everything
    // below treats it as a UTF-8 file.
    if (auto text = Utf16ToUtf8(std::string_view(bytes_).substr(2), order)) {
      bytes_ = std::string(kUtf8Mark) + *text;
      utf16_ = order;
    }
  }
  // Cut only after the conversion: in UTF-16 a byte 26 can be half of another character, such as
  // U+011A, and would end the text early.
  if (const auto end = bytes_.find(kCtrlZ); end != std::string::npos) bytes_.resize(end);
  utf8_ = StartsWithUtf8Mark(bytes_);
  if (utf8_) pos_ = kUtf8Mark.size();
}

std::string TLineReader::Decoded(std::string_view line) const {
  if (!utf8_) return Windows1252ToUtf8(line);
  // The decoded code points are thrown away; decoding serves only as the test, and the bytes go
  // out unchanged.
  if (!Utf8ToCodePoints(line)) throw EError("Invalid UTF-8 text");
  return std::string(line);
}

bool TLineReader::AtLineEnd() const {
  return Eof() || bytes_[pos_] == '\r' || bytes_[pos_] == '\n';
}

void TLineReader::SkipLineEnd() {
  if (Eof()) return;
  if (bytes_[pos_] == '\r') {
    ++pos_;
    // CR LF must pass as one line end, or the LF would count as an empty line of its own.
    if (!Eof() && bytes_[pos_] == '\n') ++pos_;
    ++line_;
  } else if (bytes_[pos_] == '\n') {
    ++pos_;
    ++line_;
  }
}

void TLineReader::BeginRead() {
  // Thrown before the fields below change, so LastLine still names the read before this one.
  if (strictEnd_ && Eof()) throw EEndOfFile();
  lastLine_ = line_;
  lastPastEnd_ = Eof();
  lastBegin_ = lastEnd_ = pos_;
}

void TLineReader::SkipRestOfLine() {
  while (!AtLineEnd()) ++pos_;
  SkipLineEnd();
}

std::string TLineReader::ReadWholeLine() {
  BeginRead();
  const size_t start = pos_;
  while (!AtLineEnd()) ++pos_;
  const std::string_view line = std::string_view(bytes_).substr(start, pos_ - start);
  lastEnd_ = pos_;
  SkipLineEnd();
  return Decoded(line);
}

std::string TLineReader::ReadTextLine() {
  BeginRead();
  const size_t start = pos_;
  while (!AtLineEnd()) ++pos_;
  std::string_view line = std::string_view(bytes_).substr(start, pos_ - start);
  lastEnd_ = pos_;
  SkipLineEnd();
  // In UTF-8 the cut must not split a character, or Decoded would refuse a line that is valid.
  // Only the kept part is decoded afterwards.
  const std::string kept = utf8_ ? CutToCharacters(line, kShortStringMax)
                                 : std::string(line.substr(0, kShortStringMax));
  lastCut_ = kept.size() < line.size();
  return Decoded(kept);
}

int32_t TLineReader::ReadNumberLine(const char* field) {
  int32_t firstSkipped = 0;  // the first line skipped as empty
  while (!Eof() && static_cast<unsigned char>(bytes_[pos_]) <= 32) {
    if (AtLineEnd()) {
      // Lines count from 1, so 0 can stand for none skipped.
      if (firstSkipped == 0) firstSkipped = line_;
      SkipLineEnd();
    } else {
      ++pos_;
    }
  }
  // Called only after the blanks, so that the line and place noted are the token's, and a strict
  // reader also throws when nothing but blanks was left.
  BeginRead();
  lastRest_.clear();
  if (Eof()) return 0;
  const size_t start = pos_;
  // A longer token is split, not refused: of 40 digits the first 32 are parsed and the other 8
  // land in lastRest_.
  while (!Eof() && static_cast<unsigned char>(bytes_[pos_]) > 32 && pos_ - start < kNumberTokenMax)
    ++pos_;
  const std::string token = bytes_.substr(start, pos_ - start);
  lastEnd_ = pos_;
  const size_t restStart = pos_;
  while (!AtLineEnd()) ++pos_;
  lastRest_ = bytes_.substr(restStart, pos_ - restStart);
  // With nothing but blanks the search gives npos, and erase then empties the whole string.
  lastRest_.erase(0, lastRest_.find_first_not_of(" \t"));
  // The line is passed before the token is judged, so after an error the reader already stands on
  // the next line.
  SkipLineEnd();
  if (auto value = ParseNumberToken(token)) return *value;
  std::string message = "Invalid numeric input";
  if (!field) throw EError(message);
  // The token as the rest of the text reads, in UTF-8.
  message += " '" + (utf8_ && Utf8ToCodePoints(token) ? token : Windows1252ToUtf8(token)) + "' for " +
             field;
  // A token can start at 0 only if the constructor skipped no mark, as when UTF-16 text could not
  // be converted.
  if (start == 0 && ByteOrderMarkOf(bytes_)) {
    throw EError(message + ": the file begins with a byte-order mark (" + ByteOrderMarkOf(bytes_) + ")");
  }
  if (firstSkipped > 0) {
    throw ELocatedError("", firstSkipped, message + " (line " + std::to_string(lastLine_) +
                                              "): a line seems to be missing above");
  }
  if (LooksShifted(token)) throw EError(message + ": a line seems to be missing above");
  throw EError(message);
}

std::string TLineReader::LastRestText() const {
  if (!utf8_) return Windows1252ToUtf8(lastRest_);
  return Utf8ToCodePoints(lastRest_) ? lastRest_ : std::string();
}

uint8_t TLineReader::ReadHotKeyLine() { return HotKeyOf(ReadNumberLine("HotKey")); }

uint8_t TLineReader::HotKeyOf(int32_t value) const {
  // Only the low 8 bits stay: 321 gives 65.
  if (!utf8_) return static_cast<uint8_t>(value);
  const uint8_t key = value > 0 ? UnicodeToWindows1252(static_cast<uint32_t>(value)) : 0;
  // 0 passes as no key, while a negative number, turned into key 0 above, throws here.
  if (value != 0 && key == 0) {
    throw EError("Hotkey " + std::to_string(value) + " is no Windows-1252 character");
  }
  return key;
}
