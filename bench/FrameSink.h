#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <atomic>
#include <thread>
#include <unordered_map>

// Boards that only take frames, for measuring what sends them: each listens on an address of
// its own, takes a connection, stamps the arrival of its first bytes and keeps the bytes until
// the sender closes. One thread and one epoll set for all of them, so a thousand boards cost
// the machine next to nothing in a burst (the virtual boards, a Qt socket and a decoder each,
// took more than half of a 2-core machine's time in a burst of a thousand frames). The bytes
// are decoded after the run, away from the timing.
class FrameSink {
public:
    struct Arrival {
        int board = 0;
        qint64 atMs = 0; // the first bytes' arrival, milliseconds since the epoch
        QByteArray bytes;
    };

    FrameSink();
    ~FrameSink();
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;

    // Listens on address (any port) for board; the port, or 0 when it cannot.
    quint16 Listen(int board, const QHostAddress& address);
    void Start();
    // Ends the thread; the connections' bytes in the order their connections closed.
    QList<Arrival> Stop();

private:
    struct Connection {
        int board = 0;
        qint64 atMs = 0;
        QByteArray bytes;
    };
    void run();
    void accept(int listener, int board);
    void read(int fd);
    int m_epoll = -1;
    int m_wake = -1;                          // an eventfd that ends the thread
    std::unordered_map<int, int> m_listeners; // fd -> board
    std::unordered_map<int, Connection> m_connections;
    QList<Arrival> m_arrivals;
    std::thread m_thread;
};
