#pragma once
#include "core/link/LinkOps.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

class QTcpSocket;
class QSerialPort;

// The device link: a TCP client and a serial port. It builds no frames and knows nothing of
// boards. Its calls block (connect, write, read with time-outs), so it lives on the link worker
// thread, never on the GUI thread. Failures other than the documented silent ones raise
// QuorvelError with the underlying message.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kSerialWriteTimeoutMs = 10000;
    static constexpr int kCloseSerialPauseMs = 300;

    explicit DeviceLink(QObject* parent = nullptr);
    ~DeviceLink() override;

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
    // Closes without the pause: the error paths, where nothing more goes to the board.
    void CloseSerialAtOnce();

    QTcpSocket* tcpC1;
    QSerialPort* spSerPort;

private:
    QStringList m_serialDevices = DefaultSerialDevices();
    QString m_devicePath;
    int m_baud = 9600;
};

// The link operations of a send job carried out by a DeviceLink; pause is how the caller waits
// (interruptible on the worker, a plain sleep on the command line).
class DeviceLinkOps : public ILinkOps {
public:
    DeviceLinkOps(DeviceLink& comm, std::function<void(int)> pause)
        : m_comm(comm), m_pause(std::move(pause)) {}
    void ConnectTcp(const QString& host, int port) override { m_comm.ConnectTcp(host, port); }
    void WriteTcp(const QByteArray& data) override { m_comm.WriteTcp(data); }
    void WriteTcpByte(int value) override { m_comm.WriteTcpByte(value); }
    QByteArray ReadAck(int timeoutMs) override { return m_comm.ReadAck(timeoutMs); }
    void DisconnectTcp() override { m_comm.DisconnectTcp(); }
    void SetSerialPort(int n) override { m_comm.SetSerialPort(n); }
    void SetSerialBaud(int index) override { m_comm.SetSerialBaud(index); }
    bool OpenSerial() override { return m_comm.OpenSerial(); }
    void WriteSerial(const QByteArray& data) override { m_comm.WriteSerial(data); }
    void CloseSerial() override { m_comm.CloseSerial(); }
    void Pause(int ms) override { m_pause(ms); }

private:
    DeviceLink& m_comm;
    std::function<void(int)> m_pause;
};
