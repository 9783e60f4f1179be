/*
 * Runs sends over one LinkThread for the GUI. Run stores the board, kind and completion, sizes the
 * progress bar from a dry run, and hands the job to the link. The link's signals then write the
 * board's event log, record the last failure text, and move the bar. On finished, the cursor and
 * bar are reset, the outcome is emitted, and the stored completion is called. The state set in Run
 * is shared with those handlers, so only one send at a time is possible, which the Busy check
 * enforces.
 */
#include "gui/app/SendRunner.h"
#include "core/Clock.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/EventLog.h"
#include "core/link/StepCounter.h"
#include "gui/app/ErrorDisplay.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QWidget>

namespace {
DateTimeValue now() {
    return DateTimeText::fromQDateTime(Clock::Now());
}
} // namespace

SendRunner::SendRunner(LinkThread& link, QProgressBar* progress, QObject* parent)
    : QObject(parent), m_link(link), m_progress(progress) {
    // Only these five codes count as a failure for the outcome; every code is logged in the
    // board's event log either way.
    connect(&m_link, &LinkThread::log, this, [this](int code) {
        if (code == EventLog::ErrorConexion || code == EventLog::PuertoOcupado ||
            code == EventLog::NoExiste || code == EventLog::DatoIncorrecto || code == EventLog::SinDatos)
            m_failure = EventLog::EventText(code).trimmed();
        try {
            EventLog::LogEvent(m_board, code, now());
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(m_window, e.message());
        }
    });
    connect(&m_link, &LinkThread::logText, this, [this](const QString& text) {
        m_failure = text;
        try {
            EventLog::LogText(m_board, text, now());
        } catch (const QuorvelError& e) {
            ErrorDisplay::Show(m_window, e.message());
        }
    });
    // Once the send reports its own maximum, link steps stop moving the bar.
    connect(&m_link, &LinkThread::progressMax, this, [this](int max) {
        m_ownProgress = true; // the send counts its own steps
        if (m_progress) {
            m_progress->setRange(0, max);
            m_progress->setValue(0);
        }
    });
    connect(&m_link, &LinkThread::progressStep, this, [this] {
        if (m_progress) m_progress->setValue(m_progress->value() + 1);
    });
    // Caps the bar at its maximum; a bar of maximum 0 is a busy bar and is left alone.
    connect(&m_link, &LinkThread::linkStep, this, [this] {
        if (m_progress && !m_ownProgress && m_progress->maximum() > 0)
            m_progress->setValue(qMin(m_progress->value() + 1, m_progress->maximum()));
    });
    connect(&m_link, &LinkThread::showError, this, [this](const QString& message) {
        m_failure = message;
        ErrorDisplay::Show(m_window, message);
    });
    connect(&m_link, &LinkThread::finished, this, [this](const QByteArray& reply, const QString& error) {
        if (m_window) m_window->unsetCursor();
        if (m_progress) {
            m_progress->setRange(0, 100);
            m_progress->setValue(0);
        }
        // The completion is taken out before it is called, so a completion that starts another Run
        // installs its own completion without it being cleared afterwards.
        auto done = std::move(m_done);
        m_done = {};
        if (!error.isEmpty()) ErrorDisplay::Show(m_window, error);
        // A link error takes priority over a recorded failure, and "ok" is used only when neither
        // exists.
        const QString result = !error.isEmpty()       ? error
                               : !m_failure.isEmpty() ? m_failure
                                                      : QStringLiteral("ok");
        emit outcome(QFileInfo(m_board.Nombre).fileName(), m_kind, result, !error.isEmpty());
        if (done) done(reply, error.isEmpty());
        emit finished();
    });
}

bool SendRunner::Run(QWidget* window, const BoardConfig& board, SendJob job, Done done, const QString& kind) {
    if (m_link.Busy()) return false;
    m_window = window;
    m_board = board;
    m_kind = kind;
    m_failure.clear();
    m_done = std::move(done);
    // Reset for each send, so only the current send's progressMax can take over the bar.
    m_ownProgress = false;
    if (m_progress) {
        // The bar moves with the send's steps, counted in a dry run first; a send by mail is not
        // run dry (it would mail), and one whose steps cannot be counted shows a busy bar.
        int steps = 0;
        if (board.Interfase != 2) {
            StepCounter dry;
            try {
                // A job that throws still leaves the steps it counted before throwing; the
                // exception is swallowed here.
                job(dry, dry);
            } catch (...) {
            }
            steps = dry.Steps();
        }
        m_progress->setRange(0, steps);
        m_progress->setValue(0);
    }
    if (window) window->setCursor(Qt::WaitCursor);
    return m_link.Send(std::move(job));
}
