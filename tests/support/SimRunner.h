#pragma once
#include "SimHost.h"

#include <QThread>

// The boards run on a thread of their own, so the link's blocking calls here meet live boards.
class SimRunner {
public:
    SimRunner() {
        host = new SimHost;
        host->moveToThread(&thread);
        thread.start();
    }
    ~SimRunner() {
        QMetaObject::invokeMethod(
            host, [h = host] { delete h; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    VirtualBoard* add(SimBoardSpec spec) {
        VirtualBoard* b = nullptr;
        QMetaObject::invokeMethod(
            host, [&] { b = host->addBoard(spec, &error); }, Qt::BlockingQueuedConnection);
        return b;
    }
    bool broadcast(quint16 port) {
        bool ok = false;
        QMetaObject::invokeMethod(
            host, [&] { ok = host->startBroadcast(port, &error); }, Qt::BlockingQueuedConnection);
        return ok;
    }
    // n network modules that a search on port finds, at 127.0.subnet.2 and on, refusing TCP (only
    // their UDP side is wanted), types taken in turn from types; then the shared broadcast socket.
    bool addSearchableDevices(int n, int subnet, quint16 port,
                              const QStringList& types = {QStringLiteral("R")}) {
        for (int i = 0; i < n; ++i) {
            SimBoardSpec s;
            s.name = QStringLiteral("D%1").arg(i);
            s.type = types[i % types.size()];
            s.address = QHostAddress(QStringLiteral("127.0.%1.%2").arg(subnet).arg(i + 2));
            s.refuse = true;
            s.udpPort = port;
            s.mac = QStringLiteral("00204A%1%2")
                        .arg(subnet, 2, 16, QChar(u'0'))
                        .arg(i + 2, 4, 16, QChar(u'0'))
                        .toUpper();
            if (!add(s)) return false;
        }
        return broadcast(port);
    }
    QJsonObject state(VirtualBoard* b) {
        QJsonObject st;
        QMetaObject::invokeMethod(
            host, [&] { st = b->state(); }, Qt::BlockingQueuedConnection);
        return st;
    }
    QList<QJsonObject> journal() {
        QList<QJsonObject> j;
        QMetaObject::invokeMethod(
            host, [&] { j = host->journal()->entries(); }, Qt::BlockingQueuedConnection);
        return j;
    }
    QThread thread;
    SimHost* host;
    QString error;
};
