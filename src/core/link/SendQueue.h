#pragma once
#include "core/board/BoardSession.h"
#include "core/link/JobLink.h"

#include <QObject>
#include <QPointer>
#include <memory>

// The sends of one board when nobody watches it: one runs at a time on the board's link (a link
// a serial port's boards share runs their jobs in turn), the rest wait here, one per kind. A
// newer send of a kind takes the place of the one of that kind still waiting, so a slow board is
// sent the latest values and never falls further behind. Never refuses.
//
// The board's event log is written by the job itself, on the link worker, as the command line
// does: the link's own report signals cannot tell which board of a shared port they belong to.
class SendQueue : public QObject, public SessionSender {
    Q_OBJECT
public:
    explicit SendQueue(JobLink* link, QObject* parent = nullptr);

    bool Busy() const override { return false; }
    bool Run(const BoardConfig& board, const QString& kind, SendJob job, Done done) override;
    bool RunShared(std::shared_ptr<const BoardConfig> board, const QString& kind, SendJob job,
                   Done done) override;

    // Sends waiting and running.
    int Length() const { return static_cast<int>(m_waiting.size()) + (m_running ? 1 : 0); }
    // Drops the sends still waiting (their done never runs); the running one ends as it ends.
    // Returns the kinds dropped, in their order.
    QStringList Clear();
    // Whether a send of this kind waits (a new one of the kind would take its place).
    bool Waiting(const QString& kind) const;
    // The kind of the send under way; empty when none runs.
    QString Running() const { return m_running ? m_runningKind : QString(); }

    // A line for the service's own log (board name first); set before the first send.
    std::function<void(int priority, const QString& line)> Log;

signals:
    // A send has ended: result "ok", or why it failed ("error de conexion", an error's message).
    void ended(const QString& kind, const QByteArray& reply, const QString& result);

private:
    struct Entry {
        // The record as it was when the send was asked for; one copy, shared with the job.
        std::shared_ptr<const BoardConfig> board;
        QString kind;
        SendJob job;
        Done done;
    };
    void pump();

    QPointer<JobLink> m_link;
    QList<Entry> m_waiting;
    bool m_running = false;
    QString m_runningKind;
};
