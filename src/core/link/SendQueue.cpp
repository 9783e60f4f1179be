/*
 * Keeps the sends of one board in a line, at most one per kind, and runs them one at a time on a
 * JobLink. RunShared puts an entry in the line and calls pump. pump takes the first entry and
 * wraps its job so that a BoardReport writes the board's event log and keeps the first failure in
 * a string shared with the continuation. When the link reports the end, the continuation runs the
 * entry's done, clears m_running, emits ended and pumps again, so the next entry starts only after
 * the previous one has ended.
 */
#include "core/link/SendQueue.h"

#include "core/QuorvelError.h"
#include "core/config/EventLog.h"
#include "core/link/WatchedLink.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {
DateTimeValue nowValue() {
    return DateTimeText::fromQDateTime(QDateTime::currentDateTime());
}

// Writes the board's event log as a send reports, and keeps the first failure as the result.
class BoardReport : public ISendReport {
public:
    BoardReport(const BoardConfig& board, ISendReport& inner, std::function<void(int, const QString&)> log,
                std::shared_ptr<QString> failure)
        : m_board(board), m_inner(inner), m_log(std::move(log)), m_failure(std::move(failure)) {}

    // A connection error is logged at priority 3 and becomes the failure; any other code is logged
    // at priority 6 and is not a failure.
    void Log(int code) override {
        const QString text = EventLog::EventText(code).trimmed();
        say(code == EventLog::ErrorConexion ? 3 : 6, text);
        if (code == EventLog::ErrorConexion) fail(text);
        write([&] { EventLog::LogEvent(m_board, code, nowValue()); });
    }
    // Every free-text line counts as a failure, so the first one becomes the result unless the
    // link itself reports an error.
    void LogText(const QString& text) override {
        say(4, text);
        fail(text);
        write([&] { EventLog::LogText(m_board, text, nowValue()); });
    }
    void ProgressMax(int max) override { m_inner.ProgressMax(max); }
    void ProgressStep() override { m_inner.ProgressStep(); }
    // Goes only to the service's log and the failure, not to the inner report or the event log.
    void ShowError(const QString& message) override {
        say(3, message);
        fail(message);
    }

private:
    // Only the first failure is kept: LogText("A") then ShowError("B") leaves "A".
    void fail(const QString& text) {
        if (m_failure->isEmpty()) *m_failure = text;
    }
    void say(int priority, const QString& text) {
        if (m_log) m_log(priority, text);
    }
    // An event log that cannot be written is reported in the service's log instead of ending the
    // send.
    template <typename F> void write(F f) {
        try {
            f();
        } catch (const QuorvelError& e) {
            say(3, e.message());
        }
    }
    const BoardConfig& m_board;
    ISendReport& m_inner;
    std::function<void(int, const QString&)> m_log;
    std::shared_ptr<QString> m_failure;
};
} // namespace

SendQueue::SendQueue(JobLink* link, QObject* parent) : QObject(parent), m_link(link) {}

bool SendQueue::Run(const BoardConfig& board, const QString& kind, SendJob job, Done done) {
    return RunShared(std::make_shared<const BoardConfig>(board), kind, std::move(job), std::move(done));
}

bool SendQueue::RunShared(std::shared_ptr<const BoardConfig> board, const QString& kind, SendJob job,
                          Done done) {
    Entry e{std::move(board), kind, std::move(job), std::move(done)};
    bool replaced = false;
    // A kind already waiting is overwritten, and the overwritten entry's done never runs.
    for (Entry& w : m_waiting)
        if (w.kind == kind) {
            w = std::move(e); // the newer values, in the older one's place in the line
            replaced = true;
            break;
        }
    if (!replaced) m_waiting.append(std::move(e));
    pump();
    return true;
}

bool SendQueue::Waiting(const QString& kind) const {
    for (const Entry& e : m_waiting)
        if (e.kind == kind) return true;
    return false;
}

QStringList SendQueue::Clear() {
    QStringList kinds;
    for (const Entry& e : std::as_const(m_waiting))
        kinds << e.kind;
    m_waiting.clear();
    return kinds;
}

void SendQueue::pump() {
    // Without a link, the entries stay waiting.
    if (m_running || m_waiting.isEmpty() || !m_link) return;
    Entry e = m_waiting.takeFirst();
    m_running = true;
    m_runningKind = e.kind;
    // Shared with the job on the worker: what the job found, read back when it has ended.
    auto failure = std::make_shared<QString>();
    SendJob job = [board = e.board, job = std::move(e.job), log = Log, failure](ILinkOps& link,
                                                                                ISendReport& rep) {
        BoardReport report(*board, rep, log, failure);
        WatchedLink watched(link, [&report](const QString& why) { report.ShowError(why); });
        return job(watched, report);
    };
    QPointer<SendQueue> self(this);
    m_link->Enqueue(std::move(job), [self, kind = e.kind, done = std::move(e.done),
                                     failure](const QByteArray& reply, const QString& error) {
        // The link's error wins over a failure the job reported, and either wins over "ok". done
        // still gets success whenever the link reported no error, even if the job logged a
        // failure.
        const QString result = !error.isEmpty() ? error : !failure->isEmpty() ? *failure : u"ok"_s;
        // done runs even when this queue is gone; self guards only the queue's own state.
        if (done) done(reply, error.isEmpty());
        if (!self) return;
        self->m_running = false;
        emit self->ended(kind, reply, result);
        self->pump();
    });
}
