// The real quorvel-pro under Xvfb against the demo's virtual boards: it opens a board file of
// every kind, runs the send commands of its tool bar, menu and board windows as an operator
// would click them (typing into the LED editor and turning its brightness too), and searches the
// network. Each virtual board must have decoded, frame for
// frame and byte for byte, what the command line's dry run says those commands write for the
// same board files; clock frames, built at the moment they go out, may differ in their bytes only. The
// search must have found every virtual device at its address.
#include "DemoBoards.h"
#include "FreePort.h"
#include "ProgramEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const quint16 kUdpPort = FreePort();

struct Step {
    QString board, command, kind;
    QStringList inputs;
};
} // namespace

class TestDesktopSends : public QObject {
    Q_OBJECT

    static QString cli(const QStringList& args, int* code) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QUORVEL_CLI), args);
        p.waitForFinished(60000);
        *code = p.exitCode();
        return QString::fromUtf8(p.readAll());
    }

private slots:
    void sendsAndSearch() {
        if (QStandardPaths::findExecutable(u"xvfb-run"_s).isEmpty()) QSKIP("xvfb-run is not installed");
        QTemporaryDir dir;
        // A copy of the program keeps its settings and logs beside itself, in the test's folder.
        const QString program = dir.filePath(u"quorvel-pro"_s);
        QVERIFY(QFile::copy(QStringLiteral(QUORVEL_PRO), program));
        SimRunner sim;
        QString error;
        const QMap<QString, VirtualBoard*> boards =
            StartDemoBoards(sim, dir.path(), u"127.0.12"_s, &error, kUdpPort);
        QVERIFY2(!boards.isEmpty(), qPrintable(error));
        QVERIFY(sim.broadcast(kUdpPort));
        auto write = [&dir](const char* name, const QByteArray& body) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            return f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
        };
        QVERIFY(write("ConfigGeneral.qvb", "[RED]\r\nBroadcast=127.255.255.255\r\nPuerto=" +
                                               QByteArray::number(kUdpPort) + "\r\n"));
        QVERIFY(write("empty-line.txt", "\r\n"));
        QVERIFY(write("welcome.txt", "Bienvenidos\r\n"));

        const QList<Step> steps = {
            {u"Reloj"_s, u"actEnviaHora"_s, u"time"_s, {}},
            {u"Multiregion"_s, u"actEnviaHora"_s, u"time-multi"_s, {}},
            {u"Alarmas"_s, u"actEnviaAlarmas"_s, u"alarms"_s, {}},
            {u"Industrial"_s, u"actEnviaNum"_s, u"numbers"_s, {}},
            {u"Alfanumerico"_s, u"actEnviaTextos"_s, u"texts"_s, {}},
            {u"Contador"_s, u"actEnviaCntdr"_s, u"counters"_s, {}},
            {u"Contador"_s, u"tbRjo"_s, u"semaphore"_s, {u"--light"_s, u"1"_s}},
            {u"MetaActual"_s, u"actEnviaMetAct"_s, u"metact-set"_s, {}},
            {u"Cronometro"_s, u"actEnviaCronoTimer"_s, u"crono"_s, {}},
            // The editor of an opened LED display holds one empty line in the smallest size.
            {u"LedDisplay"_s,
             u"tbLDEnviaTexto"_s,
             u"led-line"_s,
             {u"--row"_s, u"0"_s, u"--led-text"_s, dir.filePath(u"empty-line.txt"_s), u"--size"_s, u"8"_s}},
            {u"LedDisplay"_s, u"reLedDsply0=Bienvenidos"_s, QString(), {}},
            {u"LedDisplay"_s,
             u"tbLDEnviaTexto"_s,
             u"led-line"_s,
             {u"--row"_s, u"0"_s, u"--led-text"_s, dir.filePath(u"welcome.txt"_s), u"--size"_s, u"8"_s}},
            {u"LedDisplay"_s,
             u"updwnBright0=3"_s,
             u"brightness"_s,
             {u"--row"_s, u"0"_s, u"--level"_s, u"3"_s}},
        };
        QStringList open, script;
        QMap<QString, QStringList> expected; // by board, in order
        for (const Step& s : steps) {
            const QString file = dir.filePath(s.board + u".qvb"_s);
            if (!open.contains(file)) open << u"--open"_s << file;
            script << s.board + u':' + s.command;
            if (s.kind.isEmpty()) continue; // typing only
            int code = 0;
            const QString transcript =
                cli(QStringList{u"send"_s, s.kind, u"--board"_s, file, u"--dry-run"_s} + s.inputs, &code);
            QVERIFY2(code == 0, qPrintable(transcript));
            for (const QString& line : transcript.split(u'\n', Qt::SkipEmptyParts))
                if (line.startsWith(u"write "_s)) expected[s.board] << line.mid(6);
        }
        // Then the network: a search, a device assigned to a board, a clock given a new address
        // and a counter's network module new wireless settings, each through its dialog.
        const QString industrial = boards[u"Industrial"_s]->spec().mac,
                      reloj = boards[u"Reloj"_s]->spec().mac, contador = boards[u"Contador"_s]->spec().mac;
        const QString newIp = u"127.0.12.40"_s;
        script << u":actFindLeds"_s << u"device:"_s + industrial << u"Industrial:actAsignaEquipo"_s
               << u"device:"_s + reloj << u"set:rbIPfija=1"_s << u"set:IPAdd1="_s + newIp
               << u"set:IPAdd2="_s + newIp << u":actAsignaIP"_s << u"device:"_s + contador
               << u"set:rbInfraestructura=1"_s << u"set:edSSID=PLANTA2"_s << u"set:edKey=clave-de-red"_s
               << u"Contador:actAsignaWLAN"_s << u":actFindLeds"_s;

        QMap<QString, QString> address; // as the boards start: a new address moves a virtual board
        for (VirtualBoard* b : boards)
            address[b->spec().name] = b->spec().address.toString();
        const qsizetype before = sim.journal().size();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QTemporaryDir lockDir;
        p.setProcessEnvironment(ProgramEnvironment(lockDir.path()));
        p.start(u"xvfb-run"_s, QStringList{u"-a"_s, u"-s"_s, u"-screen 0 1280x900x24"_s, program} + open +
                                   QStringList{u"--run"_s, script.join(u',')});
        QVERIFY(p.waitForFinished(180000));
        const QString out = QString::fromUtf8(p.readAll());
        QVERIFY2(p.exitCode() == 0, qPrintable(out));
        QVERIFY2(out.contains(u"done: %1 steps, 0 errors"_s.arg(script.size())), qPrintable(out));

        static const QStringList clockKinds = {u"time"_s, u"zone-time"_s};
        const QList<QJsonObject> journal = sim.journal();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QList<QJsonObject> got;
            for (qsizetype i = before; i < journal.size(); ++i)
                if (journal[i][u"board"_s].toString() == it.key() &&
                    journal[i][u"via"_s].toString() == u"tcp"_s)
                    got << journal[i];
            QStringList gotKinds;
            for (const QJsonObject& e : got)
                gotKinds << e[u"kind"_s].toString() + u' ' + e[u"hex"_s].toString();
            QVERIFY2(got.size() == it.value().size(),
                     qPrintable(it.key() + u":\n"_s + gotKinds.join(u'\n') + u"\ninstead of\n"_s +
                                it.value().join(u'\n')));
            for (qsizetype i = 0; i < got.size(); ++i) {
                const QString kind = got[i][u"kind"_s].toString(), hex = got[i][u"hex"_s].toString();
                if (hex == it.value()[i]) continue;
                QVERIFY2(clockKinds.contains(kind),
                         qPrintable(u"%1 frame %2 (%3): %4 instead of %5"_s.arg(it.key()).arg(i).arg(
                             kind, hex, it.value()[i])));
                QCOMPARE(hex.size(), it.value()[i].size());
            }
        }
        // Every virtual device was found at its address, the clock at its new one in the last search.
        const QString first = out.section(u"step: :actFindLeds"_s, 1, 1),
                      last = out.section(u"step: :actFindLeds"_s, 2);
        for (VirtualBoard* b : boards) {
            const SimBoardSpec& s = b->spec();
            const QString line = u"device: %1 %2 %3"_s.arg(s.mac, address[s.name], s.type);
            QVERIFY2(first.contains(line), qPrintable(line + u'\n' + out));
            if (s.name != u"Reloj"_s) QVERIFY2(last.contains(line), qPrintable(line + u'\n' + out));
        }
        QVERIFY2(last.contains(u"device: %1 %2 R"_s.arg(reloj, newIp)), qPrintable(out));
        auto udp = [&](const QString& board, const QString& kind) {
            QList<QJsonObject> found;
            for (qsizetype i = before; i < journal.size(); ++i)
                if (journal[i][u"board"_s].toString() == board && journal[i][u"kind"_s].toString() == kind)
                    found << journal[i];
            return found;
        };
        const QList<QJsonObject> setIp = udp(u"Reloj"_s, u"set-ip"_s);
        QCOMPARE(setIp.size(), 1);
        QCOMPARE(setIp.first()[u"fields"_s][u"address"_s].toString(), newIp);
        const QList<QJsonObject> wlan = udp(u"Contador"_s, u"wlan-write"_s);
        QCOMPARE(wlan.size(), 1);
        QCOMPARE(wlan.first()[u"fields"_s][u"ssid"_s].toString(), u"PLANTA2"_s);
        QCOMPARE(udp(u"Contador"_s, u"key-write"_s).first()[u"fields"_s][u"keyLength"_s].toInt(), 12);
        // The assigned board file now names its device.
        QFile assigned(dir.filePath(u"Industrial.qvb"_s));
        QVERIFY(assigned.open(QIODevice::ReadOnly));
        QVERIFY(assigned.readAll().contains(industrial.toLatin1()));
    }
};

QTEST_GUILESS_MAIN(TestDesktopSends)
#include "tst_desktopsends.moc"
