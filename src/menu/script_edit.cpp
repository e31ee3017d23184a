// The menu script and text-widget files kept as lines for editing. Positions
// come from TLineReader itself (the line and bytes of each value it read), in
// the loaders' order of fields, so the editor and a start cannot disagree on
// which line is which. After every change the file is read again from its
// bytes; that both renews the positions and refuses a change a start would
// refuse.
#include "menu/script_edit.h"

#include <algorithm>
#include <map>
#include <utility>

#include "base/errors.h"
#include "formats/colors.h"
#include "formats/int_text.h"
#include "menu/loaders.h"
#include "menu/model.h"

namespace {

// Serves on both sides of an edit: the constructor cuts the bytes here, and Encoded refuses a text
// that holds one, since everything behind it would be lost to the next reading.
constexpr char kCtrlZ = 26;

using F = TMenuField;

// The rectangle's lines, with the names messages give them.
constexpr std::pair<F, const char*> kRectFields[] = {{F::X, "X"}, {F::Y, "Y"}, {F::Width, "Width"}, {F::Height, "Height"}};

// These range tests lean on the order of TMenuField. A field added to the enum between Name and
// WidgetCount becomes a menu field here without any other change.
bool IsScriptMenuField(F f) { return f >= F::Name && f <= F::WidgetCount; }

bool IsScriptWidgetField(F f) {
  return (f >= F::Kind && f <= F::FrameDelay) || f == F::Command || f == F::Tag || f == F::HotKey;
}

// Two ranges, because Normal, Hover and FrameDelay stand between Height and Backdrop in the enum
// and belong to script widgets alone. Tag is left out for the same reason.
bool IsTextWidgetField(F f) {
  return (f >= F::Kind && f <= F::Height) || (f >= F::Backdrop && f <= F::Caption) || f == F::Command ||
         f == F::HotKey || f == F::Closing;
}

bool IsCount(F f) { return f == F::MenuCount || f == F::WidgetCount; }

// A negative widget stands for the menu itself, so (2, -1) gives "menu 2" and (2, 0) gives "menu
// 2, widget 0".
std::string IndexText(int32_t menu, int32_t widget) {
  std::string text = "menu " + std::to_string(menu);
  if (widget >= 0) text += ", widget " + std::to_string(widget);
  return text;
}

// The field a record's hotkey line follows.
F BeforeHotKey(TMenuFileKind kind) { return kind == TMenuFileKind::Script ? F::Tag : F::Command; }

}  // namespace

// The answer depends on the file as well as the field, since each kind of file lacks some of the
// fields. SetNumber and SetText both ask here, so a field can be written through just one of the
// two.
bool IsNumberField(TMenuFileKind file, TMenuField field) {
  switch (field) {
    case F::X:
    case F::Y:
    case F::Width:
    case F::Height:
    case F::HotKey:
      return true;
    case F::MenuCount:
    case F::WidgetCount:
    case F::FrameDelay:
    case F::Tag:
      return file == TMenuFileKind::Script;
    case F::FontSize:
      return file == TMenuFileKind::TextWidgets;
    default:
      return false;
  }
}

// Takes the bytes apart into mark_, lines_ and tail_, which Bytes joins again in that order. The
// encoding has to be settled first, because the search for Ctrl-Z and the line ends works on 8-bit
// or UTF-8 text. The last step is Read, so a file that cannot be read leaves no object behind.
TMenuFileEdit::TMenuFileEdit(TMenuFileKind kind, std::string bytes, std::string shown)
    : kind_(kind), shown_(std::move(shown)) {
  // Read as TLineReader reads it: UTF-16 as the UTF-8 it holds, then up to
  // a Ctrl-Z; what was left out comes back as it was when written.
  if (const TUtf16 order = Utf16MarkOf(bytes); order != TUtf16::Absent) {
    // The two bytes of the UTF-16 mark are skipped and the UTF-8 mark put in their place, so the
    // code below treats the text as any UTF-8 file. If the conversion gives nothing, utf16_ stays
    // Absent and the bytes are kept as they came.
    if (auto text = Utf16ToUtf8(std::string_view(bytes).substr(2), order)) {
      bytes = std::string(kUtf8Mark) + *text;
      utf16_ = order;
    }
  }
  if (const auto end = bytes.find(kCtrlZ); end != std::string::npos) {
    // Cut after the conversion from UTF-16, so the tail is in the same encoding as the lines and
    // Bytes can convert both together.
    tail_ = bytes.substr(end);
    bytes.resize(end);
  }
  utf8_ = StartsWithUtf8Mark(bytes);
  if (utf8_) {
    mark_ = kUtf8Mark;
    bytes.erase(0, kUtf8Mark.size());
  }
  // Lines end as the reader ends them: CR LF, CR or LF.
  size_t start = 0;
  // "a", CR LF, "b" becomes two lines, the second with an empty End. A text that ends in a line
  // end gets no extra empty line after it, so only the last line can have an empty End.
  while (start < bytes.size()) {
    size_t at = start;
    while (at < bytes.size() && bytes[at] != '\r' && bytes[at] != '\n') ++at;
    TLine line{bytes.substr(start, at - start), ""};
    if (at < bytes.size()) {
      // A CR as the very last byte leaves one character to compare, which does not equal CR LF, so
      // it counts as an end of length 1.
      const size_t endLength = bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1;
      line.End = bytes.substr(at, endLength);
      at += endLength;
    }
    lines_.push_back(std::move(line));
    start = at;
  }
  Read();
}

std::string TMenuFileEdit::Text() const {
  std::string text = mark_;
  for (const TLine& line : lines_) text += line.Text + line.End;
  return text;
}

// For a UTF-16 file the text starts with the UTF-8 mark the constructor put there. It is dropped
// here and the two-byte mark of the right byte order written instead.
std::string TMenuFileEdit::Bytes() const {
  const std::string text = Text() + tail_;
  if (utf16_ == TUtf16::Absent) return text;
  const std::string mark = utf16_ == TUtf16::Be ? "\xFE\xFF" : "\xFF\xFE";
  return mark + Utf8ToUtf16(std::string_view(text).substr(kUtf8Mark.size()), utf16_);
}

// Builds menuCount_ and menus_ anew from lines_. References to records and the line numbers in
// them are void after a call, so callers copy what they need later.
void TMenuFileEdit::Read() {
  const std::string text = Text();
  std::vector<size_t> starts;
  // The offsets count from the start of Text, mark included, to match the reader's positions. With
  // a 3-byte mark and a first line "1" ended by CR LF, the lines start at 3 and 6.
  size_t at = mark_.size();
  for (const TLine& line : lines_) {
    starts.push_back(at);
    at += line.Text.size() + line.End.size();
  }
  TLineReader reader(text);
  menuCount_ = {};
  menus_.clear();
  if (kind_ == TMenuFileKind::Script) ReadScript(reader, starts);
  else ReadTextWidgets(reader, starts);
}

namespace {

// The place of the value the reader read last, in lines from 0.
template <typename TSpan>
TSpan LastSpan(const TLineReader& reader, const std::vector<size_t>& starts) {
  if (reader.LastReadPastEnd()) return {};
  const auto line = static_cast<size_t>(reader.LastLine() - 1);
  // The reader's offsets run over the whole text; less the line's start they become columns. A
  // value at bytes 6 to 10 of a line starting at 6 gets Begin 0 and End 4.
  return {static_cast<int32_t>(line), reader.LastBegin() - starts[line], reader.LastEnd() - starts[line]};
}

// The line (from 0) of the last line a record took.
int32_t LastLineRead(const TLineReader& reader, size_t lineCount) {
  return reader.Eof() ? static_cast<int32_t>(lineCount) - 1 : reader.NextLine() - 2;
}

int32_t ReadCount(TLineReader& reader, const char* field) {
  const int32_t count = reader.ReadNumberLine(field);
  // The loops over a negative count would simply not run, and the file would pass as one without
  // menus or widgets.
  if (count < 0) throw EError("Range check error");
  return count;
}

}  // namespace

void TMenuFileEdit::ReadScript(TLineReader& reader, const std::vector<size_t>& starts) {
  // Strict, as a check reads: a start reads a script cut short on, until a
  // missing image line stops it.
  reader.SetStrictEnd(true);
  // LastSpan knows only the value read last, so keep must directly follow the read of its field.
  auto keep = [&](TRecord& record, F field) { record.Fields[static_cast<size_t>(field)] = LastSpan<TSpan>(reader, starts); };
  int32_t count = 0;
  ReadRecordAt(shown_, shown_, reader, "menu count", [&] {
    // On an empty script count stays 0 and menuCount_ keeps Line -1, the sign by which AddMenu
    // knows that it has to write the count line too.
    try {
      count = ReadCount(reader, "the menu count");
      menuCount_ = LastSpan<TSpan>(reader, starts);
    } catch (const EEndOfFile&) {
      // An empty script counts no menu, as a start reads it.
    }
  });
  for (int32_t i = 0; i < count; ++i) {
    TMenuRecord& menu = menus_.emplace_back();
    int32_t widgets = 0;
    ReadRecordAt(shown_, shown_, reader, "menu", [&] {
      // NextLine counts from 1 and First from 0. It is taken before the first read, when NextLine
      // still names the record's first line.
      menu.Own.First = reader.NextLine() - 1;
      for (const F field : {F::Name, F::Background, F::CheckOn, F::CheckOff, F::EnterCommand}) {
        reader.ReadTextLine();
        keep(menu.Own, field);
      }
      widgets = ReadCount(reader, "the widget count");
      keep(menu.Own, F::WidgetCount);
      menu.Own.Last = LastLineRead(reader, lines_.size());
    });
    for (int32_t j = 0; j < widgets; ++j) {
      TRecord& w = menu.Widgets.emplace_back();
      ReadRecordAt(shown_, shown_, reader, "widget", [&] {
        w.First = reader.NextLine() - 1;
        const std::string kind = reader.ReadTextLine();
        keep(w, F::Kind);
        for (const auto& [field, name] : kRectFields) {
          reader.ReadNumberLine(name);
          keep(w, field);
        }
        reader.ReadTextLine();
        keep(w, F::Normal);
        reader.ReadTextLine();
        keep(w, F::Hover);
        reader.ReadNumberLine("FrameDelay");
        keep(w, F::FrameDelay);
        reader.ReadTextLine();
        keep(w, F::Command);
        reader.ReadNumberLine("Tag");
        keep(w, F::Tag);
        // The kind alone decides whether the hotkey line is there. AddScriptWidget and SetText
        // follow the same test; if they differed, each later field would be read one line off.
        if (KindOf(kind) == TWidgetKind::Button) {
          reader.ReadHotKeyLine();
          keep(w, F::HotKey);
        }
        w.Last = LastLineRead(reader, lines_.size());
      });
    }
  }
}

// The whole file is one menu, index 0, whose Own record stays unused. No count is stored, so
// records are read until the end of the file, and at least one is always read.
void TMenuFileEdit::ReadTextWidgets(TLineReader& reader, const std::vector<size_t>& starts) {
  // Not strict, as a start reads it: lines past the end read as empty.
  TMenuRecord& menu = menus_.emplace_back();
  auto keep = [&](TRecord& record, F field) { record.Fields[static_cast<size_t>(field)] = LastSpan<TSpan>(reader, starts); };
  // A conversion's error names the field and the line it came from.
  auto convert = [&](const TRecord& record, F field, const char* name, auto conversion) {
    try {
      conversion();
    } catch (const EError& e) {
      // A field past the end has Line -1, which gives 0 here; the error then falls back on the
      // line the reader read last.
      const int32_t line = record.Fields[static_cast<size_t>(field)].Line + 1;
      throw ELocatedError("", line > 0 ? line : reader.LastLine(), std::string(e.what()) + " for " + name);
    }
  };
  do {
    TRecord& w = menu.Widgets.emplace_back();
    ReadRecordAt(shown_, shown_, reader, "text widget", [&] {
      w.First = reader.NextLine() - 1;
      const std::string kind = reader.ReadTextLine();
      keep(w, F::Kind);
      for (const auto& [field, name] : kRectFields) {
        const std::string text = reader.ReadWholeLine();
        keep(w, field);
        convert(w, field, name, [&] { StrToInt(text); });
      }
      // Held back until the record is read through, so a bad hotkey line is reported before a bad
      // font size or colour of the same widget.
      std::map<F, std::string> texts;
      for (const F field : {F::Backdrop, F::Font, F::FontSize, F::FontColour}) {
        texts[field] = reader.ReadTextLine();
        keep(w, field);
      }
      reader.ReadWholeLine();
      keep(w, F::Caption);
      reader.ReadWholeLine();
      keep(w, F::Command);
      if (KindOf(kind) == TWidgetKind::Button) {
        reader.ReadHotKeyLine();
        keep(w, F::HotKey);
      }
      // The conversions a start makes as it draws the caption.
      convert(w, F::FontSize, "the font size", [&] { StrToInt(texts[F::FontSize]); });
      convert(w, F::FontColour, "the font colour", [&] { StringToColor(texts[F::FontColour]); });
      // The comparison is exact: a background in any other spelling has to convert to a colour.
      if (texts[F::Backdrop] != "Transparent") {
        convert(w, F::Backdrop, "the background", [&] { StringToColor(texts[F::Backdrop]); });
      }
    });
    reader.ReadWholeLine();  // the closing line, which the last record may leave out
    // Where the closing line is left out this stores Line -1, which Block and InsertWidgetLines
    // look for before other lines are put behind the record.
    keep(w, F::Closing);
    w.Last = LastLineRead(reader, lines_.size());
  } while (!reader.Eof());
}

// All changes to the lines go through here. While change runs, menus_ still describes the old
// lines, so counts and positions it asks for are those from before the change. Read then renews
// them. On a throw the old lines come back and are read again, since the failed Read may have left
// menus_ half filled.
template <typename Change>
void TMenuFileEdit::Edit(Change change) {
  const std::vector<TLine> before = lines_;
  try {
    change();
    Read();
  } catch (...) {
    lines_ = before;
    Read();
    throw;
  }
}

int32_t TMenuFileEdit::MenuCount() const { return static_cast<int32_t>(menus_.size()); }

int32_t TMenuFileEdit::WidgetCount(int32_t menu) const {
  if (menu < 0 || menu >= MenuCount()) throw EError("there is no " + IndexText(menu, -1));
  return static_cast<int32_t>(menus_[static_cast<size_t>(menu)].Widgets.size());
}

// Widget -1 means the menu's own record, so callers that need a real widget test for a negative
// index themselves. WidgetCount checks the menu. The reference points into menus_ and holds until
// the next Read.
const TMenuFileEdit::TRecord& TMenuFileEdit::RecordOf(int32_t menu, int32_t widget) const {
  if (widget < -1 || widget >= WidgetCount(menu)) throw EError("there is no " + IndexText(menu, widget));
  const TMenuRecord& m = menus_[static_cast<size_t>(menu)];
  return widget < 0 ? m.Own : m.Widgets[static_cast<size_t>(widget)];
}

// Throws for a field this kind of record never has, but returns a span with Line -1 for one that
// is merely absent, such as the hotkey of a widget that is no button. MenuCount ignores both
// indices.
TMenuFileEdit::TSpan TMenuFileEdit::SpanOf(TMenuField field, int32_t menu, int32_t widget) const {
  if (field == F::MenuCount) {
    if (kind_ != TMenuFileKind::Script) throw EError("a text-widget file has no menu count");
    return menuCount_;
  }
  const bool script = kind_ == TMenuFileKind::Script;
  const bool ownField = widget < 0;
  const bool known = script ? (ownField ? IsScriptMenuField(field) : IsScriptWidgetField(field))
                            : !ownField && IsTextWidgetField(field);
  if (!known) {
    throw EError(std::string("no such field for a ") + (ownField ? "menu" : "widget") + " of a " +
                 (script ? "menu script" : "text-widget file"));
  }
  return RecordOf(menu, widget).Fields[static_cast<size_t>(field)];
}

TFieldPlace TMenuFileEdit::Place(TMenuField field, int32_t menu, int32_t widget) const {
  const TSpan span = SpanOf(field, menu, widget);
  if (span.Line < 0) return {};
  const std::string written = lines_[static_cast<size_t>(span.Line)].Text.substr(span.Begin, span.End - span.Begin);
  return {span.Line + 1, utf8_ ? written : Windows1252ToUtf8(written)};
}

// Gives the bytes to store in a line. A line end inside a caption would make two lines of one and
// shift every field behind it.
std::string TMenuFileEdit::Encoded(const std::string& utf8) const {
  if (utf8.find_first_of(std::string("\r\n") + kCtrlZ) != std::string::npos) {
    throw EError("'" + utf8 + "' would end its line: a field holds no line end or Ctrl-Z");
  }
  if (utf8_) {
    if (!Utf8ToCodePoints(utf8)) throw EError("Invalid UTF-8 text");
    return utf8;
  }
  if (auto bytes = Utf8ToWindows1252(utf8)) return *bytes;
  throw EError("'" + utf8 + "' cannot be written in Windows-1252: save the file as UTF-8 first");
}

std::string TMenuFileEdit::LineEnd() const {
  // The end most of the file's lines have; a file of one line, CR LF.
  std::map<std::string, size_t> counts;
  for (const TLine& line : lines_) {
    if (!line.End.empty()) ++counts[line.End];
  }
  std::string best = "\r\n";
  size_t most = 0;
  for (const char* end : {"\r\n", "\n", "\r"}) {
    // Only a larger count wins, so ties go to the earlier entry: three CR LF against three LF
    // gives CR LF.
    if (counts[end] > most) {
      most = counts[end];
      best = end;
    }
  }
  return best;
}

// Changes the value's own bytes and no others, so with a span over "12" in the line "12 left",
// writing 7 gives "7 left". The span must still fit lines_: a change that adds or removes lines
// above it has to come after this call.
void TMenuFileEdit::Replace(const TSpan& span, const std::string& utf8) {
  if (span.Line < 0) throw EError("the field is not in the file: the file ends before it");
  const std::string value = Encoded(utf8);
  lines_[static_cast<size_t>(span.Line)].Text.replace(span.Begin, span.End - span.Begin, value);
}

void TMenuFileEdit::SetCount(const TSpan& span, int32_t count) { Replace(span, std::to_string(count)); }

void TMenuFileEdit::SetNumber(TMenuField field, int32_t menu, int32_t widget, int32_t value) {
  if (!IsNumberField(kind_, field)) throw EError("the field holds text, not a number");
  // The counts of a script pass the test above as numbers, so they need this refusal of their own.
  // SetCount gets around it by calling Replace directly.
  if (IsCount(field)) throw EError("a count follows the menus and widgets: add or delete them instead");
  const TSpan span = SpanOf(field, menu, widget);
  Edit([&] { Replace(span, std::to_string(value)); });
}

void TMenuFileEdit::SetText(TMenuField field, int32_t menu, int32_t widget, const std::string& text) {
  if (IsNumberField(kind_, field)) throw EError("the field holds a number, not text");
  const TSpan span = SpanOf(field, menu, widget);
  const TRecord& record = RecordOf(menu, widget);
  const bool wasButton = field == F::Kind && KindOf(Place(F::Kind, menu, widget).Text) == TWidgetKind::Button;
  const bool isButton = field == F::Kind && KindOf(text) == TWidgetKind::Button;
  // Both spans are copies, taken before Edit, and tell where the hotkey line is or would go.
  const TSpan before = record.Fields[static_cast<size_t>(BeforeHotKey(kind_))];
  const TSpan hotKey = record.Fields[static_cast<size_t>(F::HotKey)];
  Edit([&] {
    // Only a button has a hotkey line: one is added or taken away with it,
    // below the lines that stay, so their places hold.
    if (wasButton && !isButton && hotKey.Line >= 0) {
      lines_.erase(lines_.begin() + before.Line + 1, lines_.begin() + hotKey.Line + 1);
    } else if (isButton && !wasButton) {
      if (before.Line < 0) throw EError("the record ends before its hotkey line");
      TLine& above = lines_[static_cast<size_t>(before.Line)];
      // If the file stops at this line it has no end yet, and the new hotkey would be joined to
      // its text.
      if (above.End.empty()) above.End = LineEnd();
      lines_.insert(lines_.begin() + before.Line + 1, TLine{"0", LineEnd()});
    }
    Replace(span, text);
  });
}

void TMenuFileEdit::RenameMenu(int32_t menu, const std::string& name) {
  if (kind_ != TMenuFileKind::Script) throw EError("a text-widget file names no menu");
  SetText(F::Name, menu, -1, name);
}

// Returns a copy, so the block outlives the changes its caller then makes to lines_. Last is
// included, hence the + 1.
std::vector<TMenuFileEdit::TLine> TMenuFileEdit::Block(const TRecord& record) const {
  std::vector<TLine> block(lines_.begin() + record.First, lines_.begin() + record.Last + 1);
  // A record taken from the end of the file may lack what a record among
  // others needs: a line end, and in a text-widget file its closing line.
  if (!block.empty() && block.back().End.empty()) block.back().End = LineEnd();
  if (kind_ == TMenuFileKind::TextWidgets && record.Fields[static_cast<size_t>(F::Closing)].Line < 0) {
    block.push_back({"", LineEnd()});
  }
  return block;
}

std::vector<TMenuFileEdit::TLine> TMenuFileEdit::NewLines(const std::vector<std::string>& texts) const {
  std::vector<TLine> lines;
  for (const std::string& text : texts) lines.push_back({Encoded(text), LineEnd()});
  return lines;
}

// The index just behind the menu's last line. A menu without widgets ends at its count line: with
// its own lines at 1 to 6 the result is 7.
int32_t TMenuFileEdit::RecordEnd(int32_t menu) const {
  const TMenuRecord& m = menus_[static_cast<size_t>(menu)];
  return (m.Widgets.empty() ? m.Own.Last : m.Widgets.back().Last) + 1;
}

// The place comes from the positions of the last Read, so a caller may alter the text of lines
// beforehand but not add or remove any. An index at or beyond the number of widgets appends to
// this menu, which in a script can lie before the next menu.
void TMenuFileEdit::InsertWidgetLines(int32_t menu, int32_t at, std::vector<TLine> block) {
  const TMenuRecord& m = menus_[static_cast<size_t>(menu)];
  const bool last = at >= static_cast<int32_t>(m.Widgets.size());
  auto line = static_cast<size_t>(last ? RecordEnd(menu) : m.Widgets[static_cast<size_t>(at)].First);
  if (line >= lines_.size() && !lines_.empty()) {
    // Behind the last line of the file: it gets its end, and a last text
    // widget without a closing line gets one, or the new record's first
    // line would close it.
    if (lines_.back().End.empty()) lines_.back().End = LineEnd();
    if (kind_ == TMenuFileKind::TextWidgets && m.Widgets.back().Fields[static_cast<size_t>(F::Closing)].Line < 0) {
      lines_.push_back({"", LineEnd()});
    }
    // Taken anew, because a closing line may just have been added.
    line = lines_.size();
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(line), block.begin(), block.end());
}

// The values are listed in the order ReadScript reads them; the two must change together.
void TMenuFileEdit::AddScriptWidget(int32_t menu, int32_t at, const TScriptWidgetValues& v) {
  if (kind_ != TMenuFileKind::Script) throw EError("a text-widget file holds text widgets");
  if (at < 0 || at > WidgetCount(menu)) throw EError("there is no place " + std::to_string(at) + " among the widgets");
  std::vector<std::string> texts{v.Kind, std::to_string(v.X), std::to_string(v.Y), std::to_string(v.Width),
                                 std::to_string(v.Height), v.Normal, v.Hover, std::to_string(v.FrameDelay),
                                 v.Command, std::to_string(v.Tag)};
  if (KindOf(v.Kind) == TWidgetKind::Button) texts.push_back(std::to_string(v.HotKey));
  const TSpan count = SpanOf(F::WidgetCount, menu, -1);
  Edit([&] {
    // The count and the lines change in one Edit, since Read would otherwise take the next
    // record's lines for a widget or leave the new one out.
    SetCount(count, WidgetCount(menu) + 1);
    InsertWidgetLines(menu, at, NewLines(texts));
  });
}

// The order is that of ReadTextWidgets: eleven lines, or twelve for a button.
std::vector<std::string> TextWidgetRecord(const TTextWidgetValues& v) {
  std::vector<std::string> texts{v.Kind, std::to_string(v.X), std::to_string(v.Y), std::to_string(v.Width),
                                 std::to_string(v.Height), v.Backdrop, v.Font, std::to_string(v.FontSize),
                                 v.FontColour, v.Caption, v.Command};
  if (KindOf(v.Kind) == TWidgetKind::Button) texts.push_back(std::to_string(v.HotKey));
  return texts;
}

void TMenuFileEdit::AddTextWidget(int32_t at, const TTextWidgetValues& v) {
  if (kind_ != TMenuFileKind::TextWidgets) throw EError("the menu script holds script widgets");
  if (at < 0 || at > WidgetCount(0)) throw EError("there is no place " + std::to_string(at) + " among the widgets");
  std::vector<std::string> texts = TextWidgetRecord(v);
  texts.emplace_back();  // the closing line
  Edit([&] { InsertWidgetLines(0, at, NewLines(texts)); });
}

void TMenuFileEdit::DuplicateWidget(int32_t menu, int32_t widget) {
  const TRecord& record = RecordOf(menu, widget);
  if (widget < 0) throw EError("there is no " + IndexText(menu, widget));
  // Copied before anything changes, because the insertion may add a line end or closing line to
  // the original.
  std::vector<TLine> block = Block(record);
  Edit([&] {
    if (kind_ == TMenuFileKind::Script) SetCount(SpanOf(F::WidgetCount, menu, -1), WidgetCount(menu) + 1);
    InsertWidgetLines(menu, widget + 1, std::move(block));
  });
}

void TMenuFileEdit::DeleteWidget(int32_t menu, int32_t widget) {
  const TRecord& record = RecordOf(menu, widget);
  if (widget < 0) throw EError("there is no " + IndexText(menu, widget));
  // ReadTextWidgets always reads one record, even from no lines, so a file without widgets cannot
  // be expressed.
  if (kind_ == TMenuFileKind::TextWidgets && WidgetCount(menu) == 1) {
    throw EError("a text-widget file holds at least one widget: remove the file instead");
  }
  // The reference is into menus_; plain numbers are kept for use inside the change.
  const auto first = static_cast<std::ptrdiff_t>(record.First), last = static_cast<std::ptrdiff_t>(record.Last);
  Edit([&] {
    if (kind_ == TMenuFileKind::Script) SetCount(SpanOf(F::WidgetCount, menu, -1), WidgetCount(menu) - 1);
    lines_.erase(lines_.begin() + first, lines_.begin() + last + 1);
  });
}

// The number of widgets stays the same, so the count line is not touched. Moving A in A B C D from
// 0 to 2 first gives A B C A D, then B C A D. Moving D from 3 to 1 takes it out and puts it before
// B: A D B C.
void TMenuFileEdit::MoveWidget(int32_t menu, int32_t from, int32_t to) {
  const TRecord& moved = RecordOf(menu, from);
  const TRecord& target = RecordOf(menu, to);
  if (from < 0 || to < 0) throw EError("there is no " + IndexText(menu, std::min(from, to)));
  if (from == to) return;
  std::vector<TLine> block = Block(moved);
  const auto first = static_cast<std::ptrdiff_t>(moved.First), last = static_cast<std::ptrdiff_t>(moved.Last);
  Edit([&] {
    // The change further down the file first, so that the other's place holds.
    if (to > from) {
      // Place to + 1 is behind the target, and once the original above it is gone the block has
      // index to.
      InsertWidgetLines(menu, to + 1, std::move(block));
      lines_.erase(lines_.begin() + first, lines_.begin() + last + 1);
    } else {
      lines_.erase(lines_.begin() + first, lines_.begin() + last + 1);
      // The target lies above the erased lines, so its First still holds.
      lines_.insert(lines_.begin() + target.First, block.begin(), block.end());
    }
  });
}

void TMenuFileEdit::AddMenu(const TScriptMenuValues& v) {
  if (kind_ != TMenuFileKind::Script) throw EError("a text-widget file holds no menu");
  // Encoded before Edit starts, so a text the file cannot hold throws with nothing changed. The
  // final "0" is the widget count.
  std::vector<TLine> block =
      NewLines({v.Name, v.Background, v.CheckOn, v.CheckOff, v.EnterCommand, "0"});
  Edit([&] {
    size_t at = 0;
    if (menuCount_.Line < 0) {
      // An empty script: its count line comes first.
      lines_.insert(lines_.begin(), TLine{"1", LineEnd()});
      at = 1;
    } else {
      SetCount(menuCount_, MenuCount() + 1);
      // Directly behind the last menu, or behind the count line if there is none. Lines that
      // follow the last menu stay in the file, after the new one.
      at = static_cast<size_t>(menus_.empty() ? menuCount_.Line + 1 : RecordEnd(MenuCount() - 1));
      if (at == lines_.size() && lines_.back().End.empty()) lines_.back().End = LineEnd();
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
  });
}

TMenuFileOnDisk ReadMenuFile(TMenuFileKind kind, const std::string& hostPath) {
  // The stamp is kept with the bytes it belongs to, for WriteMenuFile to hand back. The path also
  // serves as the name in messages.
  TStampedFile file = ReadDataFileForEdit(hostPath);
  return {TMenuFileEdit(kind, std::move(file.Bytes), hostPath), std::move(file.Stamp)};
}

// If ReplaceDataFile throws, the assignment is not reached. After a success the new stamp lets the
// same object be edited and written again.
void WriteMenuFile(TMenuFileOnDisk& file) { file.Stamp = ReplaceDataFile(file.Stamp, file.Edit.Bytes()); }
