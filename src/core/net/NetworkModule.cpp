/*
 * Runs the UDP exchanges on a worker thread while NetworkModule stays on the GUI thread. starter
 * posts a job to NetWorker, whose run calls it with a Port created at the first job and posts done
 * back with an empty or failure message. The module then calls done inside m_jobs.Finish. The
 * plain calls check Busy and go through the same Queue* methods. Those use enqueue, which builds
 * each request only when its turn comes, so the registry, WLAN values and settings are read at
 * that moment.
 */
#include "core/net/NetworkModule.h"

#include "core/QuorvelError.h"

#include <QThread>

// Runs the exchanges with a socket of its own; its waits end at once when the module goes away.
class NetWorker : public QObject {
    Q_OBJECT
public:
    // Only Sleep goes through the worker's wait; the Receive timeouts are the socket's own and run
    // to their end.
    class Port : public UdpPort {
    public:
        explicit Port(NetWorker& w) : m_w(w) {}
        void Sleep(int ms) override { m_w.sleep(ms); }

    private:
        NetWorker& m_w;
    };

    void stop() { m_wait.Stop(); }
    void sleep(int ms) { m_wait.Wait(ms); }
    void run(const std::function<void(IUdpPort&)>& job, QObject* back,
             const std::function<void(const QString&)>& done) {
        QString error;
        try {
            // The port is created on the worker thread at the first job and kept across jobs.
            if (!m_port) m_port = std::make_unique<Port>(*this);
            job(*m_port);
        } catch (const SendCancelled&) {
            // A cancelled job posts nothing back, so no continuation or signal follows it.
            return;
        } catch (const QuorvelError& e) {
            error = e.message();
            // Dropping the port after a socket failure makes the next job bind a new socket.
            m_port.reset(); // a fresh socket for the next exchange
        }
        // The call is queued to back, so done runs on the module's thread after the job has
        // returned, with its shared results complete.
        QMetaObject::invokeMethod(
            back, [done, error] { done(error); }, Qt::QueuedConnection);
    }

private:
    std::unique_ptr<Port> m_port;
    CancellableWait m_wait;
};

NetworkModule::NetworkModule(QObject* parent)
    : QObject(parent), m_thread(new QThread), m_worker(new NetWorker) {
    m_worker->moveToThread(m_thread);
    // The worker has no parent; deleteLater on finished deletes it once the thread's loop ends.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

NetworkModule::~NetworkModule() {
    // stop is called before quit and wait, so a job paused in Port::Sleep does not hold up the
    // destructor for its full pause.
    m_worker->stop();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

WorkerQueue::Start NetworkModule::starter(Job job, Done done) {
    return [this, job = std::move(job), done = std::move(done)] {
        // done runs inside m_jobs.Finish, on the module's thread, with the worker's error text.
        auto finish = [this, done](const QString& error) { m_jobs.Finish([&] { done(error); }); };
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker, job, this, finish] { w->run(job, this, finish); }, Qt::QueuedConnection);
    };
}

bool NetworkModule::run(Job job, Done done) {
    return m_jobs.TryStart(starter(std::move(job), std::move(done)));
}

void NetworkModule::enqueue(std::function<Request()> make) {
    m_jobs.Enqueue([this, make = std::move(make)] {
        // make runs only here, when the queued start is called, so the request sees the state left
        // by earlier exchanges.
        auto [job, done] = make();
        starter(std::move(job), std::move(done))();
    });
}

// The end of a search: the registry becomes what it found, keeping the names given while it
// ran; a failed search leaves the registry as it was.
void NetworkModule::adoptSearch(DeviceRegistry& result, const QString& error) {
    if (error.isEmpty()) {
        // Aliases are taken from the live registry rather than the copy the search began with, so
        // a name given meanwhile survives.
        for (auto it = result.begin(); it != result.end(); ++it)
            if (Equipos.contains(it.key())) it->Alias = Equipos[it.key()].Alias;
        Equipos = result;
    }
    // Candidatos is emptied on success and on failure alike.
    Candidatos.clear();
}

// The plain calls are the queued requests with nothing to wait for: refused while one runs.
bool NetworkModule::FindLeds() {
    // The call is refused before anything is queued; with an empty done, only the signal reports
    // the end.
    if (Busy()) return false;
    QueueSearch(this, {});
    return true;
}

bool NetworkModule::SetDeviceIp(const QString& ip, const QByteArray& address4) {
    if (Busy()) return false;
    QueueSetDeviceIp(this, ip, address4, {});
    return true;
}

bool NetworkModule::ReadWlan(const QString& ip) {
    if (Busy()) return false;
    // The read fields replace Wlan even when ok is false, in which case the SSID is empty.
    QueueReadWlan(this, ip, [this](bool, const WlanFields& read, const QString&) { Wlan = read; });
    return true;
}

bool NetworkModule::WriteWlan(const QString& ip, const QString& ssid, const QString& key) {
    if (Busy()) return false;
    // f starts from the last read Wlan, so type, security and encryption come from it; only the
    // SSID and key are replaced.
    WlanFields f = Wlan;
    f.WlanSsid = ssid;
    f.WlanKey = key;
    QueueWriteWlan(this, ip, f, {});
    return true;
}

void NetworkModule::QueueSearch(const QObject* context, std::function<void(const QString&)> done) {
    // Made when its turn comes: a search queued behind another starts from that one's registry
    // and the settings of that moment.
    if (done) done = BoundTo(context, std::move(done));
    enqueue([this, done]() -> Request {
        // The copy is shared by the job on the worker and the done on this thread, which runs only
        // after the job.
        auto result = std::make_shared<DeviceRegistry>(Equipos);
        const NetworkSettings s = Settings;
        return {[result, s](IUdpPort& udp) {
                    NetExchanges::FindLeds(udp, *result, s, NetExchanges::SearchTargets(s));
                },
                [this, result, done](const QString& error) {
                    // The registry is adopted before done runs and before the signal, so both see
                    // the result.
                    adoptSearch(*result, error);
                    if (done) done(error);
                    emit searchFinished();
                }};
    });
}

void NetworkModule::QueueSetDeviceIp(const QObject* context, const QString& ip, const QByteArray& address4,
                                     std::function<void(bool, const QString&)> done) {
    if (done) done = BoundTo(context, std::move(done));
    enqueue([this, ip, address4, done]() -> Request {
        // acked stays false when the socket fails before the acknowledgement.
        auto acked = std::make_shared<bool>(false);
        const quint16 port = Settings.port;
        return {
            [=](IUdpPort& udp) { *acked = NetExchanges::SetDeviceIp(udp, QHostAddress(ip), port, address4); },
            [this, acked, done](const QString& error) {
                if (done) done(*acked, error);
                emit setIpFinished(*acked);
            }};
    });
}

void NetworkModule::QueueReadWlan(const QObject* context, const QString& ip,
                                  std::function<void(bool, const WlanFields&, const QString&)> done) {
    if (done) done = BoundTo(context, std::move(done));
    enqueue([this, ip, done]() -> Request {
        // fields start from Wlan, so the key and the authentication, which ReadWlan does not set,
        // keep their current values.
        auto fields = std::make_shared<WlanFields>(Wlan);
        auto ok = std::make_shared<bool>(false);
        const quint16 port = Settings.port;
        return {[=](IUdpPort& udp) { *ok = NetExchanges::ReadWlan(udp, QHostAddress(ip), port, *fields); },
                [this, fields, ok, done](const QString& error) {
                    if (done) done(*ok, *fields, error);
                    emit wlanReadFinished(*ok);
                }};
    });
}

void NetworkModule::QueueWriteWlan(const QObject* context, const QString& ip, const WlanFields& fields,
                                   std::function<void(const QString&)> done) {
    if (done) done = BoundTo(context, std::move(done));
    enqueue([this, ip, fields, done]() -> Request {
        auto error = std::make_shared<QString>();
        const quint16 port = Settings.port;
        return {[=](IUdpPort& udp) { *error = NetExchanges::WriteWlan(udp, QHostAddress(ip), port, fields); },
                [this, error, done](const QString& failure) {
                    // A socket failure replaces WriteWlan's own result, and an empty e means
                    // success.
                    const QString e = failure.isEmpty() ? *error : failure;
                    if (done) done(e);
                    emit wlanWriteFinished(e);
                }};
    });
}

#include "NetworkModule.moc"
