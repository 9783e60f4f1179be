#pragma once
#include "core/link/LinkOps.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

// A send job: straight-line code against the link, run on the link's own thread. Its result is
// the board's reply where an operation reads one (digger requests), else empty.
using SendJob = std::function<QByteArray(ILinkOps& link, ISendReport& report)>;

// Where a board's jobs run: a link thread of its own (LinkThread, which also carries serial
// ports) or a lane of the shared socket links (SocketLinkPool). Lives on its owner's thread;
// the reports of a job arrive there as queued signals.
class JobLink : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QByteArray& reply, const QString& error)>;
    using QObject::QObject;

    // Runs the job after those handed over before it, never refused; done runs once, on this
    // object's thread, when this job (and no other) has ended, with the board's reply and the
    // message of a failure that ended it (empty when it ran to its end). A job not yet started
    // when the link is destroyed never runs, and neither does its done.
    virtual void Enqueue(SendJob job, Done done = {}) = 0;

signals:
    void log(int code);
    void logText(const QString& text);
    void progressMax(int max);
    void progressStep();
    void showError(const QString& message);
};
