// The unattended service end to end: a real mosquitto broker on a loopback port, the demo's
// boards played by virtual boards, and `quorvel serve` as a process. Every command kind must
// reach its virtual board byte for byte as `quorvel frame` builds it; the status and digger
// topics must say what happened; bad payloads send nothing; a second instance is refused the
// boards the first one claims; SIGTERM in the middle of a send ends the service between frames.
#include "CliFrames.h"
#include "DemoBoards.h"
#include "FreePort.h"
#include "LoopPeer.h"
#include "PtyPair.h"
#include "core/config/IniFile.h"
#include "service/MqttClient.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
struct Message {
    QString topic;
    QByteArray payload;
};
} // namespace

class TestService : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    SimRunner m_sim;
    QMap<QString, VirtualBoard*> m_boards;
    QProcess m_broker;
    quint16 m_port = 0;
    QProcess* m_service = nullptr;
    MqttClient* m_watch = nullptr;
    QList<Message> m_seen;

    QString generalFile(const QString& clientId, const QString& prefix = u"plant"_s) {
        const QString path =
            m_dir.filePath(clientId + u"-"_s + QString(prefix).replace(u'/', u'-') + u".ini"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(u"[MQTT]\r\nHost=127.0.0.1\r\nPort=%1\r\nClientId=%2\r\nPrefix=%3\r\n"_s.arg(m_port)
                    .arg(clientId, prefix)
                    .toLatin1());
        return path;
    }
    QProcess* startService(const QString& clientId, const QString& prefix = u"plant"_s) {
        auto* p = new QProcess(this);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, m_dir.filePath(u"boards"_s),
                                               u"--general"_s, generalFile(clientId, prefix)});
        p->waitForStarted();
        return p;
    }
    // The service of the other tests, started again after a test that stopped it: back once it
    // is online and has claimed board again.
    void restartService(const QString& board) {
        delete m_service;
        const qsizetype again = m_seen.size();
        m_service = startService(u"line1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s, again).value_or(QByteArray()),
                                  QByteArray("online"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/"_s + board + u"/claim"_s, again).value_or(QByteArray()),
                                  QByteArray("line1"), 5000);
    }
    // The last payload seen on topic since message number from.
    std::optional<QByteArray> last(const QString& topic, qsizetype from = 0) const {
        for (qsizetype i = m_seen.size() - 1; i >= from; --i)
            if (m_seen[i].topic == topic) return m_seen[i].payload;
        return std::nullopt;
    }
    QJsonObject statusSince(const QString& board, qsizetype from) const {
        const auto p = last(u"plant/"_s + board + u"/status"_s, from);
        return p ? QJsonDocument::fromJson(*p).object() : QJsonObject();
    }
    QJsonObject resultSince(const QString& board, qsizetype from) const {
        const auto p = last(u"plant/"_s + board + u"/result"_s, from);
        return p ? QJsonDocument::fromJson(*p).object() : QJsonObject();
    }
    void publish(const QString& topic, const QByteArray& payload) {
        QVERIFY(m_watch->Publish(topic, payload));
    }
    // A light sent to the counter board under prefix: how many frames reached the board once its
    // status came (1 when one instance drives it), -1 when no status came.
    qsizetype framesForOneCommand(const QString& prefix, const QByteArray& light) {
        const qsizetype journal = m_sim.journal().size();
        const qsizetype seen = m_seen.size();
        publish(prefix + u"/Contador/set/semaphore"_s, R"({"light": ")" + light + R"("})");
        if (!QTest::qWaitFor([&] { return last(prefix + u"/Contador/status"_s, seen).has_value(); }, 20000))
            return -1;
        QTest::qWait(800);
        return JournalOf(m_sim, u"Contador"_s, journal).size();
    }
    QStringList hexOf(const QList<QJsonObject>& entries) {
        QStringList hex;
        for (const QJsonObject& e : entries) {
            if (e[u"kind"_s].toString() == "unparsed"_L1)
                hex << u"unparsed: "_s + e[u"hex"_s].toString();
            else
                hex << e[u"hex"_s].toString();
        }
        return hex;
    }

private slots:
    void initTestCase() {
        const QString mosquitto =
            QStandardPaths::findExecutable(u"mosquitto"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
        QVERIFY2(!mosquitto.isEmpty(), "mosquitto is not installed (scripts/setup installs it)");
        QDir(m_dir.path()).mkpath(u"boards"_s);
        QString error;
        m_boards = StartDemoBoards(m_sim, m_dir.filePath(u"boards"_s), u"127.0.21"_s, &error);
        QVERIFY2(!m_boards.isEmpty(), qPrintable(error));
        // A board whose address nobody answers: the counter board's file, moved to a port no one listens on.
        QFile counter(m_dir.filePath(u"boards/Contador.qvb"_s));
        QVERIFY(counter.open(QIODevice::ReadOnly));
        QByteArray text = counter.readAll();
        text = QString::fromLatin1(text)
                   .replace(QRegularExpression(u"ipa=[^\\r]*\\r\\nippuerto=[0-9]+"_s),
                            u"ipa=127.0.21.250\r\nippuerto=%1"_s.arg(FreePort(SOCK_STREAM)))
                   .toLatin1();
        QFile stopped(m_dir.filePath(u"boards/Parado.qvb"_s));
        QVERIFY(stopped.open(QIODevice::WriteOnly));
        stopped.write(text);
        stopped.close();

        m_port = FreePort(SOCK_STREAM);
        QFile conf(m_dir.filePath(u"mosquitto.conf"_s));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(
            u"listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n"_s.arg(m_port).toLatin1());
        conf.close();
        m_broker.start(mosquitto, {u"-c"_s, conf.fileName()});
        QVERIFY(m_broker.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QTcpSocket s;
                                     s.connectToHost(QHostAddress::LocalHost, m_port);
                                     return s.waitForConnected(200);
                                 }()),
                                 10000);

        MqttConnection c;
        c.port = m_port;
        c.clientId = u"watcher"_s;
        m_watch = new MqttClient(c, this);
        connect(m_watch, &MqttClient::connected, this, [this] { m_watch->Subscribe(u"plant/#"_s); });
        connect(m_watch, &MqttClient::message, this, [this](const QString& t, const QByteArray& p, bool) {
            m_seen.append({t, p});
        });
        m_watch->Start();
        QTRY_VERIFY_WITH_TIMEOUT(m_watch->Connected(), 10000);

        m_service = startService(u"line1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s).value_or(QByteArray()),
                                  QByteArray("online"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/Reloj/claim"_s).value_or(QByteArray()), QByteArray("line1"),
                                  5000);
    }

    void cleanupTestCase() {
        if (m_service && m_service->state() != QProcess::NotRunning) {
            m_service->terminate();
            m_service->waitForFinished(10000);
        }
        m_broker.terminate();
        m_broker.waitForFinished(5000);
    }

    // Each command as the window's command sends it: compared with `quorvel frame` at the
    // second the board received it (or the one before, when the second turned over meanwhile).
    void commandsReachTheBoard_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("inputs"); // of `quorvel frame`, files written by the row
        QTest::newRow("texts") << u"Alfanumerico"_s << u"set/texts"_s
                               << QByteArray(R"({"lines": ["Turno A", "Linea 2", "Meta 1200"]})")
                               << u"texts"_s
                               << QStringList{u"--texts"_s,
                                              u"texts.txt=Turno A\r\nLinea 2\r\nMeta 1200\r\n"_s};
        QTest::newRow("values by name")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"Piezas": 1234, "Scrap": 5}})")
            << u"numbers"_s << QStringList{u"--values"_s, u"values.txt=1234\r\n5\r\n\r\n\r\n"_s};
        QTest::newRow("values by number, text")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"3": "77", "4": 9}})")
            << u"numbers"_s << QStringList{u"--values"_s, u"values2.txt=1234\r\n5\r\n77\r\n9\r\n"_s};
        QTest::newRow("counters") << u"Contador"_s << u"set/counters"_s << QByteArray("{}") << u"counters"_s
                                  << QStringList{};
        QTest::newRow("semaphore") << u"Contador"_s << u"set/semaphore"_s
                                   << QByteArray(R"({"light": "green"})") << u"semaphore"_s
                                   << QStringList{u"--light"_s, u"3"_s};
        QTest::newRow("LED text") << u"LedDisplay"_s << u"set/led"_s
                                  << QByteArray(R"({"lines": ["HOLA"], "size": 8})") << u"led-board"_s
                                  << QStringList{u"--led-text"_s, u"led.txt=HOLA\r\n"_s, u"--size"_s, u"8"_s};
        QTest::newRow("clock") << u"Reloj"_s << u"sync-clock"_s << QByteArray() << u"time"_s << QStringList{};
        QTest::newRow("zones") << u"Multiregion"_s << u"sync-clock"_s << QByteArray("{}") << u"time-multi"_s
                               << QStringList{};
        QTest::newRow("digger") << u"Digger"_s << u"digger/request"_s << QByteArray("{}") << u"digger-data"_s
                                << QStringList{};
    }

    void commandsReachTheBoard() {
        QFETCH(QString, board);
        QFETCH(QString, command);
        QFETCH(QByteArray, payload);
        QFETCH(QString, kind);
        QFETCH(QStringList, inputs);
        for (QString& arg : inputs)
            if (arg.contains(u'=')) { // "name=content": a file of the row
                QFile f(m_dir.filePath(arg.section(u'=', 0, 0)));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(arg.section(u'=', 1).toLatin1());
                arg = f.fileName();
            }
        const qsizetype seen = m_seen.size();
        const qsizetype journal = m_sim.journal().size();
        publish(u"plant/%1/%2"_s.arg(board, command), payload);
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(board, seen).isEmpty(), 20000);
        const QJsonObject status = statusSince(board, seen);
        QCOMPARE(status[u"kind"_s].toString(), kind);
        QCOMPARE(status[u"result"_s].toString(), u"ok"_s);
        QCOMPARE(status[u"queue"_s].toInt(-1), 0);

        const QList<QJsonObject> got = JournalOf(m_sim, board, journal);
        QVERIFY(!got.isEmpty());
        const QDateTime at =
            QDateTime::fromString(got.first()[u"t"_s].toString().left(19), u"yyyy-MM-ddTHH:mm:ss"_s);
        const QString file = m_dir.filePath(u"boards/"_s + board + u".qvb"_s);
        QStringList expected;
        for (const QDateTime& t : {at, at.addSecs(-1)}) {
            expected = CliFrames(
                QStringList{kind, u"--board"_s, file, u"--at"_s, t.toString(u"yyyy-MM-ddTHH:mm:ss"_s)} +
                inputs);
            if (expected == hexOf(got)) break;
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(hexOf(got), expected);
        if (kind == "digger-data"_L1) {
            QTRY_VERIFY_WITH_TIMEOUT(last(u"plant/Digger/digger"_s, seen).has_value(), 5000);
            const QJsonObject reply = QJsonDocument::fromJson(*last(u"plant/Digger/digger"_s, seen)).object();
            QVERIFY2(!reply[u"reply"_s].toString().isEmpty(),
                     last(u"plant/Digger/digger"_s, seen)->constData());
        }
    }

    // What each board shows, retained on PREFIX/BOARD/shows once its send has ended well, and kept
    // with the board's state for the next start.
    void showsWhatWasSent() {
        const qsizetype seen = m_seen.size();
        publish(u"plant/Alfanumerico/set/texts"_s, R"({"lines": ["Linea A", "Linea B"]})");
        publish(u"plant/Industrial/set/values"_s, R"({"values": {"Piezas": 12, "OEE": "85"}})");
        publish(u"plant/Contador/set/semaphore"_s, R"({"light": "amber"})");
        auto shows = [&](const QString& board) {
            const auto p = last(u"plant/"_s + board + u"/shows"_s, seen);
            return p ? QJsonDocument::fromJson(*p).object() : QJsonObject();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"Alfanumerico"_s).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"Industrial"_s).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!shows(u"Contador"_s).isEmpty(), 20000);
        const QJsonArray lines = shows(u"Alfanumerico"_s)[u"lines"_s].toArray();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].toObject()[u"text"_s].toString(), u"Linea A"_s);
        QCOMPARE(lines[1].toObject()[u"text"_s].toString(), u"Linea B"_s);
        QCOMPARE(lines[1].toObject()[u"color"_s].toInt(), 1); // Color2 of the board file
        const QJsonArray fields = shows(u"Industrial"_s)[u"fields"_s].toArray();
        QCOMPARE(fields[0].toObject()[u"name"_s].toString(), u"Piezas"_s);
        QCOMPARE(fields[0].toObject()[u"value"_s].toString(), u"12"_s);
        QCOMPARE(fields[2].toObject()[u"value"_s].toString(), u"85"_s);
        QCOMPARE(shows(u"Contador"_s)[u"light"_s].toString(), u"amber"_s);
        // Kept beside the board's state, for the next start to publish again.
        // (written by the service's own writer, a moment after the publish)
        const auto kept = [this] {
            QFile state(m_dir.filePath(u"boards/.quorvel-state/Alfanumerico.json"_s));
            return state.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(state.readAll())
                                                         .object()[u"shows"_s]
                                                         .toObject()[u"lines"_s]
                                                         .toArray()
                                                   : QJsonArray();
        };
        QTRY_COMPARE(kept(), lines);
    }

    // With Discovery=homeassistant each board is announced as a device whose entities drive the
    // command topics the service takes: each config's command, filled as Home Assistant fills its
    // template, reaches the board, and its state template reads it back from the shows topic.
    // A board that leaves the folder has its configs cleared at the next start.
    void homeAssistantDiscovery() {
        QDir folder(m_dir.filePath(u"ha-boards"_s));
        QVERIFY(folder.mkpath(u"."_s));
        for (const QString& b : {u"Alfanumerico"_s, u"Industrial"_s, u"Contador"_s, u"Reloj"_s}) {
            QFile::remove(folder.filePath(b + u".qvb"_s));
            QVERIFY(
                QFile::copy(m_dir.filePath(u"boards/"_s + b + u".qvb"_s), folder.filePath(b + u".qvb"_s)));
        }
        const QString general = generalFile(u"lineH"_s, u"ha"_s);
        QFile g(general);
        QVERIFY(g.open(QIODevice::Append));
        g.write("Discovery=homeassistant\r\n");
        g.close();
        m_watch->Subscribe(u"homeassistant/#"_s);
        m_watch->Subscribe(u"ha/#"_s);
        auto start = [&] {
            auto* p = new QProcess(this);
            p->start(QStringLiteral(QUORVEL_CLI),
                     {u"serve"_s, u"--folder"_s, folder.path(), u"--general"_s, general});
            p->waitForStarted();
            return p;
        };
        const qsizetype seen = m_seen.size();
        QProcess* service = start();
        QTRY_COMPARE_WITH_TIMEOUT(last(u"ha/service/lineH/online"_s, seen).value_or(QByteArray()),
                                  QByteArray("online"), 15000);
        auto config = [&](const QString& component, const QString& board, const QString& key) {
            const auto p =
                last(u"homeassistant/%1/quorvel_ha_%2/%3/config"_s.arg(component, board, key), seen);
            return p ? QJsonDocument::fromJson(*p).object() : QJsonObject();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!config(u"button"_s, u"Reloj"_s, u"sync_clock"_s).isEmpty(), 10000);
        // Home Assistant's filling of a command template, for the filters these use.
        auto fill = [](const QJsonObject& c, const QString& value, const QString& asJson) {
            return c[u"command_template"_s]
                .toString()
                .replace(u"{{ value | tojson }}"_s, asJson)
                .replace(u"{{ value | int }}"_s, value)
                .replace(u"{{ value }}"_s, value)
                .toUtf8();
        };
        // And of a state template "{{ value_json.a[i].b }}" or "{{ value_json.a }}".
        auto state = [&](const QJsonObject& c) {
            const auto payload = last(c[u"state_topic"_s].toString(), seen);
            if (!payload) return QString();
            QJsonValue v = QJsonDocument::fromJson(*payload).object();
            QString path = c[u"value_template"_s].toString().remove(u"{{ value_json."_s).remove(u" }}"_s);
            for (const QString& part : path.split(u'.')) {
                const qsizetype bracket = part.indexOf(u'[');
                v = v.toObject().value(bracket < 0 ? part : part.left(bracket));
                if (bracket >= 0) v = v.toArray().at(part.mid(bracket + 1).chopped(1).toInt());
            }
            return v.toString();
        };

        const QJsonObject line2 = config(u"text"_s, u"Alfanumerico"_s, u"line2"_s);
        QCOMPARE(line2[u"command_topic"_s].toString(), u"ha/Alfanumerico/set/texts"_s);
        QCOMPARE(line2[u"availability_topic"_s].toString(), u"ha/service/lineH/online"_s);
        qsizetype journal = m_sim.journal().size();
        publish(line2[u"command_topic"_s].toString(), fill(line2, {}, u"\"Hola HA\""_s));
        QTRY_COMPARE_WITH_TIMEOUT(state(line2), u"Hola HA"_s, 20000);
        bool lineSeen = false;
        for (const QJsonObject& e : JournalOf(m_sim, u"Alfanumerico"_s, journal))
            lineSeen =
                lineSeen ||
                QByteArray::fromHex(e[u"hex"_s].toString().remove(u' ').toLatin1()).contains("Hola HA");
        QVERIFY(lineSeen);

        const QJsonObject field = config(u"number"_s, u"Industrial"_s, u"field1"_s);
        QCOMPARE(field[u"name"_s].toString(), u"Piezas"_s);
        QCOMPARE(field[u"max"_s].toInt(), 9999); // CDig1=4
        publish(field[u"command_topic"_s].toString(), fill(field, u"42"_s, {}));
        QTRY_COMPARE_WITH_TIMEOUT(state(field), u"42"_s, 20000);

        const QJsonObject light = config(u"select"_s, u"Contador"_s, u"light"_s);
        publish(light[u"command_topic"_s].toString(), fill(light, u"green"_s, {}));
        QTRY_COMPARE_WITH_TIMEOUT(state(light), u"green"_s, 20000);

        const QJsonObject sync = config(u"button"_s, u"Reloj"_s, u"sync_clock"_s);
        journal = m_sim.journal().size();
        publish(sync[u"command_topic"_s].toString(), sync[u"payload_press"_s].toString().toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(!JournalOf(m_sim, u"Reloj"_s, journal).isEmpty(), 20000);

        // The clock leaves the folder: at the next start its configs are cleared.
        service->terminate();
        QVERIFY(service->waitForFinished(15000));
        QVERIFY(folder.remove(u"Reloj.qvb"_s));
        const qsizetype again = m_seen.size();
        service = start();
        QTRY_VERIFY_WITH_TIMEOUT(
            last(u"homeassistant/button/quorvel_ha_Reloj/sync_clock/config"_s, again) == QByteArray(), 15000);
        QVERIFY(last(u"homeassistant/sensor/quorvel_ha_Alfanumerico/status/config"_s, again).has_value());
        service->terminate();
        QVERIFY(service->waitForFinished(15000));
    }

    // The instance at a glance (retained stats) and each status with a code beside its text and
    // a time with its offset.
    void statsAndCodes() {
        const qsizetype seen = m_seen.size();
        publish(u"plant/Reloj/sync-clock"_s, "{}");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Reloj"_s, seen).isEmpty(), 20000);
        const QJsonObject status = statusSince(u"Reloj"_s, seen);
        QCOMPARE(status[u"code"_s].toString(), u"ok"_s);
        QVERIFY2(QRegularExpression(u"T\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z)$"_s)
                     .match(status[u"time"_s].toString())
                     .hasMatch(),
                 qPrintable(status[u"time"_s].toString()));
        QTRY_VERIFY_WITH_TIMEOUT(last(u"plant/service/line1/stats"_s, seen).has_value(), 5000);
        const QJsonObject stats =
            QJsonDocument::fromJson(*last(u"plant/service/line1/stats"_s, seen)).object();
        QVERIFY(stats[u"boards"_s].toInt() >= 8);
        QVERIFY(stats[u"sendsOk"_s].toDouble() >= 1);
        QVERIFY(stats.contains(u"reconnects"_s) && stats.contains(u"queued"_s));
        // A command's result echoes its id when its send ends.
        const qsizetype withId = m_seen.size();
        publish(u"plant/Reloj/sync-clock"_s, R"({"id": "turno-7"})");
        QTRY_VERIFY_WITH_TIMEOUT(!resultSince(u"Reloj"_s, withId).isEmpty(), 20000);
        QCOMPARE(resultSince(u"Reloj"_s, withId)[u"id"_s].toString(), u"turno-7"_s);
        QCOMPARE(resultSince(u"Reloj"_s, withId)[u"code"_s].toString(), u"ok"_s);
        // A refused command never hides that the device is down: the status keeps its health.
        const qsizetype down = m_seen.size();
        publish(u"plant/Parado/set/counters"_s, "{}");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Parado"_s, down).isEmpty(), 20000);
        QCOMPARE(statusSince(u"Parado"_s, down)[u"code"_s].toString(), u"no-answer"_s);
        const qsizetype refused = m_seen.size();
        publish(u"plant/Parado/set/texts"_s, R"({"lines": ["x"], "id": 12})");
        QTRY_VERIFY_WITH_TIMEOUT(!resultSince(u"Parado"_s, refused).isEmpty(), 20000);
        QCOMPARE(resultSince(u"Parado"_s, refused)[u"id"_s].toInt(), 12);
        QCOMPARE(resultSince(u"Parado"_s, refused)[u"code"_s].toString(), u"refused"_s);
        QVERIFY(last(u"plant/Parado/status"_s).value_or(QByteArray()).contains("no-answer"));
    }

    // Nothing is sent, the command's result says why, and the service keeps running.
    void badInputSendsNothing_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("why");
        QTest::newRow("not JSON") << u"Industrial"_s << u"set/values"_s << QByteArray("Piezas=3")
                                  << u"no es un objeto JSON"_s;
        QTest::newRow("JSON array") << u"Industrial"_s << u"set/values"_s << QByteArray("[1, 2]")
                                    << u"no es un objeto JSON"_s;
        QTest::newRow("unknown field")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"Tornillos": 3}})")
            << u"no tiene el campo Tornillos"_s;
        QTest::newRow("over its digits")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"Paros": 123}})")
            << u"pasa de 2 digitos"_s;
        QTest::newRow("not a number")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"Piezas": "12a"}})")
            << u"valor invalido para Piezas"_s;
        QTest::newRow("one bad of two")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"Piezas": 1, "Paros": 999}})")
            << u"pasa de 2 digitos"_s;
        // What the board would show otherwise, or a request that names nothing, is refused.
        QTest::newRow("negative value")
            << u"Industrial"_s << u"set/values"_s << QByteArray(R"({"values": {"Piezas": -5}})")
            << u"Piezas: el tablero no muestra valores negativos"_s;
        QTest::newRow("counters as text")
            << u"Contador"_s << u"set/counters"_s << QByteArray(R"({"counters": "1"})")
            << u"\"counters\": una lista"_s;
        QTest::newRow("no counters") << u"Contador"_s << u"set/counters"_s
                                     << QByteArray(R"({"counters": []})") << u"\"counters\": una lista"_s;
        QTest::newRow("LED size as text")
            << u"LedDisplay"_s << u"set/led"_s << QByteArray(R"({"lines": ["A"], "size": "20"})")
            << u"8, 14 o 20"_s;
        QTest::newRow("digger what as a number")
            << u"Digger"_s << u"digger/request"_s << QByteArray(R"({"what": 5})") << u"data o count"_s;
        QTest::newRow("no texts on it")
            << u"Industrial"_s << u"set/texts"_s << QByteArray(R"({"lines": ["x"]})") << u"no tiene textos"_s;
        QTest::newRow("too many lines")
            << u"Alfanumerico"_s << u"set/texts"_s << QByteArray(R"({"lines": ["a","b","c","d"]})")
            << u"tiene 3 lineas"_s;
        QTest::newRow("unknown light")
            << u"Contador"_s << u"set/semaphore"_s << QByteArray(R"({"light": "blue"})") << u"luz invalida"_s;
        QTest::newRow("LED size") << u"LedDisplay"_s << u"set/led"_s
                                  << QByteArray(R"({"lines": ["A"], "size": 9})") << u"8, 14 o 20"_s;
        // Control characters would reach the wire raw and be taken for frames of their own.
        QTest::newRow("LED line with a whole frame in it")
            << u"LedDisplay"_s << u"set/led"_s
            << QByteArray(R"({"lines": ["OK\r\u0001\u0002HACKED\u0003\u0004"]})")
            << u"linea 1: caracter de control 0x0D"_s;
        QTest::newRow("text with ESC")
            << u"Alfanumerico"_s << u"set/texts"_s << QByteArray(R"({"lines": ["a", "b\u001bc"]})")
            << u"linea 2: caracter de control 0x1B"_s;
        QTest::newRow("text cell with NUL")
            << u"Alfanumerico"_s << u"set/texts"_s << QByteArray(R"({"lines": [["x\u0000"]]})")
            << u"linea 1: caracter de control 0x00"_s;
        QTest::newRow("text with LF")
            << u"Alfanumerico"_s << u"set/texts"_s << QByteArray(R"({"lines": ["uno\ndos"]})")
            << u"caracter de control 0x0A"_s;
        QTest::newRow("over 64 KiB") << u"Alfanumerico"_s << u"set/texts"_s
                                     << (R"({"lines": [")" + QByteArray(70000, 'x') + R"("]})")
                                     << u"el mensaje pasa de 65536 bytes"_s;
        QTest::newRow("typo in the command")
            << u"Digger"_s << u"set/value"_s << QByteArray(R"({"values": {"1": 1}})")
            << u"comando desconocido: set/value"_s;
        QTest::newRow("no clock") << u"Alfanumerico"_s << u"sync-clock"_s << QByteArray()
                                  << u"no tiene reloj"_s;
        QTest::newRow("unknown board")
            << u"Nadie"_s << u"set/values"_s << QByteArray(R"({"values": {"1": 1}})")
            << u"tablero desconocido: Nadie"_s;
    }

    void badInputSendsNothing() {
        QFETCH(QString, board);
        QFETCH(QString, command);
        QFETCH(QByteArray, payload);
        QFETCH(QString, why);
        const qsizetype seen = m_seen.size();
        const qsizetype journal = m_sim.journal().size();
        publish(u"plant/%1/%2"_s.arg(board, command), payload);
        QTRY_VERIFY_WITH_TIMEOUT(!resultSince(board, seen).isEmpty(), 10000);
        const QString result = resultSince(board, seen)[u"result"_s].toString();
        QVERIFY2(result.contains(why), qPrintable(result));
        QCOMPARE(resultSince(board, seen)[u"code"_s].toString(), u"refused"_s);
        QVERIFY(statusSince(board, seen).isEmpty()); // the board's health is not a refusal's
        QTest::qWait(300);
        QCOMPARE(m_sim.journal().size(), journal);
        QCOMPARE(m_service->state(), QProcess::Running);
    }

    // A board that stops answering shows on its status at the next send.
    void boardThatStopsAnswering() {
        const qsizetype seen = m_seen.size();
        publish(u"plant/Parado/set/semaphore"_s, R"({"light": "red"})");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Parado"_s, seen).isEmpty(), 20000);
        QCOMPARE(statusSince(u"Parado"_s, seen)[u"result"_s].toString(), u"error de conexion"_s);
        QCOMPARE(statusSince(u"Parado"_s, seen)[u"kind"_s].toString(), u"semaphore"_s);
    }

    // A second instance over the same folder finds every board claimed by the first: it runs none,
    // and a command reaches the board once. Its last will says "offline" when it dies.
    void secondInstanceRefused() {
        QProcess* second = startService(u"line2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line2/online"_s).value_or(QByteArray()),
                                  QByteArray("online"), 15000);
        const QString err = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(err.contains(u"Reloj: lo corre otra instancia (line1)"_s), qPrintable(err));
        QVERIFY2(!err.contains(u"Reloj: abierto"_s), qPrintable(err));
        QCOMPARE(last(u"plant/Reloj/claim"_s).value_or(QByteArray()), QByteArray("line1"));

        QCOMPARE(framesForOneCommand(u"plant"_s, "amber"), 1);
        // Killed outright, it cannot say "offline" itself: the broker says it with its last will.
        second->kill();
        QVERIFY(second->waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line2/online"_s).value_or(QByteArray()),
                                  QByteArray("offline"), 10000);
        QCOMPARE(last(u"plant/Reloj/claim"_s).value_or(QByteArray()),
                 QByteArray("line1")); // not touched by line2
    }

    // Two instances started in the same instant: whatever order the broker puts their claims in,
    // one instance runs each board, the claim names it, the other says it left the board to it,
    // and a command reaches the board once. Each round has a prefix of its own.
    void instancesStartedTogether() {
        m_watch->Subscribe(u"race/#"_s);
        for (int round = 0; round < 6; ++round) {
            const QString prefix = u"race/r%1"_s.arg(round);
            QProcess* b = startService(u"lineB"_s, prefix);
            QProcess* a = startService(u"lineA"_s, prefix);
            for (const QString& id : {u"lineA"_s, u"lineB"_s})
                QTRY_COMPARE_WITH_TIMEOUT(
                    last(prefix + u"/service/"_s + id + u"/online"_s).value_or(QByteArray()),
                    QByteArray("online"), 15000);
            const QString where = u"round %1"_s.arg(round);
            // One of them runs the board, and the claim settles on it: lineA (the smaller ClientId)
            // when both found the board unclaimed, lineB when its claim was already retained as
            // lineA started (a slow machine), which refuses lineA as any later instance is refused.
            const QString claim = prefix + u"/Contador/claim"_s;
            QByteArray owner;
            QTRY_VERIFY_WITH_TIMEOUT(!(owner = last(claim).value_or(QByteArray())).isEmpty(), 15000);
            QTest::qWait(1000);
            owner = last(claim).value_or(QByteArray());
            QVERIFY2(owner == "lineA" || owner == "lineB",
                     qPrintable(where + u": "_s + QString::fromUtf8(owner)));
            QVERIFY2(framesForOneCommand(prefix, "red") == 1, qPrintable(where));
            QCOMPARE(last(claim).value_or(QByteArray()), owner); // settled: nothing undid it
            for (QProcess* p : {a, b}) {
                p->terminate();
                QVERIFY(p->waitForFinished(15000));
            }
            // The other one says it left the board to the owner.
            QProcess* other = owner == "lineA" ? b : a;
            const QString log = QString::fromUtf8(other->readAllStandardError());
            const QString name = QString::fromUtf8(owner);
            QVERIFY2(log.contains(u"Contador: lo corre otra instancia (%1)"_s.arg(name)) ||
                         log.contains(u"Contador: tambien lo reclama %1, que lo corre: se deja"_s.arg(name)),
                     qPrintable(where + u"\n"_s + log));
        }
    }

    // Two processes with one ClientId would throw each other off the broker at every connection
    // and both drive every board: one of them stops, says why and ends with status 3; the other
    // goes on, alone, and a command reaches its board once.
    void sameClientIdRunsOnce() {
        QProcess* first = m_service;
        QProcess* second = startService(u"line1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning, 30000);
        QProcess* gone = first->state() == QProcess::NotRunning ? first : second;
        QProcess* stays = gone == first ? second : first;
        QCOMPARE(gone->exitStatus(), QProcess::NormalExit);
        QCOMPARE(gone->exitCode(), 3);
        const QString err = QString::fromUtf8(gone->readAllStandardError());
        QVERIFY2(err.contains(u"otra instancia corre con el ClientId line1: esta se detiene"_s),
                 qPrintable(err));
        m_service = stays;
        QTest::qWait(5000); // long past the 2 s between reconnections: nobody throws it off now
        QCOMPARE(stays->state(), QProcess::Running);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s).value_or(QByteArray()),
                                  QByteArray("online"), 10000);
        QCOMPARE(last(u"plant/Reloj/claim"_s).value_or(QByteArray()), QByteArray("line1"));
        QCOMPARE(framesForOneCommand(u"plant"_s, "green"), 1);
    }

    // Settings that cannot work are refused at the start, with the reason, before anything is
    // sent: a listener where the broker would be records what reaches it, and nothing does.
    void refusedSettings_data() {
        QTest::addColumn<QString>("mqtt");
        QTest::addColumn<QString>("why");
        QTest::newRow("TLS, CaFile not there")
            << u"TLS=1\r\nCaFile=/nonexistent/ca.pem\r\nUser=u\r\n"_s << u"CaFile: no se puede leer"_s;
        QTest::newRow("TLS, a certificate without its key")
            << u"TLS=1\r\nCertFile=%1\r\nUser=u\r\n"_s << u"CertFile y KeyFile van juntos"_s;
        QTest::newRow("client certificate without TLS")
            << u"CertFile=%1\r\nKeyFile=%1\r\n"_s << u"piden TLS=1"_s;
        QTest::newRow("ClientId with +") << u"ClientId=linea+1\r\n"_s << u"ClientId invalido"_s;
        QTest::newRow("empty ClientId") << u"ClientId=\r\n"_s << u"ClientId invalido"_s;
        QTest::newRow("Prefix with #") << u"Prefix=planta/#\r\n"_s << u"Prefix invalido"_s;
    }
    void refusedSettings() {
        QFETCH(QString, mqtt);
        QFETCH(QString, why);
        QTcpServer listener; // where the broker would be
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&listener, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = listener.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, this, [&received, s] { received += s->readAll(); });
        });
        QTemporaryDir dir;
        QVERIFY(QFile::copy(m_dir.filePath(u"boards/Contador.qvb"_s), dir.filePath(u"Contador.qvb"_s)));
        const QString cert = dir.filePath(u"client.pem"_s);
        QFile(cert).open(QIODevice::WriteOnly);
        QFile g(dir.filePath(u"ConfigGeneral.qvb"_s));
        QVERIFY(g.open(QIODevice::WriteOnly));
        QString text = u"[MQTT]\r\nHost=127.0.0.1\r\nPort=%1\r\n"_s.arg(listener.serverPort());
        for (const QString& key : {u"ClientId=prueba\r\n"_s, u"Prefix=plant\r\n"_s})
            if (!mqtt.contains(key.section(u'=', 0, 0) + u'=')) text += key;
        g.write((text + (mqtt.contains(u"%1"_s) ? mqtt.arg(cert) : mqtt)).toLatin1());
        g.close();
        QProcess p;
        p.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, dir.path()});
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(why), qPrintable(err));
        QTest::qWait(100);
        QCOMPARE(received, QByteArray());
    }

    // A board whose name cannot stand in a topic is left closed with a log line; the others run,
    // and the connection is not taken for lost.
    void boardNameThatIsNoTopic() {
        QTemporaryDir dir;
        for (const QString& name : {u"Linea+1"_s, u"Linea#2"_s, u"Bueno"_s})
            QVERIFY(QFile::copy(m_dir.filePath(u"boards/Contador.qvb"_s), dir.filePath(name + u".qvb"_s)));
        QProcess p;
        p.start(QStringLiteral(QUORVEL_CLI),
                {u"serve"_s, u"--folder"_s, dir.path(), u"--general"_s, generalFile(u"nombres"_s)});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("Bueno: abierto"), 15000);
        QVERIFY2(err.contains("Linea+1: el nombre no puede ir en un tema MQTT"), err.constData());
        QVERIFY2(err.contains("Linea#2: el nombre no puede ir en un tema MQTT"), err.constData());
        QTest::qWait(2500); // a reconnection would come every 2 s
        err += p.readAllStandardError();
        QVERIFY2(!err.contains("<4>broker 127.0.0.1"), err.constData()); // never taken for lost
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    }

    // A broker that takes TLS and a login only: the service checks the broker's certificate
    // against its CaFile and logs in with the password from its file; the password is in no log.
    // A password file that others may read is refused before anything is opened.
    void tlsAndPassword() {
        QTemporaryDir tls;
        auto run = [&](const QString& program, const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(tls.path());
            p.start(program, args);
            return p.waitForFinished(30000) && p.exitCode() == 0;
        };
        QFile ext(tls.filePath(u"ext.cnf"_s));
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        QVERIFY(run(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s,
                                   u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s,
                                   u"-subj"_s, u"/CN=Planta CA"_s}));
        QVERIFY(
            run(u"openssl"_s, {u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                               u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s, u"/CN=127.0.0.1"_s}));
        QVERIFY(run(u"openssl"_s, {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s,
                                   u"-CAkey"_s, u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s,
                                   u"-days"_s, u"2"_s, u"-extfile"_s, u"ext.cnf"_s}));
        const QString secret = u"s3cr3t-Planta"_s;
        QVERIFY(run(u"mosquitto_passwd"_s, {u"-b"_s, u"-c"_s, u"passwd"_s, u"tablero"_s, secret}));
        const quint16 port = FreePort(SOCK_STREAM);
        QFile conf(tls.filePath(u"secure.conf"_s));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(u"user root\nlistener %1 127.0.0.1\ncafile %2/ca.pem\ncertfile %2/server.pem\nkeyfile "
                   u"%2/server.key\n"
                   "allow_anonymous false\npassword_file %2/passwd\n"_s.arg(port)
                       .arg(tls.path())
                       .toLatin1());
        conf.close();
        QProcess broker;
        broker.start(QStandardPaths::findExecutable(u"mosquitto"_s, {u"/usr/sbin"_s, u"/usr/bin"_s}),
                     {u"-c"_s, conf.fileName()});
        QVERIFY(broker.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     QTcpSocket s;
                                     s.connectToHost(QHostAddress::LocalHost, port);
                                     return s.waitForConnected(200);
                                 }()),
                                 10000);

        const QString folder = tls.filePath(u"boards"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(m_dir.filePath(u"boards/Contador.qvb"_s), folder + u"/Seguro.qvb"_s));
        QFile password(tls.filePath(u"mqtt-password"_s));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write(secret.toUtf8() + "\n");
        password.close();
        const QString general = folder + u"/ConfigGeneral.qvb"_s;
        QFile g(general);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(u"[MQTT]\r\nHost=127.0.0.1\r\nPort=%1\r\nTLS=1\r\nCaFile=%2/"
                u"ca.pem\r\nClientId=seguro\r\nUser=tablero\r\n"
                "PasswordFile=%2/mqtt-password\r\nPrefix=plant\r\n"_s.arg(port)
                    .arg(tls.path())
                    .toLatin1());
        g.close();

        // Readable by others: refused, and the password is not said.
        QVERIFY(password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther));
        QProcess refused;
        refused.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, folder});
        QVERIFY(refused.waitForFinished(10000));
        QCOMPARE(refused.exitCode(), 1);
        const QByteArray why = refused.readAllStandardError();
        QVERIFY2(why.contains("chmod 600") && !why.contains(secret.toUtf8()), why.constData());

        QVERIFY(password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QProcess service;
        service.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, folder});
        QVERIFY(service.waitForStarted());
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += service.readAllStandardError()).contains("Seguro: abierto"), 15000);

        MqttConnection c;
        c.port = port;
        c.tls = true;
        c.caFile = tls.filePath(u"ca.pem"_s);
        c.clientId = u"secure-watcher"_s;
        c.user = u"tablero"_s;
        c.password = secret;
        MqttClient client(c);
        QByteArray status;
        connect(&client, &MqttClient::connected, this, [&] { client.Subscribe(u"plant/Seguro/status"_s); });
        connect(&client, &MqttClient::message, this,
                [&](const QString&, const QByteArray& p, bool) { status = p; });
        client.Start();
        QTRY_VERIFY_WITH_TIMEOUT(client.Connected(), 10000);
        const qsizetype journal = m_sim.journal().size();
        QVERIFY(client.Publish(u"plant/Seguro/set/semaphore"_s, R"({"light": "amber"})"));
        QTRY_VERIFY_WITH_TIMEOUT(status.contains("\"result\":\"ok\""), 15000);
        QCOMPARE(JournalOf(m_sim, u"Contador"_s, journal).size(), 1); // the board behind "Seguro"
        client.Finish();
        service.terminate();
        QVERIFY(service.waitForFinished(10000));
        err += service.readAllStandardError();
        QVERIFY2(!err.contains(secret.toUtf8()), "the password reached the log");
        broker.terminate();
        broker.waitForFinished(5000);
    }

    // A process with a thousand boards has descriptors past what select() can watch (each link
    // worker's event loop holds some): the client's own socket then comes past that limit and must
    // still be served.
    void clientPastTheDescriptorLimit() {
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &limit) == 0);
        if (limit.rlim_cur < 2048) {
            limit.rlim_cur = qMin<rlim_t>(limit.rlim_max, 4096);
            QVERIFY(setrlimit(RLIMIT_NOFILE, &limit) == 0);
        }
        QList<int> held;
        while (held.size() < 1100) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            held << fd;
        }
        {
            MqttConnection c;
            c.port = m_port;
            c.clientId = u"wide"_s;
            MqttClient client(c);
            QByteArray echo;
            connect(&client, &MqttClient::connected, this, [&] { client.Subscribe(u"wide/echo"_s); });
            connect(&client, &MqttClient::message, this,
                    [&](const QString&, const QByteArray& p, bool) { echo = p; });
            client.Start();
            QTRY_VERIFY_WITH_TIMEOUT(client.Connected(), 10000);
            QTest::qWait(200); // subscribed
            QVERIFY(client.Publish(u"wide/echo"_s, "past 1024"));
            QTRY_COMPARE_WITH_TIMEOUT(echo, QByteArray("past 1024"), 10000);
            client.Finish();
        }
        for (const int fd : std::as_const(held))
            ::close(fd);
    }

    // A burst of statuses goes to the broker at once: the client does not stop at twenty
    // unacknowledged publications (the library's default) to wait for the broker's answers. The
    // broker here accepts the connection and never acknowledges anything.
    void publicationsGoOutWithoutWaitingForAcknowledgements() {
        std::atomic<int> publishes{0};
        LoopPeer broker([&publishes](int fd, LoopPeer&) {
            QByteArray in;
            bool connected = false;
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, 3000) > 0) {
                char buf[4096];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) return;
                in.append(buf, n);
                // Whole packets: a type byte, the remaining length (7 bits a byte), the rest.
                for (;;) {
                    int length = 0, shift = 0, at = 1;
                    while (at < in.size() && (in[at] & 0x80)) {
                        length |= (in[at] & 0x7F) << shift;
                        shift += 7, ++at;
                    }
                    if (at >= in.size()) break;
                    length |= (in[at] & 0x7F) << shift;
                    if (in.size() < at + 1 + length) break;
                    const int type = (static_cast<unsigned char>(in[0]) >> 4);
                    if (type == 1 && !connected) { // CONNECT: accepted
                        LoopPeer::send(fd, QByteArray("\x20\x02\x00\x00", 4));
                        connected = true;
                    } else if (type == 3) {
                        ++publishes;
                    }
                    in.remove(0, at + 1 + length);
                }
            }
        });
        MqttConnection c;
        c.port = broker.port;
        c.clientId = u"window"_s;
        MqttClient client(c);
        client.Start();
        QTRY_VERIFY_WITH_TIMEOUT(client.Connected(), 10000);
        for (int i = 0; i < 100; ++i)
            QVERIFY(client.Publish(u"plant/B%1/status"_s.arg(i), "{}"));
        QTRY_COMPARE_WITH_TIMEOUT(publishes.load(), 100, 5000);
        client.Finish(200);
    }

    // Two boards on one serial port share the port's link worker: text sends that arrive together
    // (each three frames two seconds apart) reach the line one after the other, never interleaved.
    // A port that does not open shows on the status.
    void boardsSharingASerialPort() {
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair pty;
        QVERIFY(pty.start());
        SimBoardSpec spec;
        spec.name = u"Linea serie"_s;
        spec.serial = pty.b;
        QVERIFY2(m_sim.add(spec), qPrintable(m_sim.error));
        const QString folder = m_dir.filePath(u"serial"_s);
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : {u"TextosA"_s, u"TextosB"_s}) {
            const QString file = folder + u'/' + name + u".qvb"_s;
            QVERIFY(QFile::copy(m_dir.filePath(u"boards/Alfanumerico.qvb"_s), file));
            IniFile ini(file);
            ini.writeInteger(u"COMM"_s, u"Interfase"_s, 0);
            ini.writeInteger(u"COMM"_s, u"puerto"_s, 2); // COM3
            ini.writeInteger(u"COMM"_s, u"bps"_s, 2);
            ini.save();
        }
        const QString general = folder + u"/ConfigGeneral.qvb"_s;
        QFile g(general);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(
            u"[MQTT]\r\nHost=127.0.0.1\r\nPort=%1\r\nClientId=serie\r\nPrefix=plant\r\n[SERIAL]\r\nCOM3=%2\r\n"_s
                .arg(m_port)
                .arg(pty.a)
                .toLatin1());
        g.close();
        QProcess service;
        service.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, folder});
        QVERIFY(service.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/serie/online"_s).value_or(QByteArray()),
                                  QByteArray("online"), 15000);

        const qsizetype seen = m_seen.size();
        const qsizetype journal = m_sim.journal().size();
        publish(u"plant/TextosA/set/texts"_s, R"({"lines": ["A uno", "A dos", "A tres"]})");
        publish(u"plant/TextosB/set/texts"_s, R"({"lines": ["B uno", "B dos", "B tres"]})");
        QTRY_VERIFY_WITH_TIMEOUT(
            !statusSince(u"TextosA"_s, seen).isEmpty() && !statusSince(u"TextosB"_s, seen).isEmpty(), 30000);
        QCOMPARE(statusSince(u"TextosA"_s, seen)[u"result"_s].toString(), u"ok"_s);
        QCOMPARE(statusSince(u"TextosB"_s, seen)[u"result"_s].toString(), u"ok"_s);
        QFile a(folder + u"/a.txt"_s), b(folder + u"/b.txt"_s);
        QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
        a.write("A uno\r\nA dos\r\nA tres\r\n");
        b.write("B uno\r\nB dos\r\nB tres\r\n");
        a.close();
        b.close();
        const QStringList expected =
            CliFrames({u"texts"_s, u"--board"_s, folder + u"/TextosA.qvb"_s, u"--texts"_s, a.fileName()}) +
            CliFrames({u"texts"_s, u"--board"_s, folder + u"/TextosB.qvb"_s, u"--texts"_s, b.fileName()});
        QCOMPARE(expected.size(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(JournalOf(m_sim, u"Linea serie"_s, journal).size(), 6, 5000);
        QCOMPARE(hexOf(JournalOf(m_sim, u"Linea serie"_s, journal)), expected);
        for (const QJsonObject& e : JournalOf(m_sim, u"Linea serie"_s, journal))
            QCOMPARE(e[u"via"_s].toString(), u"serial"_s);

        // The adapter is pulled: the port does not open, and the status says so instead of "ok".
        pty.stop();
        const qsizetype pulled = m_seen.size();
        publish(u"plant/TextosA/set/texts"_s, R"({"lines": ["Nadie"]})");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"TextosA"_s, pulled).isEmpty(), 20000);
        QCOMPARE(statusSince(u"TextosA"_s, pulled)[u"result"_s].toString(), u"error puerto ocupado COM3"_s);
        service.terminate();
        QVERIFY(service.waitForFinished(10000));
    }

    // With no broker the boards run on their own: a numeric board reading its values file on its
    // timer sends what the file holds, as `quorvel frame` builds it from that file.
    void valuesFileReadOnItsTimer() {
        const QString folder = m_dir.filePath(u"auto"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString board = folder + u"/Linea.qvb"_s;
        QVERIFY(QFile::copy(m_dir.filePath(u"boards/Industrial.qvb"_s), board));
        IniFile ini(board);
        ini.writeString(u"NUMENT"_s, u"NumUsrFile"_s, u"valores.txt"_s);
        ini.writeInteger(u"NUMENT"_s, u"NumAutoRead"_s, 1);
        ini.writeInteger(u"NUMENT"_s, u"NumTmrAutoRd"_s, 60000);
        ini.writeString(u"NUMENT"_s, u"NumHoraIni"_s, u"00:00:00"_s);
        ini.writeString(u"NUMENT"_s, u"NumFechaIni"_s, u"01/01/2020"_s);
        ini.save();
        QFile values(folder + u"/valores.txt"_s);
        QVERIFY(values.open(QIODevice::WriteOnly));
        values.write("4321\r\n12\r\n7\r\n\r\n");
        values.close();
        const QStringList expected =
            CliFrames({u"numbers"_s, u"--board"_s, board, u"--values"_s, values.fileName()});
        QVERIFY(!expected.isEmpty());

        const qsizetype journal = m_sim.journal().size();
        QProcess p;
        p.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, folder});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!JournalOf(m_sim, u"Industrial"_s, journal).isEmpty(), 10000);
        QCOMPARE(hexOf(JournalOf(m_sim, u"Industrial"_s, journal)), expected);
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(p.readAllStandardError().contains("<6>sin broker MQTT"),
                 "the service says it runs without a broker");
    }

    // The daily synchronisation as the desktop runs it: a search, then the time to every device
    // found, each device's log beside the boards, and the day recorded in the general settings.
    void dailySynchronisation() {
        const quint16 udp = FreePort(SOCK_STREAM);
        SimBoardSpec spec;
        spec.name = u"S2"_s;
        spec.address = QHostAddress(u"127.0.22.2"_s);
        spec.udpPort = udp;
        spec.mac = u"00204A160002"_s;
        QVERIFY2(m_sim.add(spec), qPrintable(m_sim.error));
        QVERIFY2(m_sim.broadcast(udp), qPrintable(m_sim.error));
        const QString folder = m_dir.filePath(u"sync"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(m_dir.filePath(u"boards/Alarmas.qvb"_s), folder + u"/Sincro.qvb"_s));
        const QString general = folder + u"/ConfigGeneral.qvb"_s;
        QFile g(general);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(
            u"[RELOJ]\r\nAutoSync=1\r\nSyncDone=1\r\nSyncDate=%1\r\n[RED]\r\nBroadcast=127.0.0.1\r\nPuerto=%2\r\n"_s
                .arg(QDate::currentDate().addDays(-1).toString(u"dd/MM/yyyy"_s))
                .arg(udp)
                .toLatin1());
        g.close();
        const qsizetype journal = m_sim.journal().size();
        QProcess p;
        p.start(QStringLiteral(QUORVEL_CLI),
                {u"serve"_s, u"--folder"_s, folder, u"--first-sync-check"_s, u"0"_s});
        QVERIFY(p.waitForStarted());
        auto deviceLog = [&] {
            QFile f(folder + u"/127.0.22.2"_s);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(deviceLog().startsWith("hora-fecha sincronizados "), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(IniFile(general).readString(u"RELOJ"_s, u"SyncDate"_s, {}),
                                  QDate::currentDate().toString(u"dd/MM/yyyy"_s), 5000);
        QVERIFY(IniFile(general).readBool(u"RELOJ"_s, u"SyncDone"_s, false));
        QStringList kinds; // the search answered by the network module, then the time over TCP
        for (const QJsonObject& e : JournalOf(m_sim, u"S2"_s, journal))
            kinds << e[u"kind"_s].toString();
        QVERIFY2(kinds.contains(u"search"_s) && kinds.contains(u"time"_s), qPrintable(kinds.join(u' ')));
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
    }

    // The broker goes away and comes back (without what it retained): the service connects again,
    // says it is online, claims its boards again, and takes commands as before.
    void brokerRestarted() {
        const QString program = m_broker.program();
        const QStringList args = m_broker.arguments();
        m_broker.terminate();
        QVERIFY(m_broker.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_watch->Connected(), 5000);
        // What comes after the broker is back counts, however the watcher's reconnection and the
        // service's are ordered: the service may be back first, and its retained messages then
        // reach the watcher in the same turn of the loop as the watcher's own connection.
        const qsizetype seen = m_seen.size();
        QTest::qWait(1000);
        m_broker.start(program, args);
        QVERIFY(m_broker.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_watch->Connected(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s, seen).value_or(QByteArray()),
                                  QByteArray("online"), 15000);
        QCOMPARE(last(u"plant/Reloj/claim"_s, seen).value_or(QByteArray()), QByteArray("line1"));
        const qsizetype journal = m_sim.journal().size();
        const qsizetype before = m_seen.size();
        publish(u"plant/Contador/set/semaphore"_s, R"({"light": "off"})");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Contador"_s, before).isEmpty(), 15000);
        QCOMPARE(statusSince(u"Contador"_s, before)[u"result"_s].toString(), u"ok"_s);
        QCOMPARE(JournalOf(m_sim, u"Contador"_s, journal).size(), 1);
        QCOMPARE(m_service->state(), QProcess::Running);
    }

    // Under a service manager: "READY=1" once it runs, "WATCHDOG=1" from its event loop as often
    // as asked, SIGHUP reloads the folder (the process lives on, the reload is logged, ready
    // again), SIGTERM says "STOPPING=1".
    void serviceManagerNotifications() {
        const QByteArray path = QFile::encodeName(m_dir.filePath(u"notify.sock"_s));
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        QVERIFY(fd >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
        QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0);
        QStringList got;
        auto drain = [&] {
            char buf[512];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof(buf), 0)) > 0)
                got << QString::fromUtf8(buf, n);
            return got;
        };
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"NOTIFY_SOCKET"_s, QString::fromUtf8(path));
        env.insert(u"WATCHDOG_USEC"_s, u"200000"_s);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUORVEL_CLI), {u"serve"_s, u"--folder"_s, m_dir.filePath(u"boards"_s),
                                              u"--general"_s, generalFile(u"notified"_s)});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(drain().contains(u"READY=1"_s), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(drain().count(u"WATCHDOG=1"_s) >= 3, 5000);
        got.clear();
        ::kill(static_cast<pid_t>(p.processId()), SIGHUP);
        QTRY_VERIFY_WITH_TIMEOUT(drain().contains(u"READY=1"_s), 15000);
        QVERIFY(got.indexOf(u"RELOADING=1"_s) >= 0 &&
                got.indexOf(u"RELOADING=1"_s) < got.indexOf(u"READY=1"_s));
        QCOMPARE(p.state(), QProcess::Running);
        got.clear();
        QTRY_VERIFY_WITH_TIMEOUT(drain().count(u"WATCHDOG=1"_s) >= 2, 5000); // still alive
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(drain().contains(u"STOPPING=1"_s), 5000);
        QVERIFY(p.readAllStandardError().contains("SIGHUP"));
        ::close(fd);
    }

    // A client that publishes the same bad message in a loop: every one is answered, the log
    // says it a few times and then how many more.
    void repeatedWarningsAreRateLimited() {
        m_service->readAllStandardError();
        const qsizetype seen = m_seen.size();
        for (int i = 0; i < 200; ++i)
            publish(u"plant/Industrial/set/values"_s, R"({"values": {"Tornillos": 3}})");
        QTRY_VERIFY_WITH_TIMEOUT(
            std::count_if(m_seen.cbegin() + seen, m_seen.cend(),
                          [](const Message& m) { return m.topic == u"plant/Industrial/result"_s; }) >= 200,
            20000);
        QTest::qWait(200);
        const QByteArray log = m_service->readAllStandardError();
        QVERIFY2(log.count("no tiene el campo Tornillos") <= 3, log.constData());
        QVERIFY(log.count("no tiene el campo Tornillos") >= 1);
    }

    // A command published while the service is down waits at the broker (a persistent session,
    // QoS 1) and is carried out once the service is back and runs its boards.
    void commandWhileDownIsKept() {
        ::kill(static_cast<pid_t>(m_service->processId()), SIGTERM);
        QVERIFY(m_service->waitForFinished(10000));
        delete m_service;
        const qsizetype journal = m_sim.journal().size();
        const qsizetype seen = m_seen.size();
        publish(u"plant/Reloj/sync-clock"_s, "{}");
        QTest::qWait(300);
        QVERIFY(JournalOf(m_sim, u"Reloj"_s, journal).isEmpty());
        m_service = startService(u"line1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Reloj"_s, seen).isEmpty(), 20000);
        QCOMPARE(statusSince(u"Reloj"_s, seen)[u"result"_s].toString(), u"ok"_s);
        QVERIFY(!JournalOf(m_sim, u"Reloj"_s, journal).isEmpty());
        // One connection, said once.
        QCOMPARE(m_service->readAllStandardError().count("conectado al broker"), 1);
    }

    // The last inputs survive a crash: killed (SIGKILL) and started again, a partial update
    // goes out over the values given before, not over defaults.
    void inputsSurviveACrash() {
        const qsizetype seen = m_seen.size();
        publish(u"plant/Industrial/set/values"_s,
                R"({"values": {"Piezas": 135, "Scrap": 5, "3": 77, "4": 9}})");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Industrial"_s, seen).isEmpty(), 20000);
        QCOMPARE(statusSince(u"Industrial"_s, seen)[u"result"_s].toString(), u"ok"_s);

        ::kill(static_cast<pid_t>(m_service->processId()), SIGKILL);
        QVERIFY(m_service->waitForFinished(5000));
        delete m_service;
        const qsizetype again = m_seen.size();
        m_service = startService(u"line1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s, again).value_or(QByteArray()),
                                  QByteArray("online"), 15000);

        const qsizetype journal = m_sim.journal().size();
        const qsizetype after = m_seen.size();
        publish(u"plant/Industrial/set/values"_s, R"({"values": {"Scrap": 6}})");
        QTRY_VERIFY_WITH_TIMEOUT(!statusSince(u"Industrial"_s, after).isEmpty(), 20000);
        QCOMPARE(statusSince(u"Industrial"_s, after)[u"result"_s].toString(), u"ok"_s);
        QFile values(m_dir.filePath(u"kept.txt"_s));
        QVERIFY(values.open(QIODevice::WriteOnly));
        values.write("135\r\n6\r\n77\r\n9\r\n");
        values.close();
        const QStringList expected =
            CliFrames({u"numbers"_s, u"--board"_s, m_dir.filePath(u"boards/Industrial.qvb"_s), u"--values"_s,
                       values.fileName()});
        QTRY_COMPARE_WITH_TIMEOUT(hexOf(JournalOf(m_sim, u"Industrial"_s, journal)), expected, 10000);
    }

    // SIGTERM while a text board is between its frames: the service ends at the pause, every frame
    // that reached the board is whole, the claims are given up and the service says "offline".
    // Started again, it takes the boards back.
    // While commands keep coming, what their sends said is published after them; a stop in the
    // middle of such a stream still says it. Every send that reached the board has its result, and
    // every result is of a send that reached it: as many "ok" results as sends at the board.
    void resultsOfAStreamCutByAStop() {
        const qsizetype journal = m_sim.journal().size();
        const qsizetype seen = m_seen.size();
        publish(u"plant/Industrial/set/values"_s, R"({"values": {"Piezas": 1}})");
        QTRY_VERIFY_WITH_TIMEOUT(!resultSince(u"Industrial"_s, seen).isEmpty(), 20000);
        QTest::qWait(300);
        const qsizetype framesPerSend = JournalOf(m_sim, u"Industrial"_s, journal).size();
        QVERIFY(framesPerSend > 0);

        const qsizetype stream = m_seen.size();
        const qsizetype streamJournal = m_sim.journal().size();
        QElapsedTimer t;
        t.start();
        bool stopped = false;
        for (int n = 2; t.elapsed() < 400; ++n) {
            publish(u"plant/Industrial/set/values"_s, u"{\"values\": {\"Piezas\": %1}}"_s.arg(n).toLatin1());
            if (!stopped && t.elapsed() >= 200) {
                ::kill(static_cast<pid_t>(m_service->processId()), SIGTERM);
                stopped = true;
            }
            QTest::qWait(1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_service->state(), QProcess::NotRunning, 5000); // ended in the stream
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s, stream).value_or(QByteArray()),
                                  QByteArray("offline"), 5000);
        QTest::qWait(300);
        const qsizetype sends = JournalOf(m_sim, u"Industrial"_s, streamJournal).size() / framesPerSend;
        qsizetype ok = 0;
        for (qsizetype i = stream; i < m_seen.size(); ++i)
            if (m_seen[i].topic == "plant/Industrial/result"_L1 &&
                QJsonDocument::fromJson(m_seen[i].payload).object()[u"code"_s].toString() == "ok"_L1)
                ++ok;
        // A send under way at the stop is said cut ("interrumpido"), whether or not its frame
        // had gone out whole.
        const bool cutOne = statusSince(u"Industrial"_s, stream)[u"cut"_s].toString() == "numbers"_L1;

        restartService(u"Industrial"_s);

        QVERIFY2(sends > 1, "the stream sent too little to tell");
        QVERIFY2(ok == sends || (cutOne && ok == sends - 1),
                 qPrintable(u"%1 ok results, %2 sends at the board"_s.arg(ok).arg(sends)));
    }

    void sigtermBetweenFrames() {
        const QString file = m_dir.filePath(u"boards/Alfanumerico.qvb"_s);
        const qsizetype journal = m_sim.journal().size();
        publish(u"plant/Alfanumerico/set/texts"_s, R"({"lines": ["Uno", "Dos", "Tres"]})");
        QTRY_VERIFY_WITH_TIMEOUT(!JournalOf(m_sim, u"Alfanumerico"_s, journal).isEmpty(), 10000);
        const qsizetype seen = m_seen.size();
        QElapsedTimer t;
        t.start();
        ::kill(static_cast<pid_t>(m_service->processId()), SIGTERM);
        QVERIFY(m_service->waitForFinished(5000));
        QVERIFY2(t.elapsed() < 2000, "the service waited for the send to end instead of ending at its pause");
        QCOMPARE(m_service->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_service->exitCode(), 0);

        QTest::qWait(300);
        const QStringList got = hexOf(JournalOf(m_sim, u"Alfanumerico"_s, journal));
        QFile texts(m_dir.filePath(u"sig.txt"_s));
        QVERIFY(texts.open(QIODevice::WriteOnly));
        texts.write("Uno\r\nDos\r\nTres\r\n");
        texts.close();
        const QStringList all = CliFrames({u"texts"_s, u"--board"_s, file, u"--texts"_s, texts.fileName()});
        QVERIFY2(got.size() < all.size(), "the whole send went out");
        QCOMPARE(got, all.mid(0, got.size())); // whole frames only, in order
        QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/service/line1/online"_s, seen).value_or(QByteArray()),
                                  QByteArray("offline"), 5000);
        // The send cut short says so; it never reads as done.
        const QJsonObject status = statusSince(u"Alfanumerico"_s, seen);
        QCOMPARE(status[u"result"_s].toString(), u"interrumpido"_s);
        QCOMPARE(status[u"cut"_s].toString(), u"texts"_s);
        for (const QString& board : m_boards.keys() + QStringList{u"Parado"_s}) // every claim given up
            QTRY_COMPARE_WITH_TIMEOUT(last(u"plant/"_s + board + u"/claim"_s, seen).value_or(QByteArray("x")),
                                      QByteArray(), 5000);

        restartService(u"Alfanumerico"_s);
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
