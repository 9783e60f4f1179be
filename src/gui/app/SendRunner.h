#pragma once
#include "core/config/BoardConfig.h"
#include "core/link/Completion.h"
#include "core/link/LinkThread.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QProgressBar;
class QWidget;

// The GUI side of the common send procedure: the hourglass on the board window, the Busy check,
// handing the job to the link, and on the way back the event-log lines of the board, the
// progress bar, the error messages, and the cursor and progress reset on every path.
class SendRunner : public QObject {
    Q_OBJECT
public:
    SendRunner(LinkThread& link, QProgressBar* progress, QObject* parent = nullptr);

    // Runs job for board (its log is the one written). Returns false, having done nothing but
    // flicker the cursor, when the link is busy. done runs when the job has ended, on every
    // path: with the board's reply, and whether the job ran to its end (an error it raised has
    // been shown by then); not at all when its context has gone.
    using Done = Completion;
    bool Run(QWidget* window, const BoardConfig& board, SendJob job, Done done = {},
             const QString& kind = {});
    bool Busy() const { return m_link.Busy(); }

signals:
    void finished();
    // Every send's outcome: the board, the send's kind, and "ok" or why it failed (the board did
    // not answer, a port did not open, an error); alreadyShown when an error box said it.
    void outcome(const QString& board, const QString& kind, const QString& result, bool alreadyShown);

private:
    LinkThread& m_link;
    QPointer<QProgressBar> m_progress;
    QPointer<QWidget> m_window;
    BoardConfig m_board;
    QString m_kind;
    QString m_failure;          // what the send's report said went wrong, if anything
    bool m_ownProgress = false; // the send reported its own progress
    Done m_done;
};
