#pragma once
#include "core/link/LinkOps.h"
#include "core/protocol/SendPlans.h"

#include <functional>

// The send operations of a board window, each the carrying step of the common send procedure
// (the Busy check, cursor and progress reset belong to the dispatcher). They run on the link
// worker thread, from a snapshot taken on the GUI thread. Link failures are caught and logged
// as each operation specifies; any other failure (a value that does not convert, a mail error)
// propagates as QuorvelError and ends the operation, and the GUI shows its message.
namespace SendOps {

struct SendContext {
    BoardConfig board;               // the board's record, copied when the send is asked for
    SendPlans::SendInputs in;        // what is to be shown; in.clock from the board's record
    bool currentActPorSenal = false; // ActPorSenal of the board's record
    bool currentAltFormat = false;   // the LED alternate-format flag of the board's record
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Mails one counter frame (subject = board name) for the "Internet" interface.
    std::function<void(const QString& subject, const QByteArray& frame)> mail;
};

// The one snapshot a send takes, whoever asks for it (a board window from its grids, a session
// from its values, the command line from its arguments): the record and the inputs, with the
// clock display values and the flags the frames read taken from that same record.
SendContext ContextFor(const BoardConfig& board, SendPlans::SendInputs in);

inline constexpr int kTextPauseMs = 2000;
inline constexpr int kTimeRepeatPauseMs = 1300;
inline constexpr int kAckTimeoutMs = 5000;
inline constexpr int kTimeRepeats = 11;
inline constexpr int kCounterTimePauseMs = 2500;
inline constexpr int kLedWLPauseMs = 8000;
inline constexpr int kLedClockPauseMs = 3000;
inline constexpr int kFontBytePauseMs = 5;
inline constexpr int kBrightnessEndPauseMs = 500;
inline constexpr int kDiggerTimeoutMs = 3000;
inline constexpr int kSyncPort = 10001;

void EnviaHora(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaHoraMulti(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaAlarmas(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaTextos(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaNumeros(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaNumCampos(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaMetAct(const SendContext& c, int mode, ILinkOps& link, ISendReport& rep);
void EnviaMetActTableros(const SendContext& c, int mode, ILinkOps& link, ISendReport& rep);
void EnviaContadores(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaCronoTimer(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaLedDsply(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaLedFont(const SendContext& c, ILinkOps& link, ISendReport& rep);
void EnviaLedLinea(const SendContext& c, int address, ILinkOps& link, ISendReport& rep);
void EnviaLedBrillo(const SendContext& c, int address, int level, ILinkOps& link, ISendReport& rep);
void EnviaLedVelocidad(const SendContext& c, int speed, ILinkOps& link, ISendReport& rep);
void EnviaSemaforo(const SendContext& c, int light, ILinkOps& link, ISendReport& rep);
QByteArray SolicitaDatos(const SendContext& c, ILinkOps& link, ISendReport& rep);
QByteArray SolicitaCuenta(const SendContext& c, ILinkOps& link, ISendReport& rep);

// The operation a command of kind runs, as the main window's or board window's command would:
// "metact-set" on a one-set board sends the clock time, pauses 5500 ms, then the set frame.
// Returns the board's reply for the digger requests.
inline constexpr int kMetActClockPauseMs = 5500;
QByteArray RunCommand(SendPlans::Kind kind, const SendContext& c, ILinkOps& link, ISendReport& rep);

// The daily synchronisation of one device over the main link. Log lines go to the device's log
// through rep (code 0 on failure, then code 2 in every case).
void SincronizaEquipo(const QString& ip, int contAddr, int modoReloj, const Frames::ClockTimes& clock,
                      const std::function<QDateTime()>& now, ILinkOps& link, ISendReport& rep);

// The daily synchronisation of every device in ips, one after the other. Each device's event log
// (in logDir, named by its address) gets its lines as soon as that device is done, stamped with
// that moment, so a run cut short keeps the lines of the devices it reached; logged hears each
// line. Returns the messages of the lines that could not be written.
QStringList SincronizaEquipos(const QStringList& ips, const QString& logDir, int contAddr, int modoReloj,
                              const Frames::ClockTimes& clock, ILinkOps& link,
                              const std::function<void(const QString& ip, int code)>& logged = {});

// The per-board automatic synchronisation check for the day "today": whether to synchronise
// now, and whether SyncDone is to be cleared.
struct AutoSyncPlan {
    bool sync = false;
    bool clearDone = false;
};
AutoSyncPlan AutoSyncDecision(const BoardConfig& board, const QDate& today);

} // namespace SendOps
