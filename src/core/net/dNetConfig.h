#pragma once
#include "NetExchanges.h"

#include <QObject>
#include <functional>

class QThread;
class NetWorker;

// The network configuration module: the device registry and the UDP exchanges with the boards'
// network modules. The exchanges run on a worker thread of their own; this object lives on the
// GUI thread, and results come back as signals. One exchange at a time: a call while one runs
// returns false and does nothing.
class TdmNetConfig : public QObject {
    Q_OBJECT
public:
    explicit TdmNetConfig(QObject* parent = nullptr);
    ~TdmNetConfig() override;

    TEquipos Equipos;    // every device ever registered, sorted by MAC
    TEquipos Candidatos; // devices heard in the running search and not yet registered; empty between searches
    QByteArray IpEquipo; // the selected device's address (text), or the new address (4 bytes)
    TWlanFields Wlan;
    TNetSettings Settings;

    bool Busy() const { return m_busy; }

    bool FindLeds();
    bool SetDeviceIp(const QString& ip, const QByteArray& address4);
    bool ReadWlan(const QString& ip);
    bool WriteWlan(const QString& ip, const QString& ssid, const QString& key);

signals:
    void searchFinished();
    void setIpFinished(bool acknowledged);
    void wlanReadFinished(bool ok);
    void wlanWriteFinished(const QString& error); // empty on success

private:
    bool run(std::function<void(IUdpPort&)> job, std::function<void()> done);

    QThread* m_thread;
    NetWorker* m_worker;
    bool m_busy = false;
};
