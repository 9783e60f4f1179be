/*
 * Unit tests for the NetExchanges device search and WLAN setup routines, run against ScriptedUdp,
 * a fake UDP port with no real network. ScriptedUdp hands out queued datagrams one per Receive and
 * records each Send as an "address:port hex" line. Sending the 0xF8 request releases a second
 * queue, so FindLeds receives setup records only after it has queried its candidates. The helpers
 * build search answers with a MAC at offset 24 and 124-byte setup records with an 8-byte name
 * field at offset 116. Each test checks the resulting registry, the bytes of a built message, or
 * how many datagrams went out before a routine gave up.
 */
#include "core/net/NetExchanges.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace NetExchanges;

namespace {
// Builds a four-byte request of three zero bytes followed by the command byte; req(0xF8) is 00 00
// 00 F8.
QByteArray req(unsigned char c) {
    return QByteArray("\x00\x00\x00", 3) + char(c);
}

// Zero-filled answer of size bytes with the MAC's bytes at offset 24; with size 29 only size - 24
// = 5 of the 6 MAC bytes fit, which makes the short answer the search test expects to be dropped.
QByteArray searchAnswer(const char* mac, int size = 30) {
    QByteArray a(size, '\0');
    a.replace(24, qMin(6, size - 24), QByteArray::fromHex(mac).left(size - 24));
    return a;
}

// Record filled with 0x11 whose last 8 bytes (116..123) hold name8, zero-padded or cut to 8, so
// "VXTABCDEF" is stored as "VXTABCDE"; a record shorter than 124 bytes gets no name at all.
QByteArray setupRecord(const QByteArray& name8, int size = 124) {
    QByteArray r(size, '\x11');
    if (size >= 124) r.replace(116, 8, name8.leftJustified(8, '\0', true));
    return r;
}

// A scripted network: datagrams to deliver, in order, and every datagram sent.
class ScriptedUdp : public IUdpPort {
public:
    // Consumed from the front by Receive, so datagrams arrive in the order listed.
    QList<Datagram> incoming;
    // One line per Send with space-separated lower-case hex, so tests can compare whole datagrams
    // as text.
    QStringList sent;
    // Datagrams that arrive only after the setup queries went out.
    QList<Datagram> afterSetup;
    void Send(const QByteArray& data, const QHostAddress& to, quint16 port) override {
        sent << u"%1:%2 %3"_s.arg(to.toString()).arg(port).arg(QString::fromLatin1(data.toHex(' ')));
        // The queue is moved over on the first 0xF8 send and then cleared, so later setup queries
        // add nothing more.
        if (data == req(0xF8) && !afterSetup.isEmpty()) {
            incoming += afterSetup;
            afterSetup.clear();
        }
    }
    // The timeout is ignored; an empty queue returns nullopt immediately, which the code under
    // test sees as silence.
    std::optional<Datagram> Receive(int) override {
        if (incoming.isEmpty()) return std::nullopt;
        return incoming.takeFirst();
    }
    // Sleeping does nothing, so retry loops finish at once.
    void Sleep(int) override {}
};

Datagram from(const char* ip, const QByteArray& data) {
    return {data, QHostAddress(QString::fromLatin1(ip))};
}

// Broadcast address and port shared by every test; SetDeviceIp and the WLAN tests pass the same
// port 30718 on their own.
const NetworkSettings kNet{QHostAddress(u"127.255.255.255"_s), 30718};
} // namespace

class TestNetExchanges : public QObject {
    Q_OBJECT
private slots:
    void deviceNames_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("name");
        // A zero byte inside the field is skipped rather than ending the name, and a fourth letter
        // is kept.
        QTest::newRow("VXR") << QByteArray::fromHex("5658520000000000") << "VXR";
        QTest::newRow("zero inside") << QByteArray::fromHex("5600585200000000") << "VXR";
        QTest::newRow("RT") << QByteArray::fromHex("5658525400000000") << "VXRT";
    }
    void deviceNames() {
        QFETCH(QByteArray, field);
        QFETCH(QString, name);
        QCOMPARE(DeviceName(setupRecord(field)), name);
    }

    // Expected flow: seven answers give the new MACs 0002, 0004, 0006, 0007 and 0008 plus the
    // known 0009; only the five new ones get a setup query. Of those, 0006 (123-byte record) and
    // 0007 (name without the VX mark) are not registered, and the others get as Tipo the name
    // after VX, cut to six characters. 0009 keeps its Tipo and alias but takes its new address,
    // and 0FF, which never answers, stays registered as not present.
    void search() {
        DeviceRegistry equipos;
        NetworkDevice known;
        known.Mac = u"00204A000009"_s, known.Ip = u"10.0.0.9"_s, known.Tipo = u"C"_s,
        known.Alias = u"Patio"_s;
        equipos.insert(known.Mac, known);
        NetworkDevice absent;
        absent.Mac = u"00204A0000FF"_s, absent.Ip = u"10.0.0.99"_s, absent.Presente = true;
        equipos.insert(absent.Mac, absent);

        ScriptedUdp udp;
        udp.incoming = {
            from("127.0.0.2", searchAnswer("00204A000002")),
            from("127.0.0.3", searchAnswer("00204A000003", 29)), // too short: ignored
            from("127.0.0.4", searchAnswer("00204A000004")),
            from("127.0.0.5", searchAnswer("00204A000002")), // a new device twice: its first address stays
            from("127.0.0.6", searchAnswer("00204A000006")),
            from("127.0.0.7", searchAnswer("00204A000007")),
            from("127.0.0.8", searchAnswer("00204A000008")),
            from("127.0.0.19", searchAnswer("00204A000009")), // a known device moves
        };
        udp.afterSetup = {
            from("127.0.0.99", setupRecord("VXC")),                                  // nobody asked it
            from("127.0.0.4", setupRecord(QByteArray::fromHex("5658525400000000"))), // VXRT: unknown category
            from("127.0.0.2", setupRecord(QByteArray("VXR\0\0\0\0\0", 8))),
            from("127.0.0.6", setupRecord("VXT", 123)),  // 123 bytes: not registered
            from("127.0.0.7", setupRecord("ABR")),       // no mark
            from("127.0.0.8", setupRecord("VXTABCDEF")), // type cut to 6
        };
        // Only the one broadcast target is searched, so exactly one search datagram goes out.
        FindLeds(udp, equipos, kNet, {kNet.broadcast});

        QCOMPARE(udp.sent.first(), u"127.255.255.255:30718 00 00 00 f6"_s);
        QCOMPARE(udp.sent.size(), 1 + 5); // one search, a setup query per candidate
        // 0003, 0006 and 0007 are missing because their datagrams were too short or unmarked.
        QCOMPARE(equipos.keys(), (QStringList{u"00204A000002"_s, u"00204A000004"_s, u"00204A000008"_s,
                                              u"00204A000009"_s, u"00204A0000FF"_s}));
        QCOMPARE(equipos[u"00204A000002"_s].Ip, u"127.0.0.2"_s);
        QCOMPARE(equipos[u"00204A000002"_s].Tipo, u"R"_s);
        QCOMPARE(equipos[u"00204A000004"_s].Tipo, u"RT"_s);
        QCOMPARE(equipos[u"00204A000008"_s].Tipo, u"TABCDE"_s);
        QCOMPARE(equipos[u"00204A000009"_s].Ip, u"127.0.0.19"_s);
        QCOMPARE(equipos[u"00204A000009"_s].Tipo, u"C"_s);
        // ListCaption shows the alias when one is set and the MAC otherwise, as the last check
        // shows.
        QCOMPARE(equipos[u"00204A000009"_s].ListCaption(), u"Patio"_s);
        QVERIFY(equipos[u"00204A000009"_s].Presente);
        QVERIFY(!equipos[u"00204A0000FF"_s].Presente); // kept, absent
        QCOMPARE(equipos[u"00204A000002"_s].ListCaption(), u"00204A000002"_s);
    }

    // A configured broadcast address is the only target; default settings start the list with the
    // general broadcast address 255.255.255.255.
    void searchTargets() {
        QCOMPARE(SearchTargets(kNet), QList<QHostAddress>{kNet.broadcast}); // a named address alone
        const QList<QHostAddress> all = SearchTargets(NetworkSettings{});
        QCOMPARE(all.first(), QHostAddress(QHostAddress::Broadcast));
    }

    // SetIpMessage keeps the 124-byte record, puts 0xFD at offset 3 followed by the four new
    // address bytes, and leaves the name at 116 untouched.
    void setIp() {
        const QByteArray m = SetIpMessage(setupRecord("VXR"), QByteArray("\x0A\x00\x00\x07", 4));
        QCOMPARE(m.size(), 124);
        QCOMPARE(m.mid(3, 5), QByteArray("\xFD\x0A\x00\x00\x07", 5));
        QCOMPARE(m.mid(116, 3), QByteArray("VXR"));

        ScriptedUdp udp;
        udp.incoming = {from("10.0.0.9", setupRecord("VXR")), from("10.0.0.5", setupRecord("VXR")),
                        from("10.0.0.5", req(0xFB))};
        QVERIFY(SetDeviceIp(udp, QHostAddress(u"10.0.0.5"_s), 30718, QByteArray("\x0A\x00\x00\x07", 4)));
        QCOMPARE(udp.sent.size(), 2);
        ScriptedUdp shortRecord;
        // A record one byte short makes SetDeviceIp fail after its query.
        shortRecord.incoming = {from("10.0.0.5", setupRecord("VXR", 123))};
        QVERIFY(!SetDeviceIp(shortRecord, QHostAddress(u"10.0.0.5"_s), 30718, QByteArray(4, '\x01')));
        QCOMPARE(shortRecord.sent.size(), 1); // nothing is sent back
    }

    // For WEP (WlanSeguridad 1) the hex key is packed two digits per byte at offset 11 on top of
    // the wep buffer, so bytes the test left there (offset 50, and the zero at 0) survive. For a
    // text key (WlanSeguridad 3) the characters and a closing zero go at offset 11 on top of the
    // received record instead.
    void keyMessage() {
        WlanFields f;
        f.WlanSeguridad = 1, f.WlanKey = u"0A1B2C3D4E"_s;
        QByteArray wep(130, '\0');
        wep[50] = '\x55'; // what a second datagram left in the buffer stays
        const QByteArray record(130, '\x22');
        QByteArray m = KeyMessage(record, wep, f);
        QCOMPARE(m.size(), 130);
        QCOMPARE(m.mid(11, 5), QByteArray("\x0A\x1B\x2C\x3D\x4E", 5));
        QCOMPARE(m[1], '\x01');
        QCOMPARE(m[3], '\xC9');
        QCOMPARE(m[50], '\x55');
        QCOMPARE(m[0], '\0');
        f.WlanSeguridad = 3, f.WlanKey = u"clave123"_s;
        m = KeyMessage(record, wep, f);
        QCOMPARE(m.mid(11, 9), QByteArray("clave123\0", 9));
        QCOMPARE(m[0], '\x22'); // the record as received
    }

    // Byte 5 depends only on the network type, byte 6 for security 3 stays 0x87 whatever the
    // encryption, while byte 73 follows the encryption choice and byte 75 is 1 for security 2 and
    // 3 and for the ad hoc row.
    void wlanMessage_data() {
        QTest::addColumn<int>("tipoRed");
        QTest::addColumn<int>("seg");
        QTest::addColumn<int>("enc");
        QTest::addColumn<int>("auth");
        QTest::addColumn<int>("byte5");
        QTest::addColumn<int>("byte6");
        QTest::addColumn<int>("byte73");
        QTest::addColumn<int>("byte75");
        QTest::newRow("none, ad hoc") << 1 << 0 << 0 << 0 << 0xB1 << 0x04 << 0x22 << 1;
        QTest::newRow("WEP 64 open") << 0 << 1 << 0 << 0 << 0xB0 << 0x21 << 1 << 0;
        QTest::newRow("WEP 64 shared") << 0 << 1 << 0 << 1 << 0xB0 << 0x25 << 1 << 0;
        QTest::newRow("WEP 128 open") << 0 << 1 << 1 << 0 << 0xB0 << 0x41 << 1 << 0;
        QTest::newRow("WEP 128 shared") << 0 << 1 << 1 << 1 << 0xB0 << 0x45 << 1 << 0;
        QTest::newRow("WPA TKIP") << 0 << 2 << 0 << 0 << 0xB0 << 0x66 << 3 << 1;
        QTest::newRow("WPA TKIP+WEP") << 0 << 2 << 1 << 0 << 0xB0 << 0x66 << 1 << 1;
        QTest::newRow("WPA2 CCMP") << 0 << 3 << 0 << 0 << 0xB0 << 0x87 << 4 << 1;
        QTest::newRow("WPA2 CCMP+TKIP") << 0 << 3 << 1 << 0 << 0xB0 << 0x87 << 3 << 1;
        QTest::newRow("WPA2 CCMP+WEP") << 0 << 3 << 2 << 0 << 0xB0 << 0x87 << 1 << 1;
        QTest::newRow("WPA2 TKIP") << 0 << 3 << 3 << 0 << 0xB0 << 0x87 << 3 << 1;
        QTest::newRow("WPA2 TKIP+WEP") << 0 << 3 << 4 << 0 << 0xB0 << 0x87 << 1 << 1;
    }
    void wlanMessage() {
        QFETCH(int, tipoRed);
        QFETCH(int, seg);
        QFETCH(int, enc);
        QFETCH(int, auth);
        QFETCH(int, byte5);
        QFETCH(int, byte6);
        QFETCH(int, byte73);
        QFETCH(int, byte75);
        WlanFields f;
        f.WlanTipoRed = tipoRed, f.WlanSeguridad = seg, f.WlanEncripcion = enc, f.WlanAutenticacion = auth;
        f.WlanSsid = u"KOVNET"_s;
        // The record is filled with 0x22 so any byte the message did not write reads back as 0x22.
        const QByteArray m = WlanMessage(QByteArray(130, '\x22'), f);
        const auto b = [&](int i) { return int(static_cast<unsigned char>(m[i])); };
        QCOMPARE(m.size(), 130);
        QCOMPARE(b(3), 0xC8);
        QCOMPARE(b(4), 0xF9);
        QCOMPARE(b(5), byte5);
        QCOMPARE(b(6), byte6);
        // The SSID is copied at offset 7 followed by a zero byte.
        QCOMPARE(m.mid(7, 7), QByteArray("KOVNET\0", 7));
        QCOMPARE(b(14), 0x22); // the rest as received
        QCOMPARE(b(73), byte73);
        QCOMPARE(b(75), byte75);
        // Offsets 77 to 79 are always written, whatever the row.
        QCOMPARE(m.mid(77, 3), QByteArray("\x00\x06\x07", 3));
        QCOMPARE(b(76), 0x22);
        QCOMPARE(b(129), 0x22);
    }

    // Limits checked: SSID up to 32 characters, WEP key an even count of upper-case hex digits up
    // to 238, other keys up to 118 characters, and every character must fit Latin-1; an empty
    // result means accepted.
    void valuesThatDoNotFit_data() {
        QTest::addColumn<int>("seg");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("error");
        QTest::newRow("33-character SSID")
            << 0 << QString(33, u'S') << QString() << "El SSID no puede tener mas de 32 caracteres";
        QTest::newRow("32 characters fit") << 0 << QString(32, u'S') << QString() << "";
        QTest::newRow("lower-case WEP key") << 1 << "Red"
                                            << "0a1b"
                                            << "Campo Key no valido";
        QTest::newRow("odd WEP key") << 1 << "Red"
                                     << "0A1"
                                     << "Campo Key no valido";
        QTest::newRow("WEP key too long")
            << 1 << "Red" << QString(240, u'A') << "La clave no puede tener mas de 238 digitos";
        QTest::newRow("key too long")
            << 3 << "Red" << QString(119, u'k') << "La clave no puede tener mas de 118 caracteres";
        QTest::newRow("longest key fits") << 3 << "Red" << QString(118, u'k') << "";
        QTest::newRow("SSID beyond Latin-1")
            << 0 << u"Planta☕Norte"_s << QString()
            << u"El SSID tiene un caracter que el equipo no puede guardar: ☕"_s;
        QTest::newRow("key beyond Latin-1")
            << 3 << "Red" << u"clave€"_s << u"La clave tiene un caracter que el equipo no puede guardar: €"_s;
        QTest::newRow("Latin-1 SSID fits") << 0 << u"Año Señal"_s << QString() << "";
    }
    void valuesThatDoNotFit() {
        QFETCH(int, seg);
        QFETCH(QString, ssid);
        QFETCH(QString, key);
        QFETCH(QString, error);
        WlanFields f;
        f.WlanSeguridad = seg, f.WlanSsid = ssid, f.WlanKey = key;
        QCOMPARE(CheckWlanValues(f), error);
        // Accepted values at the limits still give 130-byte messages; refused values make
        // WriteWlan return the same text without sending.
        if (error.isEmpty()) { // and the messages stay within the record
            QCOMPARE(KeyMessage(QByteArray(130, '\0'), QByteArray(130, '\0'), f).size(), 130);
            QCOMPARE(WlanMessage(QByteArray(130, '\0'), f).size(), 130);
        } else {
            ScriptedUdp udp;
            QCOMPARE(WriteWlan(udp, QHostAddress(u"10.0.0.5"_s), 30718, f), error);
            QVERIFY(udp.sent.isEmpty()); // refused before anything is sent
        }
    }

    // Every 129-byte reply is rejected and the query resent; after 11 tries ReadWlan returns false
    // and the fields are reset, which clears the old SSID.
    void readWlanGivesUpAfterEleven() {
        ScriptedUdp udp;
        for (int i = 0; i < 11; ++i)
            udp.incoming << from("10.0.0.5", QByteArray(129, '\0'));
        WlanFields f;
        f.WlanSsid = u"old"_s;
        QVERIFY(!ReadWlan(udp, QHostAddress(u"10.0.0.5"_s), 30718, f));
        QCOMPARE(udp.sent.size(), 11);
        QCOMPARE(f.WlanSsid, QString());
    }

    // With no replies at all WriteWlan sends 11 times and then returns its error text.
    void writeWlanFailsAfterEleven() {
        ScriptedUdp udp; // silent device
        WlanFields f;
        f.WlanSsid = u"Red"_s, f.WlanKey = u"k"_s, f.WlanSeguridad = 2;
        QCOMPARE(WriteWlan(udp, QHostAddress(u"10.0.0.5"_s), 30718, f), u"Error en la reconfiguracion"_s);
        QCOMPARE(udp.sent.size(), 11);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestNetExchanges)
#include "tst_netexchanges.moc"
