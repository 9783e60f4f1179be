/*
 * Runs the UDP exchanges for TdmNetConfig on a worker thread, using a port whose pauses can be cut
 * short. TdmNetConfig posts each job to NetWorker and gets its done back through a queued call on
 * its own thread. A single m_busy flag allows one job at a time and refuses the rest. The worker's
 * mutex, wait condition and m_stopping let the destructor end a pause that is in progress.
 */
#include "dNetConfig.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace {
struct Cancelled {};
} // namespace

// Runs the exchanges with a socket of its own; its waits end at once when the module goes away.
class NetWorker : public QObject {
    Q_OBJECT
public:
    class Port : public TUdpPort {
    public:
        explicit Port(NetWorker& w) : m_w(w) {}
        void Sleep(int ms) override { m_w.sleep(ms); }

    private:
        NetWorker& m_w;
    };

    // The flag is set under the mutex the sleeper waits with, so a sleeper between its check and
    // its wait still sees the wake.
    void stop() {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    void sleep(int ms) {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(ms);
        // The loop guards against spurious wake-ups, and the deadline bounds the whole pause.
        while (!m_stopping && !deadline.hasExpired())
            m_wake.wait(&m_mutex, deadline);
        // The flag is never cleared, so this pause and every later one throw Cancelled at once
        // after stop.
        if (m_stopping)
            throw Cancelled{};
    }
    void run(const std::function<void(IUdpPort&)>& job, QObject* back, const std::function<void()>& done) {
        // The port is created outside the try and kept for every job; only Cancelled is caught
        // below.
        if (!m_port)
            m_port = std::make_unique<Port>(*this);
        try {
            job(*m_port);
        } catch (const Cancelled&) {
            // A cancelled job posts no done, so m_busy stays set and no signal is emitted.
            return;
        }
        QMetaObject::invokeMethod(back, done, Qt::QueuedConnection);
    }

private:
    std::unique_ptr<Port> m_port;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
};

TdmNetConfig::TdmNetConfig(QObject* parent) : QObject(parent), m_thread(new QThread), m_worker(new NetWorker) {
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

TdmNetConfig::~TdmNetConfig() {
    m_worker->stop();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool TdmNetConfig::run(std::function<void(IUdpPort&)> job, std::function<void()> done) {
    if (m_busy)
        return false;
    // m_busy is set and cleared only on this thread, because done arrives through a queued call to
    // this object.
    m_busy = true;
    auto finish = [this, done = std::move(done)] {
        // m_busy is cleared before done runs, so done may start the next exchange.
        m_busy = false;
        done();
    };
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, job = std::move(job), this, finish] { w->run(job, this, finish); }, Qt::QueuedConnection);
    return true;
}

bool TdmNetConfig::FindLeds() {
    // The search works on a copy of the registry, and Equipos is replaced only when done runs.
    auto result = std::make_shared<TEquipos>(Equipos);
    const TNetSettings s = Settings;
    return run(
        [result, s](IUdpPort& udp) { NetExchanges::FindLeds(udp, *result, s, NetExchanges::SearchTargets(s)); },
        [this, result] {
            // Names given while the search ran are kept.
            for (auto it = result->begin(); it != result->end(); ++it)
                if (Equipos.contains(it.key()))
                    it->Alias = Equipos[it.key()].Alias;
            Equipos = *result;
            Candidatos.clear();
            emit searchFinished();
        });
}

bool TdmNetConfig::SetDeviceIp(const QString& ip, const QByteArray& address4) {
    auto acked = std::make_shared<bool>(false);
    const quint16 port = Settings.port;
    return run([=](IUdpPort& udp) { *acked = NetExchanges::SetDeviceIp(udp, QHostAddress(ip), port, address4); },
               [this, acked] { emit setIpFinished(*acked); });
}

bool TdmNetConfig::ReadWlan(const QString& ip) {
    auto fields = std::make_shared<TWlanFields>(Wlan);
    auto ok = std::make_shared<bool>(false);
    const quint16 port = Settings.port;
    return run([=](IUdpPort& udp) { *ok = NetExchanges::ReadWlan(udp, QHostAddress(ip), port, *fields); },
               [this, fields, ok] {
                   // Wlan is replaced even when ok is false, in which case the SSID is empty.
                   Wlan = *fields;
                   emit wlanReadFinished(*ok);
               });
}

bool TdmNetConfig::WriteWlan(const QString& ip, const QString& ssid, const QString& key) {
    TWlanFields f = Wlan;
    f.WlanSsid = ssid;
    f.WlanKey = key;
    auto error = std::make_shared<QString>();
    const quint16 port = Settings.port;
    // An empty string from WriteWlan means success; the signal passes the string on unchanged.
    return run([=](IUdpPort& udp) { *error = NetExchanges::WriteWlan(udp, QHostAddress(ip), port, f); },
               [this, error] { emit wlanWriteFinished(*error); });
}

#include "dNetConfig.moc"
