#pragma once
#include "core/link/LinkOps.h"

#include <functional>

// The steps of a send as the operator sees them move: each frame written and each pause long
// enough to be seen. Put before a link, it counts them as the send runs; with no link behind it,
// it runs a send dry (nothing written, no waits, no answer read) to learn how many there will be.
class StepCounter : public ILinkOps, public ISendReport {
public:
    static constexpr int kSeenPauseMs = 100;

    explicit StepCounter(ILinkOps* inner = nullptr, std::function<void()> stepped = {})
        : m_inner(inner), m_stepped(std::move(stepped)) {}
    int Steps() const { return m_steps; }

    void ConnectTcp(const QString& host, int port) override {
        if (m_inner) m_inner->ConnectTcp(host, port);
    }
    void WriteTcp(const QByteArray& data) override {
        if (m_inner) m_inner->WriteTcp(data);
        step();
    }
    void WriteTcpByte(int value) override {
        if (m_inner) m_inner->WriteTcpByte(value); // a font's bytes: too many to count one by one
    }
    QByteArray ReadAck(int timeoutMs) override {
        return m_inner ? m_inner->ReadAck(timeoutMs) : QByteArray();
    }
    void DisconnectTcp() override {
        if (m_inner) m_inner->DisconnectTcp();
    }
    void SetSerialPort(int n) override {
        if (m_inner) m_inner->SetSerialPort(n);
    }
    void SetSerialBaud(int index) override {
        if (m_inner) m_inner->SetSerialBaud(index);
    }
    bool OpenSerial() override { return m_inner ? m_inner->OpenSerial() : true; }
    void WriteSerial(const QByteArray& data) override {
        if (m_inner) m_inner->WriteSerial(data);
        step();
    }
    void CloseSerial() override {
        if (m_inner) m_inner->CloseSerial();
    }
    void Pause(int ms) override {
        if (m_inner) m_inner->Pause(ms);
        if (ms >= kSeenPauseMs) step();
    }

    // A dry run reports to nobody.
    void Log(int) override {}
    void LogText(const QString&) override {}
    void ProgressMax(int) override {}
    void ProgressStep() override {}
    void ShowError(const QString&) override {}

private:
    void step() {
        ++m_steps;
        if (m_stepped) m_stepped();
    }
    ILinkOps* m_inner;
    std::function<void()> m_stepped;
    int m_steps = 0;
};
