/*
 * Exercises DeviceLink's TCP and serial paths against real endpoints: a LoopPeer on loopback that
 * records what it receives and how many connections it accepted, and a socat pty pair whose far
 * end stands in for the board. The TCP tests check that a connection is kept for the same port and
 * replaced for another, that a refused connect raises QuorvelError and leaves writes raising, and
 * how ReadAck treats short, long, silent and closed answers. The serial tests map port indexes to
 * device paths and read the written bytes back. The last test drives SendOps::EnviaTextos through
 * a recording DeviceLinkOps to check the order of opens, closes and pauses.
 */
#include "PtyPair.h"
#include "core/QuorvelError.h"
#include "core/link/DeviceLink.h"
#include "core/protocol/SendOps.h"

#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>

using namespace Qt::StringLiterals;

#include "LoopPeer.h"

class TestLink : public QObject {
    Q_OBJECT
private slots:
    // Each peer counts accepted connections, so a count of 1 on peer a proves the second
    // ConnectTcp to the same port reused the open socket.
    void connectionIsReusedForTheSamePeer() {
        LoopPeer a([](int fd, LoopPeer& p) { p.readFor(fd, 1500); });
        LoopPeer b([](int fd, LoopPeer& p) { p.readFor(fd, 300); });
        DeviceLink link;
        link.ConnectTcp(u"127.0.0.1"_s, a.port);
        link.WriteTcp("one");
        link.ConnectTcp(u"127.0.0.1"_s, a.port);
        link.WriteTcp("two");
        QVERIFY(link.IsTcpConnected());
        link.ConnectTcp(u"127.0.0.1"_s, b.port); // another port: the first connection is closed
        // 258 is 0x102 and the peer receives "\x02", so only the low byte goes out.
        link.WriteTcpByte(258);
        link.DisconnectTcp();
        QVERIFY(!link.IsTcpConnected());
        QTRY_COMPARE(a.received(), QByteArray("onetwo"));
        QTRY_COMPARE(b.received(), QByteArray("\x02"));
        QCOMPARE(a.connections(), 1);
        QCOMPARE(b.connections(), 1);
    }

    void refusedConnectionRaises() {
        quint16 port;
        {
            // The peer is destroyed at the end of this scope, so the port number is known but
            // nothing listens on it.
            LoopPeer gone([](int, LoopPeer&) {});
            port = gone.port;
        }
        DeviceLink link;
        try {
            link.ConnectTcp(u"127.0.0.1"_s, port);
            QFAIL("no error");
        } catch (const QuorvelError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(!link.IsTcpConnected());
        // After the failed connect there is no socket, and a write raises rather than being
        // dropped.
        QVERIFY_THROWS_EXCEPTION(QuorvelError, link.WriteTcp("x"));
    }

    void readAck_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("raises");
        QTest::newRow("OKOKOKOK") << QByteArray("OKOKOKOK") << false << QByteArray("OKOKOKOK") << false;
        QTest::newRow("12 bytes give the first 8")
            << QByteArray("NONONONOrest") << false << QByteArray("NONONONO") << false;
        // Six bytes and an open socket: ReadAck times out and returns an empty array without
        // raising, unlike the closed row below.
        QTest::newRow("6 bytes then silence") << QByteArray("OKOKOK") << false << QByteArray() << false;
        QTest::newRow("8 bytes then closed")
            << QByteArray("OKOKOKOK") << true << QByteArray("OKOKOKOK") << false;
        QTest::newRow("closed before 8") << QByteArray("OK") << true << QByteArray() << true;
    }
    void readAck() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closeAfter);
        QFETCH(QByteArray, expected);
        QFETCH(bool, raises);
        // The peer first reads the frame for 100 ms, so the answer follows the write. Unless it
        // closes, it then holds the socket for 1500 ms, longer than the 700 ms ReadAck timeout.
        LoopPeer peer([&](int fd, LoopPeer& p) {
            p.readFor(fd, 100);
            LoopPeer::send(fd, answer);
            if (!closeAfter) p.readFor(fd, 1500);
        });
        DeviceLink link;
        link.ConnectTcp(u"127.0.0.1"_s, peer.port);
        link.WriteTcp("frame");
        if (raises) {
            QVERIFY_THROWS_EXCEPTION(QuorvelError, link.ReadAck(1000));
        } else {
            QCOMPARE(link.ReadAck(700), expected);
            link.DisconnectTcp();
            QCOMPARE(link.tcpC1->bytesAvailable(), 0); // the rest is thrown away
        }
    }

    void serialOverPty() {
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair pty;
        QVERIFY(pty.start());
        const QString a = pty.a, b = pty.b;

        QSerialPort board(QFileInfo(b).canonicalFilePath());
        QVERIFY(board.open(QIODevice::ReadOnly));

        DeviceLink link;
        QStringList devices = DeviceLink::DefaultSerialDevices();
        // SetSerialPort is 1-based here: port 3 picks devices[2].
        devices[2] = a; // COM3
        link.SetSerialDevices(devices);
        link.SetSerialPort(3);
        // Index 0 selects 2400 baud, checked on the underlying QSerialPort itself.
        link.SetSerialBaud(0);
        QCOMPARE(link.spSerPort->baudRate(), 2400);
        link.SetSerialBaud(3); // any other index leaves the speed
        QCOMPARE(link.spSerPort->baudRate(), 2400);
        QVERIFY(link.OpenSerial());
        QVERIFY(link.OpenSerial()); // already open
        // The literal is split so that "\x01" does not absorb the following "11" as more hex
        // digits. The explicit size of 10 gives the bytes 01 01 01 FF 01 'L' 01 '1' '1' CR.
        const QByteArray frame("\x01\x01\x01\xFF\x01L\x01"
                               "11\r",
                               10);
        link.WriteSerial(frame);
        QByteArray got;
        // The pty may deliver the frame in pieces, so reads are accumulated until at least the
        // frame's length has arrived.
        QTRY_VERIFY((got += board.readAll()).size() >= frame.size());
        QCOMPARE(got, frame);
        link.CloseSerial();
        QVERIFY(!link.spSerPort->isOpen());

        link.SetSerialPort(4); // /dev/ttyS3 on a machine without it, or a mapped path that is gone
        devices[3] = pty.dir.filePath(u"missing"_s);
        link.SetSerialDevices(devices);
        // The port is set again after the device list changes, so index 4 uses the missing path.
        link.SetSerialPort(4);
        QVERIFY(!link.OpenSerial());
        link.CloseSerial(); // callers close also after a failed open
    }

    // A send operation over the real serial link: the port is opened and closed around each
    // line, and the board end receives the frames exactly as built.
    void textsOverPty() {
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair pty;
        QVERIFY(pty.start());
        const QString a = pty.a, b = pty.b;
        QSerialPort board(QFileInfo(b).canonicalFilePath());
        QVERIFY(board.open(QIODevice::ReadOnly));

        // A pty whose last opener closes hangs up and loses what is pending, and socat ends; a
        // serial line does not. Holding the program's end open once more keeps it a line.
        const int keep =
            ::open(QFile::encodeName(QFileInfo(a).canonicalFilePath()).constData(), O_RDWR | O_NOCTTY);
        // This descriptor is closed only at the end of the test, after the board end has read
        // everything.
        QVERIFY(keep >= 0);
        SendOps::SendContext c;
        c.board.Interfase = 0, c.board.puerto = 0, c.board.bps = 2;
        c.board.NumLineas = 2, c.board.NumColumnas = 1, c.board.AnchoCol[1] = 20, c.board.AlfaIniAdr = 1;
        // "Año" is outside ASCII, so the comparison with LineFrame also covers how the text is
        // encoded.
        c.in.texts = {{u"Uno"_s}, {u"Año"_s}};
        DeviceLink comm;
        QStringList devices = DeviceLink::DefaultSerialDevices();
        devices[0] = a;
        comm.SetSerialDevices(devices);
        QStringList steps;
        struct Recording : DeviceLinkOps {
            using DeviceLinkOps::DeviceLinkOps;
            QStringList* steps = nullptr;
            bool OpenSerial() override {
                *steps << u"open"_s;
                return DeviceLinkOps::OpenSerial();
            }
            void CloseSerial() override {
                *steps << u"close"_s;
                DeviceLinkOps::CloseSerial();
            }
        } link(comm, [&](int ms) { steps << u"pause %1"_s.arg(ms); });
        link.steps = &steps;
        struct : ISendReport {
            void Log(int) override {}
            void LogText(const QString&) override {}
            void ProgressMax(int) override {}
            void ProgressStep() override {}
            void ShowError(const QString&) override {}
        } report;
        SendOps::EnviaTextos(c, link, report);
        // Each line is sent between its own open and close, followed by a pause. One further close
        // ends the operation.
        QCOMPARE(steps, (QStringList{u"open"_s, u"close"_s, u"pause 2000"_s, u"open"_s, u"close"_s,
                                     u"pause 2000"_s, u"close"_s}));
        const QByteArray expected =
            Frames::LineFrame(c.board, 1, {u"Uno"_s}) + Frames::LineFrame(c.board, 2, {u"Año"_s});
        QByteArray got;
        QTRY_VERIFY((got += board.readAll()).size() >= expected.size());

        QCOMPARE(got, expected);
        ::close(keep);
    }
};

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
