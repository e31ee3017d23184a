// A lone LF ends a line too, so scripts saved with Unix line ends read the
// same as those saved with CR LF.
#include "menu/line_reader.h"

#include "formats/codepage.h"
#include "formats/int_text.h"

namespace {

constexpr size_t kShortStringMax = 255;
constexpr size_t kNumberTokenMax = 32;
constexpr char kCtrlZ = 26;

}  // namespace

TLineReader::TLineReader(std::string bytes) : bytes_(std::move(bytes)) {
  if (const auto end = bytes_.find(kCtrlZ); end != std::string::npos) bytes_.resize(end);
  utf8_ = StartsWithUtf8Mark(bytes_);
  if (utf8_) pos_ = kUtf8Mark.size();
}

std::string TLineReader::Decoded(std::string_view line) const {
  if (!utf8_) return Windows1252ToUtf8(line);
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
    if (!Eof() && bytes_[pos_] == '\n') ++pos_;
    ++line_;
  } else if (bytes_[pos_] == '\n') {
    ++pos_;
    ++line_;
  }
}

void TLineReader::BeginRead() {
  if (strictEnd_ && Eof()) throw EEndOfFile();
  lastLine_ = line_;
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
  SkipLineEnd();
  return Decoded(line);
}

std::string TLineReader::ReadTextLine() {
  BeginRead();
  const size_t start = pos_;
  while (!AtLineEnd()) ++pos_;
  std::string_view line = std::string_view(bytes_).substr(start, pos_ - start);
  SkipLineEnd();
  if (!utf8_) return Decoded(line.substr(0, kShortStringMax));
  return Decoded(CutToCharacters(line, kShortStringMax));
}

int32_t TLineReader::ReadNumberLine() {
  while (!Eof() && static_cast<unsigned char>(bytes_[pos_]) <= 32) {
    if (AtLineEnd()) SkipLineEnd();
    else ++pos_;
  }
  BeginRead();
  if (Eof()) return 0;
  const size_t start = pos_;
  while (!Eof() && static_cast<unsigned char>(bytes_[pos_]) > 32 && pos_ - start < kNumberTokenMax)
    ++pos_;
  const std::string token = bytes_.substr(start, pos_ - start);
  SkipRestOfLine();
  if (auto value = ParseNumberToken(token)) return *value;
  throw EError("Invalid numeric input");
}

uint8_t TLineReader::ReadHotKeyLine() {
  const int32_t value = ReadNumberLine();
  if (!utf8_) return static_cast<uint8_t>(value);
  const uint8_t key = value > 0 ? UnicodeToWindows1252(static_cast<uint32_t>(value)) : 0;
  if (value != 0 && key == 0) {
    throw EError("Hotkey " + std::to_string(value) + " is no Windows-1252 character");
  }
  return key;
}
