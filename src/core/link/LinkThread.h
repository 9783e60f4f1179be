#pragma once
#include "core/link/JobLink.h"
#include "core/link/WorkerQueue.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;
class LinkWorker;

// One device link (the board link or the main link) on a worker thread of its own. Lives on the
// GUI thread: Busy is set when a job is handed over and cleared by the queued finished signal, so
// a second send while one runs is refused, and the GUI thread never blocks on the link. The
// reports of a job arrive as queued signals. Destroying it cancels a pending pause at once.
class LinkThread : public JobLink {
    Q_OBJECT
public:
    explicit LinkThread(QObject* parent = nullptr);
    ~LinkThread() override;

    bool Busy() const { return m_jobs.Busy(); }
    // Hands the job to the worker; false (and nothing done) while a job runs.
    bool Send(SendJob job);
    void Enqueue(SendJob job, Done done = {}) override;
    // The same with a result of its own type, handed over as it is (no text or JSON between
    // the worker and this thread), and a continuation bound to context: once context is gone
    // it never runs, as with a Qt connection that has a context object.
    template <typename Result>
    void Enqueue(const QObject* context, std::function<Result(ILinkOps&, ISendReport&)> job,
                 std::function<void(const Result& result, const QString& error)> done) {
        // Written on the worker by the job; read here after the queued end of the job.
        auto slot = std::make_shared<Result>();
        Enqueue(
            [job = std::move(job), slot](ILinkOps& link, ISendReport& report) {
                *slot = job(link, report);
                return QByteArray();
            },
            BoundTo(context, [done = std::move(done), slot](const QByteArray&, const QString& error) {
                done(*slot, error);
            }));
    }
    int Queued() const { return m_jobs.Queued(); }
    void SetSerialDevices(const QStringList& devices);

signals:
    // A frame written or a pause seen, as StepCounter counts them.
    void linkStep();
    // error: the message of a failure that ended the job (empty when it ran to its end).
    void finished(const QByteArray& reply, const QString& error);

private:
    WorkerQueue::Start starter(SendJob job, Done done);

    QThread* m_thread;
    LinkWorker* m_worker;
    WorkerQueue m_jobs;
    Done m_done; // the running job's
};
