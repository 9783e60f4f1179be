#pragma once
#include <QByteArray>
#include <QObject>
#include <QStringList>

class QTcpSocket;
class QSerialPort;

// The device link: a TCP client and a serial port. It builds no frames and knows nothing of
// boards. Its calls block (connect, write, read with time-outs), so it lives on the link worker
// thread, never on the GUI thread. Failures other than the documented silent ones raise
// QuorvelError with the underlying message.
class TdmLedComm : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kSerialWriteTimeoutMs = 10000;
    static constexpr int kCloseSerialPauseMs = 300;

    explicit TdmLedComm(QObject* parent = nullptr);
    ~TdmLedComm() override;

    // Device paths of COM1..COM20, index 0 for COM1. Default /dev/ttyS0 .. /dev/ttyS19.
    static QStringList DefaultSerialDevices();
    void SetSerialDevices(const QStringList& devices) { m_serialDevices = devices; }

    bool Busy = false;
    void SetBusy(bool flag) { Busy = flag; }

    void ConnectTcp(const QString& host, int port);
    bool IsTcpConnected() const;
    void WriteTcp(const QByteArray& data);
    void WriteTcpByte(int value);
    // Exactly 8 bytes, or empty when they did not arrive in time; raises when the peer closes
    // the connection first.
    QByteArray ReadAck(int timeoutMs);
    void DisconnectTcp();

    void SetSerialPort(int n);
    void SetSerialBaud(int index);
    bool OpenSerial();
    void WriteSerial(const QByteArray& data);
    void CloseSerial();

    QTcpSocket* tcpC1;
    QSerialPort* spSerPort;

private:
    QStringList m_serialDevices = DefaultSerialDevices();
    int m_baud = 9600;
};
