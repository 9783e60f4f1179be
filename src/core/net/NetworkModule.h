#pragma once
#include "core/link/WorkerQueue.h"
#include "core/net/NetExchanges.h"

#include <QList>
#include <QObject>
#include <functional>

class QThread;
class NetWorker;

// The network configuration module: the device registry and the UDP exchanges with the boards'
// network modules. The exchanges run on a worker thread of their own; this object lives on the
// GUI thread, and results come back on it. One exchange at a time, through the same queue as the
// device links: the Queue* requests wait for the one under way and then run, each handing its own
// result to its own continuation exactly once, and never once the continuation's context object
// is gone; the plain calls refuse (false, nothing done) while one runs. Each finished exchange also
// emits its signal. A failure of the UDP socket ends the exchange; its message is the error.
class NetworkModule : public QObject {
    Q_OBJECT
public:
    explicit NetworkModule(QObject* parent = nullptr);
    ~NetworkModule() override;

    DeviceRegistry Equipos; // every device ever registered, sorted by MAC
    DeviceRegistry
        Candidatos;      // devices heard in the running search and not yet registered; empty between searches
    QByteArray IpEquipo; // the selected device's address (text), or the new address (4 bytes)
    WlanFields Wlan;
    NetworkSettings Settings;

    bool Busy() const { return m_jobs.Busy(); }

    bool FindLeds();
    bool SetDeviceIp(const QString& ip, const QByteArray& address4);
    bool ReadWlan(const QString& ip);
    bool WriteWlan(const QString& ip, const QString& ssid, const QString& key);

    // error: empty, or the socket's message (the registry is then left as it was).
    // The registry and the signals are updated whether or not the context is still there.
    void QueueSearch(const QObject* context, std::function<void(const QString& error)> done);
    void QueueSetDeviceIp(const QObject* context, const QString& ip, const QByteArray& address4,
                          std::function<void(bool acknowledged, const QString& error)> done);
    void QueueReadWlan(const QObject* context, const QString& ip,
                       std::function<void(bool ok, const WlanFields& read, const QString& error)> done);
    void QueueWriteWlan(const QObject* context, const QString& ip, const WlanFields& fields,
                        std::function<void(const QString& error)> done);
    int Queued() const { return m_jobs.Queued(); }

signals:
    void searchFinished();
    void setIpFinished(bool acknowledged);
    void wlanReadFinished(bool ok);
    void wlanWriteFinished(const QString& error); // empty on success

private:
    // job runs on the worker; done on this thread with the error of a failed socket.
    using Job = std::function<void(IUdpPort&)>;
    using Done = std::function<void(const QString& error)>;
    using Request = std::pair<Job, Done>;
    bool run(Job job, Done done);
    // make builds the request when its turn comes, from the registry and settings of then.
    void enqueue(std::function<Request()> make);
    void adoptSearch(DeviceRegistry& result, const QString& error);

    WorkerQueue::Start starter(Job job, Done done);

    QThread* m_thread;
    NetWorker* m_worker;
    WorkerQueue m_jobs;
};
