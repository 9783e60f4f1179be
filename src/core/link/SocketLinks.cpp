/*
 * Runs send jobs over TCP on a few epoll threads instead of one thread per link. SocketLinkPool
 * makes its SocketLoops on the first NewLane and binds each new SocketLane to the loop with the
 * fewest lanes. A lane queues its jobs through WorkerQueue and posts each one it starts to its
 * loop, which runs the job as a fiber with LaneOps. Socket calls are non-blocking; one that would
 * block records its fd, events and a timer in the RunningJob and yields until the loop resumes it.
 * Ended jobs go back in one queued call to the pool's thread, where SocketLane::Finish runs their
 * done, and the LaneSocket stays open between jobs so the next job can reuse it.
 */
#include "core/link/SocketLinks.h"

#include "core/QuorvelError.h"
#include "core/link/DeviceLink.h"
#include "core/link/Fiber.h"
#include "core/link/WorkerQueue.h"

#include <QHostAddress>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {
// The texts a Qt socket gives for the same failures, so a log reads alike whichever link sent.
QString socketError(int err) {
    // Only these errno values get fixed texts; any other takes the system's strerror text.
    switch (err) {
    case ECONNREFUSED:
        return u"Connection refused"_s;
    case ENETUNREACH:
        return u"Network unreachable"_s;
    case EHOSTUNREACH:
        return u"Host unreachable"_s;
    case ETIMEDOUT:
        return u"Connection timed out"_s;
    case EPIPE:
    case ECONNRESET:
        return u"The remote host closed the connection"_s;
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

const QString kTimedOut = u"Socket operation timed out"_s;
const QString kClosed = u"Connection Closed Gracefully."_s;
} // namespace

class SocketLane;

// A job under way on a loop: its fiber, and what it waits for. Touched only on the loop's thread.
struct RunningJob {
    SocketLane* lane = nullptr;
    SendJob job;
    std::unique_ptr<Fiber> fiber;
    QByteArray reply;
    QString error;
    // Set by suspend and cleared by ready, which is how ready ignores a job it has already queued.
    bool waiting = false;
    // -1 during a pause, so no socket event can end it early.
    int waitFd = -1;
    uint32_t waitEvents = 0;
    bool pausing = false;
    bool timedOut = false;
    bool cancelled = false;
    bool hasTimer = false;
    // Points into m_timers only while hasTimer is set; ready erases the entry through it.
    std::multimap<Clock::time_point, RunningJob*>::iterator timer;
};

// The board's connection as its jobs leave it, kept from one job to the next. The loop's.
struct LaneSocket {
    int fd = -1;
    bool connected = false;
    QString host;
    int port = 0;
    // Bytes past the last 8-byte answer, kept across ReadAck calls until the socket is closed.
    QByteArray in; // read and not yet taken by an answer

    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        connected = false;
        in.clear();
    }
};

class SocketLane : public JobLink {
public:
    SocketLane(SocketLoop* loop, QObject* parent) : JobLink(parent), m_loop(loop) {}
    // The lane's connection outlives its jobs and closes here or when a job closes it.
    ~SocketLane() override { socket.close(); }

    void Enqueue(SendJob job, Done done) override;
    // On the owner's thread, when the loop says the job has ended.
    void Finish(const QByteArray& reply, const QString& error) {
        // m_done is emptied before it is called, so the continuation is not held after it has run.
        m_jobs.Finish([&] {
            const Done done = std::exchange(m_done, {});
            if (done) done(reply, error);
        });
    }

    // The loop's.
    LaneSocket socket;
    // Owns the job under way; set by start, and reset by runReady once its fiber has ended.
    std::unique_ptr<RunningJob> running;

private:
    SocketLoop* m_loop;
    WorkerQueue m_jobs;
    Done m_done; // the running job's
};

// One thread of the pool: an epoll loop that runs the jobs handed to it as fibers.
class SocketLoop {
public:
    // The wake eventfd is registered with a null pointer, which run tells apart from lane sockets.
    // The thread starts last, once epoll and the eventfd exist.
    SocketLoop(QObject* owner, int connectTimeoutMs)
        : m_owner(owner), m_connectTimeoutMs(connectTimeoutMs), m_epoll(epoll_create1(EPOLL_CLOEXEC)),
          m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        if (m_epoll < 0 || m_wakeFd < 0)
            throw QuorvelError(u"No se pudo preparar el enlace: %1"_s.arg(socketError(errno)));
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr;
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &ev);
        m_thread = std::thread([this] { run(); });
    }
    // run returns only once stopping with no job left, so the join waits for jobs waiting on a
    // socket to reach their event or timeout.
    ~SocketLoop() {
        Stop();
        if (m_thread.joinable()) m_thread.join();
        ::close(m_wakeFd);
        ::close(m_epoll);
    }

    // Any thread.
    void Post(SocketLane* lane, SendJob job) {
        // The loop takes the whole inbox under the lock, so a non-empty inbox already has a wake
        // on the way and needs no second one.
        bool wasEmpty;
        {
            std::lock_guard lock(m_mutex);
            wasEmpty = m_inbox.empty();
            m_inbox.push_back({lane, std::move(job)});
        }
        if (wasEmpty) wake();
    }
    void Stop() {
        // The loop then drops tasks not yet started and cancels jobs that are pausing; a Pause
        // called afterwards throws at once.
        m_stopping = true;
        wake();
    }

    // ---- From a job's fiber -----------------------------------------------------------------

    int ConnectTimeoutMs() const { return m_connectTimeoutMs; }

    // Has the lane's socket reported to the loop.
    void Watch(SocketLane* lane, int fd) {
        // Edge-triggered with every event and the lane as the key. run filters by the job's waitFd
        // and mask, and LaneOps always tries a call before it waits.
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        ev.data.ptr = lane;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) < 0) throw QuorvelError(socketError(errno));
    }
    // Gives way until fd reports one of events (or an error), or ms have passed (false).
    bool WaitFor(int fd, uint32_t events, int ms) {
        // Only from a fiber being resumed by runReady, which sets m_current. An event readies the
        // job and erases its timer; otherwise the expiring timer sets timedOut.
        RunningJob* r = m_current;
        r->waitFd = fd;
        r->waitEvents = events;
        addTimer(r, ms);
        suspend(r);
        return !r->timedOut;
    }
    // Gives way for ms; throws SendCancelled as soon as the pool is going away.
    void Pause(int ms) {
        // A ms of zero or less returns without giving way, unless the pool is stopping.
        if (m_stopping) throw SendCancelled{};
        if (ms <= 0) return;
        RunningJob* r = m_current;
        r->pausing = true;
        addTimer(r, ms);
        suspend(r);
        r->pausing = false;
        // cancelled is set only by run while stopping.
        if (r->cancelled) throw SendCancelled{};
    }

private:
    struct Task {
        SocketLane* lane;
        SendJob job;
    };
    struct Ended {
        SocketLane* lane;
        QByteArray reply;
        QString error;
    };

    void wake() {
        // A failed write is ignored: the eventfd refuses only when its counter is already huge,
        // and a non-zero counter already wakes the loop.
        const uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
    void addTimer(RunningJob* r, int ms) {
        r->timedOut = false;
        // A multimap, so two jobs due at the same instant both keep their timers.
        r->timer = m_timers.emplace(Clock::now() + std::chrono::milliseconds(ms), r);
        r->hasTimer = true;
    }
    void suspend(RunningJob* r) {
        r->waiting = true;
        // Control goes back to runReady's Resume; the fiber carries on from here once ready queues
        // it and runReady resumes it.
        Fiber::Yield();
    }
    void ready(RunningJob* r) {
        // A job readied twice in one round, by its event and then by its timer, is queued only
        // once.
        if (!r->waiting) return;
        r->waiting = false;
        r->waitFd = -1;
        if (r->hasTimer) m_timers.erase(r->timer);
        r->hasTimer = false;
        m_ready.push_back(r);
    }

    void start(Task& t) {
        auto r = std::make_unique<RunningJob>();
        r->lane = t.lane;
        r->job = std::move(t.job);
        RunningJob* raw = r.get();
        // The fiber is created without running; it starts on the next runReady.
        r->fiber = std::make_unique<Fiber>([this, raw] { body(raw); });
        t.lane->running = std::move(r);
        m_ready.push_back(raw);
        ++m_running;
    }
    void body(RunningJob* r);

    // Each round takes the inbox, cancels pauses if stopping, starts tasks and resumes ready jobs.
    // It then sends ended jobs home, waits on epoll until the nearest timer, and settles events
    // and expired timers.
    void run() {
        epoll_event events[256];
        for (;;) {
            std::vector<Task> tasks;
            {
                std::lock_guard lock(m_mutex);
                tasks.swap(m_inbox);
            }
            if (m_stopping) {
                tasks.clear();                    // not started: they never run
                std::vector<RunningJob*> pausing; // ready() takes them out of the timers
                for (auto& [when, r] : m_timers)
                    if (r->pausing) pausing.push_back(r);
                for (RunningJob* r : pausing) {
                    r->cancelled = true;
                    ready(r);
                }
            }
            for (Task& t : tasks)
                start(t);
            runReady();
            if (!m_ended.empty()) {
                // Every job ended in this round goes to the owner's thread in one queued call,
                // where each lane's Finish runs its done.
                QMetaObject::invokeMethod(
                    m_owner,
                    [ended = std::exchange(m_ended, {})] {
                        for (const Ended& e : ended)
                            e.lane->Finish(e.reply, e.error);
                    },
                    Qt::QueuedConnection);
            }
            if (m_stopping && m_running == 0) return;

            int timeout = -1;
            if (!m_timers.empty()) {
                const auto left = m_timers.begin()->first - Clock::now();
                // Rounded up, so the loop does not wake before the deadline: with 2.3 ms left it
                // waits 3 ms, not 2 ms followed by another round.
                timeout = left <= Clock::duration::zero()
                              ? 0
                              : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            }
            const int n = epoll_wait(m_epoll, events, 256, timeout);
            for (int i = 0; i < n; ++i) {
                // The wake eventfd: reading resets its counter so it stops reporting.
                if (!events[i].data.ptr) {
                    uint64_t count;
                    (void)!read(m_wakeFd, &count, sizeof count);
                    continue;
                }
                auto* lane = static_cast<SocketLane*>(events[i].data.ptr);
                RunningJob* r = lane->running.get();
                // A pausing job has waitFd -1, so socket events never cut a pause short; a hangup
                // or error wakes a socket wait whatever its mask.
                if (r && r->waiting && r->waitFd >= 0 && r->waitFd == lane->socket.fd &&
                    (events[i].events & (r->waitEvents | EPOLLERR | EPOLLHUP)))
                    ready(r);
            }
            const auto now = Clock::now();
            // ready erases the first timer, which is what moves this loop on.
            while (!m_timers.empty() && m_timers.begin()->first <= now) {
                RunningJob* r = m_timers.begin()->second;
                r->timedOut = true;
                ready(r);
            }
        }
    }

    void runReady() {
        std::vector<RunningJob*> batch;
        batch.swap(m_ready);
        // Each job runs until its next wait or its end. An ended job's reply and error leave with
        // m_ended, and the reset destroys its RunningJob and fiber.
        for (RunningJob* r : batch) {
            m_current = r;
            r->fiber->Resume();
            m_current = nullptr;
            if (r->fiber->Ended()) {
                SocketLane* lane = r->lane;
                m_ended.push_back({lane, std::move(r->reply), std::move(r->error)});
                lane->running.reset();
                --m_running;
            }
        }
    }

    QObject* m_owner;
    const int m_connectTimeoutMs;
    const int m_epoll;
    const int m_wakeFd;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<Task> m_inbox;
    // The loop's thread only.
    std::vector<RunningJob*> m_ready;
    std::multimap<Clock::time_point, RunningJob*> m_timers;
    std::vector<Ended> m_ended;
    RunningJob* m_current = nullptr;
    int m_running = 0;
};

// When m_jobs runs this closure, the job's done is kept for Finish and the job goes to the loop.
void SocketLane::Enqueue(SendJob job, Done done) {
    m_jobs.Enqueue([this, job = std::move(job), done = std::move(done)]() mutable {
        m_done = std::move(done);
        m_loop->Post(this, std::move(job));
    });
}

namespace {
// The link as a job on a lane sees it: the lane's TCP connection, non-blocking underneath.
class LaneOps : public ILinkOps {
public:
    // s is the lane's socket, so a connection made by one job is found open by the next.
    LaneOps(SocketLoop& loop, SocketLane& lane) : m_loop(loop), m_lane(lane), s(lane.socket) {}

    void ConnectTcp(const QString& host, int port) override {
        if (s.fd >= 0) {
            // Reused only for the same host and port, and only if the board has not closed its end
            // meanwhile.
            if (s.connected && s.host == host && s.port == port && !peerHasClosed()) return;
            s.close();
        }
        // As the link thread's: no address, or a port that is none, is no board.
        const QHostAddress address(host);
        if (host.trimmed().isEmpty() || (!address.isNull() && address == QHostAddress::AnyIPv4) || port < 1 ||
            port > 65535)
            throw QuorvelError(u"Sin direccion de tablero: %1:%2"_s.arg(host).arg(port));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        // Anything that is not an IPv4 address, an IPv6 literal included, goes to the lookup,
        // which asks for IPv4 only.
        if (!address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol) {
            to.sin_addr.s_addr = htonl(address.toIPv4Address());
        } else {
            // A name instead of an address: looked up here, the loop waiting meanwhile (boards
            // are given by address; a name is the rare case).
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
                throw QuorvelError(u"Host not found"_s);
            // The first address found is used.
            to.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
            freeaddrinfo(found);
        }
        s.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s.fd < 0) throw QuorvelError(socketError(errno));
        try {
            // Registered before connect, so the completion of a pending connect can wake the wait.
            m_loop.Watch(&m_lane, s.fd);
            if (connect(s.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
                // A non-blocking connect answers EINPROGRESS. Writability within the connect
                // timeout then means it has finished, and SO_ERROR tells whether it worked.
                if (errno != EINPROGRESS) throw QuorvelError(socketError(errno));
                if (!m_loop.WaitFor(s.fd, EPOLLOUT, m_loop.ConnectTimeoutMs())) throw QuorvelError(kTimedOut);
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err != 0) throw QuorvelError(socketError(err));
            }
        } catch (const QuorvelError&) {
            // A failed connect leaves no fd behind, so the next ConnectTcp starts afresh.
            s.close();
            throw;
        }
        s.connected = true;
        s.host = host;
        s.port = port;
    }

    void WriteTcp(const QByteArray& data) override {
        if (!s.connected) throw QuorvelError(u"Not connected."_s);
        qsizetype sent = 0;
        // send may take only part of the data, and the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal.
        while (sent < data.size()) {
            const ssize_t n =
                send(s.fd, data.constData() + sent, static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Each full send buffer gets its own wait, as long as the connect timeout.
                if (!m_loop.WaitFor(s.fd, EPOLLOUT, DeviceLink::kConnectTimeoutMs))
                    throw QuorvelError(kTimedOut);
            } else if (n < 0 && errno != EINTR) {
                const int err = errno;
                s.close();
                throw QuorvelError(socketError(err));
            }
        }
    }
    // Only the low 8 bits go out: 0x1FF sends 0xFF.
    void WriteTcpByte(int value) override { WriteTcp(QByteArray(1, static_cast<char>(value & 0xFF))); }

    QByteArray ReadAck(int timeoutMs) override {
        // One deadline covers the whole answer, however many reads it takes.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Answers are 8 bytes: with 12 bytes received, the first 8 are returned and 4 stay in s.in
        // for the next call.
        while (s.in.size() < 8) {
            if (!s.connected) throw QuorvelError(kClosed);
            char buf[512];
            const ssize_t n = recv(s.fd, buf, sizeof buf, 0);
            if (n > 0) {
                s.in.append(buf, n);
            } else if (n == 0) {
                s.connected = false; // what came before the close is still an answer
                if (s.in.size() < 8) {
                    s.close();
                    throw QuorvelError(kClosed);
                }
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                // A timeout returns an empty answer rather than throwing; with a timeoutMs of 0
                // and nothing to read, it returns at once.
                if (left <= 0 || !m_loop.WaitFor(s.fd, EPOLLIN | EPOLLRDHUP, static_cast<int>(left)))
                    return {};
            } else if (errno != EINTR) {
                const int err = errno;
                s.close();
                throw QuorvelError(socketError(err));
            }
        }
        const QByteArray answer = s.in.left(8);
        s.in.remove(0, 8);
        return answer;
    }

    void DisconnectTcp() override {
        if (s.fd < 0) return;
        // An answer nobody read is thrown away; read first, so the close is an orderly one (a
        // board that keeps talking is not read for ever).
        char buf[512];
        // At most 64 reads of 512 bytes, 32 KiB in all, before the socket is closed regardless.
        for (int i = 0; i < 64 && recv(s.fd, buf, sizeof buf, MSG_DONTWAIT) > 0; ++i) {
        }
        s.close();
    }

    // Serial ports are the link threads'.
    void SetSerialPort(int) override {}
    void SetSerialBaud(int) override {}
    bool OpenSerial() override { return false; }
    void WriteSerial(const QByteArray&) override { throw QuorvelError(u"Not connected."_s); }
    void CloseSerial() override {}

    void Pause(int ms) override { m_loop.Pause(ms); }

private:
    bool peerHasClosed() const {
        // A peek that reads 0 bytes means an orderly close; pending data, or nothing yet to read,
        // both count as open.
        char c;
        return recv(s.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    SocketLoop& m_loop;
    SocketLane& m_lane;
    LaneSocket& s;
};

// A job's reports reach the lane's owner as queued signals.
class LaneReport : public ISendReport {
public:
    explicit LaneReport(SocketLane& lane) : m_lane(lane) {}
    void Log(int code) override { emit m_lane.log(code); }
    void LogText(const QString& text) override { emit m_lane.logText(text); }
    void ProgressMax(int max) override { emit m_lane.progressMax(max); }
    void ProgressStep() override { emit m_lane.progressStep(); }
    void ShowError(const QString& message) override { emit m_lane.showError(message); }

private:
    SocketLane& m_lane;
};
} // namespace

void SocketLoop::body(RunningJob* r) {
    // Runs inside the job's fiber, with ops and reports bound to its lane.
    LaneOps ops(*this, *r->lane);
    LaneReport report(*r->lane);
    try {
        r->reply = r->job(ops, report);
    } catch (const QuorvelError& e) {
        r->error = e.message();
    } catch (const SendCancelled&) {
    } catch (const std::exception& e) {
        r->error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        r->error = u"error desconocido"_s; // nothing may leave a fiber's body
    }
    r->job = nullptr; // what the job held goes with it, here
}

SocketLinkPool::SocketLinkPool(int threads, QObject* parent)
    : QObject(parent), m_connectTimeoutMs(DeviceLink::kConnectTimeoutMs) {
    // One lane count per loop, and at least one loop: threads of 0 gives one.
    m_lanes.assign(static_cast<size_t>(qMax(1, threads)), 0);
}

SocketLinkPool::~SocketLinkPool() {
    // All loops are told to stop first, so they wind down together before each one is joined.
    for (auto& loop : m_loops)
        loop->Stop();
    m_loops.clear(); // each joins its thread; the lanes (children) go after
}

JobLink* SocketLinkPool::NewLane() {
    // Loops and their threads are made on the first NewLane, not by the constructor.
    if (m_loops.empty())
        for (size_t i = 0; i < m_lanes.size(); ++i)
            m_loops.push_back(std::make_unique<SocketLoop>(this, m_connectTimeoutMs));
    // Picks the loop with the fewest lanes, the first one on a tie: counts {2, 1, 1} pick loop 1.
    const auto least = std::min_element(m_lanes.begin(), m_lanes.end()) - m_lanes.begin();
    ++m_lanes[static_cast<size_t>(least)];
    return new SocketLane(m_loops[static_cast<size_t>(least)].get(), this);
}
