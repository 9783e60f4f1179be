#pragma once
#include "FrameDecoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QSerialPort;
class QTimer;
class SimJournal;
class SimConnection;

// What one virtual board is: its place on the network, its network module, the answers it
// gives and the faults it is told to show.
struct SimBoardSpec {
    QString name;
    QString type = QStringLiteral("R"); // network-module type code: R, T, A, C
    QHostAddress address = QHostAddress(QStringLiteral("127.0.0.2"));
    quint16 port = 10001;
    quint16 udpPort = 30718;
    QString mac = QStringLiteral("00204A000001"); // 12 hexadecimal digits
    QString serial;                               // a serial device or pty instead of TCP
    bool answersTime = true;                      // a clock with an alphanumeric part answers the time
    int counterDigits = 4;
    QByteArray diggerData = "12345678";
    QByteArray diggerCount = "00000042";
    // Faults
    bool refuse = false;      // no TCP listening: connections are refused
    bool silent = false;      // never answers
    int nonono = 0;           // answers the time with "NONONONO" this many times first
    bool answer6 = false;     // answers with 6 bytes
    bool answer12 = false;    // answers with 12 bytes
    int lateMs = 0;           // answers this late
    int closeAfterBytes = -1; // closes the connection once this many bytes came in
    bool search29 = false;    // 29-byte search answer
    bool setup123 = false;    // 123-byte setup record
    bool noVX = false;        // name without the maker's mark
    bool wlan129 = false;     // 129-byte WLAN record
    bool udpTwice = false;    // every network-module reply goes out twice
    // WLAN settings of the network module
    QString ssid = QStringLiteral("KOVNET");
    int netType = 1; // 0 infrastructure, 1 ad hoc
    int security = 0;
    int encryption = 0;
    int cipher = 0;
    QByteArray key;

    static SimBoardSpec fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
};

class VirtualBoard : public QObject {
    Q_OBJECT
public:
    VirtualBoard(const SimBoardSpec& spec, SimJournal* journal, QObject* parent = nullptr);
    ~VirtualBoard() override;

    // Starts listening; false with a reason when the address or port cannot be taken.
    bool start(QString* error = nullptr);
    const SimBoardSpec& spec() const { return m_spec; }
    // What the board shows now, for the live view and the tests.
    QJsonObject state() const;
    // Answers a discovery datagram that reached the shared broadcast socket.
    void answerBroadcast(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort);

signals:
    void changed();

private:
    void onConnection();
    void onData(SimConnection* c);
    void decodeBuffer(QTcpSocket* s, QByteArray& buffer, bool final, const QString& via);
    void apply(const SimDecoder::Result& r, QTcpSocket* s, const QString& via);
    void answer(QTcpSocket* s, const QByteArray& bytes);
    void onDatagrams();
    void handleDatagram(const QByteArray& d, const QHostAddress& from, quint16 fromPort, QUdpSocket* via);
    QByteArray setupRecord() const;
    QByteArray wlanRecord() const;
    bool bindUdp(QString* error);

    SimBoardSpec m_spec;
    SimJournal* m_journal;
    QTcpServer* m_server = nullptr;
    QUdpSocket* m_udp = nullptr;
    QSerialPort* m_serialPort = nullptr;
    QByteArray m_serialBuffer;
    QTimer* m_serialQuiet = nullptr;
    int m_nononoLeft = 0;
    QJsonObject m_state;
    qint64 m_clockOffsetMs = 0; // set time minus the machine's time
    bool m_clockSet = false;
};
