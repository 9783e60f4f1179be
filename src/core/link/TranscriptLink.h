#pragma once
// A link and report that only record: every call becomes a transcript line ("connect
// 10.0.0.5:10001", "write 01 01 01 FF ...", "pause 2000", "log 0"). The peer's behaviour can be
// scripted (refused connections, answers, a connection that drops). The command line's dry run
// prints it; tests compare it with the expected order of frames, pauses, reads and log lines.
#include "core/QuorvelError.h"
#include "core/link/LinkOps.h"

#include <QStringList>
#include <optional>

class TranscriptLink : public ILinkOps, public ISendReport {
public:
    QStringList t;
    bool serialOpens = true;
    QList<bool> serialOpenScript; // per OpenSerial call, before serialOpens applies
    bool refuse = false;
    int writesBeforeDrop = -1; // WriteTcp calls that succeed before the connection drops
    // Answers of ReadAck in order: a byte string, or nullopt for "the board closed the connection".
    QList<std::optional<QByteArray>> answers;

    static QString hex(const QByteArray& b) {
        QStringList p;
        for (char c : b)
            p << QString::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, u'0');
        return p.join(u' ');
    }

    void ConnectTcp(const QString& host, int port) override {
        t << QStringLiteral("connect %1:%2").arg(host).arg(port);
        if (refuse) throw QuorvelError(QStringLiteral("Connection refused"));
        m_connected = true;
    }
    void WriteTcp(const QByteArray& data) override {
        if (!m_connected || writesBeforeDrop == 0) {
            t << QStringLiteral("write failed");
            throw QuorvelError(QStringLiteral("Connection reset by peer"));
        }
        if (writesBeforeDrop > 0) --writesBeforeDrop;
        t << QStringLiteral("write ") + hex(data);
    }
    void WriteTcpByte(int value) override {
        t << QStringLiteral("byte ") + hex(QByteArray(1, static_cast<char>(value & 0xFF)));
    }
    QByteArray ReadAck(int timeoutMs) override {
        if (answers.isEmpty()) {
            t << QStringLiteral("read %1 -> none").arg(timeoutMs);
            return {};
        }
        const auto a = answers.takeFirst();
        if (!a) {
            t << QStringLiteral("read %1 -> closed").arg(timeoutMs);
            m_connected = false;
            throw QuorvelError(QStringLiteral("Connection Closed Gracefully."));
        }
        const QByteArray got = a->size() >= 8 ? a->left(8) : QByteArray();
        t << QStringLiteral("read %1 -> %2")
                 .arg(timeoutMs)
                 .arg(got.isEmpty() ? QStringLiteral("none") : QString::fromLatin1(got));
        return got;
    }
    void DisconnectTcp() override {
        t << QStringLiteral("disconnect");
        m_connected = false;
    }
    void SetSerialPort(int n) override { t << QStringLiteral("serial port %1").arg(n); }
    void SetSerialBaud(int index) override { t << QStringLiteral("serial baud %1").arg(index); }
    bool OpenSerial() override {
        const bool ok = serialOpenScript.isEmpty() ? serialOpens : serialOpenScript.takeFirst();
        t << (ok ? QStringLiteral("open serial") : QStringLiteral("open serial failed"));
        return ok;
    }
    void WriteSerial(const QByteArray& data) override { t << QStringLiteral("write serial ") + hex(data); }
    void CloseSerial() override { t << QStringLiteral("close serial"); }
    void Pause(int ms) override { t << QStringLiteral("pause %1").arg(ms); }

    void Log(int code) override { t << QStringLiteral("log %1").arg(code); }
    void LogText(const QString& text) override { t << QStringLiteral("log text ") + text; }
    void ProgressMax(int max) override { t << QStringLiteral("progress max %1").arg(max); }
    void ProgressStep() override { t << QStringLiteral("progress step"); }
    void ShowError(const QString& message) override { t << QStringLiteral("error ") + message; }

private:
    bool m_connected = false;
};
