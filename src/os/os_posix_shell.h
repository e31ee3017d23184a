// Starting programs and opening documents on a desktop without a Windows
// shell: a real program of the menu set or on PATH runs itself; any other
// file, and a URL, goes to the desktop's opener.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "seams/seams.h"

class TPosixShell final : public TShell {
public:
  // opener: the program handed documents and URLs as its one argument. When
  // empty, the environment variable MENUSHELL_OPENER names it if set (a
  // kiosk's own opener, or a recorder in tests), else the desktop's opener:
  // xdg-open, or open on macOS.
  explicit TPosixShell(std::string opener = "");

  void Open(const std::string& file) override;
  // Open, waited for: the started process and its session.
  std::unique_ptr<TLaunched> Launch(const std::string& file) override;

  // Open, returning the started process (0 when nothing was started: an
  // empty name, a name that is nothing we can open, or a failed start, all
  // told on stderr as one line). Its exit is collected in the background
  // unless collected is false.
  pid_t Start(const std::string& file, bool collected = true);

private:
  std::string Opener() const;

  std::string opener_;
};
