#pragma once
#include "core/config/EventLog.h"
#include "core/link/LinkOps.h"

#include <QString>
#include <functional>

// The link as the send uses it, watched: a serial port that does not open leaves no trace in the
// operations (the line is skipped), so it is told here, or the send would read as "ok".
class WatchedLink : public ILinkOps {
public:
    WatchedLink(ILinkOps& inner, std::function<void(const QString&)> failed)
        : m_inner(inner), m_failed(std::move(failed)) {}
    void ConnectTcp(const QString& host, int port) override { m_inner.ConnectTcp(host, port); }
    void WriteTcp(const QByteArray& data) override { m_inner.WriteTcp(data); }
    void WriteTcpByte(int value) override { m_inner.WriteTcpByte(value); }
    QByteArray ReadAck(int timeoutMs) override { return m_inner.ReadAck(timeoutMs); }
    void DisconnectTcp() override { m_inner.DisconnectTcp(); }
    void SetSerialPort(int n) override {
        m_port = n;
        m_inner.SetSerialPort(n);
    }
    void SetSerialBaud(int index) override { m_inner.SetSerialBaud(index); }
    bool OpenSerial() override {
        const bool open = m_inner.OpenSerial();
        if (!open)
            m_failed(EventLog::EventText(EventLog::PuertoOcupado).trimmed() + QStringLiteral(" COM") +
                     QString::number(m_port));
        return open;
    }
    void WriteSerial(const QByteArray& data) override { m_inner.WriteSerial(data); }
    void CloseSerial() override { m_inner.CloseSerial(); }
    void Pause(int ms) override { m_inner.Pause(ms); }

private:
    ILinkOps& m_inner;
    std::function<void(const QString&)> m_failed;
    int m_port = 0;
};
