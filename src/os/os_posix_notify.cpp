// libsystemd's notification call: it reads NOTIFY_SOCKET itself and does
// nothing without it. The watchdog's interval is read here, not by
// sd_watchdog_enabled: that one refuses every process but the one named in
// WATCHDOG_PID, while a kiosk compositor started by the unit (cage --
// menushell) is that process and menushell its child, the one that ticks.
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "os/service_notify.h"

namespace {

// A whole positive decimal number, or 0.
uint64_t PositiveNumber(const char* text) {
  if (!text || !*text) return 0;
  uint64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end ? value : 0;
}

}  // namespace

bool OsNotifyServiceManager(const char* state) { return sd_notify(0, state) > 0; }

uint64_t OsServiceWatchdogMicroseconds() {
  const uint64_t usec = PositiveNumber(std::getenv("WATCHDOG_USEC"));
  if (usec == 0) return 0;
  // Meant for this process, or for the main process that started it and
  // waits on it; a pid further away belongs to another program.
  if (const char* named = std::getenv("WATCHDOG_PID"); named && *named) {
    const uint64_t pid = PositiveNumber(named);
    if (pid != static_cast<uint64_t>(getpid()) && pid != static_cast<uint64_t>(getppid())) return 0;
  }
  return usec;
}
