// A lone LF ends a line too, so scripts saved with Unix line ends read the
// same as those saved with CR LF.
#include "menu/line_reader.h"

#include "formats/int_text.h"

namespace {

constexpr size_t kShortStringMax = 255;
constexpr size_t kNumberTokenMax = 32;
constexpr char kCtrlZ = 26;

}  // namespace

TLineReader::TLineReader(std::string bytes) : bytes_(std::move(bytes)) {
  if (const auto end = bytes_.find(kCtrlZ); end != std::string::npos) bytes_.resize(end);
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
  std::string line = bytes_.substr(start, pos_ - start);
  SkipLineEnd();
  return line;
}

std::string TLineReader::ReadTextLine() {
  BeginRead();
  const size_t start = pos_;
  while (!AtLineEnd() && pos_ - start < kShortStringMax) ++pos_;
  std::string line = bytes_.substr(start, pos_ - start);
  SkipRestOfLine();
  return line;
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
