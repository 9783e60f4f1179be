#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A board on loopback made of plain sockets on a thread of its own, so the link's blocking
// calls on the test thread meet a peer that really answers.
class LoopPeer {
public:
    using Handler = std::function<void(int fd, LoopPeer& self)>;
    explicit LoopPeer(Handler h, const char* address = "127.0.0.1", quint16 wantedPort = 0)
        : m_handler(std::move(h)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a.sin_addr);
        a.sin_port = htons(wantedPort);
        bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(m_listen, 512); // room for a burst of boards connecting at once
        m_thread = std::thread([this] { run(); });
    }
    ~LoopPeer() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    // Reads what arrives for ms milliseconds (or until the other side closes).
    QByteArray readFor(int fd, int ms) {
        QByteArray got;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, n);
        }
        std::lock_guard lock(m_mutex);
        m_received += got;
        return got;
    }
    static void send(int fd, const QByteArray& b) {
        (void)::write(fd, b.constData(), static_cast<size_t>(b.size()));
    }
    QByteArray received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    int connections() const { return m_connections; }
    quint16 port = 0;
    bool bound = false;

private:
    void run() {
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            ++m_connections;
            m_handler(fd, *this);
            ::close(fd);
        }
    }
    Handler m_handler;
    int m_listen = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    QByteArray m_received;
};
