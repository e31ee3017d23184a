// libsystemd's notification calls: they read NOTIFY_SOCKET, WATCHDOG_USEC and
// WATCHDOG_PID themselves and do nothing without them.
#include <systemd/sd-daemon.h>

#include "os/service_notify.h"

bool OsNotifyServiceManager(const char* state) { return sd_notify(0, state) > 0; }

uint64_t OsServiceWatchdogMicroseconds() {
  uint64_t usec = 0;
  return sd_watchdog_enabled(0, &usec) > 0 ? usec : 0;
}
