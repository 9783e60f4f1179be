#include "core/link/DeviceLink.h"

#include "core/QuorvelError.h"
#include "core/config/BoardFile.h"
#include "core/config/GeneralSettings.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

using namespace Qt::StringLiterals;

DeviceLink::DeviceLink(QObject* parent)
    : QObject(parent), tcpC1(new QTcpSocket(this)), spSerPort(new QSerialPort(this)) {
    tcpC1->setObjectName(u"tcpC1"_s);
    spSerPort->setObjectName(u"spSerPort"_s);
}

DeviceLink::~DeviceLink() {
    tcpC1->abort();
    if (spSerPort->isOpen()) spSerPort->close();
}

QStringList DeviceLink::DefaultSerialDevices() {
    return ::DefaultSerialDevices();
}

// ---- TCP ------------------------------------------------------------------------------------

void DeviceLink::ConnectTcp(const QString& host, int port) {
    if (tcpC1->state() == QAbstractSocket::ConnectedState) {
        if (tcpC1->peerName() == host && tcpC1->peerPort() == port) return;
        tcpC1->abort();
    } else if (tcpC1->state() != QAbstractSocket::UnconnectedState) {
        tcpC1->abort();
    }
    // No address (a board file without one reads as 0.0.0.0), or a port that is none: on Linux a
    // connection to 0.0.0.0 reaches this very computer, which is no board.
    const QHostAddress address(host);
    if (host.trimmed().isEmpty() || (!address.isNull() && address == QHostAddress::AnyIPv4) || port < 1 ||
        port > 65535)
        throw QuorvelError(u"Sin direccion de tablero: %1:%2"_s.arg(host).arg(port));
    tcpC1->connectToHost(host, static_cast<quint16>(port), QIODevice::ReadWrite,
                         QAbstractSocket::IPv4Protocol);
    if (!tcpC1->waitForConnected(kConnectTimeoutMs)) {
        const QString message = tcpC1->errorString();
        tcpC1->abort();
        throw QuorvelError(message);
    }
}

bool DeviceLink::IsTcpConnected() const {
    return tcpC1->state() == QAbstractSocket::ConnectedState;
}

void DeviceLink::WriteTcp(const QByteArray& data) {
    if (!IsTcpConnected()) throw QuorvelError(u"Not connected."_s);
    if (tcpC1->write(data) != data.size()) throw QuorvelError(tcpC1->errorString());
    while (tcpC1->bytesToWrite() > 0)
        if (!tcpC1->waitForBytesWritten(kConnectTimeoutMs)) throw QuorvelError(tcpC1->errorString());
}

void DeviceLink::WriteTcpByte(int value) {
    WriteTcp(QByteArray(1, static_cast<char>(value & 0xFF)));
}

QByteArray DeviceLink::ReadAck(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (tcpC1->bytesAvailable() < 8) {
        if (tcpC1->state() != QAbstractSocket::ConnectedState)
            throw QuorvelError(u"Connection Closed Gracefully."_s);
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return {};
        if (!tcpC1->waitForReadyRead(static_cast<int>(left))) {
            if (tcpC1->error() == QAbstractSocket::SocketTimeoutError) return {};
            if (tcpC1->bytesAvailable() >= 8) break;
            throw QuorvelError(tcpC1->error() == QAbstractSocket::RemoteHostClosedError
                                   ? u"Connection Closed Gracefully."_s
                                   : tcpC1->errorString());
        }
    }
    return tcpC1->read(8);
}

void DeviceLink::DisconnectTcp() {
    if (tcpC1->state() == QAbstractSocket::UnconnectedState) return;
    tcpC1->readAll(); // an answer nobody read is thrown away
    tcpC1->disconnectFromHost();
    if (tcpC1->state() != QAbstractSocket::UnconnectedState && !tcpC1->waitForDisconnected(1000))
        tcpC1->abort();
}

// ---- Serial ---------------------------------------------------------------------------------

void DeviceLink::SetSerialPort(int n) {
    m_devicePath = n >= 1 && n <= m_serialDevices.size() ? m_serialDevices[n - 1] : u"COM%1"_s.arg(n);
    spSerPort->setPortName(m_devicePath);
}

void DeviceLink::SetSerialBaud(int index) {
    static const int speeds[] = {2400, 4800, 9600};
    if (index < 0 || index > 2) return; // any other index leaves the speed as it was
    m_baud = speeds[index];
    spSerPort->setBaudRate(m_baud);
}

bool DeviceLink::OpenSerial() {
    if (spSerPort->isOpen()) return true;
    // A mapped device that does not exist fails like a missing port. The port's own name drops
    // "/dev/", so the check goes by the mapped path.
    if (!QFileInfo::exists(m_devicePath)) return false;
    spSerPort->setBaudRate(m_baud);
    spSerPort->setDataBits(QSerialPort::Data8);
    spSerPort->setParity(QSerialPort::NoParity);
    spSerPort->setStopBits(QSerialPort::OneStop);
    spSerPort->setFlowControl(QSerialPort::NoFlowControl);
    if (!spSerPort->open(QIODevice::ReadWrite)) return false;
    // A pty has no modem lines: failing to set them is harmless.
    spSerPort->setDataTerminalReady(false);
    spSerPort->setRequestToSend(false);
    spSerPort->clear(QSerialPort::AllDirections);
    spSerPort->clearError(); // so that a later failure is told by its own message
    return true;
}

void DeviceLink::WriteSerial(const QByteArray& data) {
    // A failed write closes the port: the device may be gone, and the next send opens afresh.
    const auto fail = [this] {
        // Qt reports a line hung up under a write as a read failure, with the text of whatever
        // errno was left behind (often the harmless modem-line ioctl of a pty): say what it is.
        QString reason;
        switch (spSerPort->error()) {
        case QSerialPort::ReadError:
        case QSerialPort::ResourceError:
            reason = u"the device closed the line"_s;
            break;
        case QSerialPort::TimeoutError:
            reason = u"the device took no data for %1 ms"_s.arg(kSerialWriteTimeoutMs);
            break;
        case QSerialPort::NoError:
            reason = u"not all bytes were taken"_s;
            break;
        default:
            reason = spSerPort->errorString();
        }
        const QString message = u"%1: write failed: %2"_s.arg(m_devicePath, reason);
        CloseSerialAtOnce();
        throw QuorvelError(message);
    };
    if (!spSerPort->isOpen() || spSerPort->write(data) != data.size()) fail();
    while (spSerPort->bytesToWrite() > 0)
        if (!spSerPort->waitForBytesWritten(kSerialWriteTimeoutMs)) fail();
#ifdef Q_OS_UNIX
    // The driver's queue too: closing discards what is pending, so it must be on the line first.
    ::tcdrain(static_cast<int>(spSerPort->handle()));
#endif
}

void DeviceLink::CloseSerialAtOnce() {
    if (spSerPort->isOpen()) spSerPort->close();
}

void DeviceLink::CloseSerial() {
    if (!spSerPort->isOpen()) return;
    // WriteSerial has already drained the output, so only input is left to discard; flushing the
    // output as well would throw away bytes that a pty has not passed on yet.
    spSerPort->clear(QSerialPort::Input);
    spSerPort->close();
    QThread::msleep(kCloseSerialPauseMs);
}
