// Starting programs and opening documents on a desktop without a Windows
// shell: an executable file runs itself, anything else goes to xdg-open.
#pragma once

#include "platform/seams.h"

class TPosixShell final : public TShell {
public:
  void Open(const std::string& file) override;
};
