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
        QMetaObject::invokeMethod(host, [h = host] { delete h; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    VirtualBoard* add(SimBoardSpec spec) {
        VirtualBoard* b = nullptr;
        QMetaObject::invokeMethod(host, [&] { b = host->addBoard(spec, &error); }, Qt::BlockingQueuedConnection);
        return b;
    }
    bool broadcast(quint16 port) {
        bool ok = false;
        QMetaObject::invokeMethod(host, [&] { ok = host->startBroadcast(port, &error); }, Qt::BlockingQueuedConnection);
        return ok;
    }
    QJsonObject state(VirtualBoard* b) {
        QJsonObject st;
        QMetaObject::invokeMethod(host, [&] { st = b->state(); }, Qt::BlockingQueuedConnection);
        return st;
    }
    QList<QJsonObject> journal() {
        QList<QJsonObject> j;
        QMetaObject::invokeMethod(host, [&] { j = host->journal()->entries(); }, Qt::BlockingQueuedConnection);
        return j;
    }
    QThread thread;
    SimHost* host;
    QString error;
};

