#include "service/BoardService.h"

#include "core/board/DailyClockSync.h"

#include "core/QuorvelError.h"
#include "core/board/BoardCommands.h"
#include "core/board/BoardSession.h"
#include "core/board/DiggerFile.h"
#include "core/board/KeptValues.h"
#include "core/config/BoardFile.h"
#include "core/config/Cp1252.h"
#include "core/config/EventLog.h"
#include "core/config/GeneralSettings.h"
#include "core/link/LinkThread.h"
#include "core/link/SendQueue.h"
#include "core/link/SocketLinks.h"
#include "core/net/NetworkModule.h"
#include "service/MqttClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <optional>

using namespace Qt::StringLiterals;
using SendPlans::Kind;

namespace {
// The threads that carry every TCP board's sends: a job mostly waits on its socket, so a thread
// a core (at most four) serves a plant's burst.
int socketLinkThreads() {
    return qBound(1, QThread::idealThreadCount(), 4);
}

// ISO 8601 with the offset from UTC: "2026-12-13T09:30:00-06:00". Every status and result
// carries one, so the text of the current second is made once (the local time's conversion is
// most of a status message's cost); an offset changes only at a second's start.
QString nowText() {
    thread_local qint64 second = -1;
    thread_local QString text;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms / 1000 != second) {
        second = ms / 1000;
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(second * 1000);
        text = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    }
    return text;
}

// The machine-readable side of a result, beside its Spanish text.
QString resultCode(const QString& result) {
    if (result == "ok"_L1) return u"ok"_s;
    if (result == "interrumpido"_L1) return u"interrupted"_s;
    if (result.startsWith(u"error de conexion"_s)) return u"no-answer"_s;
    if (result.startsWith(u"error puerto ocupado"_s)) return u"port-busy"_s;
    return u"error"_s;
}
DateTimeValue nowValue() {
    return DateTimeText::fromQDateTime(QDateTime::currentDateTime());
}

// A command that cannot be carried out: nothing is sent, the status says why.
struct Refusal {
    QString why;
};

using C = BoardCommands::Command;

// A command the board has no element for is refused with the reason.
void refuseUnless(C command, const BoardConfig& board) {
    if (const QString why = BoardCommands::Missing(command, board); !why.isEmpty()) throw Refusal{why};
}

// A text to be shown, refused when it carries a control character: the board would take it for
// part of a frame.
QString shown(const QString& text, const QString& where) {
    if (const QString why = BoardCommands::CheckShownText(text, where); !why.isEmpty()) throw Refusal{why};
    return text;
}

QString digitsOnly(const QString& s) {
    QString d;
    for (QChar c : s)
        if (c.isDigit()) d += c;
    return d;
}

// A value as a numeric cell takes it: a whole or decimal number, as a JSON number or text.
QString valueText(const QJsonValue& v, const QString& field) {
    static const QRegularExpression number(u"^-?[0-9]+(\\.[0-9]+)?$"_s);
    QString text;
    if (v.isDouble()) {
        const double d = v.toDouble();
        text = d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(static_cast<qint64>(d))
                                                                : QString::number(d, 'g', 15);
    } else if (v.isString()) {
        text = v.toString().trimmed();
    }
    if (!number.match(text).hasMatch()) throw Refusal{u"valor invalido para %1"_s.arg(field)};
    // The numeric cells have no sign: -5 would be shown as 5.
    if (text.startsWith(u'-') && digitsOnly(text).toLongLong() != 0)
        throw Refusal{u"%1: el tablero no muestra valores negativos"_s.arg(field)};
    if (text.startsWith(u'-')) text.remove(0, 1);
    return text;
}

int lightOf(const QJsonValue& v) {
    static const QStringList names = {u"off"_s, u"red"_s, u"amber"_s, u"green"_s};
    static const QStringList spanish = {u"apagado"_s, u"rojo"_s, u"ambar"_s, u"verde"_s};
    if (v.isDouble() && v.toDouble() >= 0 && v.toDouble() <= 3 && v.toDouble() == v.toInt()) return v.toInt();
    const QString s = v.toString().toLower();
    if (names.contains(s)) return static_cast<int>(names.indexOf(s));
    if (spanish.contains(s)) return static_cast<int>(spanish.indexOf(s));
    throw Refusal{u"luz invalida; off, red, amber o green"_s};
}
// The lines of a set/texts command over the board's current ones: each a text or a list of
// texts (one per column), every one checked for what no board shows.
QList<QStringList> textsOf(const QJsonObject& o, const BoardConfig& c, QList<QStringList> texts) {
    if (c.NumLineas <= 0) throw Refusal{u"el tablero no tiene textos"_s};
    const QJsonArray lines = o.value(u"lines"_s).toArray();
    if (!o.value(u"lines"_s).isArray() || lines.isEmpty()) throw Refusal{u"falta \"lines\""_s};
    if (lines.size() > c.NumLineas) throw Refusal{u"el tablero tiene %1 lineas"_s.arg(c.NumLineas)};
    while (texts.size() < c.NumLineas)
        texts << QStringList();
    for (int r = 0; r < lines.size(); ++r) {
        if (lines[r].isNull()) continue; // null: the line stays as it is
        QStringList cells;
        if (lines[r].isString())
            cells << shown(lines[r].toString(), u"linea %1"_s.arg(r + 1));
        else if (lines[r].isArray())
            for (const QJsonValue& v : lines[r].toArray()) {
                if (!v.isString()) throw Refusal{u"linea %1: los textos van entre comillas"_s.arg(r + 1)};
                cells << shown(v.toString(), u"linea %1"_s.arg(r + 1));
            }
        else
            throw Refusal{u"linea %1: un texto o una lista de textos"_s.arg(r + 1)};
        if (cells.size() > qMax(1, c.NumColumnas))
            throw Refusal{u"linea %1: el tablero tiene %2 columnas"_s.arg(r + 1).arg(c.NumColumnas)};
        while (cells.size() < qMax(1, c.NumColumnas))
            cells << QString();
        texts[r] = cells;
    }
    return texts;
}

// The values of a set/values command over the board's current ones, fields named by their
// name or number, each within its digits.
IdxArray<QString, 1, kMaxCampos> valuesOf(const QJsonObject& o, const BoardConfig& c,
                                          IdxArray<QString, 1, kMaxCampos> next) {
    if (c.NumCampos <= 0) throw Refusal{u"el tablero no tiene campos numericos"_s};
    const QJsonObject values = o.value(u"values"_s).toObject();
    if (!o.value(u"values"_s).isObject() || values.isEmpty()) throw Refusal{u"falta \"values\""_s};
    const int fields = qMin(c.NumCampos, kMaxCampos);
    for (auto it = values.begin(); it != values.end(); ++it) {
        int k = 0;
        for (int i = 1; i <= fields && !k; ++i)
            if (c.CNom[i].trimmed() == it.key().trimmed()) k = i;
        bool isNumber = false;
        const int index = it.key().toInt(&isNumber);
        if (!k && isNumber && index >= 1 && index <= fields) k = index;
        if (!k) throw Refusal{u"el tablero no tiene el campo %1"_s.arg(it.key())};
        const QString text = valueText(it.value(), it.key());
        bool ok = false;
        const int digits = c.CDig[k].trimmed().toInt(&ok);
        if (!ok) throw Refusal{u"'%1' is not a valid integer value"_s.arg(c.CDig[k])};
        if (digitsOnly(text).size() > digits)
            throw Refusal{u"%1: %2 pasa de %3 digitos"_s.arg(it.key(), text).arg(digits)};
        next[k] = text;
    }
    return next;
}

// The counters a set/counters command names; nullopt (all of them) when it names none.
std::optional<QList<int>> countersOf(const QJsonObject& o, const BoardConfig& c) {
    if (!o.contains(u"counters"_s)) return std::nullopt;
    // A list that names nothing would send nothing and say ok.
    if (!o.value(u"counters"_s).isArray() || o.value(u"counters"_s).toArray().isEmpty())
        throw Refusal{u"\"counters\": una lista de contadores, como [1, 3]"_s};
    QList<int> counters;
    for (const QJsonValue& v : o.value(u"counters"_s).toArray()) {
        const int n = v.isDouble() && v.toDouble() == v.toInt() ? v.toInt() : 0;
        if (n < 1 || n > qMax(1, c.MultiDSA))
            throw Refusal{u"el tablero tiene %1 contadores"_s.arg(qMax(1, c.MultiDSA))};
        counters << n;
    }
    return counters;
}

// The lines of a set/led command: one or two, 200 characters in all, in one of the three sizes.
QList<Frames::LedText> ledLinesOf(const QJsonObject& o) {
    const QJsonArray lines = o.value(u"lines"_s).toArray();
    if (!o.value(u"lines"_s).isArray() || lines.isEmpty() || lines.size() > 2)
        throw Refusal{u"\"lines\": una o dos lineas"_s};
    const QJsonValue sizeValue = o.value(u"size"_s);
    if (!sizeValue.isUndefined() && !sizeValue.isDouble()) throw Refusal{u"\"size\": 8, 14 o 20"_s};
    const int size = sizeValue.toInt(8);
    if (size != 8 && size != 14 && size != 20) throw Refusal{u"\"size\": 8, 14 o 20"_s};
    QList<Frames::LedText> led;
    qsizetype length = 0;
    for (const QJsonValue& v : lines) {
        if (!v.isString()) throw Refusal{u"las lineas van entre comillas"_s};
        length += v.toString().size();
        led << Frames::LedText{shown(v.toString(), u"linea %1"_s.arg(led.size() + 1)), size};
    }
    if (length > 200) throw Refusal{u"el letrero toma 200 caracteres"_s};
    return led;
}

} // namespace

struct BoardService::Board {
    QString name;
    QString keptPath;       // what the board was last given, kept on disk
    quint64 keptTicket = 0; // the writer's number of its last kept state
    BoardSession* session = nullptr;
    SendQueue* queue = nullptr;
    QJsonObject lastStatus;
    QJsonObject shows; // what the board shows, as the last send that ended well put it
    // The ids of the commands whose sends run or wait, by kind, oldest first: a command that
    // takes the place of a waiting one of its kind takes its place here too.
    QHash<QString, QList<QJsonValue>> pending;
};

BoardService::BoardService(const ServiceOptions& options, const ServiceSettings& settings, QObject* parent)
    : QObject(parent), m_options(options), m_settings(settings),
      m_instance(QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1()) {
    m_endedTimer = new QTimer(this);
    m_endedTimer->setSingleShot(true);
    m_endedTimer->setInterval(kQuietMs);
    connect(m_endedTimer, &QTimer::timeout, this, &BoardService::publishEnded);
    m_keeper = std::make_unique<KeptValuesWriter>(
        [this](const QString& path, const QString& error) {
            QMetaObject::invokeMethod(
                this,
                [this, path, error] {
                    log(3, {}, u"no se pudo guardar el estado en %1: %2"_s.arg(path, error));
                },
                Qt::QueuedConnection);
        },
        [this](quint64) {
            // Sends waiting for their boards' state to be on disk are said now, unless more
            // commands are coming (the quiet after them says them).
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_ended.isEmpty() && !m_endedTimer->isActive() && !m_stopping) publishEnded();
                },
                Qt::QueuedConnection);
        });
}

BoardService::~BoardService() {
    Stop();
    qDeleteAll(m_boards);
    qDeleteAll(m_givenUp);
}

QString BoardService::topic(const QString& board, const QString& leaf) const {
    return m_settings.prefix + u'/' + board + u'/' + leaf;
}

// The same warning again and again (a client publishing the same bad message in a loop) is
// written three times in ten seconds; the rest are counted and said in one line once the ten
// seconds are over, at the next line of that kind.
void BoardService::log(int priority, const QString& board, const QString& text) const {
    const QString line = board.isEmpty() ? text : board + u": "_s + text;
    if (priority > 4) {
        ServiceLog(priority, line);
        return;
    }
    constexpr int kBurst = 3;
    constexpr qint64 kWindowMs = 10000;
    Repeats& r = m_repeats[line];
    if (!r.since.isValid() || r.since.elapsed() > kWindowMs) {
        if (r.omitted > 0) ServiceLog(priority, u"%1 (y %2 veces mas)"_s.arg(line).arg(r.omitted));
        r.since.start();
        r.count = 0;
        r.omitted = 0;
    }
    if (++r.count <= kBurst)
        ServiceLog(priority, line);
    else
        ++r.omitted;
    if (m_repeats.size() > 1000) m_repeats.clear(); // never a store of every text ever seen
}

// ---- Start and stop -------------------------------------------------------------------------

bool BoardService::Start(QString* error) {
    loadBoards();
    if (m_boards.isEmpty()) {
        *error = u"no hay tableros que abrir en %1"_s.arg(m_options.folder);
        return false;
    }
    if (!m_settings.mqtt) {
        log(6, {}, u"sin broker MQTT: los tableros corren con sus archivos de datos y sus relojes"_s);
        startBoards();
        return true;
    }
    MqttConnection c = m_settings.connection;
    c.willTopic = m_settings.prefix + u"/service/"_s + c.clientId + u"/online"_s;
    // Commands published while the service is away (restarting, reconnecting) wait at the
    // broker, within its queue limits, and are carried out when it is back.
    c.persistentSession = true;
    c.willPayload = "offline";
    m_mqtt = new MqttClient(c, this);
    if (const QString why = m_mqtt->SetupError(); !why.isEmpty()) {
        *error = why; // nothing is ever sent in the clear, nor anywhere else
        return false;
    }
    connect(m_mqtt, &MqttClient::connected, this, &BoardService::onConnected);
    connect(m_mqtt, &MqttClient::disconnected, this, [this](const QString& why) {
        log(4, {},
            u"broker %1:%2: %3"_s.arg(m_settings.connection.host).arg(m_settings.connection.port).arg(why));
    });
    connect(m_mqtt, &MqttClient::message, this, &BoardService::onMessage);
    m_mqtt->Start();
    return true;
}

void BoardService::loadBoards() {
    QDir dir(m_options.folder);
    QStringList files;
    if (m_options.startupList) {
        GeneralSettings gs;
        BoardConfig ignored;
        LoadGeneralSettings(m_options.generalPath, gs, ignored, nowValue());
        for (const QString& entry : gs.AutoAbreLista)
            files << dir.filePath(CompleteBoardName(PlainFileName(entry)));
    } else {
        for (const QString& f : dir.entryList({u"*.qvb"_s}, QDir::Files, QDir::Name))
            if (dir.filePath(f) != QFileInfo(m_options.generalPath).absoluteFilePath() &&
                f.compare(u"ConfigGeneral.qvb"_s, Qt::CaseInsensitive) != 0)
                files << dir.filePath(f);
    }
    for (const QString& file : files) {
        GeneralSettings gs;
        BoardConfig cfg;
        try {
            cfg = OpenBoardFile(file, m_options.generalPath, QDateTime::currentDateTime(), &gs);
        } catch (const QuorvelError& e) {
            log(3, QFileInfo(file).completeBaseName(), e.message());
            continue;
        }
        // By the file's name: a copied board file still carries the name of the one it came from.
        const QString name = QFileInfo(file).completeBaseName(); // as the topics name it
        if (m_settings.mqtt && !IsTopicLevel(name)) {
            log(3, name, u"el nombre no puede ir en un tema MQTT (+, # o /): el tablero no se abre"_s);
            continue;
        }
        JobLink* link = nullptr;
        if (cfg.Interfase == 0) {
            LinkThread*& port = m_serialLinks[u"serial:%1"_s.arg(cfg.puerto)];
            if (!port) {
                port = new LinkThread;
                port->SetSerialDevices(gs.SerialDevices);
            }
            link = port;
        } else {
            if (!m_socketLinks) m_socketLinks = new SocketLinkPool(socketLinkThreads());
            link = m_socketLinks->NewLane();
        }
        auto* b = new Board;
        b->name = name;
        b->keptPath = inputsPath(name);
        b->session = new BoardSession(this);
        b->session->Config = cfg;
        b->queue = new SendQueue(link, this);
        b->session->Sender = b->queue;
        b->queue->Log = [name](int priority, const QString& line) {
            ServiceLog(priority, name + u": "_s + line);
        };
        connect(b->queue, &SendQueue::ended, this,
                [this, b](const QString& kind, const QByteArray&, const QString& result) {
                    // A send that was under way when the board was left to another instance
                    // ends here; the board's topics are that instance's now.
                    if (m_givenUp.contains(b)) return;
                    Ended e{b, kind, result, b->queue->Length(), b->keptTicket, false, {}};
                    if (QList<QJsonValue>& ids = b->pending[kind]; !ids.isEmpty()) {
                        e.hasId = true;
                        e.id = ids.takeFirst();
                    }
                    m_ended.append(std::move(e));
                    if (!m_endedTimer->isActive()) {
                        m_endedSince.start();
                        m_endedTimer->start();
                    }
                });
        b->session->ShowError = [this, b](const QString& message) {
            log(3, b->name, message);
            publishStatus(*b, u"reading"_s, message);
        };
        b->session->ShowNotice = [this, b](const QString&, const QString& text) { log(4, b->name, text); };
        b->session->NumValuesRead = [this, b] {
            log(6, b->name, b->session->Config.NumUsrFile + u" leido"_s);
        };
        b->session->DiggerReply = [this, b](const QByteArray& reply) {
            QByteArray text = reply;
            if (text.endsWith('\0')) text.chop(1);
            publish(topic(b->name, u"digger"_s),
                    QJsonDocument(QJsonObject{{u"reply"_s, Cp1252::decode(text)}, {u"time"_s, nowText()}})
                        .toJson(QJsonDocument::Compact),
                    false);
        };
        restoreInputs(*b);
        m_boards.insert(b->name, b);
    }
}

// ---- The boards' last inputs ------------------------------------------------------------------

// What each board was last given (lines, values, LED text, light) is kept in a file of its own
// under the folder, written whole or not at all before the send, and read at the start: a
// restart, a crash or a reboot never turns the next partial update into one over defaults.
QString BoardService::inputsPath(const QString& board) const {
    return KeptValuesFile::PathFor(m_options.folder, board);
}

void BoardService::saveInputs(Board& b) {
    const BoardSession& s = *b.session;
    KeptValues kept;
    kept.texts = s.Inputs.texts;
    for (int k = 1; k <= qMin(s.Config.NumCampos, kMaxCampos); ++k)
        kept.values << s.NumValores[k];
    for (const Frames::LedText& l : s.Inputs.ledLines) {
        kept.ledLines << l.text;
        kept.ledSize = l.pointSize;
    }
    kept.light = s.Config.SemafValor;
    b.keptTicket = m_keeper->Keep(b.keptPath, kept, QJsonObject{{u"shows"_s, b.shows}});
}

void BoardService::restoreInputs(Board& b) const {
    bool unreadable = false;
    const auto state = KeptValuesFile::Read(b.keptPath, &unreadable);
    if (!state || state->isEmpty()) {
        if (unreadable || state) log(4, b.name, u"estado guardado ilegible: se empieza sin el"_s);
        return;
    }
    const KeptValues kept = KeptValues::fromJson(*state);
    BoardSession& s = *b.session;
    s.Inputs.texts = kept.texts;
    for (int k = 1; k <= qMin<int>(kept.values.size(), kMaxCampos); ++k)
        s.NumValores[k] = kept.values[k - 1];
    s.Inputs.ledLines.clear();
    for (const QString& line : kept.ledLines)
        s.Inputs.ledLines << Frames::LedText{line, kept.ledSize};
    if (kept.light) s.Config.SemafValor = *kept.light;
    b.shows = state->value(u"shows"_s).toObject();
}

void BoardService::startBoards() {
    for (const QString& name : std::as_const(m_refused)) {
        Board* b = m_boards.take(name);
        delete b->session;
        delete b->queue;
        delete b;
    }
    for (Board* b : std::as_const(m_boards)) {
        b->session->StartAll();
        log(6, b->name, u"abierto"_s);
    }
    m_started = true;
    m_stats.since = nowText();
    startDailySync();
}

// ---- The daily synchronisation --------------------------------------------------------------

// Once a day (the day recorded in the general settings, which the desktop shares): a search,
// a second's wait, then the time to every device found, each device's log line beside the boards.
void BoardService::startDailySync() {
    // The settings are read at every check: the desktop may change them while the service runs.
    auto settings = [this] {
        GeneralSettings gs;
        BoardConfig program;
        LoadGeneralSettings(m_options.generalPath, gs, program, nowValue());
        return std::pair{gs, program};
    };
    m_dailySync = new DailyClockSync(this);
    m_dailySync->Settings = [settings] {
        const GeneralSettings gs = settings().first;
        return DailyClockSync::Day{gs.AutoSync, DateTimeText::datePart(gs.SyncDate), gs.SyncDone};
    };
    m_dailySync->Search = [this, settings](std::function<void(bool)> next) {
        log(6, {}, u"sincronizacion diaria: buscando equipos"_s);
        const GeneralSettings gs = settings().first;
        if (!m_net) m_net = new NetworkModule(this);
        m_net->Settings.broadcast = QHostAddress(gs.BroadcastAddress);
        m_net->Settings.port = static_cast<quint16>(gs.BroadcastPort);
        m_net->QueueSearch(this, [this, next](const QString& error) {
            if (!error.isEmpty()) log(3, {}, error);
            if (!m_stopping) next(error.isEmpty());
        });
    };
    m_dailySync->SendTimes = [this, settings](std::function<void()> next) {
        QStringList ips;
        for (const NetworkDevice& d : std::as_const(m_net->Equipos))
            if (d.Presente) ips << d.Ip;
        if (!m_mainLink) m_mainLink = new LinkThread;
        const BoardConfig program = settings().second; // the program's values, as the desktop's run
        const QString dir = QDir(m_options.folder).absolutePath() + u'/';
        const Frames::ClockTimes clock = Frames::ClockTimes::of(program);
        const int contAddr = program.ContAddr, modo = program.ModoReloj;
        auto job = [ips, dir, clock, contAddr, modo](ILinkOps& link, ISendReport&) {
            const QStringList errors = SendOps::SincronizaEquipos(
                ips, dir, contAddr, modo, clock, link, [](const QString& ip, int code) {
                    ServiceLog(code == EventLog::ErrorConexion ? 4 : 6,
                               ip + u": "_s + EventLog::EventText(code).trimmed());
                });
            for (const QString& e : errors)
                ServiceLog(3, e);
            return QByteArray();
        };
        QPointer<BoardService> self(this);
        m_mainLink->Enqueue(job, [self, next](const QByteArray&, const QString& error) {
            if (!self || self->m_stopping) return;
            if (!error.isEmpty()) self->log(3, {}, error);
            next();
        });
    };
    m_dailySync->RecordDay = [this] {
        // The day is recorded as the desktop records it.
        GeneralSettings now;
        BoardConfig program;
        LoadGeneralSettings(m_options.generalPath, now, program, nowValue());
        now.SyncDone = true;
        now.SyncDate = DateTimeText::fromDate(QDate::currentDate());
        try {
            SaveGeneralSettings(m_options.generalPath, now, program);
        } catch (const QuorvelError& e) {
            log(3, {}, e.message()); // the next hourly check tries again
        }
        log(6, {}, u"sincronizacion diaria hecha"_s);
        return true;
    };
    m_dailySync->Start(m_options.firstSyncCheckMs);
}

void BoardService::Stop() {
    if (m_stopping) return;
    m_stopping = true;
    m_endedTimer->stop();
    m_keeper->Flush();
    publishEnded(); // the sends that ended before the stop are said before those it cuts
    // Sends cut by the stop are said: the one under way ends at its next pause (what reached the
    // board is whole frames of it), the waiting ones are not sent at all.
    QMap<Board*, QJsonObject> cut;
    for (Board* b : std::as_const(m_boards)) {
        b->session->StopAll();
        const QString running = b->queue->Running();
        const QStringList dropped = b->queue->Clear();
        if (running.isEmpty() && dropped.isEmpty()) continue;
        cut[b] = QJsonObject{{u"kind"_s, running.isEmpty() ? dropped.first() : running},
                             {u"result"_s, u"interrumpido"_s},
                             {u"code"_s, u"interrupted"_s},
                             {u"time"_s, nowText()},
                             {u"queue"_s, 0},
                             {u"cut"_s, running},
                             {u"notSent"_s, QJsonArray::fromStringList(dropped)}};
    }
    for (Board* b : std::as_const(m_boards))
        for (auto k = b->pending.cbegin(); k != b->pending.cend(); ++k)
            for (const QJsonValue& id : k.value())
                publishResult(b->name, k.key(), u"interrumpido"_s, u"interrupted"_s, id);
    for (auto it = cut.begin(); it != cut.end(); ++it) {
        log(4, it.key()->name,
            u"interrumpido por la parada: %1"_s.arg(it.value().value(u"kind"_s).toString()));
        it.key()->lastStatus = it.value();
        publish(topic(it.key()->name, u"status"_s), QJsonDocument(it.value()).toJson(QJsonDocument::Compact),
                true);
    }
    if (m_mqtt && m_mqtt->Connected()) {
        if (m_started && !m_duplicate)
            for (const QString& name : m_boards.keys())
                publish(topic(name, u"claim"_s), QByteArray(), true); // given up: another may take it
        if (!m_duplicate)
            publish(m_settings.prefix + u"/service/"_s + m_settings.connection.clientId + u"/online"_s,
                    "offline", true);
        m_mqtt->Finish();
    }
    if (m_dailySync) m_dailySync->Stop();
    if (m_statsTimer) m_statsTimer->stop();
    // A running send ends at its next pause: the frame on the wire is written whole.
    qDeleteAll(m_serialLinks);
    m_serialLinks.clear();
    delete m_socketLinks;
    m_socketLinks = nullptr;
    delete m_mainLink;
    m_mainLink = nullptr;
    m_keeper->Flush(); // what the boards were last given is on disk before the process ends
    if (m_started || m_mqtt) log(6, {}, u"detenido"_s);
}

// ---- MQTT -----------------------------------------------------------------------------------

void BoardService::publish(const QString& t, const QByteArray& payload, bool retain) {
    if (m_mqtt) m_mqtt->Publish(t, payload, 1, retain);
}

void BoardService::onConnected() {
    const QString& id = m_settings.connection.clientId;
    if (!m_afterClaims && m_connections++ > 0) ++m_stats.reconnects;
    if (!m_afterClaims) // every connection, the first and each one after a loss, once
        log(6, {},
            u"conectado al broker %1:%2 como %3"_s.arg(m_settings.connection.host)
                .arg(m_settings.connection.port)
                .arg(id));
    m_mqtt->Subscribe(m_settings.prefix + u"/+/claim"_s);
    if (!m_afterClaims) {
        const QString instance = m_settings.prefix + u"/service/"_s + id + u"/instance"_s;
        m_mqtt->Subscribe(instance);
        if (!m_instanceSaid) {
            m_instanceSaid = true;
            m_mqtt->Publish(instance, m_instance, 1, true);
        }
    }
    if (!m_started) {
        // The broker sends the retained claims of a subscription before anything published after
        // it: when this instance's own hello comes back, every claim has been seen.
        m_mqtt->Subscribe(m_settings.prefix + u"/service/"_s + id + u"/hello"_s);
        m_mqtt->Publish(m_settings.prefix + u"/service/"_s + id + u"/hello"_s, id.toUtf8(), 1, false);
        return;
    }
    m_mqtt->Subscribe(m_settings.prefix + u"/+/set/+"_s);
    m_mqtt->Subscribe(m_settings.prefix + u"/+/sync-clock"_s);
    m_mqtt->Subscribe(m_settings.prefix + u"/+/digger/request"_s);
    for (Board* b : std::as_const(m_boards)) {
        publish(topic(b->name, u"claim"_s), id.toUtf8(), true);
        if (!b->lastStatus.isEmpty())
            publish(topic(b->name, u"status"_s), QJsonDocument(b->lastStatus).toJson(QJsonDocument::Compact),
                    true);
        // A board never sent to still shows its layout (its lines, fields, light), empty and
        // marked "sent": false, so that a dashboard can offer its commands from the start.
        QJsonObject shows = b->shows;
        if (shows.isEmpty()) {
            shows = showsOf(*b);
            shows.remove(u"time"_s);
            shows.insert(u"sent"_s, false);
        }
        publish(topic(b->name, u"shows"_s), QJsonDocument(shows).toJson(QJsonDocument::Compact), true);
    }
    publish(m_settings.prefix + u"/service/"_s + id + u"/online"_s, "online", true);
    announceDiscovery();
    publishStats();
}

// This instance at a glance, retained: its boards, its sends since it started, what waits, its
// reconnections. Published when it comes online, a second after sends end, and every 30 seconds.
void BoardService::publishStats() {
    if (!m_started || !m_mqtt) return;
    int queued = 0;
    for (const Board* b : std::as_const(m_boards))
        queued += b->queue->Length();
    const QJsonObject stats{{u"boards"_s, static_cast<int>(m_boards.size())},
                            {u"sendsOk"_s, static_cast<double>(m_stats.ok)},
                            {u"sendsFailed"_s, static_cast<double>(m_stats.failed)},
                            {u"queued"_s, queued},
                            {u"reconnects"_s, m_stats.reconnects},
                            {u"since"_s, m_stats.since},
                            {u"time"_s, nowText()}};
    publish(m_settings.prefix + u"/service/"_s + m_settings.connection.clientId + u"/stats"_s,
            QJsonDocument(stats).toJson(QJsonDocument::Compact), true);
    if (!m_statsTimer) {
        m_statsTimer = new QTimer(this);
        connect(m_statsTimer, &QTimer::timeout, this, &BoardService::publishStats);
        m_statsTimer->start(30000);
    }
}

void BoardService::decideClaims() {
    const QString& id = m_settings.connection.clientId;
    for (const QString& name : m_boards.keys()) {
        const QString owner = m_claims.value(name);
        if (!owner.isEmpty() && owner != id) {
            log(3, name, u"lo corre otra instancia (%1): no se abre aqui"_s.arg(owner));
            m_refused << name;
        }
    }
    startBoards();
    m_afterClaims = true; // the same connection: said once
    onConnected();        // now as a running instance: commands, claims, online
    m_afterClaims = false;
    for (const auto& [board, leaf, payload] : std::exchange(m_early, {}))
        Command(board, leaf, payload);
}

// Two instances that started together may both have found a board unclaimed and claimed it. One
// rule settles it, whatever order the broker put the claims in: the smaller ClientId keeps the
// board and claims it again (its claim is then the broker's last word); the other stops running
// it at once and leaves it to that one.
void BoardService::claimedByBoth(const QString& name, const QString& other) {
    const QString& id = m_settings.connection.clientId;
    if (id < other) {
        log(4, name, u"tambien lo reclama %1; sigue aqui (el ClientId menor lo corre)"_s.arg(other));
        publish(topic(name, u"claim"_s), id.toUtf8(), true);
        return;
    }
    log(4, name, u"tambien lo reclama %1, que lo corre: se deja"_s.arg(other));
    Board* b = m_boards.take(name);
    b->session->StopAll();
    b->queue->Clear();
    m_givenUp << b; // a send under way may still end and reach it
}

// Two processes with one ClientId throw each other off the broker at every connection and would
// both drive every board. The token kept on the broker tells: at the first connection a retained
// token is a former run's; after that, any token not this process's own was published by another
// process with the same id since. This one stops and says why; the other goes on.
void BoardService::checkInstance(const QByteArray& token, bool retained) {
    if (m_stopping || m_duplicate || token.isEmpty() || token == m_instance) return;
    if (retained && m_connections <= 1) return; // a former run's
    const QString why =
        u"otra instancia corre con el ClientId %1: esta se detiene"_s.arg(m_settings.connection.clientId);
    log(3, {}, why);
    m_duplicate = true; // its claims and "online" are the other's too: left as they are
    // Out of the MQTT library's message callback first.
    QTimer::singleShot(0, this, [this, why] {
        Stop();
        emit fatal(why, kDuplicateClientId);
    });
}

void BoardService::onMessage(const QString& t, const QByteArray& payload, bool retained) {
    if (m_stopping || !t.startsWith(m_settings.prefix + u'/')) return;
    const QString rest = t.mid(m_settings.prefix.size() + 1);
    const QString board = rest.section(u'/', 0, 0);
    const QString leaf = rest.section(u'/', 1);
    if (board == "service"_L1) {
        if (!m_started && leaf == m_settings.connection.clientId + u"/hello"_s) decideClaims();
        if (leaf == m_settings.connection.clientId + u"/instance"_s) checkInstance(payload, retained);
        return;
    }
    if (leaf == "claim"_L1) {
        const QString owner = QString::fromUtf8(payload);
        if (owner.isEmpty())
            m_claims.remove(board);
        else
            m_claims[board] = owner;
        if (m_started && !owner.isEmpty() && owner != m_settings.connection.clientId &&
            m_boards.contains(board))
            claimedByBoth(board, owner);
        return;
    }
    if (!m_started) {
        // A command the broker kept for this session arrives before the claims are read: it is
        // carried out once the boards run.
        m_early.append({board, leaf, payload});
        return;
    }
    // More commands are coming: what ended waits for the quiet after them.
    if (m_endedTimer->isActive() && m_endedSince.elapsed() < kMaxHoldMs) m_endedTimer->start();
    Command(board, leaf, payload);
}

// What the sends that ended said, published once the commands stop coming: in a burst (a
// gateway giving a whole line its values at once) the commands are read and their sends started
// first, and the statuses, what the boards show and the results follow the burst. A quiet moment
// of kQuietMs after the last command starts them, and none waits longer than kMaxHoldMs. Nor is
// a send said before what its board was given is on disk: one that must wait asks the writer to
// write at once and is said when the writer reports it done, so an "ok" survives a crash.
void BoardService::publishEnded() {
    const quint64 durable = m_keeper->Durable();
    QList<Ended> later;
    for (Ended& e : std::exchange(m_ended, {})) {
        if (m_givenUp.contains(e.board)) continue;
        if (e.ticket > durable) {
            later.append(std::move(e));
            continue;
        }
        if (e.superseded)
            countSend(*e.board, e.kind, e.result); // a newer status has been said already
        else
            publishStatus(*e.board, e.kind, e.result, e.queue);
        if (e.result == "ok"_L1) publishShows(*e.board);
        if (e.hasId) publishResult(e.board->name, e.kind, e.result, resultCode(e.result), e.id);
    }
    m_ended = std::move(later);
    if (!m_ended.isEmpty()) m_keeper->Hurry();
}

void BoardService::publishStatus(Board& b, const QString& kind, const QString& result, int queue) {
    if (queue < 0) // said at once: the ends still waiting to be said are older than this
        for (Ended& e : m_ended)
            if (e.board == &b) e.superseded = true;
    b.lastStatus = QJsonObject{{u"kind"_s, kind},
                               {u"result"_s, result},
                               {u"code"_s, resultCode(result)},
                               {u"time"_s, nowText()},
                               {u"queue"_s, queue < 0 ? b.queue->Length() : queue}};
    countSend(b, kind, result);
    publish(topic(b.name, u"status"_s), QJsonDocument(b.lastStatus).toJson(QJsonDocument::Compact), true);
}

void BoardService::countSend(const Board& b, const QString& kind, const QString& result) {
    ++(result == "ok"_L1 ? m_stats.ok : m_stats.failed);
    if (!m_statsDue && m_started) { // at most one stats message a second, however busy
        m_statsDue = true;
        QTimer::singleShot(1000, this, [this] {
            m_statsDue = false;
            if (!m_stopping) publishStats();
        });
    }
    if (result != "ok"_L1) log(4, b.name, kind + u": "_s + result);
}

// What the board shows once a send has ended well, retained on PREFIX/BOARD/shows and kept with
// the board's state: its lines with their colours, its fields and goals by name, its counters,
// its light, its LED text and its clock, as the service last put them on the wire.
QJsonObject BoardService::showsOf(const Board& b) const {
    const BoardSession& s = *b.session;
    const BoardConfig& c = s.Config;
    QJsonObject o{{u"time"_s, nowText()}};
    if (c.has(elAlfa)) {
        QJsonArray lines;
        for (int k = 1; k <= qMin(c.NumLineas, kMaxLineas); ++k)
            lines.append(
                QJsonObject{{u"text"_s, s.Inputs.texts.value(k - 1).join(u' ')}, {u"color"_s, c.Color[k]}});
        o[u"lines"_s] = lines;
    }
    if (c.has(elNum)) {
        QJsonArray fields;
        for (int k = 1; k <= qMin(c.NumCampos, kMaxCampos); ++k)
            fields.append(QJsonObject{{u"name"_s, c.CNom[k]}, {u"value"_s, s.NumValores[k]}});
        o[u"fields"_s] = fields;
    }
    if (c.has(elMetAct)) {
        QJsonArray goals;
        for (int k = 1; k <= qMin(c.MANumCampos, kMaxCampos); ++k)
            goals.append(QJsonObject{{u"name"_s, c.MANom[k]}, {u"value"_s, s.MAValores[k]}});
        o[u"goals"_s] = goals;
    }
    if (c.has(elCont)) {
        QJsonArray counters;
        if (c.MultiDSA > 1)
            for (int i = 1; i <= qMin(c.MultiDSA, kMaxDSA); ++i)
                counters.append(QJsonObject{{u"name"_s, c.DSA[i].Txt}, {u"days"_s, c.DSA[i].Valor}});
        else
            counters.append(QJsonObject{{u"name"_s, c.ContTxt}, {u"days"_s, c.Valor}});
        o[u"counters"_s] = counters;
    }
    if (c.ElemES & esSemaf) {
        static const char* const lights[] = {"off", "red", "amber", "green"};
        o[u"light"_s] = QString::fromLatin1(lights[qBound(0, c.SemafValor, 3)]);
    }
    if (c.ElemEL & elLed) {
        QJsonArray led;
        for (const Frames::LedText& l : s.Inputs.ledLines)
            led.append(l.text);
        o[u"led"_s] = led;
    }
    if (c.has(elReloj)) o[u"clock"_s] = (c.ElemER & erMulti) ? u"zones"_s : u"clock"_s;
    return o;
}

// ---- Home Assistant discovery --------------------------------------------------------------

// Each board a device, its entities driving the command topics the service already takes: its
// health (the status), a text per line, a number per field, its light, a clock-sync button. The
// configs are retained; those of boards that left the folder since the last announcement are
// cleared. The list of boards announced is kept beside the boards' state.
QList<std::pair<QString, QJsonObject>> BoardService::discoveryOf(const Board& b) const {
    const BoardConfig& c = b.session->Config;
    const QString id = u"quorvel_"_s + QString(m_settings.prefix).replace(u'/', u'_') + u'_' + b.name;
    const QString online = m_settings.prefix + u"/service/"_s + m_settings.connection.clientId + u"/online"_s;
    const QJsonObject device{{u"identifiers"_s, QJsonArray{id}},
                             {u"name"_s, b.name},
                             {u"manufacturer"_s, u"Quorvel-Pro"_s},
                             {u"via_device"_s, u"quorvel_"_s + m_settings.connection.clientId}};
    QList<std::pair<QString, QJsonObject>> out;
    auto entity = [&](const QString& component, const QString& key, QJsonObject o) {
        o[u"unique_id"_s] = id + u'_' + key;
        o[u"object_id"_s] = id + u'_' + key;
        o[u"device"_s] = device;
        o[u"availability_topic"_s] = online;
        out.append({m_settings.discovery + u'/' + component + u'/' + id + u'/' + key + u"/config"_s, o});
    };
    entity(u"sensor"_s, u"status"_s,
           {{u"name"_s, u"Estado"_s},
            {u"state_topic"_s, topic(b.name, u"status"_s)},
            {u"value_template"_s, u"{{ value_json.result }}"_s},
            {u"json_attributes_topic"_s, topic(b.name, u"status"_s)}});
    if (c.has(elAlfa))
        for (int k = 1; k <= qMin(c.NumLineas, kMaxLineas); ++k) {
            // The line alone: the lines before it are null, which keeps them.
            QString lines;
            for (int i = 1; i < k; ++i)
                lines += u"null, "_s;
            entity(u"text"_s, u"line%1"_s.arg(k),
                   {{u"name"_s, u"Linea %1"_s.arg(k)},
                    {u"command_topic"_s, topic(b.name, u"set/texts"_s)},
                    {u"command_template"_s, u"{\"lines\": [%1{{ value | tojson }}]}"_s.arg(lines)},
                    {u"state_topic"_s, topic(b.name, u"shows"_s)},
                    {u"value_template"_s, u"{{ value_json.lines[%1].text }}"_s.arg(k - 1)},
                    {u"max"_s, 255}});
        }
    if (c.has(elNum))
        for (int k = 1; k <= qMin(c.NumCampos, kMaxCampos); ++k) {
            const int digits = qBound(1, c.CDig[k].trimmed().toInt(), 9);
            int max = 1;
            for (int i = 0; i < digits; ++i)
                max *= 10;
            entity(u"number"_s, u"field%1"_s.arg(k),
                   {{u"name"_s, c.CNom[k].trimmed().isEmpty() ? u"Campo %1"_s.arg(k) : c.CNom[k].trimmed()},
                    {u"command_topic"_s, topic(b.name, u"set/values"_s)},
                    {u"command_template"_s, u"{\"values\": {\"%1\": {{ value | int }}}}"_s.arg(k)},
                    {u"state_topic"_s, topic(b.name, u"shows"_s)},
                    {u"value_template"_s, u"{{ value_json.fields[%1].value }}"_s.arg(k - 1)},
                    {u"min"_s, 0},
                    {u"max"_s, max - 1},
                    {u"mode"_s, u"box"_s}});
        }
    if (c.ElemES & esSemaf)
        entity(u"select"_s, u"light"_s,
               {{u"name"_s, u"Semaforo"_s},
                {u"command_topic"_s, topic(b.name, u"set/semaphore"_s)},
                {u"command_template"_s, u"{\"light\": \"{{ value }}\"}"_s},
                {u"state_topic"_s, topic(b.name, u"shows"_s)},
                {u"value_template"_s, u"{{ value_json.light }}"_s},
                {u"options"_s, QJsonArray{u"off"_s, u"red"_s, u"amber"_s, u"green"_s}}});
    if (c.has(elReloj))
        entity(u"button"_s, u"sync_clock"_s,
               {{u"name"_s, u"Sincronizar hora"_s},
                {u"command_topic"_s, topic(b.name, u"sync-clock"_s)},
                {u"payload_press"_s, u"{}"_s}});
    return out;
}

void BoardService::announceDiscovery() {
    if (m_settings.discovery.isEmpty() || !m_mqtt) return;
    const QString listPath =
        QDir(m_options.folder)
            .filePath(u".quorvel-state/discovery-"_s + m_settings.connection.clientId + u".json"_s);
    QStringList topics;
    for (const Board* b : std::as_const(m_boards))
        for (const auto& [t, config] : discoveryOf(*b)) {
            publish(t, QJsonDocument(config).toJson(QJsonDocument::Compact), true);
            topics << t;
        }
    // What was announced before and is no more (a board gone from the folder): cleared.
    QFile before(listPath);
    if (before.open(QIODevice::ReadOnly)) {
        for (const QJsonValue& v : QJsonDocument::fromJson(before.readAll()).array())
            if (!topics.contains(v.toString())) publish(v.toString(), QByteArray(), true);
        before.close();
    }
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    QSaveFile f(listPath);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QJsonDocument(QJsonArray::fromStringList(topics)).toJson(QJsonDocument::Compact)) < 0 ||
        !f.commit())
        log(3, {}, u"no se pudo guardar %1: %2"_s.arg(listPath, f.errorString()));
}

void BoardService::publishShows(Board& b) {
    b.shows = showsOf(b);
    saveInputs(b);
    publish(topic(b.name, u"shows"_s), QJsonDocument(b.shows).toJson(QJsonDocument::Compact), true);
}

// Each command's answer, not retained: PREFIX/BOARD/result, with the command's "id" when it
// gave one. The board's status (its health) is left to the sends.
void BoardService::publishResult(const QString& board, const QString& kind, const QString& result,
                                 const QString& code, const QJsonValue& id) {
    QJsonObject r{{u"kind"_s, kind}, {u"result"_s, result}, {u"code"_s, code}, {u"time"_s, nowText()}};
    if (!id.isUndefined() && !id.isNull()) r[u"id"_s] = id;
    publish(topic(board, u"result"_s), QJsonDocument(r).toJson(QJsonDocument::Compact), false);
}

// ---- Commands -------------------------------------------------------------------------------

void BoardService::Command(const QString& boardName, const QString& command, const QByteArray& payload) {
    static const QStringList commands = {u"set/texts"_s,     u"set/values"_s, u"set/counters"_s,
                                         u"set/semaphore"_s, u"set/led"_s,    u"sync-clock"_s,
                                         u"digger/request"_s};
    // Not a command (this instance's own state topics come back here too); a set/ topic that is
    // no command (set/value, set/) is answered "comando desconocido" below.
    if (!commands.contains(command) && !command.startsWith(u"set/"_s)) return;
    Board* b = m_boards.value(boardName);
    if (!b) {
        const QString owner = m_claims.value(boardName);
        if (!owner.isEmpty() && owner != m_settings.connection.clientId) return; // another instance's board
        log(4, boardName, u"tablero desconocido"_s);
        QJsonValue id;
        const QJsonDocument doc = QJsonDocument::fromJson(payload);
        if (doc.isObject()) id = doc.object().value(u"id"_s);
        publishResult(boardName, command, u"tablero desconocido: %1"_s.arg(boardName), u"refused"_s, id);
        return;
    }
    BoardSession& s = *b->session;
    const BoardConfig& c = s.Config;
    QString kindName = command;
    QJsonValue id;
    // The command's id goes with its send: the result echoes it when the send ends.
    const auto track = [b, &id](const QString& kind) {
        QList<QJsonValue>& ids = b->pending[kind];
        if (b->queue->Waiting(kind) && !ids.isEmpty())
            ids.last() = id;
        else
            ids.append(id);
    };
    try {
        // Far more than any board shows; a larger message is not kept or parsed.
        constexpr qsizetype kMaxPayload = 64 * 1024;
        if (payload.size() > kMaxPayload) throw Refusal{u"el mensaje pasa de %1 bytes"_s.arg(kMaxPayload)};
        QJsonObject o;
        if (!payload.trimmed().isEmpty()) {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(payload, &pe);
            if (pe.error != QJsonParseError::NoError || !doc.isObject())
                throw Refusal{u"el mensaje no es un objeto JSON"_s};
            o = doc.object();
        }
        id = o.value(u"id"_s); // echoed in the command's result
        if (c.Interfase == 2)
            throw Refusal{u"el tablero se alcanza por correo; el servicio no envia correo"_s};
        SendOps::SendContext ctx = s.OwnSnapshot();
        Kind kind = Kind::Time;
        if (command == "set/texts"_L1) {
            kind = Kind::Texts;
            kindName = SendPlans::KindName(kind);
            refuseUnless(C::Texts, c);
            const QList<QStringList> texts = textsOf(o, c, s.Inputs.texts);
            s.Inputs.texts = texts;
            ctx.in.texts = texts;
        } else if (command == "set/values"_L1) {
            kind = BoardCommands::KindOf(C::Numbers, c);
            kindName = SendPlans::KindName(kind);
            refuseUnless(C::Numbers, c);
            s.NumValores = valuesOf(o, c, s.NumValores);
            ctx.in.numCells = s.NumCells(); // the rest of the snapshot is as it was
        } else if (command == "set/counters"_L1) {
            kind = Kind::Counters;
            kindName = SendPlans::KindName(kind);
            refuseUnless(C::Counters, c);
            if (const auto counters = countersOf(o, c)) {
                ctx.in.allCounters = false;
                ctx.in.counters = *counters;
            }
        } else if (command == "set/semaphore"_L1) {
            kind = Kind::Semaphore;
            kindName = SendPlans::KindName(kind);
            refuseUnless(C::Semaphore, c);
            if (!o.contains(u"light"_s)) throw Refusal{u"falta \"light\""_s};
            ctx.in.light = lightOf(o.value(u"light"_s));
        } else if (command == "set/led"_L1) {
            kind = Kind::LedBoard;
            kindName = SendPlans::KindName(kind);
            refuseUnless(C::LedBoard, c);
            const QList<Frames::LedText> led = ledLinesOf(o);
            s.Inputs.ledLines = led;
            ctx.in.ledLines = led;
        } else if (command == "sync-clock"_L1) {
            kind = BoardCommands::KindOf(C::Time, c);
            kindName = SendPlans::KindName(kind);
            refuseUnless(C::Time, c);
        } else if (command == "digger/request"_L1) {
            const QJsonValue whatValue = o.value(u"what"_s);
            if (!whatValue.isUndefined() && !whatValue.isString()) throw Refusal{u"\"what\": data o count"_s};
            const QString what = whatValue.toString(u"data"_s);
            if (what != "data"_L1 && what != "count"_L1) throw Refusal{u"\"what\": data o count"_s};
            kind = what == "data"_L1 ? Kind::DiggerData : Kind::DiggerCount;
            kindName = SendPlans::KindName(kind);
            track(kindName);
            if (what == "data"_L1 && !c.DiggFile.isEmpty()) {
                s.RequestDigger(); // written to the digger file, then published
                return;
            }
            s.RunKind(kind, Completion(b->session, [b](const QByteArray& reply, bool) {
                          if (!reply.isEmpty() && b->session->DiggerReply) b->session->DiggerReply(reply);
                      }));
            return;
        } else { // a topic the service subscribes to but no command of its own: set/value, set/
            throw Refusal{u"comando desconocido: %1"_s.arg(command)};
        }
        if (kind == Kind::Semaphore) s.Config.SemafValor = ctx.in.light;
        if (kind == Kind::Texts || kind == Kind::Semaphore || kind == Kind::LedBoard ||
            command == "set/values"_L1)
            saveInputs(*b);
        track(kindName);
        s.RunKind(kind, {}, std::move(ctx));
    } catch (const Refusal& r) {
        // The command's answer, apart from the board's health: a refused command never hides
        // that the device is down.
        log(4, b->name, kindName + u": "_s + r.why);
        publishResult(b->name, kindName, r.why, u"refused"_s, id);
    } catch (const QuorvelError& e) {
        publishStatus(*b, kindName, e.message());
        publishResult(b->name, kindName, e.message(), resultCode(e.message()), id);
    }
}
