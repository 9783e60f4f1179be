#include "gui/app/SendRunner.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/EventLog.h"
#include "gui/app/ErrorDisplay.h"

#include <QProgressBar>
#include <QWidget>

namespace {
DateTimeValue now() {
    return DateTimeText::fromQDateTime(QDateTime::currentDateTime());
}
} // namespace

SendRunner::SendRunner(LinkThread& link, QProgressBar* progress, QObject* parent)
    : QObject(parent), m_link(link), m_progress(progress) {
    connect(&m_link, &LinkThread::log, this, [this](int code) {
        try {
            EventLog::LogEvent(m_board, code, now());
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(m_window, e.message());
        }
    });
    connect(&m_link, &LinkThread::logText, this, [this](const QString& text) {
        try {
            EventLog::LogText(m_board, text, now());
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(m_window, e.message());
        }
    });
    connect(&m_link, &LinkThread::progressMax, this, [this](int max) {
        if (m_progress) {
            m_progress->setRange(0, max);
            m_progress->setValue(0);
        }
    });
    connect(&m_link, &LinkThread::progressStep, this, [this] {
        if (m_progress) m_progress->setValue(m_progress->value() + 1);
    });
    connect(&m_link, &LinkThread::showError, this,
            [this](const QString& message) { ErrorDisplay::Show(m_window, message); });
    connect(&m_link, &LinkThread::finished, this, [this](const QByteArray& reply, const QString& error) {
        if (m_window) m_window->unsetCursor();
        if (m_progress) m_progress->setValue(0);
        auto done = std::move(m_done);
        m_done = {};
        if (!error.isEmpty()) ErrorDisplay::Show(m_window, error);
        if (done) done(reply, error.isEmpty());
        emit finished();
    });
}

bool SendRunner::Run(QWidget* window, const BoardConfig& board, SendJob job, Done done) {
    if (m_link.Busy()) return false;
    m_window = window;
    m_board = board;
    m_done = std::move(done);
    if (window) window->setCursor(Qt::WaitCursor);
    return m_link.Send(std::move(job));
}
