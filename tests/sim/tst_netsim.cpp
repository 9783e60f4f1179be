// Discovery and the IP and WLAN exchanges of the program against virtual devices on loopback.
#include "SimRunner.h"
#include "core/net/NetworkModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Board n is named D<n>, sits at 127.0.1.n and gets a MAC of "00204A01" followed by n as four
// uppercase hex digits, so n = 2 gives 00204A010002 and n = 10 gives 00204A01000A; the MAC texts
// compared below depend on this form.
SimBoardSpec device(int n, quint16 udpPort, const char* type) {
    SimBoardSpec s;
    s.name = u"D%1"_s.arg(n);
    s.address = QHostAddress(u"127.0.1.%1"_s.arg(n));
    s.refuse = true; // no TCP needed here
    s.udpPort = udpPort;
    s.type = QString::fromLatin1(type);
    s.mac = u"00204A01%1"_s.arg(n, 4, 16, QChar(u'0')).toUpper();
    return s;
}
} // namespace

class TestNetSim : public QObject {
    Q_OBJECT
private slots:
    void searchAndMove() {
        const quint16 port = 44718;
        SimRunner sim;
        QVERIFY(sim.add(device(2, port, "R")) && sim.add(device(3, port, "T")) &&
                sim.add(device(4, port, "C")));
        // The noVX board answers on the same port, but the counts at the end of the search require
        // that it end up in neither Equipos nor Candidatos.
        SimBoardSpec unmarked = device(5, port, "R");
        unmarked.noVX = true;
        QVERIFY(sim.add(unmarked));
        QVERIFY(sim.broadcast(port));

        NetworkModule net;
        // The loopback broadcast address covers the 127.0.1.x boards.
        net.Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        net.Settings.port = port;
        // The spy is made before the first search so its signal cannot be missed, and it is reused
        // for the second search after the move.
        QSignalSpy done(&net, &NetworkModule::searchFinished);
        QVERIFY(net.FindLeds());
        QVERIFY(!net.FindLeds()); // one exchange at a time
        QVERIFY(done.wait(10000));
        // Equipos is keyed by the MAC text that device() builds, and holds only the three marked
        // boards.
        QCOMPARE(net.Equipos.size(), 3);
        QCOMPARE(net.Equipos[u"00204A010002"_s].Ip, u"127.0.1.2"_s);
        QCOMPARE(net.Equipos[u"00204A010003"_s].Tipo, u"T"_s);
        QVERIFY(net.Candidatos.isEmpty());

        // A new address for the clock; the next search finds it there.
        net.Equipos[u"00204A010002"_s].Alias = u"Reloj Patio"_s;
        QSignalSpy setIp(&net, &NetworkModule::setIpFinished);
        QVERIFY(net.SetDeviceIp(u"127.0.1.2"_s, QByteArray("\x7F\x00\x01\x20", 4)));
        QVERIFY(setIp.wait(5000));
        // The first argument of the first emission is the success flag.
        QVERIFY(setIp.first().first().toBool());
        QVERIFY(net.FindLeds());
        QVERIFY(done.wait(10000));
        // The entry stays under its MAC, takes the new Ip and keeps the Alias set before the move;
        // the size check shows the old address left no second entry.
        QCOMPARE(net.Equipos[u"00204A010002"_s].Ip, u"127.0.1.32"_s);
        QCOMPARE(net.Equipos[u"00204A010002"_s].ListCaption(), u"Reloj Patio"_s);
        QCOMPARE(net.Equipos.size(), 3);
    }

    // The command line's network commands against the same kind of devices.
    void commandLine() {
        const quint16 port = 47718;
        SimRunner sim;
        QVERIFY(sim.add(device(9, port, "C")) && sim.add(device(10, port, "A")));
        QVERIFY(sim.broadcast(port));
        // Runs the command line binary named by QUORVEL_CLI, waits up to 60 s, and returns its
        // exit code with its standard output read as Latin-1.
        auto run = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral(QUORVEL_CLI), args);
            p.waitForFinished(60000);
            return std::pair{p.exitCode(), QString::fromLatin1(p.readAllStandardOutput())};
        };
        const QString portText = QString::number(port);
        auto [code, out] =
            run({u"discover"_s, u"--json"_s, u"--broadcast"_s, u"127.255.255.255"_s, u"--port"_s, portText});
        QCOMPARE(code, 0);
        const QJsonArray found = QJsonDocument::fromJson(out.toUtf8()).array();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0][u"mac"_s].toString(), u"00204A010009"_s);
        QCOMPARE(found[0][u"ip"_s].toString(), u"127.0.1.9"_s);
        QCOMPARE(found[0][u"type"_s].toString(), u"C"_s);

        std::tie(code, out) = run({u"set-ip"_s, u"127.0.1.10"_s, u"127.0.1.40"_s, u"--port"_s, portText});
        QCOMPARE(code, 0);
        std::tie(code, out) =
            run({u"wlan"_s, u"write"_s, u"127.0.1.40"_s, u"--ssid"_s, u"Bodega"_s, u"--security"_s, u"wpa2"_s,
                 u"--encryption"_s, u"1"_s, u"--key"_s, u"secreto"_s, u"--port"_s, portText});
        QCOMPARE(code, 0);
        std::tie(code, out) = run({u"wlan"_s, u"read"_s, u"127.0.1.40"_s, u"--port"_s, portText});
        QCOMPARE(code, 0);
        // The read must print these exact lines in this order. The key written before must not
        // appear anywhere in the output.
        QVERIFY2(
            out.contains(u"ssid=Bodega\nnetwork=infrastructure\nsecurity=wpa2\nencryption=4\ncipher=3"_s),
            qPrintable(out));
        QVERIFY(!out.contains(u"secreto"_s));
        // What the device cannot keep (one byte a character) is refused, and the device keeps
        // what it had.
        std::tie(code, out) =
            run({u"wlan"_s, u"write"_s, u"127.0.1.40"_s, u"--ssid"_s, u"Planta\u2615Norte"_s, u"--security"_s,
                 u"wpa2"_s, u"--encryption"_s, u"1"_s, u"--key"_s, u"secreto"_s, u"--port"_s, portText});
        QCOMPARE(code, 1);
        std::tie(code, out) = run({u"wlan"_s, u"read"_s, u"127.0.1.40"_s, u"--port"_s, portText});
        QVERIFY2(out.contains(u"ssid=Bodega\n"_s), qPrintable(out));
        std::tie(code, out) = run({u"set-ip"_s, u"127.0.1.99"_s, u"127.0.1.41"_s, u"--port"_s, portText});
        QCOMPARE(code, 1); // nobody there
    }

    // The WLAN change that the device really takes, and reads back.
    void wlanChange() {
        const quint16 port = 45718;
        SimRunner sim;
        SimBoardSpec d = device(7, port, "A");
        // The board starts with settings that differ from the ones written below, so the checks
        // after the write can only pass if the write took effect.
        d.ssid = u"Oficina"_s, d.netType = 0, d.security = 3, d.encryption = 4, d.cipher = 4;
        VirtualBoard* board = sim.add(d);
        QVERIFY(board);
        NetworkModule net;
        // Only the port is set; every exchange in this test goes to the board's own address.
        net.Settings.port = port;
        QSignalSpy read(&net, &NetworkModule::wlanReadFinished);
        QVERIFY(net.ReadWlan(u"127.0.1.7"_s));
        QVERIFY(read.wait(10000));
        QVERIFY(read.first().first().toBool());
        QCOMPARE(net.Wlan.WlanSsid, u"Oficina"_s);
        QCOMPARE(net.Wlan.WlanSeguridad, 3);
        QCOMPARE(net.Wlan.WlanEncripcion, 4);

        // WriteWlan takes the SSID and key as arguments and the other fields from net.Wlan, so
        // these must be set before the call.
        net.Wlan.WlanTipoRed = 0, net.Wlan.WlanSeguridad = 1, net.Wlan.WlanEncripcion = 1,
        net.Wlan.WlanAutenticacion = 1;
        QSignalSpy written(&net, &NetworkModule::wlanWriteFinished);
        QVERIFY(net.WriteWlan(u"127.0.1.7"_s, u"Planta"_s, u"0A1B2C3D4E5F60718293A4B5C6"_s));
        QVERIFY(written.wait(20000));
        // An empty string from wlanWriteFinished means the write succeeded.
        QCOMPARE(written.first().first().toString(), QString());
        // The result is read from the simulator's state, not through the program, so the check
        // does not depend on the program's own read-back.
        const QJsonObject w = sim.state(board)[u"network"_s][u"wlan"_s].toObject();
        QCOMPARE(w[u"ssid"_s].toString(), u"Planta"_s);
        QCOMPARE(w[u"security"_s].toInt(), 1);
        QCOMPARE(w[u"encryption"_s].toInt(), 2); // 128 bits: (1 + 1) in bits 5 to 7
        QCOMPARE(w[u"cipher"_s].toInt(), 1);
        QVERIFY(w[u"keySet"_s].toBool());
    }
};

QTEST_GUILESS_MAIN(TestNetSim)
#include "tst_netsim.moc"
