#pragma once
#include "core/link/LinkOps.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWaitCondition>
#include <functional>
#include <utility>

// The queue in front of a worker thread, the same for the device links and the network module.
// It lives on the owner's thread. One job at a time: a job handed over while another runs waits
// its turn (Enqueue) or is refused (TryStart, the plain calls). A job is started by a function
// that hands it to the worker; when the worker says it has ended, Finish runs the job's
// continuation and then starts the next one, unless the continuation started one itself.
class WorkerQueue {
public:
    using Start = std::function<void()>;

    bool Busy() const { return m_busy; }
    int Queued() const { return static_cast<int>(m_waiting.size()); }

    bool TryStart(Start start) {
        if (m_busy) return false;
        begin(std::move(start));
        return true;
    }
    void Enqueue(Start start) {
        if (m_busy)
            m_waiting.append(std::move(start));
        else
            begin(std::move(start));
    }
    template <typename Continuation> void Finish(Continuation continuation) {
        m_busy = false;
        continuation();
        if (!m_busy && !m_waiting.isEmpty()) begin(m_waiting.takeFirst());
    }

private:
    void begin(Start start) {
        m_busy = true;
        start();
    }
    bool m_busy = false;
    QList<Start> m_waiting;
};

// A continuation bound to the object it serves: as with a Qt connection that has a context
// object, it does nothing once that object is gone.
template <typename Fn> auto BoundTo(const QObject* context, Fn fn) {
    Q_ASSERT(context);
    return [ctx = QPointer<const QObject>(context), fn = std::move(fn)](auto&&... args) {
        if (ctx) fn(std::forward<decltype(args)>(args)...);
    };
}

// A worker's waits: each ends early, throwing SendCancelled, once the owner is going away.
class CancellableWait {
public:
    void Stop() {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    void Wait(int ms) {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(ms);
        while (!m_stopping && !deadline.hasExpired())
            m_wake.wait(&m_mutex, deadline);
        if (m_stopping) throw SendCancelled{};
    }

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
};
