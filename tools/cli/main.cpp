// quorvel: the command-line companion of Quorvel-Pro, for scripts, diagnostics and tests.
#include "core/QuorvelError.h"
#include "core/board/ValuesFiles.h"
#include "core/config/BoardFile.h"
#include "core/config/BoardJson.h"
#include "core/config/Cp1252.h"
#include "core/config/EventLog.h"
#include "core/config/GeneralSettings.h"
#include "core/link/DeviceLink.h"
#include "core/link/TranscriptLink.h"
#include "core/link/WatchedLink.h"
#include "core/net/NetExchanges.h"
#include "core/protocol/SendOps.h"
#include "core/protocol/SendPlans.h"
#include "service/BoardService.h"
#include "service/SystemdNotify.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Exit codes: kUsage for a bad command line, kFailed for an operation that ran and failed; 0 is
// success.
constexpr int kUsage = 2;
constexpr int kFailed = 1;

// Output goes through the local 8-bit encoding, so text prints as the terminal's locale expects.
void out(const QString& s) {
    std::fputs(s.toLocal8Bit().constData(), stdout);
}
void err(const QString& s) {
    std::fputs(s.toLocal8Bit().constData(), stderr);
}

// Kept apart from QuorvelError so that main can answer bad usage with kUsage and failed operations
// with kFailed.
struct UsageError {
    QString message;
};

const char* kMainHelp = R"(Usage: quorvel COMMAND [ARGS]

Commands:
  board show FILE.qvb [--json]   read a board file as the program does and print the record
  frame KIND --board FILE.qvb    print the frames a send operation would write
  send KIND --board FILE.qvb     run the send operation against the board [--dry-run]
  sync-clock IP                  send the time to one device, as the daily synchronisation does
  discover [--json]              search the network for boards
  set-ip IP NEW-IP               give a device a new IP address
  wlan read IP | wlan write IP   read or change a device's wireless settings
  serve [--folder DIR]           run the boards of a folder without a desktop, fed over MQTT

Run "quorvel COMMAND --help" for the options of a command.
Exit codes: 0 done, 1 the operation failed, 2 bad usage.
)";

const char* kBoardHelp = R"(Usage: quorvel board show FILE.qvb [--json]

Reads the board file exactly as the program does and prints the record: one "Member = value"
line per member, or with --json one object whose keys are the member names (indexed members as
arrays from index 1, Meta from hour 0; date-times "yyyy-MM-ddTHH:mm:ss", times "HH:mm:ss").
)";

const char* kFrameHelp = R"(Usage: quorvel frame KIND --board FILE.qvb [--at yyyy-MM-ddTHH:mm:ss] [inputs]

Prints the frames that the send operation of KIND writes, in order, one frame per line as
upper-case hexadecimal bytes separated by single spaces. Frames follow the board's interface
(serial and TCP/IP carry them; "Internet" only mails counter frames; LED line, brightness,
speed and font go over TCP only).

KIND: time time-multi alarms texts numbers numfields metact-set metact-values counters crono
      led-board led-line brightness speed font semaphore digger-data digger-count

Inputs, as the board window would hold them:
  --at DATETIME      the computer's date and time (default: now)
  --general FILE     general settings file read at start (default: its defaults)
  --texts FILE       texts file: one cell per line, row by row
  --values FILE      numeric values file
  --ma-values FILE   goal/actual values, one per line in their slot order
  --counters LIST    ticked "Programar" rows, e.g. 1,3 (default: all)
  --light N          semaphore light: 0 off, 1 red, 2 amber, 3 green
  --row K            LED display row 0..3
  --level N          brightness 0..5
  --speed N          scroll speed 10..100
  --led-text FILE    LED editor text, one line per line, with --size 8|14|20
  --font FILE        font file to stream
  --with-clock       the text board's clock button is held down
)";

const char* kSendHelp = R"(Usage: quorvel send KIND --board FILE.qvb [--dry-run] [inputs of "quorvel frame"]

Runs the send operation of KIND as the program's command does, over the board's interface
(serial port or TCP/IP): frames, pauses, answers and repeats. "metact-set" on a one-set board
sends the clock time first and pauses 5500 ms, as the goal/actual command does. Digger requests
print the board's answer. Connection failures go to the board's event log, beside the board
file, and to stderr; the exit code is then 1.

  --dry-run   print the transcript of link operations (connect, write in hexadecimal, pause,
              read, disconnect, log) instead of touching a transport
)";

const char* kSyncHelp = R"(Usage: quorvel sync-clock IP

Sends one time frame to the device at IP, port 10001, as the daily synchronisation does, and
writes the device's event log (named by the address) in the current directory.
)";

const char* kNetHelp = R"(Usage: quorvel discover [--json] [--broadcast ADDR] [--port N] [--general FILE]
       quorvel set-ip IP NEW-IP [--port N]
       quorvel wlan read IP [--port N]
       quorvel wlan write IP --ssid S --security none|wep|wpa|wpa2 [--encryption N] [--auth N]
                         [--key K] [--adhoc] [--port N]

The exchanges with the boards' network modules over UDP (port 30718 unless --port or the general
settings say otherwise). discover prints MAC, IP, type and name of every device that answered;
the search goes to the broadcast address of the general settings (default 255.255.255.255, then
also every interface's broadcast address) unless --broadcast names one. The WLAN key is never
printed.
)";

const char* kServeHelp =
    R"(Usage: quorvel serve [--folder DIR] [--general FILE] [--startup-list] [--first-sync-check MS]

Runs the boards of DIR (default: the current directory) without a desktop: every board file
there, or with --startup-list the boards of the general settings' start-up list. Each board
reads its values files, synchronises its clock and polls its digger as its window would, and
writes the same event logs. The general settings are FILE, else DIR/ConfigGeneral.qvb. With
the daily synchronisation on in them, it runs as the desktop runs it: first checked MS after
the start (default 30000), then every hour; the device logs go to DIR.

With a broker in the settings (section [MQTT]: Host, Port, TLS, CaFile, CertFile, KeyFile,
ClientId, User, PasswordFile, Prefix, Discovery) the boards take commands and report their
state over MQTT (Discovery=homeassistant also announces them to Home Assistant):
  PREFIX/BOARD/set/texts      {"lines": ["Turno A", "Linea 2"]}
  PREFIX/BOARD/set/values     {"values": {"Piezas": 1234, "Scrap": 5}}
  PREFIX/BOARD/set/counters   {} or {"counters": [1, 3]}
  PREFIX/BOARD/set/semaphore  {"light": "red"}      (off, red, amber, green)
  PREFIX/BOARD/set/led        {"lines": ["HOLA"], "size": 8}
  PREFIX/BOARD/sync-clock     {}
  PREFIX/BOARD/digger/request {} or {"what": "count"}
  PREFIX/BOARD/status         retained: {"kind", "result", "time", "queue"}
  PREFIX/BOARD/digger         each digger reply
  PREFIX/BOARD/shows          retained: what the board shows after its last good send
  PREFIX/BOARD/claim          retained: the instance that runs the board
  PREFIX/service/ID/online    retained: "online", or "offline" (also as the last will)
  PREFIX/service/ID/instance  retained: the running process's token (one ClientId, one process)
The password comes from PasswordFile (readable by its owner alone) or QUORVEL_MQTT_PASSWORD.

Logs go to standard error, one line each with the journal's priority prefix. SIGTERM or SIGINT
ends the service between two frames. Exit status 3: another instance runs with this ClientId.
)";

// Each byte becomes two upper-case hex digits, padded with a zero, joined by single spaces: the
// bytes 0x0A and 0xFF give "0A FF"; an empty frame gives an empty line.
QString hexLine(const QByteArray& frame) {
    QStringList parts;
    for (char c : frame)
        parts << QString::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, u'0');
    return parts.join(u' ');
}

// Reads a board file as the program does; the serial mapping of the general settings goes to
// *serialDevices when asked for.
BoardConfig readBoard(const QString& file, const QString& generalFile, const QDateTime& now,
                      QStringList* serialDevices = nullptr) {
    // OpenBoardFile fills gs from the general settings it reads, which is the only way the serial
    // mapping reaches the caller.
    GeneralSettings gs;
    BoardConfig cfg = OpenBoardFile(file, generalFile, now, &gs);
    if (serialDevices) *serialDevices = gs.SerialDevices;
    return cfg;
}

// Strings print as they are, booleans as true or false, numbers with up to 15 significant digits
// (1234 prints "1234"); arrays and objects print as compact JSON, and a null goes through
// toObject, giving "{}".
QString scalarText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? u"true"_s : u"false"_s;
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

int boardShow(QStringList args) {
    // --help anywhere among the arguments wins over everything else.
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kBoardHelp));
        return 0;
    }
    if (args.value(0) != "show"_L1)
        throw UsageError{u"unknown board command; try \"quorvel board --help\""_s};
    args.removeFirst();
    // removeAll returns how many were removed, so --json may appear anywhere and more than once.
    const bool json = args.removeAll(u"--json"_s) > 0;
    // Exactly one argument must remain, and it must not look like an option.
    if (args.size() != 1 || args[0].startsWith(u'-')) throw UsageError{u"board show needs one board file"_s};
    // No general file is named, so the board is read without general settings from a file.
    const BoardConfig cfg = readBoard(args[0], QString(), QDateTime::currentDateTime());
    const QJsonObject o = BoardConfigToJson(cfg);
    if (json) {
        out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
        return 0;
    }
    // QJsonObject keeps its keys sorted, so the lines come out in alphabetical order of member
    // name.
    for (auto it = o.begin(); it != o.end(); ++it)
        out(it.key() + u" = "_s + scalarText(it.value()) + u'\n');
    return 0;
}

QStringList readLines(const QString& path) {
    auto lines = ValuesFiles::ReadTextLines(path);
    // A missing file is a failed operation (exit 1), not bad usage.
    if (!lines) throw QuorvelError(u"No existe el archivo %1"_s.arg(path));
    return *lines;
}

int toNumber(const QString& option, const QString& text) {
    bool ok = false;
    // toInt fails on text that is not a whole number and on values that do not fit in an int; both
    // become a usage error naming the option.
    const int v = text.toInt(&ok);
    if (!ok) throw UsageError{u"%1 needs a whole number, not \"%2\""_s.arg(option, text)};
    return v;
}

struct SendArgs {
    SendPlans::Kind kind;
    BoardConfig cfg;
    SendPlans::SendInputs in;
    bool dryRun = false;
    // Filled from the general settings read with the board, so a send opens the same device the
    // program would for a given COM number.
    QStringList serialDevices; // COM1..COM20 as the general settings map them
};

// The KIND, --board and the inputs shared by "frame" and "send".
SendArgs parseSendArgs(QStringList args, const QString& command) {
    if (args.isEmpty()) throw UsageError{command + u" needs a KIND"_s};
    // The KIND must be the first argument; everything after it is options.
    const auto kind = SendPlans::KindFromName(args.takeFirst());
    if (!kind) throw UsageError{u"unknown frame kind; one of: %1"_s.arg(SendPlans::KindNames().join(u' '))};

    // These options take the next argument as their value whatever it looks like; a repeated
    // option keeps its last value, since opt is a map.
    static const QStringList valued = {u"--board"_s,  u"--at"_s,        u"--general"_s,  u"--texts"_s,
                                       u"--values"_s, u"--ma-values"_s, u"--counters"_s, u"--light"_s,
                                       u"--row"_s,    u"--level"_s,     u"--speed"_s,    u"--led-text"_s,
                                       u"--size"_s,   u"--font"_s};
    QMap<QString, QString> opt;
    SendArgs a{*kind, {}, {}, false, {}};
    bool withClock = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--with-clock"_L1) {
            withClock = true;
        } else if (args[i] == "--dry-run"_L1 && command == "send"_L1) {
            a.dryRun = true;
        } else if (valued.contains(args[i])) {
            if (i + 1 >= args.size()) throw UsageError{args[i] + u" needs a value"_s};
            opt[args[i]] = args[i + 1];
            ++i;
        } else {
            throw UsageError{u"unknown option %1"_s.arg(args[i])};
        }
    }
    if (!opt.contains(u"--board"_s)) throw UsageError{command + u" needs --board FILE.qvb"_s};

    QDateTime now = QDateTime::currentDateTime();
    if (opt.contains(u"--at"_s)) {
        // The format is strict; a date without its time, or with another separator, fails here.
        now = QDateTime::fromString(opt[u"--at"_s], u"yyyy-MM-ddTHH:mm:ss"_s);
        if (!now.isValid()) throw UsageError{u"--at needs yyyy-MM-ddTHH:mm:ss"_s};
    }
    // The board is read as of now, so --at also fixes the time the board file is read at.
    a.cfg = readBoard(opt[u"--board"_s], opt.value(u"--general"_s), now, &a.serialDevices);
    const BoardConfig& cfg = a.cfg;
    SendPlans::SendInputs& in = a.in;
    // in.now stays invalid without --at, so frame can fill in the current time and send can leave
    // its context's own clock alone.
    in.now = opt.contains(u"--at"_s) ? now : QDateTime();
    in.clock = Frames::ClockTimes::of(cfg); // the plans read it; a send takes it again from the record
    in.withClock = withClock;
    if (opt.contains(u"--texts"_s)) {
        const QStringList lines = readLines(opt[u"--texts"_s]);
        // The texts file is read row by row: with 2 columns, line index 3 goes to row 1, column 1;
        // lines the file lacks become empty cells.
        for (int k = 0; k < cfg.NumLineas; ++k) {
            QStringList row;
            for (int j = 0; j < cfg.NumColumnas; ++j)
                row << lines.value(k * cfg.NumColumnas + j);
            in.texts << row;
        }
    }
    if (opt.contains(u"--values"_s)) {
        const auto values = ValuesFiles::ReadValuesFile(opt[u"--values"_s], cfg.NumCampos);
        if (!values) throw QuorvelError(u"El archivo de datos \"%1\" no existe"_s.arg(opt[u"--values"_s]));
        // Empty cells stay empty; the others are formatted with the digit count of their field,
        // taken from CDig at k + 1 because that member is indexed from 1.
        for (int k = 0; k < values->size(); ++k)
            in.numCells << (values->at(k).isEmpty()
                                ? QString()
                                : ValuesFiles::NumCellText(values->at(k), Frames::ToInt(cfg.CDig[k + 1])));
    }
    if (opt.contains(u"--ma-values"_s)) {
        // Goal/actual values are read up to kMaxCampos slots, each formatted with MADig at k + 1
        // for the same reason.
        const auto values = ValuesFiles::ReadValuesFile(opt[u"--ma-values"_s], kMaxCampos);
        if (!values) throw QuorvelError(u"No existe el archivo %1"_s.arg(opt[u"--ma-values"_s]));
        for (int k = 0; k < values->size(); ++k)
            in.maValues << ValuesFiles::MACellText(values->at(k), Frames::ToInt(cfg.MADig[k + 1]));
    }
    if (opt.contains(u"--counters"_s)) {
        // Naming counters turns off all-counters even when the list ends up empty; empty parts
        // such as in "1,,3" are skipped.
        in.allCounters = false;
        for (const QString& n : opt[u"--counters"_s].split(u',', Qt::SkipEmptyParts))
            in.counters << toNumber(u"--counters"_s, n);
    }
    // Defaults when an option is absent; the ranges in the help are not checked here.
    in.light = toNumber(u"--light"_s, opt.value(u"--light"_s, u"0"_s));
    in.row = toNumber(u"--row"_s, opt.value(u"--row"_s, u"0"_s));
    in.level = toNumber(u"--level"_s, opt.value(u"--level"_s, u"0"_s));
    in.speed = toNumber(u"--speed"_s, opt.value(u"--speed"_s, u"100"_s));
    if (opt.contains(u"--led-text"_s)) {
        // --size is read only with --led-text; each LED line gets the same size.
        const int size = toNumber(u"--size"_s, opt.value(u"--size"_s, u"8"_s));
        for (const QString& line : readLines(opt[u"--led-text"_s]))
            in.ledLines << Frames::LedText{line, size};
    }
    if (a.kind == SendPlans::Kind::Font) {
        // Without --font the file F16.fnt is looked for relative to the current directory.
        const QString path = opt.value(u"--font"_s, u"F16.fnt"_s);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw QuorvelError(
                u"Cannot open file \"%1\". %2"_s.arg(QFileInfo(path).absoluteFilePath(), f.errorString()));
        in.fontFile = f.readAll();
        // An empty font file is stored as an empty but non-null array, unlike the field left
        // untouched.
        if (in.fontFile.isNull()) in.fontFile = QByteArray("");
    }
    return a;
}

int frame(QStringList args) {
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kFrameHelp));
        return 0;
    }
    SendArgs a = parseSendArgs(args, u"frame"_s);
    // frame has no other clock, so without --at it uses the current time.
    if (!a.in.now.isValid()) a.in.now = QDateTime::currentDateTime();
    QList<QByteArray> frames;
    try {
        // Plan appends frames as it goes, so on a QuorvelError the frames list holds what was made
        // before the failure.
        SendPlans::Plan(a.kind, a.cfg, a.in, frames);
    } catch (const QuorvelError&) {
        for (const QByteArray& f : frames) // what was sent before the error stays sent
            out(hexLine(f) + u'\n');
        throw;
    }
    // Success: every frame, one per line, then exit 0.
    for (const QByteArray& f : frames)
        out(hexLine(f) + u'\n');
    return 0;
}

// Reports of a real send: log lines go to the event log (the board's, beside its file, or the
// device's) as in the program, and every failure is also said on stderr.
class CliReport : public ISendReport {
public:
    CliReport(const QString& dir, const QString& logName) : m_dir(dir), m_logName(logName) {}
    bool failed = false;
    // Every event is said on stderr with its text, trailing space removed, and written to the log
    // file under m_dir and m_logName.
    void Log(int code) override {
        write([&] { EventLog::LogEvent(m_dir, m_logName, code, nowValue()); },
              EventLog::EventText(code).trimmed());
        if (code == EventLog::ErrorConexion) failed = true;
    }
    void LogText(const QString& text) override {
        write([&] { EventLog::LogText(m_dir, m_logName, text, nowValue()); }, text);
        // Free text reaches the log only for failures in this program, so it always marks the send
        // as failed.
        failed = true;
    }
    // Progress has no display on the command line and is ignored.
    void ProgressMax(int) override {}
    void ProgressStep() override {}
    void ShowError(const QString& message) override {
        err(u"quorvel: %1\n"_s.arg(message));
        failed = true;
    }

private:
    static DateTimeValue nowValue() { return DateTimeText::fromQDateTime(QDateTime::currentDateTime()); }
    // The line goes to stderr before the log write, so if writing the log throws, the message has
    // already been said.
    template <typename F> void write(F f, const QString& what) {
        err(u"quorvel: %1\n"_s.arg(what));
        f();
    }
    QString m_dir;
    QString m_logName;
};

int send(QStringList args) {
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kSendHelp));
        return 0;
    }
    const SendArgs a = parseSendArgs(args, u"send"_s);
    SendOps::SendContext c = SendOps::ContextFor(a.cfg, a.in);
    // With --at, the send's clock returns that same instant on every read, so a run can be
    // repeated exactly.
    if (a.in.now.isValid()) c.clock = [t = a.in.now] { return t; };
    // The transcript link serves as both link and report, so log lines appear in the transcript in
    // their place among the link operations, and nothing is touched.
    if (a.dryRun) {
        TranscriptLink t;
        SendOps::RunCommand(a.kind, c, t, t);
        for (const QString& line : t.t)
            out(line + u'\n');
        return 0;
    }
    DeviceLink comm;
    comm.SetSerialDevices(a.serialDevices);
    // Pauses block this thread by sleeping; nothing else runs in the command meanwhile.
    DeviceLinkOps link(comm, [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
    // The board's log goes beside its file, named from the board's name.
    CliReport report(a.cfg.BoardDir, EventLog::LogFileName(a.cfg.Nombre));
    // A serial port that does not open (a COM mapped to a device that is not there) is said.
    WatchedLink watched(link, [&report](const QString& why) { report.ShowError(why); });
    QByteArray reply = SendOps::RunCommand(a.kind, c, watched, report);
    if (!reply.isEmpty()) {
        // A trailing NUL in the reply is dropped before the bytes are decoded as Cp1252 for
        // printing.
        if (reply.endsWith('\0')) reply.chop(1);
        out(Cp1252::decode(reply) + u'\n');
    }
    // The exit code comes from what the report saw, not from the reply.
    return report.failed ? kFailed : 0;
}

int syncClock(QStringList args) {
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kSyncHelp));
        return 0;
    }
    if (args.size() != 1 || args[0].startsWith(u'-'))
        throw UsageError{u"sync-clock needs one device IP address"_s};
    BoardConfig current;
    GeneralSettings gs;
    // No general file is named and now is 0; only ContAddr, ModoReloj and the clock times of the
    // record are used below.
    LoadGeneralSettings(QString(), gs, current, 0);
    DeviceLink comm;
    DeviceLinkOps link(comm, [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); });
    // An empty folder puts the device log in the current directory, named by the address given.
    CliReport report(QString(), args[0]); // the device log is named by the address itself
    SendOps::SincronizaEquipo(
        args[0], current.ContAddr, current.ModoReloj, Frames::ClockTimes::of(current),
        [] { return QDateTime::currentDateTime(); }, link, report);
    return report.failed ? kFailed : 0;
}

// The split made by parseNet: plain arguments in order, valued options by name, and flags that
// were present.
struct NetArgs {
    QStringList positional;
    QMap<QString, QString> opt;
    QSet<QString> flags;
};

// A flag is recorded, a valued option takes the next argument, any other "--" word is an error,
// and everything else, "-x" included, is positional.
NetArgs parseNet(const QStringList& args, const QStringList& valued, const QStringList& flags) {
    NetArgs a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (flags.contains(args[i])) {
            a.flags << args[i];
        } else if (valued.contains(args[i])) {
            if (i + 1 >= args.size()) throw UsageError{args[i] + u" needs a value"_s};
            a.opt[args[i]] = args[i + 1];
            ++i;
        } else if (args[i].startsWith(u"--"_s)) {
            throw UsageError{u"unknown option %1"_s.arg(args[i])};
        } else {
            a.positional << args[i];
        }
    }
    return a;
}

// Port and broadcast come from the general settings unless the command line names them; without
// --general, LoadGeneralSettings gets an empty path.
NetworkSettings netSettings(const NetArgs& a) {
    GeneralSettings gs;
    BoardConfig ignored;
    LoadGeneralSettings(a.opt.value(u"--general"_s), gs, ignored, 0);
    NetworkSettings s;
    s.broadcast = QHostAddress(a.opt.value(u"--broadcast"_s, gs.BroadcastAddress));
    s.port = static_cast<quint16>(
        toNumber(u"--port"_s, a.opt.value(u"--port"_s, QString::number(gs.BroadcastPort))));
    // QHostAddress is null when the text does not parse, so a bad --broadcast is reported as
    // usage.
    if (s.broadcast.isNull()) throw UsageError{u"--broadcast needs an IPv4 address"_s};
    return s;
}

// Rejects text that does not parse and any address that is not IPv4.
QHostAddress deviceAddress(const QString& text) {
    const QHostAddress a(text);
    if (a.isNull() || a.protocol() != QAbstractSocket::IPv4Protocol)
        throw UsageError{u"\"%1\" is not an IPv4 address"_s.arg(text)};
    return a;
}

int discover(const QStringList& args) {
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kNetHelp));
        return 0;
    }
    const NetArgs a = parseNet(args, {u"--broadcast"_s, u"--port"_s, u"--general"_s}, {u"--json"_s});
    if (!a.positional.isEmpty()) throw UsageError{u"discover takes no arguments"_s};
    const NetworkSettings s = netSettings(a);
    UdpPort udp;
    DeviceRegistry equipos;
    // FindLeds fills the registry with the devices the search met.
    NetExchanges::FindLeds(udp, equipos, s, NetExchanges::SearchTargets(s));
    QJsonArray list;
    for (const NetworkDevice& e : equipos) {
        // Only devices marked present are listed.
        if (!e.Presente) continue;
        list.append(QJsonObject{
            {u"mac"_s, e.Mac}, {u"ip"_s, e.Ip}, {u"type"_s, e.Tipo}, {u"name"_s, u"VX"_s + e.Tipo}});
        // Without --json, one padded line per device is printed as it is met; with it, a single
        // array is printed after the loop.
        if (!a.flags.contains(u"--json"_s))
            out(u"%1  %2  %3  %4\n"_s.arg(e.Mac, e.Ip.leftJustified(15), e.Tipo.leftJustified(6),
                                          u"VX"_s + e.Tipo));
    }
    if (a.flags.contains(u"--json"_s))
        out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
    return 0;
}

int setIp(const QStringList& args) {
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kNetHelp));
        return 0;
    }
    const NetArgs a = parseNet(args, {u"--port"_s, u"--general"_s}, {});
    if (a.positional.size() != 2) throw UsageError{u"set-ip needs the device's IP and the new IP"_s};
    const QHostAddress device = deviceAddress(a.positional[0]);
    // ParseNewAddress gives the four address bytes, or nothing for text the help says is not a
    // valid new address.
    const auto parsed = NetExchanges::ParseNewAddress(a.positional[1]);
    if (!parsed)
        throw UsageError{
            u"\"%1\" is not a valid new address (four numbers 0 to 255, not 0.0.0.0 or 255.255.255.255)"_s
                .arg(a.positional[1])};
    const QByteArray four = *parsed;
    UdpPort udp;
    // A device that does not confirm is a failed operation, exit 1.
    if (!NetExchanges::SetDeviceIp(udp, device, netSettings(a).port, four))
        throw QuorvelError(u"El equipo %1 no confirmo la nueva direccion"_s.arg(a.positional[0]));
    return 0;
}

int wlan(const QStringList& args) {
    // No subcommand prints the help and exits as bad usage; an explicit --help exits 0.
    if (args.contains(u"--help"_s) || args.isEmpty()) {
        out(QString::fromUtf8(kNetHelp));
        return args.isEmpty() ? kUsage : 0;
    }
    // The first argument is the subcommand and is skipped here; it is checked only below, after
    // the IP and the port have been parsed.
    const NetArgs a = parseNet(args.mid(1),
                               {u"--port"_s, u"--general"_s, u"--ssid"_s, u"--security"_s, u"--encryption"_s,
                                u"--auth"_s, u"--key"_s},
                               {u"--adhoc"_s});
    if (a.positional.size() != 1) throw UsageError{u"wlan %1 needs the device's IP"_s.arg(args[0])};
    const QHostAddress device = deviceAddress(a.positional[0]);
    const quint16 port = netSettings(a).port;
    UdpPort udp;
    WlanFields f;
    if (args[0] == "read"_L1) {
        if (!NetExchanges::ReadWlan(udp, device, port, f))
            throw QuorvelError(u"El equipo %1 no respondio"_s.arg(a.positional[0]));
        // The security value is masked to its two low bits, so any number read from the device
        // picks one of the four names.
        static const char* security[] = {"none", "wep", "wpa", "wpa2"};
        out(u"ssid=%1\nnetwork=%2\nsecurity=%3\nencryption=%4\ncipher=%5\n"_s.arg(f.WlanSsid)
                .arg(f.WlanTipoRed == 1 ? u"adhoc"_s : u"infrastructure"_s)
                .arg(QString::fromLatin1(security[f.WlanSeguridad & 3]))
                .arg(f.WlanEncripcion)
                .arg(f.WlanCifrado));
        return 0;
    }
    if (args[0] != "write"_L1) throw UsageError{u"wlan read or wlan write"_s};
    static const QStringList securities = {u"none"_s, u"wep"_s, u"wpa"_s, u"wpa2"_s};
    f.WlanSsid = a.opt.value(u"--ssid"_s);
    // indexOf gives -1 for an unknown security name, which the check below turns into a usage
    // error.
    f.WlanSeguridad = static_cast<int>(securities.indexOf(a.opt.value(u"--security"_s, u"none"_s)));
    if (f.WlanSsid.isEmpty() || f.WlanSeguridad < 0)
        throw UsageError{u"wlan write needs --ssid and --security none|wep|wpa|wpa2"_s};
    f.WlanEncripcion = toNumber(u"--encryption"_s, a.opt.value(u"--encryption"_s, u"0"_s));
    f.WlanAutenticacion = toNumber(u"--auth"_s, a.opt.value(u"--auth"_s, u"0"_s));
    f.WlanKey = a.opt.value(u"--key"_s);
    // Network type 1 is ad hoc and 0 infrastructure, the same values the read branch prints.
    f.WlanTipoRed = a.flags.contains(u"--adhoc"_s) ? 1 : 0;
    // WriteWlan reports failure as a non-empty message.
    const QString error = NetExchanges::WriteWlan(udp, device, port, f);
    if (!error.isEmpty()) throw QuorvelError(error);
    return 0;
}

// A connected pair of sockets: the signal handler writes to the first end, and the event loop
// watches the second.
int g_signalPipe[2] = {-1, -1};

// Only a one-byte write happens in the handler; the byte tells a reload ('H') from a stop ('T').
void onSignal(int signal) {
    const char c = signal == SIGHUP ? 'H' : 'T';
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &c, 1);
}

int serve(const QStringList& args) {
    if (args.contains(u"--help"_s)) {
        out(QString::fromUtf8(kServeHelp));
        return 0;
    }
    const NetArgs a =
        parseNet(args, {u"--folder"_s, u"--general"_s, u"--first-sync-check"_s}, {u"--startup-list"_s});
    if (!a.positional.isEmpty())
        throw UsageError{u"serve takes no arguments; try \"quorvel serve --help\""_s};
    ServiceOptions options;
    // The folder is made absolute, so the path is fixed at start-up whatever the current directory
    // later becomes.
    options.folder = QDir(a.opt.value(u"--folder"_s, QDir::currentPath())).absolutePath();
    if (!QFileInfo(options.folder).isDir())
        throw UsageError{u"no existe la carpeta %1"_s.arg(options.folder)};
    const QString defaultGeneral = QDir(options.folder).filePath(u"ConfigGeneral.qvb"_s);
    // --general wins; otherwise ConfigGeneral.qvb in the folder if it exists, else an empty path.
    options.generalPath =
        a.opt.value(u"--general"_s, QFileInfo::exists(defaultGeneral) ? defaultGeneral : QString());
    options.startupList = a.flags.contains(u"--startup-list"_s);
    options.firstSyncCheckMs =
        toNumber(u"--first-sync-check"_s, a.opt.value(u"--first-sync-check"_s, u"30000"_s));

    // The service is created before the signal handling is set up, so a reload can replace it
    // through this pointer.
    auto service = std::make_unique<BoardService>(options, LoadServiceSettings(options.generalPath));
    // Another instance with this one's ClientId: the service has stopped and said why; the program
    // ends with its own status, which the unit does not restart.
    const auto onFatal = [](const QString&, int code) {
        // The service manager is told before the loop ends, and the exit status is the code the
        // service gave.
        SystemdNotify::Notify("STOPPING=1");
        QCoreApplication::exit(code);
    };
    QObject::connect(service.get(), &BoardService::fatal, qApp, onFatal);
    // Signals become a byte on a socket, read by the event loop: the service stops between frames,
    // or, on SIGHUP, stops and starts again over the folder and the settings as they are now.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) throw QuorvelError(u"socketpair failed"_s);
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, qApp, [&] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &c, 1);
        // Any byte but 'H' stops the service before the loop quits, so it ends between frames.
        if (c != 'H') {
            ServiceLog(6, u"senal recibida: terminando"_s);
            SystemdNotify::Notify("STOPPING=1");
            service->Stop();
            QCoreApplication::quit();
            return;
        }
        SystemdNotify::Notify("RELOADING=1");
        // The board names before the reload are kept to log which boards came and went.
        const QStringList before = service->BoardNames();
        ServiceLog(6, u"SIGHUP: se vuelve a leer la carpeta %1"_s.arg(options.folder));
        service->Stop();
        // The old service is stopped and destroyed before the new one is built, so the two never
        // run at once.
        service.reset();
        // The settings file is read again, so edits made since the start take effect.
        service = std::make_unique<BoardService>(options, LoadServiceSettings(options.generalPath));
        // The new object needs its own connection; the old one went with the destroyed service.
        QObject::connect(service.get(), &BoardService::fatal, qApp, onFatal);
        QString why;
        // A reload that cannot start leaves nothing running, so the process ends with status 1.
        if (!service->Start(&why)) {
            ServiceLog(3, why);
            SystemdNotify::Notify("STOPPING=1");
            QCoreApplication::exit(1);
            return;
        }
        const QStringList after = service->BoardNames();
        for (const QString& b : after)
            if (!before.contains(b)) ServiceLog(6, b + u": tablero nuevo"_s);
        for (const QString& b : before)
            if (!after.contains(b)) ServiceLog(6, b + u": ya no esta en la carpeta"_s);
        SystemdNotify::Notify("READY=1");
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by a signal resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    QString error;
    // A failed start ends the program through main with exit 1, before READY is sent.
    if (!service->Start(&error)) throw QuorvelError(error);
    SystemdNotify::Notify("READY=1");
    // The watchdog hears from the event loop itself: a loop that hangs stops the pings, and the
    // service manager restarts the service.
    QTimer watchdog;
    // A value of 0 or less means no watchdog was asked for, and the timer never starts.
    if (const int ms = SystemdNotify::WatchdogPingMs(); ms > 0) {
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { SystemdNotify::Notify("WATCHDOG=1"); });
        watchdog.start(ms);
    }
    // The exit status comes from QCoreApplication::exit or quit in the handlers above.
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The program name is dropped, so args[0] is the command.
    QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.isEmpty() || args[0] == "--help"_L1 || args[0] == "-h"_L1) {
            out(QString::fromUtf8(kMainHelp));
            // No arguments at all is bad usage; asking for help is not.
            return args.isEmpty() ? kUsage : 0;
        }
        const QString command = args.takeFirst();
        if (command == "board"_L1) return boardShow(args);
        if (command == "frame"_L1) return frame(args);
        if (command == "send"_L1) return send(args);
        if (command == "sync-clock"_L1) return syncClock(args);
        if (command == "discover"_L1) return discover(args);
        if (command == "set-ip"_L1) return setIp(args);
        if (command == "wlan"_L1) return wlan(args);
        if (command == "serve"_L1) return serve(args);
        // Each command returns its own exit code; an unknown command is bad usage.
        throw UsageError{u"unknown command %1"_s.arg(command)};
    } catch (const UsageError& e) {
        // Usage errors print their message and exit with kUsage.
        err(u"quorvel: %1\n"_s.arg(e.message));
        return kUsage;
    } catch (const QuorvelError& e) {
        // Failed operations print their message and exit with kFailed.
        err(u"quorvel: %1\n"_s.arg(e.message()));
        return kFailed;
    }
}
