/*
 * Runs the command-line program as a child process and checks its exit code, standard output and
 * standard error. Frame tests compare hex dumps built from fixture boards at a fixed instant. Send
 * tests hand the frames to a pty pair, to loopback listeners or to nowhere, and then check what
 * arrived and what was logged beside the board file. initTestCase writes the input files into a
 * temporary directory that every later test reads, and the data-driven tests share their checks
 * through frames and usageAndFailures.
 */
#include "LoopPeer.h"
#include "PtyPair.h"
#include "TestFiles.h"

#include <QSerialPort>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Ends in '/', so a board file name can simply be appended.
const QString kBoards = QStringLiteral(QUORVEL_FIXTURES "/boards/");

struct Run {
    int code;
    QString out;
    QString err;
};

// Every run gets the same time zone, so local times given with --at, and the zone offsets built
// from them, yield the same bytes on any machine. A run that does not end within 30 s comes back
// with code -1 and "timed out" on stderr, so the checks that follow fail with a clear reason.
Run quorvel(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TZ"_s, u"America/Mexico_City"_s); // a site in UTC-6
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORVEL_CLI), args);
    if (!p.waitForFinished(30000)) return {-1, {}, u"timed out"_s};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        // CRLF line ends and a single byte above 0x7F that is not valid UTF-8 on its own, for the
        // text frames.
        writeFile(m_dir.filePath(u"textos.txt"_s), "HOLA\r\nA\xF1o\r\n");
        writeFile(m_dir.filePath(u"valores.txt"_s), "123\r\nxx\r\n");
        writeFile(m_dir.filePath(u"ma.txt"_s), "12\n7\n");
        writeFile(m_dir.filePath(u"led.txt"_s), "Hola\nA\xF1o\n");
        // 300 bytes of 'x': any size check on the font stream counts these bytes.
        writeFile(m_dir.filePath(u"F16.fnt"_s), QByteArray(300, 'x'));
    }

    // Each row holds the arguments that follow "frame" and the exact standard output: one line of
    // hex bytes per frame, in the order they would be sent.
    void frames_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // One fixed instant for every row, so clock fields are the same on every run.
        const QString at = u"2025-03-05T14:30:07"_s;
        auto board = [](const char* f) { return kBoards + QLatin1StringView(f); };
        QTest::newRow("time")
            << QStringList{u"time"_s, u"--board"_s, board("Reloj.qvb"), u"--at"_s, at}
            << u"01 01 01 FF 01 54 03 31 34 33 30 30 37 4D 30 35 30 33 32 35 38 32 33 F1\n"_s;
        // Zones at a site in UTC-6: the default zone is local time, India is next day 02:00:07,
        // and a zone text without an offset stops the run after the zones already built.
        QTest::newRow("time-multi")
            << QStringList{u"time-multi"_s, u"--board"_s, board("Multi.qvb"), u"--at"_s, at}
            << u"01 01 01 FF 01 54 03 31 34 33 30 30 37 4D 30 35 30 33 32 35 38 32 15 0D\n"
               "01 01 01 FF 02 54 04 30 32 30 30 30 37 4D 30 36 30 33 32 35 38 32 10 0D\n"_s;
        // The two lines of textos.txt give two frames.
        QTest::newRow("texts")
            << QStringList{u"texts"_s, u"--board"_s, board("Alfa.qvb"), u"--texts"_s,
                           m_dir.filePath(u"textos.txt"_s)}
            << u"00 00 00 00 00 01 46 46 30 31 02 41 30 43 33 39 37 46 30 30 30 30 32 33 35 39 FF "
               "FF FF 33 FE 45 FD 42 48 4F 4C 41 03 30 41 30 42 04\n"
               "00 00 00 00 00 01 46 46 30 32 02 41 30 43 33 39 37 46 30 30 30 30 32 33 35 39 FF "
               "FF FF 33 FD 43 41 A5 6F 03 30 38 46 41 04\n"_s;
        // valores.txt gives numfields one frame per line, while numbers below puts both values
        // into a single frame.
        QTest::newRow("numfields") << QStringList{u"numfields"_s, u"--board"_s, board("Numerico.qvb"),
                                                  u"--values"_s, m_dir.filePath(u"valores.txt"_s)}
                                   << u"01 01 01 FF 01 00 08 20 80 31 80 32 80 33 80 B6 0D\n"
                                      "01 01 01 FF 02 01 04 20 80 30 80 50 0D\n"_s;
        QTest::newRow("numbers")
            << QStringList{u"numbers"_s, u"--board"_s, board("Numerico.qvb"), u"--values"_s,
                           m_dir.filePath(u"valores.txt"_s)}
            << u"01 01 01 FF 01 53 18 20 80 31 80 32 80 33 80 20 80 20 80 31 80 30 80 20 80 30 80 "
               "20 80 35 80 FC 0D\n"_s;
        QTest::newRow("counters") << QStringList{u"counters"_s, u"--board"_s, board("Contador.qvb")}
                                  << u"01 01 01 FF 05 44 04 30 30 32 37 C9 0D\n"_s;
        // A counter board has no clock element: the clock display values are the general ones.
        QTest::newRow("second of three counters, with time")
            << QStringList{u"counters"_s,
                           u"--board"_s,
                           board("Contadores.qvb"),
                           u"--counters"_s,
                           u"2"_s,
                           u"--at"_s,
                           at}
            << u"01 01 01 FF 06 54 03 31 34 33 30 30 37 4D 30 35 30 33 32 35 35 32 30 00\n"
               "01 01 01 FF 06 44 04 30 30 32 37 C9 0D\n"_s;
        QTest::newRow("crono")
            << QStringList{u"crono"_s, u"--board"_s, board("Crono.qvb")}
            << u"01 01 01 FF 01 43 30 30 33 30 30 30 30 31 31 31 42 30 30 32 30 30 30 31 30 30 30 "
               "30 35 70 0D\n"_s;
        QTest::newRow("semaphore red at the counter")
            << QStringList{u"semaphore"_s, u"--board"_s, board("Contador.qvb"), u"--light"_s, u"1"_s}
            << u"01 01 01 FF 05 4C 01 31 31 0D\n"_s;
        QTest::newRow("digger-data") << QStringList{u"digger-data"_s, u"--board"_s, board("Crono.qvb")}
                                     << u"01 01 01 FF 01 49 01 50 50 0D\n"_s;
        QTest::newRow("digger-count") << QStringList{u"digger-count"_s, u"--board"_s, board("Crono.qvb")}
                                      << u"01 01 01 FF 01 49 01 45 45 0D\n"_s;
        QTest::newRow("brightness") << QStringList{u"brightness"_s, u"--board"_s, board("LedDisplay.qvb"),
                                                   u"--row"_s,      u"1"_s,       u"--level"_s,
                                                   u"3"_s}
                                    << u"01 01 01 FF 02 62 3C\n"_s;
        QTest::newRow("speed") << QStringList{u"speed"_s, u"--board"_s, board("LedDisplay.qvb"), u"--speed"_s,
                                              u"10"_s}
                               << u"01 01 01 FF 01 76 64\n"_s;
        QTest::newRow("led-line, alternate format")
            << QStringList{u"led-line"_s, u"--board"_s,    board("LedDisplay.qvb"),      u"--row"_s,
                           u"2"_s,        u"--led-text"_s, m_dir.filePath(u"led.txt"_s), u"--size"_s,
                           u"8"_s}
            << u"00 00 00 FF 33 74 43 48 6F 6C 61 0D 41 1D 6F 0D 6B 04\n"_s;
        // One board yields three frames in a row for a single command.
        QTest::newRow("led-board without text over TCP")
            << QStringList{u"led-board"_s, u"--board"_s, board("LedDisplay.qvb"), u"--at"_s, at}
            << u"00 00 00 00 00 01 46 46 30 31 02 57 4C 03 30 30 41 38 04\n"
               "00 00 00 00 00 01 46 46 30 31 02 57 41 32 30 32 35 30 33 30 35 31 34 33 30 30 37 31 03 30 33 "
               "38 45 04\n"
               "00 00 00 00 00 01 46 46 30 31 02 41 30 43 33 39 37 46 30 30 30 30 32 33 35 39 FF FF FF 33 FE "
               "53 FD 42 "
               "FA 43 03 30 41 33 32 04\n"_s;
        QTest::newRow("metact-values")
            << QStringList{u"metact-values"_s, u"--board"_s, board("MetaActual.qvb"), u"--ma-values"_s,
                           m_dir.filePath(u"ma.txt"_s)}
            << u"01 01 01 FF 01 32 0C 20 80 31 80 32 80 20 80 20 80 37 80 FA 0D\n"_s;
        // An empty expected output: the run must still exit 0 with an empty stderr, as frames
        // checks for every row except time-multi.
        QTest::newRow("font over a serial board sends nothing")
            << QStringList{u"font"_s, u"--board"_s, board("Multi.qvb"), u"--font"_s,
                           m_dir.filePath(u"F16.fnt"_s)}
            << QString();
    }
    void frames() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Run r = quorvel(QStringList{u"frame"_s} + args);
        // time-multi is the only row meant to fail: exit 1 with the parse error, while the frames
        // built before the failure are still compared below.
        if (qstrcmp(QTest::currentDataTag(), "time-multi") == 0) {
            QCOMPARE(r.code, 1);
            QVERIFY(r.err.contains(u"is not a valid integer value"_s));
        } else {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.code, 0);
        }
        QCOMPARE(r.out, expected);
    }

    // A LED board, unlike the serial board in the frame rows, does stream the font: the 'x' bytes
    // show as 78 right after the header.
    void fontStream() {
        const Run r = quorvel({u"frame"_s, u"font"_s, u"--board"_s, kBoards + u"LedDisplay.qvb"_s,
                               u"--font"_s, m_dir.filePath(u"F16.fnt"_s)});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(u"01 01 01 FF 01 66 2C 01 78 78"_s));
        // The count of space-separated tokens is the number of bytes sent, so a lost or extra byte
        // of the 300-byte font changes it.
        QCOMPARE(r.out.trimmed().split(u' ').size(), 308);
    }

    void metActSetFrame() {
        const Run r = quorvel({u"frame"_s, u"metact-set"_s, u"--board"_s, kBoards + u"MetaActual.qvb"_s,
                               u"--ma-values"_s, m_dir.filePath(u"ma.txt"_s)});
        QCOMPARE(r.code, 0);
        const QStringList bytes = r.out.trimmed().split(u' ');
        // Header, then the digits, their length 0C, increments, thresholds and goal mode 01.
        QCOMPARE(bytes.mid(0, 7).join(u' '), u"01 01 01 FF 01 31 A8"_s);
        // The payload begins after the header's 7 bytes; these offsets and the ones below are
        // counted from the start of the whole output.
        QCOMPARE(bytes.mid(19, 6).join(u' '), u"0C 01 01 50 5A 01"_s);
        // Four bytes per hour: hour 8 starts 8 × 4 = 32 bytes into the goal table, which itself
        // starts at 25. The same goal, 75, is checked in boardShowJson.
        QCOMPARE(bytes.mid(25 + 32, 4).join(u' '), u"20 20 37 35"_s); // hour 8: "  75"
        // 24 hours × 4 bytes = 96, so this reads just past the goal table.
        QCOMPARE(bytes.mid(25 + 96, 6).join(u' '), u"06 00 01 0E 00 00"_s);
        // The total is the 7 header bytes, 0xA8 more (the header's last byte) and 2 after them.
        QCOMPARE(bytes.size(), 7 + 0xA8 + 2);
    }

    void boardShowJson() {
        const Run r = quorvel({u"board"_s, u"show"_s, kBoards + u"MetaActual.qvb"_s, u"--json"_s});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // Checks the parsed board: 24 goals with 75 at hour 8, as in the set frame, and the
        // address that sendDryRun connects to.
        QCOMPARE(o[u"Nombre"_s].toString(), u"MetaActual.qvb"_s);
        QCOMPARE(o[u"Meta"_s].toArray().size(), 24);
        QCOMPARE(o[u"Meta"_s].toArray()[8].toInt(), 75);
        QCOMPARE(o[u"MADig"_s].toArray()[0].toString(), u"3"_s); // index 1 first
        QCOMPARE(o[u"Ciclo"_s].toArray()[0].toObject()[u"CicloF"_s].toString(), u"14:00:00"_s);
        QCOMPARE(o[u"Ciclo"_s].toArray()[1].toObject()[u"CicloF"_s].toString(), u"00:00:00"_s);
        QCOMPARE(o[u"ipa"_s].toString(), u"127.0.0.7"_s);
    }

    // A name without an extension is the board file NAME.qvb, as the program reads it.
    void boardShowWithoutExtension() {
        // An empty stderr too, so the lookup must not warn on its way to the .qvb file.
        const Run r = quorvel({u"board"_s, u"show"_s, kBoards + u"MetaActual"_s, u"--json"_s});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object()[u"ipa"_s].toString(), u"127.0.0.7"_s);
    }

    // A serial board on COM3, which the general settings map to a pty's real /dev/pts/N path:
    // the frame arrives at the other end of the line.
    void sendOverMappedSerialPort() {
        // The pty pair needs socat; without it the test is skipped rather than failed.
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair pty;
        QVERIFY(pty.start());
        // The test reads from end b, while the program writes to end a through the COM3 mapping.
        QSerialPort board(pty.b);
        QVERIFY(board.open(QIODevice::ReadOnly));
        const int keep = ::open(QFile::encodeName(pty.a).constData(), O_RDWR | O_NOCTTY); // stays a line
        QVERIFY(keep >= 0);
        const QString general = m_dir.filePath(u"General.qvb"_s);
        // The general settings map COM3 to the pty's real device path.
        writeFile(general, "[SERIAL]\r\nCOM3=" + QFile::encodeName(pty.a) + "\r\n");
        const QString file = m_dir.filePath(u"RelojSerie.qvb"_s);
        writeFile(file, "[VARADEX]\r\nElem=8\r\n[COMM]\r\nInterfase=0\r\npuerto=2\r\nbps=2\r\n");
        const QString at = u"2025-03-05T14:30:07"_s;
        const Run r =
            quorvel({u"send"_s, u"time"_s, u"--board"_s, file, u"--general"_s, general, u"--at"_s, at});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        // The same command as "frame" with the same --at gives the exact bytes the send must put
        // on the line.
        const Run f =
            quorvel({u"frame"_s, u"time"_s, u"--board"_s, file, u"--general"_s, general, u"--at"_s, at});
        const QByteArray expected = QByteArray::fromHex(f.out.trimmed().remove(u' ').toLatin1());
        // Guards against an empty frame, which would make the comparison below pass trivially.
        QVERIFY(expected.size() > 10);
        QByteArray got;
        // Reads are added up until at least the whole frame is in, with QTRY_VERIFY retrying until
        // its timeout.
        QTRY_VERIFY((got += board.readAll()).size() >= expected.size());
        QCOMPARE(got, expected);
        ::close(keep);
    }

    // COM3 mapped to a device that is not there: the send fails, says which port, exits 1.
    void sendOverAMissingSerialDevice() {
        const QString general = m_dir.filePath(u"GeneralMissing.qvb"_s);
        writeFile(general, "[SERIAL]\r\nCOM3=/dev/quorvel-no-such-device\r\n");
        const QString file = m_dir.filePath(u"RelojSinPuerto.qvb"_s);
        writeFile(file, "[VARADEX]\r\nElem=8\r\n[COMM]\r\nInterfase=0\r\npuerto=2\r\nbps=2\r\n");
        const Run r = quorvel({u"send"_s, u"time"_s, u"--board"_s, file, u"--general"_s, general});
        QCOMPARE(r.code, 1);
        // The port name must be in the message, and the whole of stderr is printed when it is not.
        QVERIFY2(r.err.contains(u"COM3"_s), qPrintable(r.err));
    }

    // A real send to a loopback board: the digger answer is printed.
    void sendDiggerRequest() {
        // The peer answers with seven digits followed by a NUL; the program prints only the digits
        // and a newline.
        LoopPeer board([](int fd, LoopPeer& p) {
            p.readFor(fd, 200);
            LoopPeer::send(fd, QByteArray("1234567\0", 8));
            p.readFor(fd, 500);
        });
        const QString file = m_dir.filePath(u"Digger.qvb"_s);
        writeFile(file, "[VARADEX]\r\nElem=64\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.0.1\r\nippuerto=" +
                            QByteArray::number(board.port) + "\r\n");
        const Run r = quorvel({u"send"_s, u"digger-data"_s, u"--board"_s, file});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, u"1234567\n"_s);
        // The request must reach the peer byte for byte.
        QCOMPARE(board.received(), QByteArray("\x01\x01\x01\xFF\x01I\x01PP\r"));
    }

    // A board that refuses, or one whose file has no address (read as 0.0.0.0, which on Linux
    // reaches this computer, where a listener waits): exit 1, nothing sent, and the failure is in
    // the board's log beside its file.
    void sendToAnUnreachableBoard_data() {
        QTest::addColumn<bool>("withAddress");
        QTest::newRow("board off") << true;
        QTest::newRow("no address") << false;
    }
    void sendToAnUnreachableBoard() {
        QFETCH(bool, withAddress);
        std::atomic<int> connections = 0;
        std::optional<LoopPeer> local;
        quint16 port;
        if (withAddress) {
            // gone is destroyed at the end of this block, so the port it had is no longer served
            // when the send runs.
            LoopPeer gone([](int, LoopPeer&) {});
            port = gone.port;
        } else {
            local.emplace([&](int fd, LoopPeer& p) {
                ++connections;
                p.readFor(fd, 200);
            });
            port = local->port;
        }
        const QString file = m_dir.filePath(u"Apagado.qvb"_s);
        // Removes the log of an earlier row, so the check below sees this run's entry only.
        QFile::remove(m_dir.filePath(u"Apagado.log"_s));
        writeFile(file, "[VARADEX]\r\nElem=8\r\n[COMM]\r\nInterfase=1\r\n" +
                            (withAddress ? QByteArray("ipa=127.0.0.1\r\n") : QByteArray()) +
                            "ippuerto=" + QByteArray::number(port) + "\r\n");
        const Run r = quorvel({u"send"_s, u"time"_s, u"--board"_s, file});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(u"error de conexion"_s));
        QFile log(m_dir.filePath(u"Apagado.log"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().startsWith("error de conexion "));
        QCOMPARE(connections.load(), 0);
    }

    // With --dry-run the steps are printed instead of performed, so no board has to be reachable.
    void sendDryRun() {
        const Run r = quorvel({u"send"_s, u"metact-set"_s, u"--board"_s, kBoards + u"MetaActual.qvb"_s,
                               u"--dry-run"_s, u"--at"_s, u"2025-03-05T14:30:07"_s});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.trimmed().split(u'\n');
        // The goal/actual command: clock time, 5500 ms, then the set frame, each its own connection.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], u"connect 127.0.0.7:10001"_s);
        QVERIFY(lines[1].startsWith(u"write 01 01 01 FF 01 54 03 "_s));
        QCOMPARE(lines[2], u"disconnect"_s);
        QCOMPARE(lines[3], u"pause 5500"_s);
        QVERIFY(lines[5].startsWith(u"write 01 01 01 FF 01 31 "_s));
    }

    void syncClock() {
        // Needs this fixed address and port; when another process holds them the test is skipped.
        LoopPeer device([](int fd, LoopPeer& p) { p.readFor(fd, 500); }, "127.0.0.9", 10001);
        if (!device.bound) QSKIP("127.0.0.9:10001 is taken");
        QProcess p;
        // The working directory is the temporary one, so the log named after the address is
        // written there.
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(QUORVEL_CLI), {u"sync-clock"_s, u"127.0.0.9"_s});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // Retried, since the bytes may reach the peer after the program has already exited.
        QTRY_COMPARE(device.received().size(), 24);
        QFile log(m_dir.filePath(u"127.0.0.9"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().startsWith("hora-fecha sincronizados "));
    }

    // Exit code 2 is for usage errors, 1 for failures while running, and 0 for help, whose output
    // must begin with the usage line.
    void usageAndFailures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("no command") << QStringList{} << 2 << QString();
        QTest::newRow("unknown command") << QStringList{u"fly"_s} << 2 << u"unknown command"_s;
        QTest::newRow("unknown kind")
            << QStringList{u"frame"_s, u"warp"_s, u"--board"_s, u"x"_s} << 2 << u"unknown frame kind"_s;
        QTest::newRow("no board") << QStringList{u"frame"_s, u"time"_s} << 2 << u"--board"_s;
        QTest::newRow("bad --at") << QStringList{u"frame"_s,   u"time"_s,
                                                 u"--board"_s, kBoards + u"Reloj.qvb"_s,
                                                 u"--at"_s,    u"ayer"_s}
                                  << 2 << u"--at"_s;
        // The message names the missing file, and the run exits 1, not 2.
        QTest::newRow("missing board")
            << QStringList{u"board"_s, u"show"_s, u"/nonexistent/x.qvb"_s} << 1 << u"x.qvb"_s;
        QTest::newRow("missing font") << QStringList{u"frame"_s,   u"font"_s,
                                                     u"--board"_s, kBoards + u"Multi.qvb"_s,
                                                     u"--font"_s,  u"/nonexistent/F16.fnt"_s}
                                      << 1 << u"F16.fnt"_s;
        // An SSID the device cannot keep (one byte a character) is refused before anything is sent.
        QTest::newRow("SSID beyond Latin-1")
            << QStringList{u"wlan"_s,       u"write"_s, u"127.0.0.1"_s, u"--ssid"_s, u"Planta☕Norte"_s,
                           u"--security"_s, u"none"_s,  u"--port"_s,    u"9"_s}
            << 1 << u"El SSID tiene un caracter que el equipo no puede guardar"_s;
        // Help is asked for at three levels; each run must exit 0 and print the usage text.
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << QString();
        QTest::newRow("frame help") << QStringList{u"frame"_s, u"--help"_s} << 0 << QString();
        QTest::newRow("board help") << QStringList{u"board"_s, u"--help"_s} << 0 << QString();
    }
    void usageAndFailures() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, stderrHas);
        const Run r = quorvel(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
        if (code == 0) QVERIFY(r.out.startsWith(u"Usage: quorvel"_s));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
