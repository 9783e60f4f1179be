/*
 * Talks to the boards' network modules over UDP with short binary requests and fixed-size records,
 * all as blocking code against IUdpPort, with UdpPort as the socket-backed port. Each exchange
 * sends a request, then waits in receiveFrom for the one reply it expects from that device and
 * drops anything else. FindLeds broadcasts a search and registers new devices only after a setup
 * query sent to each one. SetDeviceIp, ReadWlan and WriteWlan change records that the device
 * itself sent back, and the WLAN calls retry on silence. WriteWlan checks its values with
 * CheckWlanValues and must get its key phase acknowledged before the WLAN phase starts.
 */
#include "core/net/NetExchanges.h"

#include "core/QuorvelError.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSet>
#include <QThread>
#include <QUdpSocket>
#include <functional>

using namespace Qt::StringLiterals;

// ---- UDP port -------------------------------------------------------------------------------

struct UdpPort::Impl {
    QUdpSocket socket;
    bool bound = false;
};

UdpPort::UdpPort() : d(new Impl) {
    // Port 0 lets the system choose a free local port. A failed bind does not throw here; the
    // first Send reports it.
    d->bound = d->socket.bind(QHostAddress::AnyIPv4, 0);
}

UdpPort::~UdpPort() {
    delete d;
}

void UdpPort::Send(const QByteArray& data, const QHostAddress& to, quint16 port) {
    // The bind is retried only while it has never succeeded. A second failure throws with the
    // socket's message and sends nothing.
    if (!d->bound && !(d->bound = d->socket.bind(QHostAddress::AnyIPv4, 0)))
        throw QuorvelError(d->socket.errorString());
    // writeDatagram returns -1 on failure, so a failed write and a short write both throw.
    if (d->socket.writeDatagram(data, to, port) != data.size()) throw QuorvelError(d->socket.errorString());
}

std::optional<Datagram> UdpPort::Receive(int timeoutMs) {
    // A datagram that is already queued is returned without waiting. Otherwise the call blocks for
    // up to timeoutMs and gives nothing if none arrives.
    if (!d->socket.hasPendingDatagrams() && !d->socket.waitForReadyRead(timeoutMs)) return std::nullopt;
    const QNetworkDatagram g = d->socket.receiveDatagram();
    return Datagram{g.data(), g.senderAddress()};
}

void UdpPort::Sleep(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

QString UdpPort::errorString() const {
    return d->socket.errorString();
}

// ---- Exchanges ------------------------------------------------------------------------------

namespace NetExchanges {

namespace {
// A request is four bytes, three zeros and then the command, so req(0xF8) is 00 00 00 F8. The
// acknowledgements compared through exactly() have the same form.
QByteArray req(unsigned char cmd) {
    return QByteArray("\x00\x00\x00", 3) + static_cast<char>(cmd);
}

// Addresses are compared as IPv4 numbers, so an IPv4-mapped IPv6 sender matches the dotted address
// the device was asked at.
bool sameHost(const QHostAddress& a, const QHostAddress& b) {
    return a.toIPv4Address() == b.toIPv4Address();
}

QString ipText(const QHostAddress& a) {
    return QHostAddress(a.toIPv4Address()).toString();
}

// The next datagram from device within timeoutMs that is the reply asked for (accept); datagrams
// from anyone else, and from the device but of another kind (a record sent twice, read where an
// acknowledgement is due; one left over from an earlier attempt), are dropped.
std::optional<QByteArray> receiveFrom(IUdpPort& udp, const QHostAddress& device, int timeoutMs,
                                      const std::function<bool(const QByteArray&)>& accept = {}) {
    // One deadline covers the whole call, so dropped datagrams do not extend the wait.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const auto g = udp.Receive(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        // A silent port ends the call at once; only unwanted datagrams keep the loop running.
        if (!g) return std::nullopt;
        if (sameHost(g->from, device) && (!accept || accept(g->data))) return g->data;
    }
    return std::nullopt;
}

std::function<bool(const QByteArray&)> ofSize(qsizetype size) {
    return [size](const QByteArray& d) { return d.size() == size; };
}
std::function<bool(const QByteArray&)> exactly(const QByteArray& reply) {
    return [reply](const QByteArray& d) { return d == reply; };
}
} // namespace

// Six bytes 0A 1B 2C 3D 4E 5F give "0A1B2C3D4E5F".
QString MacText(const QByteArray& six) {
    return QString::fromLatin1(six.toHex().toUpper());
}

QString DeviceName(const QByteArray& record) {
    QString name;
    // Zero bytes are skipped wherever they stand, not only at the end. Every other byte becomes
    // the Latin-1 character of that value, and a record shorter than 124 bytes gives a shorter or
    // empty name.
    for (char c : record.mid(116, 8))
        if (c != '\0') name += QChar(char16_t(static_cast<unsigned char>(c)));
    return name;
}

QList<QHostAddress> SearchTargets(const NetworkSettings& s) {
    QList<QHostAddress> targets{s.broadcast};
    // Any other broadcast setting is the only target.
    if (s.broadcast != QHostAddress(QHostAddress::Broadcast)) return targets;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || !(i.flags() & QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.broadcast().isNull() &&
                !targets.contains(e.broadcast()))
                targets << e.broadcast();
    }
    return targets;
}

void FindLeds(IUdpPort& udp, DeviceRegistry& equipos, const NetworkSettings& s,
              const QList<QHostAddress>& targets) {
    // A search sent nowhere would end as "no devices": a broadcast that is no IPv4 address is
    // an error of the settings, and the registry stays as it was.
    if (s.broadcast.protocol() != QAbstractSocket::IPv4Protocol)
        throw QuorvelError(u"[RED] Broadcast is not an IPv4 address: the search was not sent"_s);
    for (const QHostAddress& t : targets)
        udp.Send(req(0xF6), t, s.port);
    // Presence is cleared for the whole registry, so only devices that answer this search end up
    // Presente.
    for (NetworkDevice& e : equipos)
        e.Presente = false;

    DeviceRegistry candidatos;
    // Each Receive waits up to kListenMs afresh, so listening ends after one second with no
    // datagram, however long answers keep coming.
    while (const auto g = udp.Receive(kListenMs)) {
        // Datagrams too short to hold the MAC at bytes 24..29 are ignored.
        if (g->data.size() < 30) continue;
        const QString mac = MacText(g->data.mid(24, 6));
        // Registered devices are only updated here; they are never sent the setup query again.
        if (equipos.contains(mac)) {
            equipos[mac].Ip = ipText(g->from); // a known device moves to its latest address
            equipos[mac].Presente = true;
        } else if (!candidatos.contains(mac)) { // the first answer of a new device decides
            NetworkDevice c;
            c.Mac = mac;
            c.Ip = ipText(g->from);
            c.Presente = true;
            candidatos.insert(mac, c);
        }
    }

    // The setup queries of all new devices go out together; each answer is taken only from the
    // device that was asked.
    QMap<QString, QByteArray> answers; // by IP
    QSet<QString> asked;
    // Two candidates with the same IP both get a query, but asked holds that IP once, so the loop
    // below waits for one answer per distinct address.
    for (const NetworkDevice& c : candidatos) {
        udp.Send(req(0xF8), QHostAddress(c.Ip), s.port);
        asked << c.Ip;
    }
    const QDeadlineTimer window(kAnswerMs);
    while (answers.size() < asked.size() && !window.hasExpired()) {
        const auto g = udp.Receive(static_cast<int>(qMax<qint64>(1, window.remainingTime())));
        if (!g) break;
        const QString from = ipText(g->from);
        // The first datagram from each asked address is kept whatever its kind or size. Later
        // ones, and those from anyone else, are dropped.
        if (asked.contains(from) && !answers.contains(from)) answers.insert(from, g->data);
    }
    for (const NetworkDevice& c : candidatos) {
        const QByteArray a = answers.value(c.Ip);
        // A candidate without a full setup record, because it gave no answer or one under 124
        // bytes, is not registered and is looked for again by the next search.
        if (a.size() < kSetupRecord) continue;
        const QString name = DeviceName(a);
        // The name "VXC", for example, registers with Tipo "C". Tipo holds at most the six
        // characters after the prefix.
        if (!name.startsWith("VX"_L1)) continue;
        NetworkDevice e = c;
        e.Tipo = name.mid(2, 6);
        equipos.insert(c.Mac, e);
    }
}

QByteArray SetIpMessage(QByteArray record, const QByteArray& address4) {
    // Only byte 3 of the device's own record becomes the set-IP command, so every other byte goes
    // back as received.
    record[3] = '\xFD';
    record.replace(4, 4, address4.left(4).leftJustified(4, '\0'));
    return record;
}

bool SetDeviceIp(IUdpPort& udp, const QHostAddress& device, quint16 port, const QByteArray& address4) {
    udp.Send(req(0xF8), device, port);
    const auto record = receiveFrom(udp, device, kAnswerMs, ofSize(kSetupRecord));
    if (!record) return false;
    udp.Send(SetIpMessage(*record, address4), device, port);
    // One try with no pause. It succeeds only if a 124-byte record and then the exact 00 00 00 FB
    // each arrive within kAnswerMs.
    return receiveFrom(udp, device, kAnswerMs, exactly(req(0xFB))).has_value();
}

void ParseWlanRecord(const QByteArray& r, WlanFields& f) {
    // The lambda indexes up to byte 73, so the record must hold at least 74 bytes; ReadWlan passes
    // only 130-byte records.
    const auto b = [&](int i) { return static_cast<unsigned char>(r[i]); };
    // Byte 6 = 0x66, for example, reads as security 2 (bits 0..1) and encryption 3 (bits 5..7).
    f.WlanTipoRed = b(5) & 1;
    f.WlanSeguridad = b(6) & 3;
    f.WlanEncripcion = (b(6) >> 5) & 7;
    f.WlanCifrado = b(73);
    // The SSID is the 33 bytes from byte 7, cut at the first zero. The key and the authentication
    // keep the caller's values.
    const QByteArray ssid = r.mid(7, 33);
    const qsizetype end = ssid.indexOf('\0');
    f.WlanSsid = QString::fromLatin1(end < 0 ? ssid : ssid.left(end));
}

bool ReadWlan(IUdpPort& udp, const QHostAddress& device, quint16 port, WlanFields& f) {
    // The SSID is cleared first, so an empty SSID marks a read that got no record.
    f.WlanSsid.clear();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // The pause comes before every request, the first one included. Eleven silent attempts
        // take about 33 s, at 2000 ms of pause plus 1000 ms of waiting each.
        udp.Sleep(kAttemptPauseMs);
        udp.Send(req(0xE8), device, port);
        const auto r = receiveFrom(udp, device, kAnswerMs, ofSize(kWlanRecord));
        if (r) {
            ParseWlanRecord(*r, f);
            return true;
        }
    }
    return false;
}

namespace {
bool isWepKey(const QString& key) {
    // Only even-length, upper-case hexadecimal passes: "A1" gives one key byte, "a1" is refused,
    // and an empty key passes.
    if (key.size() % 2) return false;
    for (QChar c : key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}
} // namespace

QString CheckWlanValues(const WlanFields& f) {
    // The device keeps one byte a character (Latin-1): anything else would become '?' there.
    auto notLatin1 = [](const QString& text) -> std::optional<QChar> {
        for (const QChar c : text)
            if (c.unicode() > 0xFF) return c;
        return std::nullopt;
    };
    // The checks run in this order and the first failure becomes the message. The Latin-1 checks
    // come first, so the later byte counts equal character counts.
    if (const auto c = notLatin1(f.WlanSsid))
        return u"El SSID tiene un caracter que el equipo no puede guardar: %1"_s.arg(*c);
    if (const auto c = notLatin1(f.WlanKey))
        return u"La clave tiene un caracter que el equipo no puede guardar: %1"_s.arg(*c);
    if (f.WlanSsid.toLatin1().size() > kMaxSsid)
        return u"El SSID no puede tener mas de %1 caracteres"_s.arg(kMaxSsid);
    if (f.WlanSeguridad == 1) {
        if (!isWepKey(f.WlanKey)) return u"Campo Key no valido"_s;
        // A WEP key fills bytes from byte 11 to the record's end, so it holds at most 119 bytes,
        // which is 238 digits.
        if (f.WlanKey.size() / 2 > kWlanRecord - 11)
            return u"La clave no puede tener mas de %1 digitos"_s.arg(2 * (kWlanRecord - 11));
    } else if (f.WlanKey.toLatin1().size() > kWlanRecord - 12) {
        // Any other key is text plus a terminating zero from byte 11, so it holds at most 118
        // bytes.
        return u"La clave no puede tener mas de %1 caracteres"_s.arg(kWlanRecord - 12);
    }
    return {};
}

QByteArray KeyMessage(const QByteArray& record, const QByteArray& wepBuffer, const WlanFields& f) {
    // Either base is cut or zero-padded to 130 bytes before the key command C9 goes into byte 3.
    QByteArray m = f.WlanSeguridad == 1 ? wepBuffer : record;
    m = m.leftJustified(kWlanRecord, '\0', true);
    m[1] = '\x01';
    m[3] = '\xC9';
    if (f.WlanSeguridad == 1) {
        // Hex pairs become bytes: "A1B2" gives A1 B2 at bytes 11..12.
        const QByteArray bytes = QByteArray::fromHex(f.WlanKey.toLatin1());
        m.replace(11, bytes.size(), bytes);
    } else {
        const QByteArray text = f.WlanKey.toLatin1() + '\0';
        m.replace(11, text.size(), text);
    }
    // Within the limits of CheckWlanValues, replace keeps the size at 130; the cut keeps it there
    // otherwise.
    return m.left(kWlanRecord);
}

QByteArray WlanMessage(QByteArray m, const WlanFields& f) {
    m = m.leftJustified(kWlanRecord, '\0', true);
    m[3] = '\xC8';
    m[4] = '\xF9';
    // The high bits B0 are fixed and bit 0 is the network type, so ad hoc gives B1.
    m[5] = static_cast<char>(0xB0 | f.WlanTipoRed);
    int flags = 0x04;
    switch (f.WlanSeguridad) {
    case 1:
        // With encryption 0 and authentication set, this gives 0x04 | 0x20 = 0x24, so byte 6
        // becomes 0x25.
        flags = (f.WlanAutenticacion != 0 ? 0x04 : 0x00) | ((f.WlanEncripcion + 1) * 32);
        break;
    case 2:
        // WPA writes 0x66 into byte 6, WPA2 writes 0x87, and no security writes 0x04.
        flags = 0x64;
        break;
    case 3:
        flags = 0x84;
        break;
    default:
        break;
    }
    m[6] = static_cast<char>((f.WlanSeguridad | flags) & 0xFF);
    // The SSID takes at most 32 bytes plus a zero from byte 7; the bytes after the zero keep the
    // record's values.
    const QByteArray ssid = f.WlanSsid.toLatin1().left(kMaxSsid) + '\0';
    m.replace(7, ssid.size(), ssid);
    // The encryption item picks byte 73: WPA item 0 gives 3 and WPA2 item 2 gives 1. An item
    // outside the tables leaves byte 73 as it was read.
    static const int wpa[] = {3, 1};
    static const int wpa2[] = {4, 3, 1, 3, 1};
    if (f.WlanSeguridad == 1)
        m[73] = 1;
    else if (f.WlanSeguridad == 2 && f.WlanEncripcion >= 0 && f.WlanEncripcion < 2)
        m[73] = static_cast<char>(wpa[f.WlanEncripcion]);
    else if (f.WlanSeguridad == 3 && f.WlanEncripcion >= 0 && f.WlanEncripcion < 5)
        m[73] = static_cast<char>(wpa2[f.WlanEncripcion]);
    m[75] = f.WlanSeguridad == 1 ? 0 : 1;
    m[77] = 0;
    m[78] = 6;
    m[79] = 7;
    return m;
}

QString WriteWlan(IUdpPort& udp, const QHostAddress& device, quint16 port, const WlanFields& f) {
    // Values that do not fit end the call before anything is sent.
    if (const QString bad = CheckWlanValues(f); !bad.isEmpty()) return bad;
    const QString failed = u"Error en la reconfiguracion"_s;
    // The buffer starts zero-filled, and a buffer received in an earlier attempt is kept when a
    // later attempt brings none.
    QByteArray wepBuffer(kWlanRecord, '\0');
    bool keyDone = false;
    for (int attempt = 1; attempt <= kAttempts && !keyDone; ++attempt) {
        udp.Sleep(kAttemptPauseMs);
        udp.Send(req(0xE9), device, port);
        const auto record = receiveFrom(udp, device, kAnswerMs, ofSize(kWlanRecord));
        // The WEP buffer follows the record; the record again is a repeat, not the buffer.
        if (const auto second = receiveFrom(udp, device, kAnswerMs, [&](const QByteArray& d) {
                // This second wait runs even when no record came. It refuses a repeat of the
                // record and any late B9 or B8 acknowledgement.
                return !(record && d == *record) && d != req(0xB9) && d != req(0xB8);
            }))
            wepBuffer.replace(0, qMin<qsizetype>(second->size(), kWlanRecord), second->left(kWlanRecord));
        if (!record) continue;
        // An empty key needs no key message, so the first record ends the key phase.
        if (f.WlanKey.isEmpty()) {
            keyDone = true;
            break;
        }
        udp.Send(KeyMessage(*record, wepBuffer, f), device, port);
        udp.Sleep(kAckPauseMs);
        // Success requires the exact 00 00 00 B9 within kAnswerMs after the kAckPauseMs pause.
        keyDone = receiveFrom(udp, device, kAnswerMs, exactly(req(0xB9))).has_value();
    }
    if (!keyDone) return failed;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        udp.Sleep(kAttemptPauseMs);
        // The record is read again with E8, so the WLAN message is built on what the device holds
        // after the key message.
        udp.Send(req(0xE8), device, port);
        const auto record = receiveFrom(udp, device, kAnswerMs, ofSize(kWlanRecord));
        if (!record) continue;
        udp.Send(WlanMessage(*record, f), device, port);
        udp.Sleep(kAckPauseMs);
        // Only the exact 00 00 00 B8 ends the call with success; otherwise the attempt repeats
        // from the pause.
        if (receiveFrom(udp, device, kAnswerMs, exactly(req(0xB8)))) return {};
    }
    return failed;
}

std::optional<QByteArray> ParseNewAddress(const QString& text) {
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4) return std::nullopt;
    QByteArray four;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 3 || (p.size() > 1 && p.startsWith(u'0'))) return std::nullopt;
        for (QChar c : p)
            if (c < u'0' || c > u'9') return std::nullopt;
        const int v = p.toInt();
        if (v > 255) return std::nullopt;
        four += static_cast<char>(v);
    }
    if (four == QByteArray(4, '\0') || four == QByteArray(4, '\xFF')) return std::nullopt;
    return four;
}

} // namespace NetExchanges
