#pragma once
#include <QByteArray>
#include <QString>

// What a send operation does with the link, and what it reports. Operations are straight-line
// code against these two interfaces, so the same code runs on the link worker against the real
// DeviceLink and in tests against a recording fake.
class ILinkOps {
public:
    virtual ~ILinkOps() = default;
    virtual void ConnectTcp(const QString& host, int port) = 0;
    virtual void WriteTcp(const QByteArray& data) = 0;
    virtual void WriteTcpByte(int value) = 0;
    virtual QByteArray ReadAck(int timeoutMs) = 0;
    virtual void DisconnectTcp() = 0;
    virtual void SetSerialPort(int n) = 0;
    virtual void SetSerialBaud(int index) = 0;
    virtual bool OpenSerial() = 0;
    virtual void WriteSerial(const QByteArray& data) = 0;
    virtual void CloseSerial() = 0;
    // Waits; throws SendCancelled when the program is closing.
    virtual void Pause(int ms) = 0;
};

class ISendReport {
public:
    virtual ~ISendReport() = default;
    virtual void Log(int code) = 0;                // coded line in the board's event log
    virtual void LogText(const QString& text) = 0; // free-text line in the board's event log
    virtual void ProgressMax(int max) = 0;
    virtual void ProgressStep() = 0;
    virtual void ShowError(const QString& message) = 0; // message box on the GUI thread
};

// Thrown by Pause when the worker is asked to stop: the job ends at once.
struct SendCancelled {};
