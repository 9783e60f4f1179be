/*
 * Talks to the service manager without its client library: Notify sends one datagram to the socket
 * named by NOTIFY_SOCKET, and WatchdogPingMs works out from the environment how often the service
 * should send "WATCHDOG=1".
 */
#include "service/SystemdNotify.h"

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace SystemdNotify {

bool Notify(const QByteArray& state) {
    const QByteArray path = qgetenv("NOTIFY_SOCKET");
    // Only an absolute path or an abstract name, starting with '@', is accepted; anything else
    // counts as nobody listening.
    if (path.isEmpty() || (path[0] != '/' && path[0] != '@')) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Keeps at least one byte of sun_path free, so the copied path stays terminated by the zeroed
    // address.
    if (static_cast<size_t>(path.size()) >= sizeof(addr.sun_path)) return false;
    memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (path[0] == '@') addr.sun_path[0] = '\0'; // the abstract namespace
    // The length covers exactly the name with no trailing NUL; for an abstract name the leading
    // NUL is part of the name.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const ssize_t sent = ::sendto(fd, state.constData(), static_cast<size_t>(state.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&addr), length);
    ::close(fd);
    return sent == state.size();
}

int WatchdogPingMs() {
    bool ok = false;
    const qint64 usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    if (!ok || usec <= 0) return 0;
    const QByteArray pid = qgetenv("WATCHDOG_PID");
    if (!pid.isEmpty() && pid.toLongLong() != ::getpid()) return 0;
    // Half the period, in ms: WATCHDOG_USEC=30000000 gives 15000. Below 2000 µs the division gives
    // 0, so the result is raised to 1 and 0 keeps meaning no watchdog.
    return static_cast<int>(qMax<qint64>(1, usec / 2000));
}

} // namespace SystemdNotify
