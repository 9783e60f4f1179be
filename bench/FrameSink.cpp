/*
 * Runs one background thread that waits on a single epoll set holding every listening socket,
 * every accepted connection and a wake eventfd. Listen registers listeners. run hands each ready
 * descriptor to accept or read. read collects a connection's bytes until the sender ends the
 * stream, then moves them into m_arrivals. Stop writes the eventfd, joins the thread and returns
 * the arrivals. run reads m_listeners and writes m_arrivals without locks, so Listen calls come
 * before Start, and the arrivals are read only after Stop's join.
 */
#include "FrameSink.h"

#include <QDateTime>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// The wake eventfd is registered level-triggered for EPOLLIN, so once Stop writes it, it stays
// readable and the next epoll_wait in run reports it.
FrameSink::FrameSink()
    : m_epoll(epoll_create1(EPOLL_CLOEXEC)), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = m_wake;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &e);
}

FrameSink::~FrameSink() {
    Stop();
    for (const auto& [fd, board] : m_listeners)
        close(fd);
    close(m_wake);
    close(m_epoll);
}

// The zeroed sin_port asks the kernel for a free port, and getsockname reads the chosen one back
// into a. Any failure closes the socket and returns 0. The board number is kept per listener fd so
// that accept can tag each connection with it.
quint16 FrameSink::Listen(int board, const QHostAddress& address) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address.toIPv4Address());
    socklen_t length = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        close(fd);
        return 0;
    }
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
    m_listeners[fd] = board;
    return ntohs(a.sin_port);
}

void FrameSink::Start() {
    m_thread = std::thread([this] { run(); });
}

// Without a running thread (never started, or already stopped), this only returns a copy of
// m_arrivals, so a second Stop returns the same list. A failed wake write is ignored.
QList<FrameSink::Arrival> FrameSink::Stop() {
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        if (write(m_wake, &one, sizeof one) < 0) {
        }
        m_thread.join();
    }
    return m_arrivals;
}

void FrameSink::run() {
    epoll_event events[256];
    for (;;) {
        // The timeout is -1, so only a ready descriptor or the wake event makes epoll_wait return;
        // EINTR is retried.
        const int n = epoll_wait(m_epoll, events, 256, -1);
        if (n < 0 && errno == EINTR) continue;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                // Connections still open at the wake are closed here, and their bytes never reach
                // m_arrivals.
                for (auto& [c, connection] : m_connections)
                    close(c);
                m_connections.clear();
                return;
            }
            if (const auto l = m_listeners.find(fd); l != m_listeners.end())
                accept(fd, l->second);
            else
                read(fd);
        }
    }
}

// The listener is non-blocking, so the loop drains every pending connection until accept4 fails
// (EAGAIN when none are left). Each new connection starts with an empty buffer and an atMs of 0.
void FrameSink::accept(int listener, int board) {
    for (;;) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP;
        e.data.fd = fd;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &e);
        m_connections[fd] = Connection{board, 0, {}};
    }
}

// read drains the socket until EAGAIN. For example, if a sender writes 10 bytes and then closes,
// the first read gets 10 bytes and stamps atMs, the next read returns 0, and one arrival with
// those 10 bytes is appended. Data from an unknown fd is ignored.
void FrameSink::read(int fd) {
    const auto c = m_connections.find(fd);
    if (c == m_connections.end()) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            // The stamp is taken only while the buffer is empty, so it marks the first chunk
            // received, not the last.
            if (c->second.bytes.isEmpty()) c->second.atMs = QDateTime::currentMSecsSinceEpoch();
            c->second.bytes.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EAGAIN) return;
        // Closed by the sender (or failed): the connection's frames are whole.
        if (!c->second.bytes.isEmpty()) m_arrivals.append({c->second.board, c->second.atMs, c->second.bytes});
        close(fd);
        m_connections.erase(c);
        return;
    }
}
