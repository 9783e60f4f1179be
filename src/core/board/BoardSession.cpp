#include "core/board/BoardSession.h"
#include "core/Clock.h"

#include "core/QuorvelError.h"
#include "core/board/BoardCommands.h"
#include "core/board/DiggerFile.h"
#include "core/board/ValuesFiles.h"
#include "core/config/EventLog.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;
using SendPlans::Kind;

namespace {
DateTimeValue nowValue() {
    return DateTimeText::fromQDateTime(Clock::Now());
}

QTimer* timer(QObject* parent, const char* name, int interval) {
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    return t;
}

// The start gate of the automatic readings: the start time of day still ahead today, and the
// start date today or later.
bool beforeStart(DateTimeValue horaIni, DateTimeValue fechaIni, const QDateTime& now) {
    const int startMs = DateTimeText::timePart(horaIni).msecsSinceStartOfDay();
    const int nowMs = now.time().msecsSinceStartOfDay();
    return startMs - nowMs > 1 && DateTimeText::datePart(fechaIni) >= now.date();
}

int digitsOf(const QString& text) {
    return text.trimmed().toInt();
}
} // namespace

BoardSession::BoardSession(QObject* parent) : QObject(parent) {
    tNumTmrAutoRd = timer(this, "tNumTmrAutoRd", 300000);
    tMATmrAutoRd = timer(this, "tMATmrAutoRd", 300000);
    tDiggTmrAuto = timer(this, "tDiggTmrAuto", 300000);
    tRelojTmrAutoSync = timer(this, "tRelojTmrAutoSync", 0);
    connect(tNumTmrAutoRd, &QTimer::timeout, this, &BoardSession::tNumTmrAutoRdTimer);
    connect(tMATmrAutoRd, &QTimer::timeout, this, &BoardSession::tMATmrAutoRdTimer);
    connect(tDiggTmrAuto, &QTimer::timeout, this, &BoardSession::tDiggTmrAutoTimer);
    connect(tRelojTmrAutoSync, &QTimer::timeout, this, &BoardSession::tRelojTmrAutoSyncTimer);
}

BoardSession::~BoardSession() = default;

void BoardSession::showError(const QString& message) {
    if (ShowError) ShowError(message);
}

void BoardSession::tickError(const QString& message) {
    if (!m_recordProblem.isEmpty() || message == m_lastTickError) return;
    m_lastTickError = message;
    showError(message);
}

void BoardSession::checkRecord() {
    const QString problem = BoardCommands::CheckDigits(Config);
    if (!problem.isEmpty() && problem != m_recordProblem) showError(problem);
    m_recordProblem = problem;
}

QString BoardSession::DataPath(const QString& name) const {
    return ValuesFiles::DataFilePath(Config.BoardDir, name);
}

void BoardSession::LogEvent(int code) {
    try {
        EventLog::LogEvent(Config, code, nowValue());
    } catch (const QuorvelError& e) {
        showError(e.message());
    }
}

// ---- Sending --------------------------------------------------------------------------------

SendOps::SendContext BoardSession::OwnSnapshot() const {
    SendOps::SendContext c = SendOps::ContextFor(Config, Inputs);
    c.in.numCells = NumCells();
    c.in.maValues.clear();
    for (int k = 1; k <= qMin(Config.MANumCampos, kMaxCampos); ++k)
        c.in.maValues << ValuesFiles::MACellText(MAValores[k], digitsOf(Config.MADig[k]));
    return c;
}

QStringList BoardSession::NumCells() const {
    QStringList cells;
    for (int k = 1; k <= qMin(Config.NumCampos, kMaxCampos); ++k)
        cells << (NumValores[k].isEmpty()
                      ? QString()
                      : ValuesFiles::NumCellText(NumValores[k], digitsOf(Config.CDig[k])));
    return cells;
}

bool BoardSession::PrepareNumbers(Kind kind) {
    // The data file first, when the board names one: a missing file leaves the values as they
    // are, a file that could not be used sends nothing. Then the view gathers what it shows.
    if (!Config.NumUsrFile.isEmpty() && (kind == Kind::Numbers || Config.NumAutoRead == 1))
        if (ReadNumFile() == NumRead::Failed) return false;
    return !Prepare || Prepare(kind);
}

bool BoardSession::RunKind(Kind kind, SessionSender::Done done, const SendOps::SendContext* prepared) {
    if (!Sender || Sender->Busy()) return false;
    if ((kind == Kind::Numbers || kind == Kind::NumFields) && !prepared && !PrepareNumbers(kind))
        return false;
    return runContext(kind, std::move(done), prepared ? *prepared : (Snapshot ? Snapshot() : OwnSnapshot()));
}

bool BoardSession::RunKind(Kind kind, SessionSender::Done done, SendOps::SendContext&& prepared) {
    if (!Sender || Sender->Busy()) return false;
    return runContext(kind, std::move(done), std::move(prepared));
}

// The context is made once and shared by the job and the sender's record of it (the record
// inside it): a send copies the board's record once, when its snapshot is taken.
bool BoardSession::runContext(Kind kind, SessionSender::Done done, SendOps::SendContext c) {
    if (Config.MAs == 1 && (kind == Kind::MetActSet || kind == Kind::MetActValues))
        for (int i = 0; i < c.in.maValues.size() && i < kMaxCampos; ++i)
            MAValores[i + 1] = c.in.maValues[i];
    auto context = std::make_shared<const SendOps::SendContext>(std::move(c));
    return Sender->RunShared(
        std::shared_ptr<const BoardConfig>(context, &context->board), SendPlans::KindName(kind),
        [context, kind](ILinkOps& l, ISendReport& r) { return SendOps::RunCommand(kind, *context, l, r); },
        std::move(done));
}

void BoardSession::RequestDigger() {
    RunKind(Kind::DiggerData, Completion(this, [self = this](const QByteArray& reply, bool) {
                if (reply.isEmpty()) return;
                try {
                    WriteDiggerReply(self->DataPath(self->Config.DiggFile), reply, self->Config.DiggAgrega,
                                     self->Config.DiggEstampa, nowValue());
                } catch (const QuorvelError& e) {
                    self->showError(e.message());
                }
                if (self->DiggerReply) self->DiggerReply(reply);
            }));
}

// ---- Values files ---------------------------------------------------------------------------

BoardSession::NumRead BoardSession::ReadNumFile() {
    std::optional<QStringList> values;
    try {
        values = ValuesFiles::ReadValuesFile(DataPath(Config.NumUsrFile), Config.NumCampos);
    } catch (const QuorvelError& e) {
        showError(e.message()); // there, but unreadable: its own cause, not "missing"
        return NumRead::Failed;
    }
    if (!values) {
        LogEvent(EventLog::NoExiste);
        if (ShowNotice)
            ShowNotice(u"Error"_s, u"El archivo de datos \"%1\" no existe"_s.arg(Config.NumUsrFile));
        return NumRead::Missing;
    }
    // A digit count that is no number cannot place a value: said once, before anything changes.
    for (int k = 1; k <= qMin<int>(values->size(), kMaxCampos); ++k) {
        bool ok = false;
        Config.CDig[k].trimmed().toInt(&ok);
        if (!values->at(k - 1).isEmpty() && !ok) {
            if (m_recordProblem.isEmpty())
                showError(u"'%1' is not a valid integer value"_s.arg(Config.CDig[k]));
            return NumRead::Failed;
        }
    }
    // Slots the file does not reach keep their values.
    for (int k = 1; k <= qMin<int>(values->size(), kMaxCampos); ++k)
        NumValores[k] = values->at(k - 1);
    if (NumValuesRead) NumValuesRead();
    return NumRead::Read;
}

void BoardSession::ReadMAFile() {
    std::optional<QStringList> values;
    try {
        values = ValuesFiles::ReadValuesFile(DataPath(Config.MAUsrFile), Config.MANumCampos);
    } catch (const QuorvelError& e) {
        showError(e.message());
    }
    if (values)
        for (int k = 1; k <= qMin<int>(values->size(), kMaxCampos); ++k)
            MAValores[k] = values->at(k - 1);
    if (MAValuesRead) MAValuesRead();
}

// ---- Timers ---------------------------------------------------------------------------------

void BoardSession::StartClockSync() {
    if (Config.has(elReloj) && Config.AutoSync == 1)
        tRelojTmrAutoSync->start(Config.AutoSyncInterval);
    else
        tRelojTmrAutoSync->stop();
}

void BoardSession::StartNumReading() {
    checkRecord();
    if (Config.NumAutoRead == 1 && !Config.NumUsrFile.isEmpty()) {
        // At once; a missing file is read again on the timer, a file that could not be used has
        // been reported and leaves the timer stopped, as a failed tick does.
        if (ReadNumFile() != NumRead::Failed)
            tNumTmrAutoRd->start(1000);
        else
            tNumTmrAutoRd->stop();
    } else {
        tNumTmrAutoRd->stop();
        tNumTmrAutoRd->setInterval(0);
    }
}

void BoardSession::StartMAReading() {
    checkRecord();
    if (!Config.MAUsrFile.isEmpty() && Config.MAAutoRead == 1) {
        ReadMAFile();
        tMATmrAutoRd->start(2000);
    } else {
        tMATmrAutoRd->stop();
        tMATmrAutoRd->setInterval(0);
    }
}

void BoardSession::StartDigger() {
    if (!Config.DiggFile.isEmpty() && Config.DiggAuto) {
        tDiggTmrAuto->start(1000);
    } else {
        tDiggTmrAuto->stop();
        tDiggTmrAuto->setInterval(0);
    }
}

void BoardSession::FollowElements() {
    if (!Config.has(elReloj)) tRelojTmrAutoSync->stop();
    if (!Config.has(elNum) || Config.NumCampos <= 0) tNumTmrAutoRd->stop();
    if (!Config.has(elMetAct)) tMATmrAutoRd->stop();
    if (Config.DiggFile.isEmpty() || !Config.DiggAuto) tDiggTmrAuto->stop();
}

void BoardSession::StartAll() {
    StartClockSync();
    if (Config.has(elNum) && Config.NumCampos > 0) StartNumReading();
    if (Config.has(elMetAct)) StartMAReading();
    StartDigger();
}

void BoardSession::StopAll() {
    for (QTimer* t : {tNumTmrAutoRd, tMATmrAutoRd, tDiggTmrAuto, tRelojTmrAutoSync})
        t->stop();
}

void BoardSession::tNumTmrAutoRdTimer() {
    tNumTmrAutoRd->stop();
    if (Config.NumUsrFile.isEmpty() || Config.NumAutoRead != 1) return;
    if (beforeStart(Config.NumHoraIni, Config.NumFechaIni, Clock::Now())) {
        tNumTmrAutoRd->start(1000);
        return;
    }
    try {
        if (ReadNumFile() != NumRead::Read) return; // reading ends until the board is opened again
        // A record whose frames cannot be built (said when the board opened) sends nothing.
        if (Sender && !Sender->Busy() && m_recordProblem.isEmpty())
            RunKind(*BoardCommands::KindFor(BoardCommands::Command::Numbers, Config));
        if (Config.NumTmrAutoRd > 0) // a period of 0 (a hand-edited file) means stopped
            tNumTmrAutoRd->start(Config.NumTmrAutoRd);
    } catch (const QuorvelError& e) {
        tickError(e.message()); // and the timer stays stopped
    }
}

void BoardSession::tMATmrAutoRdTimer() {
    tMATmrAutoRd->stop();
    if (MetActTick) MetActTick(true);
    int interval = tMATmrAutoRd->interval();
    try {
        bool good = true;
        if (!Config.MAUsrFile.isEmpty() && Config.MAAutoRead == 1) {
            if (beforeStart(Config.MAHoraIni, Config.MAFechaIni, Clock::Now())) {
                interval = 1000;
            } else {
                ReadMAFile();
                if (Sender && !Sender->Busy() && m_recordProblem.isEmpty()) good = sendGoalActualTick();
                interval = Config.MATmrAutoRd;
            }
        }
        if (good) m_lastTickError.clear(); // a good period: the next failure is said again
    } catch (const QuorvelError& e) {
        tickError(e.message());
    }
    if (interval > 0) // a period of 0 (a hand-edited file) means stopped
        tMATmrAutoRd->start(interval);
    if (MetActTick) MetActTick(false);
}

bool BoardSession::sendGoalActualTick() {
    if (Config.MAs == 1) {
        RunKind(Kind::MetActValues);
        return true;
    }
    // Boards 1 to 3, then the numeric fields: one job, so nothing slips between. The numeric
    // values are gathered as their own command does; values that could not be read (already
    // said) send nothing this period (false), and the next one tries again.
    const bool numbers = Config.has(elNum);
    if (numbers && !PrepareNumbers(Kind::Numbers)) return false;
    const SendOps::SendContext c = Snapshot ? Snapshot() : OwnSnapshot();
    Sender->Run(Config, u"metact-boards"_s,
                [c, numbers](ILinkOps& l, ISendReport& r) {
                    SendOps::EnviaMetActTableros(c, 1, l, r);
                    if (numbers) SendOps::EnviaNumeros(c, l, r);
                    return QByteArray();
                },
                {});
    return true;
}

void BoardSession::tDiggTmrAutoTimer() {
    tDiggTmrAuto->stop();
    int interval = tDiggTmrAuto->interval();
    if (!Config.DiggFile.isEmpty() && Config.DiggAuto) {
        const QDateTime now = Clock::Now();
        const int startMs = DateTimeText::timePart(Config.DiggHoraIni).msecsSinceStartOfDay();
        if (now.time().msecsSinceStartOfDay() < startMs - 1 &&
            now.date() <= DateTimeText::datePart(Config.DiggFechaIni)) {
            interval = 1000; // not started yet
        } else {
            if (Sender && !Sender->Busy()) RequestDigger();
            interval = Config.DiggTmrAuto;
        }
    }
    if (interval > 0) // started again whatever happened, unless the period is 0: stopped
        tDiggTmrAuto->start(interval);
}

void BoardSession::tRelojTmrAutoSyncTimer() {
    tRelojTmrAutoSync->stop();
    const SendOps::AutoSyncPlan d = SendOps::AutoSyncDecision(Config, Clock::Now().date());
    if (d.sync) {
        // A refused send reports "not done": the next tick tries again.
        if (RunKind(Kind::Time,
                    Completion(this, [this](const QByteArray&, bool) { LogEvent(EventLog::Sincronizados); })))
            Config.SyncDone = true; // a board that did not answer still counts as done for the day
    }
    if (d.clearDone) Config.SyncDone = false;
    tRelojTmrAutoSync->start(3600000);
}
