#include "core/link/LinkThread.h"

#include "core/QuorvelError.h"
#include "core/link/DeviceLink.h"
#include "core/link/StepCounter.h"

#include <QThread>
#include <atomic>
#include <utility>

// Lives on the worker thread; owns the DeviceLink, so every socket call happens there.
class LinkWorker : public QObject, public ISendReport {
    Q_OBJECT
public:
    void stop() { m_wait.Stop(); }

    void run(const SendJob& job) {
        if (!m_comm) {
            m_comm = new DeviceLink(this);
            m_ops = std::make_unique<DeviceLinkOps>(*m_comm, [this](int ms) { pause(ms); });
        }
        if (!m_devices.isEmpty()) m_comm->SetSerialDevices(m_devices);
        QByteArray reply;
        QString error;
        try {
            StepCounter steps(m_ops.get(), [this] { emit linkStep(); });
            reply = job(steps, *this);
        } catch (const QuorvelError& e) {
            error = e.message();
        } catch (const SendCancelled&) {
        }
        // Whatever ended the job, the serial port is not left open for the next one.
        m_comm->CloseSerialAtOnce();
        emit finished(reply, error);
    }

    void setDevices(const QStringList& d) { m_devices = d; }

    // Waits ms, or throws SendCancelled as soon as the link is being destroyed.
    void pause(int ms) { m_wait.Wait(ms); }

    // ISendReport: queued to the GUI thread through the signals.
    void Log(int code) override { emit log(code); }
    void LogText(const QString& text) override { emit logText(text); }
    void ProgressMax(int max) override { emit progressMax(max); }
    void ProgressStep() override { emit progressStep(); }
    void ShowError(const QString& message) override { emit showError(message); }

signals:
    void log(int code);
    void logText(const QString& text);
    void progressMax(int max);
    void progressStep();
    void showError(const QString& message);
    void linkStep();
    void finished(const QByteArray& reply, const QString& error);

private:
    DeviceLink* m_comm = nullptr;
    std::unique_ptr<DeviceLinkOps> m_ops;
    QStringList m_devices;
    CancellableWait m_wait;
};

LinkThread::LinkThread(QObject* parent) : JobLink(parent), m_thread(new QThread), m_worker(new LinkWorker) {
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &LinkWorker::log, this, &LinkThread::log);
    connect(m_worker, &LinkWorker::logText, this, &LinkThread::logText);
    connect(m_worker, &LinkWorker::progressMax, this, &LinkThread::progressMax);
    connect(m_worker, &LinkWorker::progressStep, this, &LinkThread::progressStep);
    connect(m_worker, &LinkWorker::showError, this, &LinkThread::showError);
    connect(m_worker, &LinkWorker::linkStep, this, &LinkThread::linkStep);
    connect(m_worker, &LinkWorker::finished, this, [this](const QByteArray& reply, const QString& error) {
        m_jobs.Finish([&] {
            const Done done = std::exchange(m_done, {});
            emit finished(reply, error);
            if (done) done(reply, error);
        });
    });
    m_thread->start();
}

LinkThread::~LinkThread() {
    m_worker->stop();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool LinkThread::Send(SendJob job) {
    return m_jobs.TryStart(starter(std::move(job), {}));
}

void LinkThread::Enqueue(SendJob job, Done done) {
    m_jobs.Enqueue(starter(std::move(job), std::move(done)));
}

WorkerQueue::Start LinkThread::starter(SendJob job, Done done) {
    // Started once: the job moves on to the worker rather than being copied with what it holds
    // (a send's job holds a copy of the board's record).
    return [this, job = std::move(job), done = std::move(done)]() mutable {
        m_done = std::move(done);
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker, job = std::move(job)] { w->run(job); }, Qt::QueuedConnection);
    };
}

void LinkThread::SetSerialDevices(const QStringList& devices) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, devices] { w->setDevices(devices); }, Qt::QueuedConnection);
}

#include "LinkThread.moc"
