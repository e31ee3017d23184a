/*
 * Turns records into the text of menu scripts and caption files. Each record becomes a flat list
 * of lines, and JoinLines then puts an end after each one. The order inside the braces is the file
 * format itself, so moving a field changes what a loader reads there. Values are written as given,
 * without checks.
 */
#include "support/menu_records.h"

std::string JoinLines(const TLines& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

TLines WidgetLines(const TWidgetRecord& w) {
  TLines lines{w.Kind, w.X, w.Y, w.Width, w.Height,
               w.Normal, w.Hover, w.FrameDelay, w.Command, w.Tag};
  if (w.HotKey) lines.push_back(*w.HotKey);
  return lines;
}

TLines MenuLines(const TMenuRecord& m) {
  // A menu with one widget that has a hotkey gives 17 lines: 6 of its own and 11 of the widget's.
  // A given count replaces the real one, so the two can disagree.
  TLines lines{m.Name, m.Background, m.CheckOn, m.CheckOff, m.EnterCommand,
               m.Count ? *m.Count : std::to_string(m.Widgets.size())};
  for (const TWidgetRecord& w : m.Widgets) {
    const TLines more = WidgetLines(w);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

TLines ScriptLines(const std::vector<TMenuRecord>& menus, const std::optional<std::string>& count) {
  TLines lines{count ? *count : std::to_string(menus.size())};
  for (const TMenuRecord& m : menus) {
    const TLines more = MenuLines(m);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

std::string ScriptText(const std::vector<TMenuRecord>& menus,
                       const std::optional<std::string>& count) {
  return JoinLines(ScriptLines(menus, count));
}

TLines CaptionLines(const TCaptionRecord& c) {
  TLines lines{c.Kind, c.X, c.Y, c.Width, c.Height, c.Background,
               c.Face, c.Size, c.Colour, c.Caption, c.Command};
  // An optional that is present writes its line even when the text is empty; only an absent one
  // leaves it out.
  if (c.HotKey) lines.push_back(*c.HotKey);
  if (c.Closing) lines.push_back(*c.Closing);
  return lines;
}

std::string CaptionFileText(const std::vector<TCaptionRecord>& captions, const std::string& end) {
  std::string out;
  for (const TCaptionRecord& c : captions) out += JoinLines(CaptionLines(c), end);
  return out;
}
