/*
 * Carries each send command to a board over its Interfase: 0 is the serial port and 1 is TCP, and
 * counters also support 2, which hands frames to a mail function. Each Envia function builds
 * frames with Frames and writes them through ILinkOps, reporting logs, progress and messages
 * through ISendReport. RunCommand dispatches a SendPlans::Kind to one of them. ContextFor prepares
 * the SendContext, which carries the board record, the inputs, the clock function and settings
 * captured from the record. Serial sends open and close the port around each group, TCP sends run
 * inside tcpBlock, and only the digger requests return a reply.
 */
#include "core/protocol/SendOps.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/EventLog.h"

using namespace Qt::StringLiterals;
using namespace Frames;

namespace SendOps {

namespace {

bool isSerial(const SendContext& c) {
    return c.board.Interfase == 0;
}
bool isTcp(const SendContext& c) {
    return c.board.Interfase == 1;
}

void setSerial(const SendContext& c, ILinkOps& link) {
    // The link receives puerto + 1, so puerto 0 opens port 1.
    link.SetSerialPort(c.board.puerto + 1);
    link.SetSerialBaud(c.board.bps);
}

enum class OnError { LogCode, LogText };

// The guarded TCP block: connect, the work, disconnect. A link failure skips the rest of the
// block and is logged; failures of any other kind are not the link's and go on up.
template <typename Work>
void tcpBlock(const SendContext& c, ILinkOps& link, ISendReport& rep, OnError how, Work work) {
    // A QuorvelError from the connect, the work or the disconnect lands here, and after it
    // DisconnectTcp is not called for that block. LogCode records the fixed connection-error code,
    // while LogText records the error's own message.
    try {
        link.ConnectTcp(c.board.ipa, c.board.ippuerto);
        work();
        link.DisconnectTcp();
    } catch (const QuorvelError& e) {
        if (how == OnError::LogCode)
            rep.Log(EventLog::ErrorConexion);
        else
            rep.LogText(e.message());
    }
}

void writeTcp(ILinkOps& link, const QByteArray& frame) {
    // Empty frames are skipped on TCP only; the serial path in carry writes whatever it is given.
    if (!frame.isEmpty()) link.WriteTcp(frame);
}

// One group of frames by the board's interface, no pauses, no answer.
void carry(const SendContext& c, const QList<QByteArray>& frames, ILinkOps& link, ISendReport& rep,
           OnError how = OnError::LogCode) {
    // Frames are written only if the port opened, but CloseSerial runs either way. Interfaces
    // other than 0 and 1 send nothing here.
    if (isSerial(c)) {
        setSerial(c, link);
        if (link.OpenSerial())
            for (const QByteArray& f : frames)
                link.WriteSerial(f);
        link.CloseSerial();
    } else if (isTcp(c)) {
        tcpBlock(c, link, rep, how, [&] {
            for (const QByteArray& f : frames)
                writeTcp(link, f);
        });
    }
}

QStringList numValues(const SendContext& c) {
    QStringList values;
    // NumRen * NumCol cells, capped at kMaxCampos. A missing cell reads as empty and becomes "0",
    // and the clean-up changes only the local copy.
    const int cells = qMin(c.board.NumRen * c.board.NumCol, kMaxCampos);
    for (int i = 0; i < cells; ++i) {
        QString cell = c.in.numCells.value(i);
        values << CollectNumValue(cell);
    }
    return values;
}

QByteArray timeFrameAt(const SendContext& c, int address) {
    // Calls the context clock each time, so every time frame carries the moment it was built.
    return TimeFrame(address, c.board.ModoReloj, c.in.clock, c.clock());
}

} // namespace

SendContext ContextFor(const BoardConfig& board, SendPlans::SendInputs in) {
    SendContext c;
    // The clock durations always come from the board, replacing any in the inputs. ActPorSenal and
    // the alternate LED format bit are captured here.
    in.clock = Frames::ClockTimes::of(board);
    c.in = std::move(in);
    c.board = board;
    c.currentActPorSenal = board.ActPorSenal;
    c.currentAltFormat = (board.ElemEL & elLedAltFormat) != 0;
    return c;
}

void EnviaHora(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    if (isSerial(c)) {
        setSerial(c, link);
        // On serial the time is written without waiting for any answer.
        if (link.OpenSerial()) link.WriteSerial(timeFrameAt(c, c.board.RljAddr));
        link.CloseSerial();
        return;
    }
    if (!isTcp(c)) return;
    tcpBlock(c, link, rep, OnError::LogCode, [&] {
        const QByteArray frame = timeFrameAt(c, c.board.RljAddr);
        link.WriteTcp(frame);
        // Only boards with RljAlfa are asked for an answer, and any first reply other than
        // "NONONONO" is accepted. On "NONONONO" the frame is resent up to kTimeRepeats times, with
        // a pause before each, until "OKOKOKOK" arrives. A read error on the first reply ends the
        // block through tcpBlock. A read error during a retry shows a message and counts as no
        // answer, and the loop continues.
        if (c.board.RljAlfa) {
            QByteArray reply = link.ReadAck(kAckTimeoutMs);
            if (reply == "NONONONO") {
                for (int repeat = 1; repeat <= kTimeRepeats; ++repeat) {
                    link.Pause(kTimeRepeatPauseMs);
                    link.WriteTcp(frame); // the same frame, not rebuilt
                    try {
                        reply = link.ReadAck(kAckTimeoutMs);
                    } catch (const QuorvelError&) {
                        rep.ShowError(u"No se recibio respuesta"_s);
                        reply.clear();
                    }
                    if (reply == "OKOKOKOK") break;
                }
                if (reply != "OKOKOKOK") rep.ShowError(u"No pudo programar la hora, intenta de nuevo"_s);
            }
        }
    });
}

void EnviaHoraMulti(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    if (!isSerial(c) && !isTcp(c)) return;
    // Zone i goes to RljAddr + i - 1, each in its own port opening or connection. A zone text that
    // ZoneOffsetSeconds rejects throws out of the loop, so later zones are not sent.
    for (int i = 1; i <= qMin(c.board.MultiNumero, kMaxZonas); ++i) {
        const QByteArray frame = ZoneTimeFrame(c.board.RljAddr + i - 1, c.board.ModoReloj, c.in.clock,
                                               c.board.Zona[i].R, c.clock());
        carry(c, {frame}, link, rep);
    }
}

void EnviaAlarmas(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    carry(c, {AlarmFrame(c.board)}, link, rep);
}

void EnviaTextos(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    const int lines = qMin(c.board.NumLineas, kMaxLineas);
    // Line k takes its cells from texts[k - 1]; a missing line sends empty columns.
    auto frame = [&](int k) { return LineFrame(c.board, k, c.in.texts.value(k - 1)); };
    if (isSerial(c)) {
        setSerial(c, link);
        for (int k = 1; k <= lines; ++k) {
            if (!link.OpenSerial()) continue; // a line whose port did not open is skipped without a pause
            link.WriteSerial(frame(k));
            link.CloseSerial();
            link.Pause(kTextPauseMs);
        }
        link.CloseSerial();
    } else if (isTcp(c)) {
        tcpBlock(c, link, rep, OnError::LogCode, [&] {
            for (int k = 1; k <= lines; ++k) {
                writeTcp(link, frame(k));
                link.Pause(kTextPauseMs);
            }
        });
    }
}

void EnviaNumeros(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    if (!isSerial(c) && !isTcp(c)) return;
    // All fields go in one frame, unlike EnviaNumCampos, which sends one frame per field.
    carry(c, {AllFieldsFrame(c.board, numValues(c))}, link, rep);
}

void EnviaNumCampos(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    if (!isSerial(c) && !isTcp(c)) return;
    const QStringList values = numValues(c);
    const int campos = qMin(c.board.NumCampos, kMaxCampos);
    // Progress counts fields, and missing values are sent as "0". Each frame is built before carry
    // runs, so a value ToFloat rejects throws past tcpBlock and stops the remaining fields.
    rep.ProgressMax(campos);
    for (int i = 1; i <= campos; ++i) {
        carry(c, {FieldFrame(c.board, i, values.value(i - 1, u"0"_s))}, link, rep);
        rep.ProgressStep();
    }
}

void EnviaMetAct(const SendContext& c, int mode, ILinkOps& link, ISendReport& rep) {
    if (!isSerial(c) && !isTcp(c)) return;
    QByteArray frame;
    // Mode 0 sends the setup frame. Other modes send the values only if ActPorSenal was off when
    // the context was made; otherwise nothing is sent. Failures are logged with their own text.
    if (mode == 0)
        frame = MetActSetFrame(c.board, c.in.maValues);
    else if (!c.currentActPorSenal)
        frame = MetActValuesFrame(c.board, c.in.maValues);
    if (!frame.isEmpty()) carry(c, {frame}, link, rep, OnError::LogText);
}

void EnviaMetActTableros(const SendContext& c, int mode, ILinkOps& link, ISendReport& rep) {
    if (!isSerial(c) && !isTcp(c)) return;
    // Always three boards; each one's PorSenal is read from the board record rather than captured.
    for (int k = 1; k <= 3; ++k) {
        QByteArray frame;
        if (mode == 0)
            frame = MetActBoardSetFrame(c.board, k, c.in.maValues, c.clock());
        else if (!c.board.MetaSet[k].PorSenal)
            frame = MetActBoardValuesFrame(c.board, k, c.in.maValues);
        if (!frame.isEmpty()) carry(c, {frame}, link, rep, OnError::LogText);
    }
}

void EnviaContadores(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    const BoardConfig& b = c.board;
    for (int i = 1; i <= qMin(b.MultiDSA, kMaxDSA); ++i) {
        // With several counters only the chosen ones are sent unless allCounters is set; a single
        // counter is always sent.
        if (b.MultiDSA > 1 && !c.in.allCounters && !c.in.counters.contains(i)) continue;
        const int addr = b.MultiDSA > 1 ? b.ContAddr + i - 1 : b.ContAddr;
        const QByteArray counter = CounterFrameOf(b, i);
        if (isSerial(c)) {
            setSerial(c, link);
            if (link.OpenSerial()) {
                // With ProgHr a time frame goes to the same address first, followed by a pause.
                if (b.ProgHr) {
                    link.WriteSerial(timeFrameAt(c, addr));
                    link.Pause(kCounterTimePauseMs);
                }
                link.WriteSerial(counter);
            }
            link.CloseSerial();
        } else if (isTcp(c)) {
            tcpBlock(c, link, rep, OnError::LogCode, [&] {
                if (b.ProgHr) {
                    link.WriteTcp(timeFrameAt(c, addr));
                    link.Pause(kCounterTimePauseMs);
                }
                link.WriteTcp(counter);
            });
        } else if (b.Interfase == 2) {
            // The mail path sends only the counter frame, never the time frame. A missing mail
            // function throws and ends the loop.
            if (!c.mail) throw QuorvelError(u"No hay servidor de correo configurado"_s);
            c.mail(b.Nombre, counter); // a mail error ends the operation
        }
    }
}

void EnviaCronoTimer(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    carry(c, {CronoFrame(c.board)}, link, rep);
}

void EnviaLedDsply(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    const QDateTime now = c.clock();
    // Every frame is built before the link opens, so they share one time.
    const QByteArray wl = LedWLFrame(), wa = LedWAFrame(now), clock = LedClockFrame();
    // A list holding a single empty line counts as having no text.
    const bool hasText =
        !c.in.ledLines.isEmpty() && !(c.in.ledLines.size() == 1 && c.in.ledLines.first().text.isEmpty());
    const QByteArray text = hasText ? LedTextFrame(c.in.ledLines) : QByteArray();
    if (isSerial(c)) {
        setSerial(c, link);
        if (link.OpenSerial()) {
            link.WriteSerial(wl);
            link.Pause(kLedWLPauseMs);
            if (c.in.withClock) {
                link.WriteSerial(wa);
                link.Pause(kLedClockPauseMs);
                link.WriteSerial(clock);
                link.Pause(kLedClockPauseMs);
            }
            if (hasText) link.WriteSerial(text);
        }
        link.CloseSerial();
    } else if (isTcp(c)) {
        tcpBlock(c, link, rep, OnError::LogCode, [&] {
            link.WriteTcp(wl);
            link.Pause(kLedWLPauseMs);
            // Unlike the serial path, TCP also sends the clock frames when there is no text, so a
            // TCP board gets the clock, the text or both.
            if (c.in.withClock || !hasText) {
                link.WriteTcp(wa);
                link.Pause(kLedClockPauseMs);
                link.WriteTcp(clock);
                link.Pause(kLedClockPauseMs);
            }
            writeTcp(link, text);
        });
    }
}

void EnviaLedFont(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    // The font is checked before the interface, so a missing font throws even for a serial board.
    if (c.in.fontFile.isNull()) throw QuorvelError(u"No existe el archivo F16.fnt"_s);
    if (!isTcp(c)) return;
    const QByteArray stream = FontStream(c.in.fontFile);
    tcpBlock(c, link, rep, OnError::LogCode, [&] {
        // The first 8 bytes, the head plus address, command and two size bytes, go at once. The
        // file then follows one byte at a time with a pause after each, so the send time grows
        // with the file size.
        link.WriteTcp(stream.left(8));
        for (qsizetype i = 8; i < stream.size(); ++i) {
            link.WriteTcpByte(static_cast<unsigned char>(stream[i]));
            link.Pause(kFontBytePauseMs);
        }
    });
}

void EnviaLedLinea(const SendContext& c, int address, ILinkOps& link, ISendReport& rep) {
    if (!isTcp(c)) return;
    // The first line's point size applies to both lines. Missing lines send empty text, and the
    // format comes from the captured alternate-format flag.
    const int size = c.in.ledLines.isEmpty() ? 0 : c.in.ledLines.first().pointSize;
    carry(c,
          {LedLineFrame(address, c.currentAltFormat, size, c.in.ledLines.value(0).text,
                        c.in.ledLines.value(1).text)},
          link, rep);
}

void EnviaLedBrillo(const SendContext& c, int address, int level, ILinkOps& link, ISendReport& rep) {
    if (!isTcp(c)) return;
    carry(c, {BrightnessFrame(address, level)}, link, rep);
    // The pause runs even when the send failed.
    link.Pause(kBrightnessEndPauseMs);
}

void EnviaLedVelocidad(const SendContext& c, int speed, ILinkOps& link, ISendReport& rep) {
    if (!isTcp(c)) return;
    carry(c, {SpeedFrame(speed)}, link, rep);
}

void EnviaSemaforo(const SendContext& c, int light, ILinkOps& link, ISendReport& rep) {
    carry(c, {SemaphoreFrame(c.board, light)}, link, rep);
}

namespace {
// On serial the request is written but no reply is read, so the result is empty. On TCP a read
// error is logged by tcpBlock and leaves the reply empty; an empty answer is logged below.
QByteArray digger(const SendContext& c, char letter, ILinkOps& link, ISendReport& rep) {
    const QByteArray request = DiggerRequest(letter);
    QByteArray reply;
    if (isSerial(c)) {
        carry(c, {request}, link, rep);
    } else if (isTcp(c)) {
        bool unanswered = false;
        tcpBlock(c, link, rep, OnError::LogCode, [&] {
            link.WriteTcp(request);
            reply = link.ReadAck(kDiggerTimeoutMs);
            unanswered = reply.isEmpty();
        });
        // A request is answered: a board that took the connection and said nothing did not.
        if (unanswered) rep.Log(EventLog::ErrorConexion);
    }
    return reply;
}
} // namespace

QByteArray SolicitaDatos(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    return digger(c, 'P', link, rep);
}
QByteArray SolicitaCuenta(const SendContext& c, ILinkOps& link, ISendReport& rep) {
    return digger(c, 'E', link, rep);
}

QStringList SincronizaEquipos(const QStringList& ips, const QString& logDir, int contAddr, int modoReloj,
                              const ClockTimes& clock, ILinkOps& link,
                              const std::function<void(const QString& ip, int code)>& logged) {
    // Sends each code to the callback and then to the event log for the current ip. Event-log
    // failures are collected and returned rather than stopping the loop, and the other report
    // calls do nothing.
    struct DeviceLog : ISendReport {
        QString dir, ip;
        QStringList errors;
        const std::function<void(const QString&, int)>* logged = nullptr;
        void Log(int code) override {
            // An empty callback is skipped.
            if (*logged) (*logged)(ip, code);
            try {
                EventLog::LogEvent(dir, ip, code, DateTimeText::fromQDateTime(QDateTime::currentDateTime()));
            } catch (const QuorvelError& e) {
                errors << e.message();
            }
        }
        void LogText(const QString&) override {}
        void ProgressMax(int) override {}
        void ProgressStep() override {}
        void ShowError(const QString&) override {}
    } rep;
    rep.dir = logDir;
    rep.logged = &logged;
    // Devices are synced one after another on the same link, each with its own current time.
    for (const QString& ip : ips) {
        rep.ip = ip;
        SincronizaEquipo(
            ip, contAddr, modoReloj, clock, [] { return QDateTime::currentDateTime(); }, link, rep);
    }
    return rep.errors;
}

void SincronizaEquipo(const QString& ip, int contAddr, int modoReloj, const ClockTimes& clock,
                      const std::function<QDateTime()>& now, ILinkOps& link, ISendReport& rep) {
    // Uses kSyncPort, not a board port. A failed device logs ErrorConexion and then Sincronizados
    // as well, since the second log runs either way.
    try {
        link.ConnectTcp(ip, kSyncPort);
        link.WriteTcp(TimeFrame(contAddr, modoReloj, clock, now()));
        link.DisconnectTcp();
    } catch (const QuorvelError&) {
        rep.Log(EventLog::ErrorConexion);
    }
    rep.Log(EventLog::Sincronizados);
}

QByteArray RunCommand(SendPlans::Kind kind, const SendContext& c, ILinkOps& link, ISendReport& rep) {
    using K = SendPlans::Kind;
    switch (kind) {
    case K::Time:
        EnviaHora(c, link, rep);
        break;
    case K::TimeMulti:
        EnviaHoraMulti(c, link, rep);
        break;
    case K::Alarms:
        EnviaAlarmas(c, link, rep);
        break;
    case K::Texts:
        EnviaTextos(c, link, rep);
        break;
    case K::Numbers:
        EnviaNumeros(c, link, rep);
        break;
    case K::NumFields:
        EnviaNumCampos(c, link, rep);
        break;
    case K::MetActSet:
        // With one meta-actual board the time goes first, then a pause, then the setup; with
        // several, each board's setup carries its own date text.
        if (c.board.MAs == 1) {
            EnviaHora(c, link, rep);
            link.Pause(kMetActClockPauseMs);
            EnviaMetAct(c, 0, link, rep);
        } else {
            EnviaMetActTableros(c, 0, link, rep);
        }
        break;
    case K::MetActValues:
        if (c.board.MAs == 1)
            EnviaMetAct(c, 1, link, rep);
        else
            EnviaMetActTableros(c, 1, link, rep);
        break;
    case K::Counters:
        EnviaContadores(c, link, rep);
        break;
    case K::Crono:
        EnviaCronoTimer(c, link, rep);
        break;
    case K::LedBoard:
        EnviaLedDsply(c, link, rep);
        break;
    case K::LedLine:
        // The row is added to LedAddr, so row 0 is LedAddr itself.
        EnviaLedLinea(c, c.board.LedAddr + c.in.row, link, rep);
        break;
    case K::Brightness:
        EnviaLedBrillo(c, c.board.LedAddr + c.in.row, c.in.level, link, rep);
        break;
    case K::Speed:
        EnviaLedVelocidad(c, c.in.speed, link, rep);
        break;
    case K::Font:
        EnviaLedFont(c, link, rep);
        break;
    case K::Semaphore:
        EnviaSemaforo(c, c.in.light, link, rep);
        break;
    case K::DiggerData:
        return SolicitaDatos(c, link, rep);
    case K::DiggerCount:
        return SolicitaCuenta(c, link, rep);
    }
    return {};
}

// Rate 0 compares the day of the month with DiaAutoSync, and rate 1 compares the weekday with
// SemAutoSync, where Sunday's 7 % 7 gives 0. Any other rate returns a default-built plan. sync is
// set only on the wanted day while not yet done, and clearDone on any other day once done, so the
// flag is ready for the next period.
AutoSyncPlan AutoSyncDecision(const BoardConfig& b, const QDate& today) {
    int day;
    int wanted;
    if (b.RateAutoSync == 0) {
        day = today.day();
        wanted = b.DiaAutoSync;
    } else if (b.RateAutoSync == 1) {
        day = today.dayOfWeek() % 7; // 0 Sunday .. 6 Saturday
        wanted = b.SemAutoSync;
    } else {
        return {};
    }
    AutoSyncPlan d;
    d.sync = day == wanted && !b.SyncDone;
    d.clearDone = day != wanted && b.SyncDone;
    return d;
}

} // namespace SendOps
