#include "core/link/LinkThread.h"

#include "core/QuorvelError.h"
#include "core/link/DeviceLink.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <utility>

// Lives on the worker thread; owns the DeviceLink, so every socket call happens there.
class LinkWorker : public QObject, public ISendReport {
    Q_OBJECT
public:
    void stop() {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }

    void run(const SendJob& job) {
        if (!m_comm) {
            m_comm = new DeviceLink(this);
            m_ops = std::make_unique<DeviceLinkOps>(*m_comm, [this](int ms) { pause(ms); });
        }
        if (!m_devices.isEmpty()) m_comm->SetSerialDevices(m_devices);
        QByteArray reply;
        QString error;
        try {
            reply = job(*m_ops, *this);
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
    void pause(int ms) {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(ms);
        while (!m_stopping && !deadline.hasExpired())
            m_wake.wait(&m_mutex, deadline);
        if (m_stopping) throw SendCancelled{};
    }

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
    void finished(const QByteArray& reply, const QString& error);

private:
    DeviceLink* m_comm = nullptr;
    std::unique_ptr<DeviceLinkOps> m_ops;
    QStringList m_devices;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
};

LinkThread::LinkThread(QObject* parent) : QObject(parent), m_thread(new QThread), m_worker(new LinkWorker) {
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &LinkWorker::log, this, &LinkThread::log);
    connect(m_worker, &LinkWorker::logText, this, &LinkThread::logText);
    connect(m_worker, &LinkWorker::progressMax, this, &LinkThread::progressMax);
    connect(m_worker, &LinkWorker::progressStep, this, &LinkThread::progressStep);
    connect(m_worker, &LinkWorker::showError, this, &LinkThread::showError);
    connect(m_worker, &LinkWorker::finished, this, [this](const QByteArray& reply, const QString& error) {
        m_busy = false;
        const Done done = std::exchange(m_done, {});
        emit finished(reply, error);
        if (done) done(reply, error);
        if (!m_busy && !m_queue.isEmpty()) {
            auto [job, next] = m_queue.takeFirst();
            start(std::move(job), std::move(next));
        }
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
    if (m_busy) return false;
    start(std::move(job), {});
    return true;
}

void LinkThread::Enqueue(SendJob job, Done done) {
    if (m_busy)
        m_queue.append({std::move(job), std::move(done)});
    else
        start(std::move(job), std::move(done));
}

void LinkThread::start(SendJob job, Done done) {
    m_busy = true;
    m_done = std::move(done);
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, job = std::move(job)] { w->run(job); }, Qt::QueuedConnection);
}

void LinkThread::SetSerialDevices(const QStringList& devices) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, devices] { w->setDevices(devices); }, Qt::QueuedConnection);
}

#include "LinkThread.moc"
