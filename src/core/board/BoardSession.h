#pragma once
#include "core/config/BoardConfig.h"
#include "core/link/Completion.h"
#include "core/link/LinkThread.h"
#include "core/protocol/SendOps.h"
#include <memory>

#include <QObject>
#include <functional>

class QTimer;

// What carries a session's sends: the board window's runner, which refuses while its link is
// busy, or the service's send queue, which never refuses and keeps one waiting send per kind.
class SessionSender {
public:
    virtual ~SessionSender() = default;
    using Done = Completion;
    // Whether a send now would be refused.
    virtual bool Busy() const = 0;
    // Runs job for board; kind names what it sends ("values", "time", ...). false when refused.
    // done runs once when the job has ended, with the board's reply and whether it ran to its end,
    // unless its context has gone by then.
    virtual bool Run(const BoardConfig& board, const QString& kind, SendJob job, Done done) = 0;
    // The same with the record shared with the job that holds it, so that a sender that keeps
    // the record for its job need not copy it; by default, as above.
    virtual bool RunShared(std::shared_ptr<const BoardConfig> board, const QString& kind, SendJob job,
                           Done done) {
        return Run(*board, kind, std::move(job), std::move(done));
    }
};

// One open board without its window: the record copy, the values, the automatic reading of the
// values files, the per-board clock synchronisation, the digger polling, and each send through
// a sender. The board window is a view over a session and fills in the hooks; the unattended
// service runs sessions with no view, and the values then come from the session itself.
class BoardSession : public QObject {
    Q_OBJECT
public:
    explicit BoardSession(QObject* parent = nullptr);
    ~BoardSession() override;

    BoardConfig Config;
    IdxArray<QString, 1, kMaxCampos> NumValores;
    IdxArray<QString, 1, kMaxCampos> MAValores;
    // The inputs of a send where no view supplies them: texts, LED lines, ticked counters, light.
    SendPlans::SendInputs Inputs;

    QTimer *tNumTmrAutoRd, *tMATmrAutoRd, *tDiggTmrAuto, *tRelojTmrAutoSync;
    // "Now" for the timers' start gates; tests move it.
    SessionSender* Sender = nullptr;

    // ---- Hooks of a view (all optional) ----
    // What a send takes; without it, OwnSnapshot.
    std::function<SendOps::SendContext()> Snapshot;
    // Runs before a numeric send gathers its values, after the data file has been read; false
    // sends nothing.
    std::function<bool(SendPlans::Kind)> Prepare;
    // A values file has been read into NumValores / MAValores (file name for the status line).
    std::function<void()> NumValuesRead;
    std::function<void()> MAValuesRead;
    // The goal/actual reading tick starts (true) and ends (false).
    std::function<void(bool)> MetActTick;
    std::function<void(const QString& message)> ShowError;
    // A message that goes by itself after a while (title, text).
    std::function<void(const QString& title, const QString& text)> ShowNotice;
    // Each digger reply, after it has been written to the digger file.
    std::function<void(const QByteArray& reply)> DiggerReply;

    // The send context from the session's own values, as `quorvel frame` builds it from files.
    SendOps::SendContext OwnSnapshot() const;
    // The numeric value cells of that context, from NumValores.
    QStringList NumCells() const;

    // Runs the operation of kind as the window's command does; false (nothing sent) when the
    // sender refuses or Prepare stops it.
    bool RunKind(SendPlans::Kind kind, SessionSender::Done done = {},
                 const SendOps::SendContext* prepared = nullptr);
    // The same with a context the caller has made and gives up (no copy of it is made).
    bool RunKind(SendPlans::Kind kind, SessionSender::Done done, SendOps::SendContext&& prepared);
    // What a numeric send does before it takes its values, from a command or a timer alike: the
    // data file read first, then the view's Prepare. false when nothing may be sent.
    bool PrepareNumbers(SendPlans::Kind kind);
    // The digger data request; the reply is written to the digger file.
    void RequestDigger();

    // ---- Values files ----
    enum class NumRead { Read, Missing, Failed };
    NumRead ReadNumFile(); // a missing file is logged and said; an unusable one is said
    void ReadMAFile();

    // ---- Timers: started as the board's record says, at the points the view is built ----
    void StartClockSync();  // tRelojTmrAutoSync (stopped for a board without a clock)
    void StartNumReading(); // reads the numeric file at once, then tNumTmrAutoRd
    void StartMAReading();  // reads the goal/actual file at once, then tMATmrAutoRd
    void StartDigger();     // tDiggTmrAuto
    // Stops the timers of the elements the record no longer has (after a rebuild).
    void FollowElements();
    // All four for a board with no view, in the order the window builds them.
    void StartAll();
    void StopAll();

    void tNumTmrAutoRdTimer();
    void tMATmrAutoRdTimer();
    void tDiggTmrAutoTimer();
    void tRelojTmrAutoSyncTimer();

    void LogEvent(int code);
    QString DataPath(const QString& name) const;

private:
    bool runContext(SendPlans::Kind kind, SessionSender::Done done, SendOps::SendContext c);
    // The goal/actual reading's send; false when the numeric values could not be read.
    bool sendGoalActualTick();
    void showError(const QString& message);
    // A periodic reading's failure is said once, not at every period: again only when it
    // changes, and not at all while the record's own fault (bad digits) was said at the start.
    void tickError(const QString& message);
    void checkRecord();
    QString m_recordProblem;
    QString m_lastTickError;
};
