#pragma once
#include <QByteArray>

// The service manager's notification protocol, spoken directly: one datagram of "KEY=value"
// lines to the Unix socket named by $NOTIFY_SOCKET ("@" for the abstract namespace). Without
// the variable (not started by a manager that listens) every call does nothing.
namespace SystemdNotify {

// Sends state ("READY=1", "WATCHDOG=1", "RELOADING=1", "STOPPING=1", "STATUS=..."); false when
// nobody listens or the datagram could not go.
bool Notify(const QByteArray& state);

// How often the manager wants to hear that the service lives: half of $WATCHDOG_USEC (when
// $WATCHDOG_PID, if set, is this process), in ms; 0 without a watchdog.
int WatchdogPingMs();

} // namespace SystemdNotify
