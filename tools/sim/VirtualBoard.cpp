/*
 * Simulates one display board. It listens for command frames over TCP or a serial port, and
 * answers the UDP requests its network module gets: search, setup query, address change, and
 * wireless settings and key. Incoming bytes gather in a buffer per source, and decodeBuffer passes
 * them to SimDecoder::Decode. decodeBuffer journals every frame or dropped run of bytes and hands
 * complete frames to apply, which folds them into m_state and sends any reply. Fault switches in
 * the spec change the answers: silence, truncation, delay, duplicates and closing mid-frame.
 * state() gives the views m_state with running clocks and the network spec.
 */
#include "VirtualBoard.h"

#include "SimJournal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

using namespace Qt::StringLiterals;

namespace {
// Once a sender has been quiet this long, the buffer is decoded once more with final set, so a
// frame without a terminator may end at the end of the buffer.
constexpr int kQuietMs = 60; // a sender quiet this long has finished its frame

// A four-byte request: three zero bytes followed by the command byte.
QByteArray req(unsigned char cmd) {
    return QByteArray("\x00\x00\x00", 3) + static_cast<char>(cmd);
}
} // namespace

// ---- Spec -----------------------------------------------------------------------------------

SimBoardSpec SimBoardSpec::fromJson(const QJsonObject& o) {
    // Each key missing from the JSON keeps the default the struct already holds; name then falls
    // back to "Board", serial to empty, and the fault switches to off.
    SimBoardSpec s;
    s.name = o.value(u"name"_s).toString(u"Board"_s);
    s.type = o.value(u"type"_s).toString(s.type);
    s.address = QHostAddress(o.value(u"address"_s).toString(s.address.toString()));
    s.port = static_cast<quint16>(o.value(u"port"_s).toInt(s.port));
    s.udpPort = static_cast<quint16>(o.value(u"udpPort"_s).toInt(s.udpPort));
    // Separators are stripped and letters upper-cased, so "aa:bb-cc" becomes "AABBCC".
    s.mac = o.value(u"mac"_s).toString(s.mac).remove(u':').remove(u'-').toUpper();
    s.serial = o.value(u"serial"_s).toString();
    s.answersTime = o.value(u"answersTime"_s).toBool(s.answersTime);
    s.counterDigits = o.value(u"counterDigits"_s).toInt(s.counterDigits);
    // Digger answers are held as Latin-1 bytes.
    s.diggerData = o.value(u"diggerData"_s).toString(QString::fromLatin1(s.diggerData)).toLatin1();
    s.diggerCount = o.value(u"diggerCount"_s).toString(QString::fromLatin1(s.diggerCount)).toLatin1();
    const QJsonObject f = o.value(u"faults"_s).toObject();
    s.refuse = f.value(u"refuse"_s).toBool();
    s.silent = f.value(u"silent"_s).toBool();
    s.nonono = f.value(u"nonono"_s).toInt();
    s.answer6 = f.value(u"answer6"_s).toBool();
    s.answer12 = f.value(u"answer12"_s).toBool();
    s.lateMs = f.value(u"lateMs"_s).toInt();
    // -1 leaves closing mid-frame switched off; 0 or more closes a connection once that many bytes
    // have arrived on it.
    s.closeAfterBytes = f.value(u"closeAfterBytes"_s).toInt(-1);
    s.search29 = f.value(u"search29"_s).toBool();
    s.setup123 = f.value(u"setup123"_s).toBool();
    s.noVX = f.value(u"noVX"_s).toBool();
    s.wlan129 = f.value(u"wlan129"_s).toBool();
    s.udpTwice = f.value(u"udpTwice"_s).toBool();
    const QJsonObject w = o.value(u"wlan"_s).toObject();
    s.ssid = w.value(u"ssid"_s).toString(s.ssid);
    s.netType = w.value(u"netType"_s).toInt(s.netType);
    s.security = w.value(u"security"_s).toInt(s.security);
    s.encryption = w.value(u"encryption"_s).toInt(s.encryption);
    s.cipher = w.value(u"cipher"_s).toInt(s.cipher);
    return s;
}

// The key appears only as set or not set, never as its bytes.
QJsonObject SimBoardSpec::toJson() const {
    return {{u"name"_s, name},
            {u"type"_s, type},
            {u"address"_s, address.toString()},
            {u"port"_s, port},
            {u"udpPort"_s, udpPort},
            {u"mac"_s, mac},
            {u"serial"_s, serial},
            {u"answersTime"_s, answersTime},
            {u"counterDigits"_s, counterDigits},
            {u"diggerData"_s, QString::fromLatin1(diggerData)},
            {u"diggerCount"_s, QString::fromLatin1(diggerCount)},
            {u"faults"_s, QJsonObject{{u"refuse"_s, refuse},
                                      {u"silent"_s, silent},
                                      {u"nonono"_s, nonono},
                                      {u"answer6"_s, answer6},
                                      {u"answer12"_s, answer12},
                                      {u"lateMs"_s, lateMs},
                                      {u"closeAfterBytes"_s, closeAfterBytes},
                                      {u"search29"_s, search29},
                                      {u"setup123"_s, setup123},
                                      {u"noVX"_s, noVX},
                                      {u"wlan129"_s, wlan129},
                                      {u"udpTwice"_s, udpTwice}}},
            {u"wlan"_s, QJsonObject{{u"ssid"_s, ssid},
                                    {u"netType"_s, netType},
                                    {u"security"_s, security},
                                    {u"encryption"_s, encryption},
                                    {u"cipher"_s, cipher},
                                    {u"keySet"_s, !key.isEmpty()}}}};
}

// ---- Board ----------------------------------------------------------------------------------

VirtualBoard::VirtualBoard(const SimBoardSpec& spec, SimJournal* journal, QObject* parent)
    : QObject(parent), m_spec(spec), m_journal(journal), m_nononoLeft(spec.nonono) {}

VirtualBoard::~VirtualBoard() = default;

// A serial port, when given, replaces the network side: no TCP server and no UDP socket are opened
// for that board.
bool VirtualBoard::start(QString* error) {
    if (!m_spec.serial.isEmpty()) {
        m_serialPort = new QSerialPort(m_spec.serial, this);
        m_serialPort->setBaudRate(9600);
        if (!m_serialPort->open(QIODevice::ReadWrite)) {
            if (error) *error = m_serialPort->errorString();
            return false;
        }
        m_serialQuiet = new QTimer(this);
        m_serialQuiet->setSingleShot(true);
        m_serialQuiet->setInterval(kQuietMs);
        // Serial bytes are decoded with a null socket, so answer drops any reply apply would send.
        connect(m_serialQuiet, &QTimer::timeout, this,
                [this] { decodeBuffer(nullptr, m_serialBuffer, true, u"serial"_s); });
        // Each arrival decodes what is complete and restarts the quiet timer; the final pass runs
        // only after kQuietMs of silence.
        connect(m_serialPort, &QSerialPort::readyRead, this, [this] {
            m_serialBuffer += m_serialPort->readAll();
            decodeBuffer(nullptr, m_serialBuffer, false, u"serial"_s);
            m_serialQuiet->start();
        });
        return true;
    }
    // With refuse set no TCP server exists, so connections are refused, while the UDP side still
    // works.
    if (!m_spec.refuse) {
        m_server = new QTcpServer(this);
        if (!m_server->listen(m_spec.address, m_spec.port)) {
            if (error)
                *error = u"%1:%2: %3"_s.arg(m_spec.address.toString())
                             .arg(m_spec.port)
                             .arg(m_server->errorString());
            return false;
        }
        // Listening on port 0 picks a free port, so the real one is stored in the spec; the view
        // and a later re-listen both use it.
        m_spec.port = m_server->serverPort();
        connect(m_server, &QTcpServer::newConnection, this, &VirtualBoard::onConnection);
    }
    return bindUdp(error);
}

bool VirtualBoard::bindUdp(QString* error) {
    if (m_udp) { // the old socket may be the one whose datagram asked for the move
        // Disconnecting stops onDatagrams running for the old socket; deleteLater keeps it alive
        // for a reply still to go out through it.
        m_udp->disconnect(this);
        m_udp->deleteLater();
    }
    m_udp = new QUdpSocket(this);
    if (!m_udp->bind(m_spec.address, m_spec.udpPort,
                     QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        if (error)
            *error = u"udp %1:%2: %3"_s.arg(m_spec.address.toString())
                         .arg(m_spec.udpPort)
                         .arg(m_udp->errorString());
        return false;
    }
    connect(m_udp, &QUdpSocket::readyRead, this, &VirtualBoard::onDatagrams);
    return true;
}

// One TCP connection's state. It is the socket's child, so the buffer, the byte count and the
// quiet timer live exactly as long as the socket: nothing that fires late can reach freed state.
class SimConnection : public QObject {
public:
    explicit SimConnection(QTcpSocket* socket) : QObject(socket), socket(socket), quiet(this) {
        quiet.setSingleShot(true);
        quiet.setInterval(kQuietMs);
    }
    QTcpSocket* socket;
    QByteArray buffer;
    // Counts bytes over the whole life of the connection and is never reset by decoding;
    // closeAfterBytes is compared against it.
    qint64 received = 0;
    // Set once the connection is torn down, so a late timeout or readyRead does nothing.
    bool closed = false;
    QTimer quiet;
};

void VirtualBoard::onConnection() {
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        auto* c = new SimConnection(s);
        // On a quiet timeout the buffer is decoded with final set, and answers go out on the
        // still-open socket.
        connect(&c->quiet, &QTimer::timeout, this, [this, c] {
            if (!c->closed) decodeBuffer(c->socket, c->buffer, true, u"tcp"_s);
        });
        connect(s, &QTcpSocket::readyRead, this, [this, c] { onData(c); });
        connect(s, &QTcpSocket::disconnected, this, [this, c] {
            if (c->closed) return;
            c->closed = true;
            c->quiet.stop();
            // Unread bytes join the buffer; the last pass uses a null socket because no one is
            // left to answer.
            c->buffer += c->socket->readAll();
            decodeBuffer(nullptr, c->buffer, true, u"tcp"_s);
            c->socket->deleteLater(); // takes the connection's state with it
        });
    }
}

void VirtualBoard::onData(SimConnection* c) {
    if (c->closed) return;
    const QByteArray in = c->socket->readAll();
    c->received += in.size();
    c->buffer += in;
    // Example: with closeAfterBytes 10 and reads of 6 bytes, the second read brings received to
    // 12. Those 12 bytes are journaled and the connection is dropped without decoding them.
    if (m_spec.closeAfterBytes >= 0 && c->received >= m_spec.closeAfterBytes) {
        m_journal->write(m_spec.name, u"tcp"_s, u"closed-mid-frame"_s, 0, {}, c->buffer);
        c->buffer.clear();
        c->socket->abort(); // emits disconnected now: the state is closed before this returns
        return;
    }
    decodeBuffer(c->socket, c->buffer, false, u"tcp"_s);
    // The timer restarts on every read, so the final pass runs only after kQuietMs without data.
    c->quiet.start();
}

void VirtualBoard::decodeBuffer(QTcpSocket* s, QByteArray& buffer, bool final, const QString& via) {
    // Frames are decoded one after another from the front of the buffer. An incomplete frame is
    // left for the next call, and a refused run of bytes is dropped and journaled with the
    // decoder's reason.
    while (!buffer.isEmpty()) {
        const SimDecoder::Result r = SimDecoder::Decode(buffer, final, m_spec.counterDigits);
        if (r.status == SimDecoder::Status::NeedMore) return;
        const QByteArray raw = buffer.left(r.consumed);
        buffer.remove(0, r.consumed);
        if (r.status == SimDecoder::Status::Invalid) {
            m_journal->write(m_spec.name, via, u"unparsed"_s, 0, {}, raw, r.error);
            continue;
        }
        m_journal->write(m_spec.name, via, r.kind, r.address, r.fields, raw);
        apply(r, s, via);
    }
}

// A null socket or silent drops the reply. answer6 keeps the first six bytes and answer12 appends
// four, so an eight-byte acknowledgement goes out as 6 or 12 bytes.
void VirtualBoard::answer(QTcpSocket* s, const QByteArray& bytes) {
    if (!s || m_spec.silent) return;
    QByteArray out = bytes;
    if (m_spec.answer6)
        out = out.left(6);
    else if (m_spec.answer12)
        out = out + "XXXX";
    // The guard lets a delayed send notice that the socket was deleted in the meantime; a socket
    // no longer connected is skipped as well.
    QPointer<QTcpSocket> guard(s);
    auto send = [guard, out] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState) guard->write(out);
    };
    if (m_spec.lateMs > 0)
        QTimer::singleShot(m_spec.lateMs, this, send);
    else
        send();
}

void VirtualBoard::apply(const SimDecoder::Result& r, QTcpSocket* s, const QString&) {
    const QString a = QString::number(r.address);
    const QJsonObject& f = r.fields;
    // sub returns a copy of one section of m_state; each branch edits that copy and stores it back
    // under its key.
    auto sub = [this](const QString& key) { return m_state.value(key).toObject(); };
    if (r.kind == "time"_L1 || r.kind == "zone-time"_L1) {
        QJsonObject clocks = sub(u"clocks"_s);
        QJsonObject c = f;
        // The clock's offset from this machine's time is stored. A frame setting 10:00:00 that
        // arrives at 09:59:00 gives 60000 ms, and state() adds that to the current time.
        const QDateTime set =
            QDateTime::fromString(f[u"date"_s].toString() + u'T' + f[u"time"_s].toString(), Qt::ISODate);
        c[u"setAt"_s] = QDateTime::currentDateTime().toString(Qt::ISODate);
        c[u"offsetMs"_s] = QDateTime::currentDateTime().msecsTo(set);
        clocks[a] = c;
        m_state[u"clocks"_s] = clocks;
        // Only plain time frames are acknowledged, and only by boards that answer time. The first
        // nonono of them get NONONONO, and every later one gets OKOKOKOK.
        if (r.kind == "time"_L1 && m_spec.answersTime) {
            if (m_nononoLeft > 0) {
                --m_nononoLeft;
                answer(s, "NONONONO");
            } else {
                answer(s, "OKOKOKOK");
            }
        }
    } else if (r.kind == "alarms"_L1) {
        m_state[u"alarms"_s] = f;
    } else if (r.kind == "text-line"_L1) {
        // Text lines, fields and counters replace whatever their address held before.
        QJsonObject lines = sub(u"lines"_s);
        lines[a] = f;
        m_state[u"lines"_s] = lines;
    } else if (r.kind == "numeric-all"_L1 || r.kind == "numeric-field"_L1) {
        QJsonObject fields = sub(u"fields"_s);
        fields[a] = QJsonObject{{u"kind"_s, r.kind}, {u"fields"_s, f}};
        m_state[u"fields"_s] = fields;
    } else if (r.kind.startsWith(u"goal-"_s)) {
        QJsonObject goals = sub(u"goals"_s);
        QJsonObject g = goals.value(a).toObject();
        // Goal frames merge into the goal at their address, so values from goal frames of
        // different kinds add up.
        for (auto it = f.begin(); it != f.end(); ++it)
            g[it.key()] = it.value();
        goals[a] = g;
        m_state[u"goals"_s] = goals;
    } else if (r.kind == "counter"_L1) {
        QJsonObject counters = sub(u"counters"_s);
        counters[a] = f;
        m_state[u"counters"_s] = counters;
    } else if (r.kind == "crono"_L1) {
        m_state[u"crono"_s] = f;
    } else if (r.kind == "semaphore"_L1) {
        m_state[u"semaphore"_s] = f[u"light"_s];
    } else if (r.kind == "led-line"_L1 || r.kind == "brightness"_L1) {
        // led-line and brightness frames merge into the same row, so text and level set by
        // separate frames both stay.
        QJsonObject rows = sub(u"ledRows"_s);
        QJsonObject row = rows.value(a).toObject();
        for (auto it = f.begin(); it != f.end(); ++it)
            row[it.key()] = it.value();
        rows[a] = row;
        m_state[u"ledRows"_s] = rows;
    } else if (r.kind == "speed"_L1) {
        m_state[u"ledSpeed"_s] = f[u"speed"_s];
    } else if (r.kind == "font"_L1) {
        m_state[u"fontBytes"_s] = f[u"bytes"_s];
    } else if (r.kind.startsWith(u"led-board"_s)) {
        QJsonObject board = sub(u"ledBoard"_s);
        // A start frame clears the LED board. A text frame sets its lines, a time frame its date
        // and time, and any other led-board kind marks it as showing the clock.
        if (r.kind == "led-board-start"_L1)
            board = {};
        else if (r.kind == "led-board-text"_L1)
            board[u"lines"_s] = f[u"lines"_s];
        else if (r.kind == "led-board-time"_L1)
            board[u"time"_s] = f[u"date"_s].toString() + u' ' + f[u"time"_s].toString();
        else
            board[u"clock"_s] = true;
        m_state[u"ledBoard"_s] = board;
    } else if (r.kind == "digger-request"_L1) {
        // Digger answers are exactly eight bytes: shorter data is padded with zero bytes and
        // longer data is cut, so "12" goes out as two bytes plus six zeros.
        answer(s, f[u"request"_s] == "data"_L1 ? m_spec.diggerData.leftJustified(8, '\0', true)
                                               : m_spec.diggerCount.leftJustified(8, '\0', true));
    }
    // Every applied frame signals a change, even kinds that leave m_state untouched.
    emit changed();
}

QJsonObject VirtualBoard::state() const {
    // A copy is returned: m_state keeps only offsets, and each clock's now string is computed at
    // the moment of the call.
    QJsonObject st = m_state;
    // Clocks run on from the time they were set.
    QJsonObject clocks = st.value(u"clocks"_s).toObject();
    for (auto it = clocks.begin(); it != clocks.end(); ++it) {
        QJsonObject c = it.value().toObject();
        const QDateTime now =
            QDateTime::currentDateTime().addMSecs(static_cast<qint64>(c[u"offsetMs"_s].toDouble()));
        c[u"now"_s] = now.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        clocks[it.key()] = c;
    }
    if (!clocks.isEmpty()) st[u"clocks"_s] = clocks;
    // The spec is attached under network, so the view sees the address and wireless settings as
    // datagrams change them.
    st[u"network"_s] = m_spec.toJson();
    return st;
}

// ---- Network module -------------------------------------------------------------------------

QByteArray VirtualBoard::setupRecord() const {
    QByteArray rec(124, '\0');
    rec[3] = '\xF8';
    const quint32 ip = m_spec.address.toIPv4Address();
    for (int i = 0; i < 4; ++i)
        rec[4 + i] = static_cast<char>((ip >> (24 - 8 * i)) & 0xFF);
    // The name is "VX", or "AB" with noVX, followed by the type, so type "R" gives "VXR"; setup123
    // sends the record one byte short.
    const QByteArray name = ((m_spec.noVX ? "AB" : "VX") + m_spec.type.toLatin1()).left(8);
    rec.replace(116, name.size(), name);
    return m_spec.setup123 ? rec.left(123) : rec;
}

QByteArray VirtualBoard::wlanRecord() const {
    QByteArray rec(130, '\0');
    rec[3] = '\xE8';
    // Byte 6 packs security in bits 0–1 and encryption in bits 5–7, so security 2 with encryption
    // 3 gives 2 | 96 = 98.
    rec[5] = static_cast<char>(0xB0 | (m_spec.netType & 1));
    rec[6] = static_cast<char>((m_spec.security & 3) | ((m_spec.encryption & 7) << 5));
    // The SSID is cut to 32 bytes, and wlan129 sends the record one byte short.
    const QByteArray ssid = m_spec.ssid.toLatin1().left(32);
    rec.replace(7, ssid.size(), ssid);
    rec[73] = static_cast<char>(m_spec.cipher);
    return m_spec.wlan129 ? rec.left(129) : rec;
}

void VirtualBoard::onDatagrams() {
    // m_udp is read again on each pass because a set-ip datagram handled in this loop replaces it;
    // later datagrams come from the new socket.
    while (m_udp && m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udp->receiveDatagram();
        handleDatagram(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()), m_udp);
    }
}

void VirtualBoard::answerBroadcast(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort) {
    // Only exact search requests are taken from the shared socket, and the reply goes through this
    // board's own socket.
    if (datagram == req(0xF6)) handleDatagram(datagram, from, fromPort, m_udp);
}

void VirtualBoard::handleDatagram(const QByteArray& d, const QHostAddress& from, quint16 fromPort,
                                  QUdpSocket* via) {
    // Replies go back to the sender's address and port through via; silent suppresses them, and
    // udpTwice sends each one twice.
    auto reply = [&](const QByteArray& bytes) {
        if (m_spec.silent || !via) return;
        via->writeDatagram(bytes, from, fromPort); // from this board's own address
        if (m_spec.udpTwice) via->writeDatagram(bytes, from, fromPort);
    };
    // Every datagram is journaled with its raw bytes, under the kind the branches below pick.
    auto journal = [&](const QString& kind, const QJsonObject& fields = {}) {
        m_journal->write(m_spec.name, u"udp"_s, kind, 0, fields, d);
    };
    if (d == req(0xF6)) {
        journal(u"search"_s);
        // The search answer is 30 bytes, with 0xF7 at byte 3 and the MAC at bytes 24 to 29. The
        // hex MAC is turned into bytes and padded or cut to six, and search29 sends one byte
        // short.
        QByteArray ans(30, '\0');
        ans[3] = '\xF7';
        const QByteArray mac = QByteArray::fromHex(m_spec.mac.toLatin1()).leftJustified(6, '\0', true);
        ans.replace(24, 6, mac);
        reply(m_spec.search29 ? ans.left(29) : ans);
    } else if (d == req(0xF8)) {
        journal(u"setup-query"_s);
        reply(setupRecord());
    } else if (d == req(0xE8)) {
        journal(u"wlan-read"_s);
        reply(wlanRecord());
    } else if (d == req(0xE9)) {
        journal(u"key-read"_s);
        // A key read gets the same record as a wireless read, so the stored key is never sent
        // back.
        reply(wlanRecord());
    } else if (d.size() == 124 && static_cast<unsigned char>(d[3]) == 0xFD) {
        QHostAddress next(
            quint32((quint8(d[4]) << 24) | (quint8(d[5]) << 16) | (quint8(d[6]) << 8) | quint8(d[7])));
        // The board moves only to a loopback address, first octet 127, that differs from its
        // current one; any other address is journaled and acknowledged without a move.
        journal(u"set-ip"_s, {{u"address"_s, next.toString()}});
        // Later exchanges reach the board at its new address (loopback only on this machine). It
        // listens there before it acknowledges, so whoever reads the acknowledgement finds it.
        if ((next.toIPv4Address() >> 24) == 127 && next != m_spec.address) {
            m_spec.address = next;
            if (m_server) {
                m_server->close();
                // The TCP server keeps its port at the new address.
                m_server->listen(m_spec.address, m_spec.port);
            }
            bindUdp(nullptr); // the old socket, via, stays until the loop comes round
        }
        reply(req(0xFB));
        emit changed();
    } else if (d.size() == 130 && static_cast<unsigned char>(d[3]) == 0xC9) {
        // A 130-byte datagram with 0xC9 at byte 3 writes the key, taken from byte 11 onward.
        QByteArray key = d.mid(11);
        if (m_spec.security == 1) { // WEP: key bytes, up to the last non-zero one
            while (!key.isEmpty() && key.back() == '\0')
                key.chop(1);
        } else {
            // Other security modes end the key at its first zero byte; a key with no zero byte
            // keeps all 119 bytes.
            key = key.left(key.indexOf('\0') < 0 ? key.size() : key.indexOf('\0'));
        }
        m_spec.key = key;
        journal(u"key-write"_s, {{u"keyLength"_s, key.size()}}); // the key itself is never journaled
        reply(req(0xB9));
        emit changed();
    } else if (d.size() == 130 && static_cast<unsigned char>(d[3]) == 0xC8) {
        // Reads the same positions wlanRecord writes, so a record read and written back unchanged
        // leaves the settings as they were.
        m_spec.netType = d[5] & 1;
        m_spec.security = d[6] & 3;
        m_spec.encryption = (static_cast<unsigned char>(d[6]) >> 5) & 7;
        // Up to 33 bytes from byte 7 are read, and the SSID ends at the first zero byte among
        // them.
        const QByteArray ssid = d.mid(7, 33);
        m_spec.ssid =
            QString::fromLatin1(ssid.left(ssid.indexOf('\0') < 0 ? ssid.size() : ssid.indexOf('\0')));
        m_spec.cipher = static_cast<unsigned char>(d[73]);
        journal(u"wlan-write"_s, {{u"ssid"_s, m_spec.ssid},
                                  {u"netType"_s, m_spec.netType},
                                  {u"flags"_s, static_cast<unsigned char>(d[6])},
                                  {u"cipher"_s, m_spec.cipher},
                                  {u"byte75"_s, static_cast<unsigned char>(d[75])}});
        // Each accepted write is acknowledged with a four-byte reply in the request shape.
        reply(req(0xB8));
        emit changed();
    } else {
        // Anything else, including a datagram of a known size with an unknown command byte, is
        // only journaled.
        journal(u"unparsed"_s);
    }
}
