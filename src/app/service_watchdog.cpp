#include "app/service_watchdog.h"

#include <algorithm>

#include "os/service_notify.h"

TServiceWatchdog::TServiceWatchdog() {
  const uint64_t usec = OsServiceWatchdogMicroseconds();
  // Half the interval, as the service manager advises; at least a
  // millisecond, so that a tiny interval still means every tick.
  if (usec > 0) periodMs_ = static_cast<uint32_t>(std::clamp<uint64_t>(usec / 2000, 1, UINT32_MAX / 2));
}

void TServiceWatchdog::Ready() {
  if (ready_) return;
  ready_ = true;
  OsNotifyServiceManager("READY=1");
}

void TServiceWatchdog::Tick(uint32_t nowMs) {
  if (periodMs_ == 0) return;
  if (fed_ && nowMs - lastFed_ < periodMs_) return;
  fed_ = true;
  lastFed_ = nowMs;
  OsNotifyServiceManager("WATCHDOG=1");
}
