// Virtual boards over loopback: the answers and every fault setting, met by the program's
// real link, and the network module's UDP exchanges.
#include "PtyPair.h"
#include "SimHost.h"
#include "SimRunner.h"
#include "core/QuorvelError.h"
#include "core/link/DeviceLink.h"
#include "core/net/NetExchanges.h"
#include "core/protocol/Frames.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Port 0 leaves the TCP port to the runner; tests read the port it chose from b->spec().port after
// add().
SimBoardSpec spec(const char* address, quint16 udpPort) {
    SimBoardSpec s;
    s.name = QString::fromLatin1(address);
    s.address = QHostAddress(QString::fromLatin1(address));
    s.port = 0;
    s.udpPort = udpPort;
    return s;
}

// A fixed time that the answers test later finds in the board's clock state as "14:30:07".
QByteArray timeFrame() {
    return Frames::TimeFrame(1, 1, {8, 2, 3, -15}, QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7)));
}

// Three zero bytes followed by the command byte c, four bytes in all. It serves both as a request
// and as the acknowledgement a board is expected to send back.
QByteArray req(unsigned char c) {
    return QByteArray("\x00\x00\x00", 3) + char(c);
}

// One request, one answer (or empty after 1000 ms), from a socket of the test's own.
QByteArray exchange(QUdpSocket& s, const QByteArray& out, const QHostAddress& to, quint16 port,
                    QHostAddress* from = nullptr) {
    s.writeDatagram(out, to, port);
    // A datagram that is already queued is read at once; otherwise the wait lasts up to 1000 ms
    // and the result is empty. Only one datagram is taken per call, so any extra reply stays
    // queued for the next call.
    if (!s.hasPendingDatagrams() && !s.waitForReadyRead(1000)) return {};
    const QNetworkDatagram d = s.receiveDatagram();
    // from is optional and receives the address of the sender.
    if (from) *from = d.senderAddress();
    return d.data();
}
} // namespace

class TestSimBoards : public QObject {
    Q_OBJECT
private slots:
    // A board's description survives its JSON form whole, faults included, so that a board
    // configured in a file behaves as the one described in code.
    void specRoundTrip() {
        SimBoardSpec s;
        s.name = u"Patio"_s, s.type = u"C"_s, s.address = QHostAddress(u"127.0.9.3"_s), s.port = 10005;
        s.udpPort = 40000, s.mac = u"00204A00AB12"_s, s.serial = u"/dev/pts/9"_s, s.answersTime = false;
        s.counterDigits = 6, s.diggerData = "87654321", s.diggerCount = "00000007";
        s.refuse = s.silent = s.answer6 = s.answer12 = s.search29 = s.setup123 = s.noVX = s.wlan129 = true;
        s.nonono = 3, s.lateMs = 1500, s.closeAfterBytes = 5;
        s.ssid = u"PLANTA"_s, s.netType = 0, s.security = 2, s.encryption = 1, s.cipher = 3;
        // Equal JSON alone would not catch a field that both toJson and fromJson leave out, so the
        // fields are also checked one by one afterwards.
        const SimBoardSpec r = SimBoardSpec::fromJson(s.toJson());
        QCOMPARE(r.toJson(), s.toJson());
        QVERIFY(r.refuse && r.silent && r.answer6 && r.answer12 && r.search29 && r.setup123 && r.noVX &&
                r.wlan129);
        QCOMPARE(r.nonono, 3);
        QCOMPARE(r.lateMs, 1500);
        QCOMPARE(r.closeAfterBytes, 5);
        QCOMPARE(r.diggerData, QByteArray("87654321"));
        QCOMPARE(r.counterDigits, 6);
        QCOMPARE(r.serial, u"/dev/pts/9"_s);
        QCOMPARE(r.security, 2);
    }

    void answers_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<QByteArray>>("replies"); // ReadAck after each time frame
        // Each list holds one expected ReadAck per time frame sent, and the frame is sent again
        // for each entry.
        QTest::newRow("OK") << QString() << QList<QByteArray>{"OKOKOKOK"};
        QTest::newRow("NONONONO twice")
            << u"nonono"_s << QList<QByteArray>{"NONONONO", "NONONONO", "OKOKOKOK"};
        // A six-byte answer makes ReadAck return empty, while a twelve-byte answer still yields
        // OKOKOKOK.
        QTest::newRow("6 bytes") << u"answer6"_s << QList<QByteArray>{""};
        QTest::newRow("12 bytes") << u"answer12"_s << QList<QByteArray>{"OKOKOKOK"};
        QTest::newRow("silent") << u"silent"_s << QList<QByteArray>{""};
        QTest::newRow("late, within the wait") << u"late"_s << QList<QByteArray>{"OKOKOKOK"};
    }
    void answers() {
        QFETCH(QString, fault);
        QFETCH(QList<QByteArray>, replies);
        SimRunner sim;
        SimBoardSpec s = spec("127.0.0.2", 0);
        // Only the fault named by the row is switched on; all the others stay off or zero.
        s.nonono = fault == "nonono"_L1 ? 2 : 0;
        s.answer6 = fault == "answer6"_L1;
        s.answer12 = fault == "answer12"_L1;
        s.silent = fault == "silent"_L1;
        // The board answers 300 ms late, within the 1000 ms that ReadAck waits below.
        s.lateMs = fault == "late"_L1 ? 300 : 0;
        VirtualBoard* b = sim.add(s);
        QVERIFY2(b, qPrintable(sim.error));
        DeviceLink link;
        link.ConnectTcp(u"127.0.0.2"_s, b->spec().port);
        for (const QByteArray& expected : replies) {
            link.WriteTcp(timeFrame());
            QCOMPARE(link.ReadAck(1000), expected);
        }
        link.DisconnectTcp();
        // The time frame has no terminator, so the board decodes it only after the sender goes
        // quiet or closes; QTRY waits for that. The check applies to every row, the silent one
        // included.
        QTRY_VERIFY(!sim.state(b)[u"clocks"_s].toObject().isEmpty());
        QCOMPARE(sim.state(b)[u"clocks"_s][u"1"_s][u"time"_s].toString(), u"14:30:07"_s);
    }

    void connectionFaults() {
        SimRunner sim;
        SimBoardSpec refusing = spec("127.0.0.3", 0);
        refusing.refuse = true;
        // A fixed port is used here, since the connection is refused and ConnectTcp must throw
        // QuorvelError.
        refusing.port = 10001;
        QVERIFY(sim.add(refusing));
        DeviceLink link;
        QVERIFY_THROWS_EXCEPTION(QuorvelError, link.ConnectTcp(u"127.0.0.3"_s, 10001));

        SimBoardSpec closing = spec("127.0.0.4", 0);
        // The board closes after 10 bytes, before the time frame ends, so ReadAck must throw and
        // the board journals the cut frame.
        closing.closeAfterBytes = 10;
        VirtualBoard* b = sim.add(closing);
        QVERIFY(b);
        link.ConnectTcp(u"127.0.0.4"_s, b->spec().port);
        link.WriteTcp(timeFrame());
        QVERIFY_THROWS_EXCEPTION(QuorvelError, link.ReadAck(2000));
        link.DisconnectTcp();
        QTRY_VERIFY(!sim.journal().isEmpty());
        QCOMPARE(sim.journal().last()[u"kind"_s].toString(), u"closed-mid-frame"_s);
    }

    // Senders that drop the connection in the middle of a frame, at every moment around the
    // board's quiet interval, and while the board's thread is busy so that the close and the
    // quiet timer are handled in one turn of its loop: each cut frame is journaled once, whole,
    // and the board goes on decoding the next sender's frames.
    void droppedMidFrame() {
        SimRunner sim;
        VirtualBoard* b = sim.add(spec("127.0.0.6", 0));
        QVERIFY(b);
        const quint16 port = b->spec().port;
        const QByteArray frame = timeFrame();
        // Each round uses its own connection, and each one must leave exactly one journal entry.
        const int rounds = 60;
        for (int i = 0; i < rounds; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress(u"127.0.0.6"_s), port);
            QVERIFY(s.waitForConnected(5000));
            // The prefix length runs from 1 to size − 1 bytes and is never the whole frame; i = 0
            // sends 1 byte.
            const QByteArray part = frame.left(1 + i % (frame.size() - 1));
            s.write(part);
            QVERIFY(s.waitForBytesWritten(5000));
            // When i is a multiple of 4 there is no wait; otherwise the wait is 40 + i % 40 ms, so
            // i = 1 waits 41 ms and i = 39 waits 79 ms.
            QTest::qWait(i % 4 == 0 ? 0 : 40 + i % 40); // before, near and after the quiet interval
            // The sleep is queued to the host object, so it blocks the board's thread, not the
            // test's.
            if (i % 2) // the board's loop stalls past its quiet interval while the close arrives
                QMetaObject::invokeMethod(
                    sim.host, [] { QThread::msleep(120); }, Qt::QueuedConnection);
            // Two rounds in three reset the connection with abort, and the rest close it
            // gracefully, so both kinds of close are tested.
            if (i % 3)
                s.abort();
            else
                s.disconnectFromHost();
        }
        // Gathers the bytes of every "unparsed" journal entry, turning the hex back into bytes.
        auto cut = [&] {
            QList<QByteArray> parts;
            for (const QJsonObject& e : sim.journal())
                if (e[u"kind"_s] == "unparsed"_L1)
                    parts << QByteArray::fromHex(e[u"hex"_s].toString().toLatin1());
            return parts;
        };
        // This waits for exactly one entry per round, up to 20 s in all.
        QTRY_COMPARE_WITH_TIMEOUT(cut().size(), rounds, 20000);
        QList<QByteArray> parts = cut(), sent;
        for (int i = 0; i < rounds; ++i)
            sent << frame.left(1 + i % (frame.size() - 1));
        std::sort(parts.begin(), parts.end()); // two closes handled in one turn may swap places
        std::sort(sent.begin(), sent.end());
        // After sorting, equal lists mean each cut prefix was journaled once and whole, with no
        // bytes lost or merged from another sender.
        QCOMPARE(parts, sent);

        // A full frame afterwards must still get OKOKOKOK, so the decoder did not stay stuck on
        // any earlier cut frame.
        DeviceLink link;
        link.ConnectTcp(u"127.0.0.6"_s, port);
        link.WriteTcp(frame);
        QCOMPARE(link.ReadAck(5000), QByteArray("OKOKOKOK"));
        link.DisconnectTcp();
    }

    void showsWhatItWasSent() {
        SimRunner sim;
        SimBoardSpec s = spec("127.0.0.5", 0);
        // The seven bytes come back from the digger request followed by a NUL, eight bytes in all.
        s.diggerData = "1234567";
        VirtualBoard* b = sim.add(s);
        QVERIFY(b);
        BoardConfig c;
        // The line is expected under key "2" (the AlfaIniAdr) with color "orange".
        c.NumColumnas = 1, c.AnchoCol[1] = 20, c.AlfaIniAdr = 2, c.Font[1] = 7, c.Color[1] = 1;
        c.Semaf = false;
        DeviceLink link;
        link.ConnectTcp(u"127.0.0.5"_s, b->spec().port);
        link.WriteTcp(Frames::LineFrame(c, 1, {u"Turno A"_s}));
        link.WriteTcp(Frames::SemaphoreFrame(c, 3));
        link.WriteTcp(Frames::DiggerRequest('P'));
        // Only the digger request gets a reply; the line and semaphore frames are checked through
        // state and the journal.
        QCOMPARE(link.ReadAck(2000), QByteArray("1234567\0", 8));
        link.DisconnectTcp();
        // State is read after the disconnect, so QTRY waits for the board to finish decoding.
        QTRY_COMPARE(sim.state(b)[u"semaphore"_s].toString(), u"green"_s);
        const QJsonObject st = sim.state(b);
        QCOMPARE(st[u"lines"_s][u"2"_s][u"text"_s].toString(), u"Turno A"_s);
        QCOMPARE(st[u"lines"_s][u"2"_s][u"color"_s].toString(), u"orange"_s);
        const QList<QJsonObject> j = sim.journal();
        // The three writes give three journal entries in send order, and j[2] holds the digger
        // request's bytes as spaced hex.
        QCOMPARE(j.size(), 3);
        QCOMPARE(j[0][u"kind"_s].toString(), u"text-line"_s);
        QCOMPARE(j[2][u"hex"_s].toString(), u"01 01 01 FF 01 49 01 50 50 0D"_s);
    }

    void discovery() {
        const quint16 port = 41718;
        SimRunner sim;
        SimBoardSpec a = spec("127.0.0.6", port), b = spec("127.0.0.7", port);
        a.mac = u"00204A0A0B0C"_s, a.type = u"T"_s;
        // search29 and setup123 make this board answer with 29 and 123 bytes where the other
        // answers with 30 and 124.
        b.mac = u"00204A0D0E0F"_s, b.search29 = true, b.setup123 = true;
        QVERIFY(sim.add(a) && sim.add(b));
        QVERIFY2(sim.broadcast(port), qPrintable(sim.error));

        QUdpSocket s;
        // The socket is bound to loopback on a free port so that the boards' replies come back to
        // it.
        QVERIFY(s.bind(QHostAddress(u"127.0.0.1"_s), 0));
        s.writeDatagram(req(0xF6), QHostAddress(u"127.255.255.255"_s), port);
        QMap<QString, QByteArray> answers;
        // Collects every reply until a full second passes with none. Senders are keyed by plain
        // IPv4 text, since toIPv4Address also unwraps an IPv4-mapped IPv6 address.
        while (s.waitForReadyRead(1000))
            while (s.hasPendingDatagrams()) {
                const QNetworkDatagram d = s.receiveDatagram();
                answers[QHostAddress(d.senderAddress().toIPv4Address()).toString()] = d.data();
            }
        // QMap keys come out sorted, so the order of arrival does not matter.
        QCOMPARE(answers.keys(), (QStringList{u"127.0.0.6"_s, u"127.0.0.7"_s})); // each from its own address
        QCOMPARE(answers[u"127.0.0.6"_s].size(), 30);
        // Bytes 24 to 29 of the search reply carry the MAC.
        QCOMPARE(answers[u"127.0.0.6"_s].mid(24, 6).toHex().toUpper(), QByteArray("00204A0A0B0C"));
        QCOMPARE(answers[u"127.0.0.7"_s].size(), 29);

        const QByteArray setup = exchange(s, req(0xF8), QHostAddress(u"127.0.0.6"_s), port);
        QCOMPARE(setup.size(), 124);
        // Bytes 116 to 118 read "VXT" here, but "ABR" for the noVX board below.
        QCOMPARE(setup.mid(116, 3), QByteArray("VXT"));
        QCOMPARE(exchange(s, req(0xF8), QHostAddress(u"127.0.0.7"_s), port).size(), 123);
        SimBoardSpec unmarked = spec("127.0.0.10", port);
        unmarked.noVX = true;
        // The board added after the broadcast is reached by its own address.
        QVERIFY(sim.add(unmarked));
        QCOMPARE(exchange(s, req(0xF8), QHostAddress(u"127.0.0.10"_s), port).mid(116, 3), QByteArray("ABR"));

        // A new address: acknowledged, and the board is found there afterwards.
        QByteArray setIp = setup;
        // Byte 3 of the setup reply is changed to 0xFD and bytes 4 to 7 to the new address, which
        // turns it into an address change; the acknowledgement is req(0xFB).
        setIp[3] = '\xFD';
        setIp.replace(4, 4, QByteArray("\x7F\x00\x00\x16", 4)); // 127.0.0.22
        QCOMPARE(exchange(s, setIp, QHostAddress(u"127.0.0.6"_s), port), req(0xFB));
        QHostAddress from; // the board listens at its new address before it acknowledges
        QCOMPARE(exchange(s, req(0xF8), QHostAddress(u"127.0.0.22"_s), port, &from).size(), 124);
        QCOMPARE(QHostAddress(from.toIPv4Address()).toString(), u"127.0.0.22"_s);
    }

    // The command line of the program sends to a virtual board, which journals the decoded frame.
    void commandLineToVirtualBoard() {
        SimRunner sim;
        SimBoardSpec s = spec("127.0.0.11", 0);
        VirtualBoard* b = sim.add(s);
        QVERIFY(b);
        QTemporaryDir dir;
        QFile f(dir.filePath(u"Semaforo.qvb"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The board file uses CRLF lines, and its ipa and ippuerto point at the virtual board;
        // Addr=6 is the address that the journal entry must show.
        f.write("[VARADEX]\r\nElem=4\r\nElemES=4\r\n[CONT]\r\nAddr=6\r\nSemaf=1\r\n[COMM]\r\nInterfase=1\r\n"
                "ipa=127.0.0.11\r\nippuerto=" +
                QByteArray::number(b->spec().port) + "\r\n");
        f.close();
        QProcess p;
        // Light 2 must appear as "amber" both in the journal and in the board's state.
        p.start(QStringLiteral(QUORVEL_CLI),
                {u"send"_s, u"semaphore"_s, u"--light"_s, u"2"_s, u"--board"_s, f.fileName()});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // The board may journal the frame after the process has exited, so QTRY waits for it.
        QTRY_VERIFY(!sim.journal().isEmpty());
        const QJsonObject e = sim.journal().last();
        QCOMPARE(e[u"kind"_s].toString(), u"semaphore"_s);
        QCOMPARE(e[u"address"_s].toInt(), 6);
        QCOMPARE(e[u"fields"_s][u"light"_s].toString(), u"amber"_s);
        QCOMPARE(sim.state(b)[u"semaphore"_s].toString(), u"amber"_s);
    }

    // A board on a serial line: the program writes on one end of a pty pair, the board reads
    // the other.
    void serialBoard() {
        // The pty pair needs socat, so without it the test is skipped, not failed.
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair pty;
        QVERIFY(pty.start());
        const QString a = pty.a, bEnd = pty.b;
        SimRunner sim;
        SimBoardSpec s;
        s.name = u"Serial"_s;
        // The board opens the end's canonical path, with symlinks resolved.
        s.serial = QFileInfo(bEnd).canonicalFilePath();
        VirtualBoard* b = sim.add(s);
        QVERIFY2(b, qPrintable(sim.error));
        DeviceLink link;
        // Entry 0 of the default list is replaced by end a, which SetSerialPort(1) must select for
        // the frame to reach the board.
        QStringList devices = DeviceLink::DefaultSerialDevices();
        devices[0] = a;
        link.SetSerialDevices(devices);
        link.SetSerialPort(1);
        link.SetSerialBaud(2);
        QVERIFY(link.OpenSerial());
        BoardConfig c;
        // The counter at ContAddr 3 must show Valor 27 in the board's state.
        c.Dig = 4, c.ContAddr = 3, c.Valor = 27, c.MultiDSA = 1;
        link.WriteSerial(Frames::CounterFrameOf(c, 1));
        QTRY_COMPARE(sim.state(b)[u"counters"_s][u"3"_s][u"value"_s].toInt(), 27);
        // The journal marks the frame as received over serial, not TCP.
        QCOMPARE(sim.journal().last()[u"via"_s].toString(), u"serial"_s);
        link.CloseSerial();
    }

    void wlan() {
        const quint16 port = 42718;
        SimRunner sim;
        // wlan129 makes the second board answer with 129 bytes instead of 130.
        SimBoardSpec a = spec("127.0.0.8", port), bad = spec("127.0.0.9", port);
        a.ssid = u"Planta"_s, a.netType = 0, a.security = 3, a.encryption = 4, a.cipher = 3;
        bad.wlan129 = true;
        VirtualBoard* board = sim.add(a);
        QVERIFY(board && sim.add(bad));
        QUdpSocket s;
        QVERIFY(s.bind(QHostAddress(u"127.0.0.1"_s), 0));
        const QHostAddress to(u"127.0.0.8"_s);
        QByteArray rec = exchange(s, req(0xE8), to, port);
        QCOMPARE(rec.size(), 130);
        // With netType 0, security 3, encryption 4 and cipher 3 as set above: bit 0 of byte 5 is
        // 0, the low two bits of byte 6 are 3, its top three bits are 4, the SSID starts at byte 7
        // ending in NUL, and byte 73 is 3.
        QCOMPARE(int(quint8(rec[5]) & 1), 0);
        QCOMPARE(int(quint8(rec[6]) & 3), 3);
        QCOMPARE(int(quint8(rec[6]) >> 5), 4);
        QCOMPARE(rec.mid(7, 7), QByteArray("Planta\0", 7));
        QCOMPARE(int(quint8(rec[73])), 3);
        QCOMPARE(exchange(s, req(0xE8), QHostAddress(u"127.0.0.9"_s), port).size(), 129);

        // The reply to 0xE9 is reused as the key write: byte 1 is set to 1, byte 3 to 0xC9, and
        // bytes 11 to 19 to the NUL-terminated key; the acknowledgement is req(0xB9).
        QByteArray key = exchange(s, req(0xE9), to, port);
        key[1] = 1, key[3] = '\xC9';
        key.replace(11, 9, QByteArray("secreto1\0", 9));
        QCOMPARE(exchange(s, key, to, port), req(0xB9));

        QByteArray w = exchange(s, req(0xE8), to, port);
        // Byte 3 0xC8 makes this a write, acknowledged with req(0xB8). Bit 0 of 0xB1 in byte 5
        // gives netType 1, and 0x04 in byte 6 has low bits 0, giving security 0, as checked below.
        w[3] = '\xC8', w[4] = '\xF9', w[5] = '\xB1', w[6] = '\x04';
        // The SSID field is 33 bytes, padded with NULs.
        w.replace(7, 33, QByteArray("KOVNET").leftJustified(33, '\0'));
        w[75] = 1, w[77] = 0, w[78] = 6, w[79] = 7;
        QCOMPARE(exchange(s, w, to, port), req(0xB8));
        QTRY_COMPARE(sim.state(board)[u"network"_s][u"wlan"_s][u"ssid"_s].toString(), u"KOVNET"_s);
        const QJsonObject net = sim.state(board)[u"network"_s][u"wlan"_s].toObject();
        QCOMPARE(net[u"netType"_s].toInt(), 1);
        QCOMPARE(net[u"security"_s].toInt(), 0);
        QVERIFY(net[u"keySet"_s].toBool());
        // The key was sent above, yet no journal entry's fields may hold it.
        for (const QJsonObject& e : sim.journal()) // the key is never in the journal
            QVERIFY(!e[u"fields"_s].toObject().contains(u"key"_s));
    }

    // A network module that answers everything twice: each reply is matched to its request, the
    // repeats are dropped. The WLAN write is taken and the new address acknowledged.
    void devicesThatAnswerTwice() {
        const quint16 port = 43718;
        SimRunner sim;
        SimBoardSpec a = spec("127.0.0.12", port);
        // udpTwice makes the board send every UDP reply twice.
        a.udpTwice = true, a.ssid = u"Planta"_s, a.security = 3, a.encryption = 4, a.cipher = 3;
        VirtualBoard* board = sim.add(a);
        QVERIFY(board);
        // One UdpPort serves all three exchanges, so a repeated reply from one exchange can arrive
        // during the next, and each reply must still be matched to its own request.
        UdpPort udp;
        WlanFields f;
        QVERIFY(NetExchanges::ReadWlan(udp, QHostAddress(u"127.0.0.12"_s), port, f));
        QCOMPARE(f.WlanSsid, u"Planta"_s);
        f.WlanSsid = u"KOVNET"_s, f.WlanKey = u"secreto1"_s;
        // An empty string means the write succeeded.
        QCOMPARE(NetExchanges::WriteWlan(udp, QHostAddress(u"127.0.0.12"_s), port, f), QString());
        QTRY_COMPARE(sim.state(board)[u"network"_s][u"wlan"_s][u"ssid"_s].toString(), u"KOVNET"_s);
        QVERIFY(NetExchanges::SetDeviceIp(udp, QHostAddress(u"127.0.0.12"_s), port,
                                          QByteArray("\x7F\x00\x00\x17", 4))); // 127.0.0.23
    }
};

QTEST_GUILESS_MAIN(TestSimBoards)
#include "tst_simboards.moc"
