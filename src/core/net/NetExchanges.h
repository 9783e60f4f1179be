#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <optional>

// The network modules of the boards, over UDP: discovery, the device registry, and the IP and
// WLAN exchanges. The exchanges are straight-line code against IUdpPort (blocking waits), so
// they run on a worker thread for the GUI and directly on the command line.

// One known device.
class NetworkDevice {
public:
    QString Ip;
    QString Tipo; // type code after "VX": R clock, T industrial, A alphanumeric, C counter
    QString Mac;  // twelve upper-case hexadecimal digits
    QString Alias;
    bool Presente = false;

    QString ListCaption() const { return Alias.isEmpty() ? Mac : Alias; }
    void SetIp(const QString& v) { Ip = v; }
    void SetTipo(const QString& v) { Tipo = v; }
    void SetMac(const QString& v) { Mac = v; }
    void SetAlias(const QString& v) { Alias = v; }
    void SetPresente(bool v) { Presente = v; }
    bool operator==(const NetworkDevice&) const = default;
};

// The registry: sorted by MAC; entries are never removed.
using DeviceRegistry = QMap<QString, NetworkDevice>;

struct NetworkSettings {
    QHostAddress broadcast = QHostAddress(QStringLiteral("255.255.255.255"));
    quint16 port = 30718;
};

struct Datagram {
    QByteArray data;
    QHostAddress from;
};

class IUdpPort {
public:
    virtual ~IUdpPort() = default;
    // Raises QuorvelError with the socket's message when the socket cannot send.
    virtual void Send(const QByteArray& data, const QHostAddress& to, quint16 port) = 0;
    // The next datagram within timeoutMs, or nothing.
    virtual std::optional<Datagram> Receive(int timeoutMs) = 0;
    virtual void Sleep(int ms) = 0;
};

// A UDP socket bound to any free local port, with broadcast allowed.
class UdpPort : public IUdpPort {
public:
    UdpPort();
    ~UdpPort() override;
    void Send(const QByteArray& data, const QHostAddress& to, quint16 port) override;
    std::optional<Datagram> Receive(int timeoutMs) override;
    void Sleep(int ms) override;
    QString errorString() const;

private:
    struct Impl;
    Impl* d;
};

// The WLAN working values that pass between a device, the dialog and the messages.
struct WlanFields {
    QString WlanSsid;
    QString WlanKey;
    int WlanTipoRed = 0;    // 0 infrastructure, 1 ad hoc
    int WlanSeguridad = 0;  // 0 none, 1 WEP, 2 WPA, 3 WPA2
    int WlanEncripcion = 0; // read: bits 5-7 of byte 6; from the dialog: the encryption item
    int WlanAutenticacion = 0;
    int WlanCifrado = 0; // byte 73 as read
};

namespace NetExchanges {

inline constexpr int kListenMs = 1000;
inline constexpr int kAnswerMs = 1000;
inline constexpr int kAttempts = 11;
inline constexpr int kAttemptPauseMs = 2000;
inline constexpr int kAckPauseMs = 200;
inline constexpr int kSetupRecord = 124;
inline constexpr int kWlanRecord = 130;
inline constexpr int kMaxSsid = 32;

QString MacText(const QByteArray& sixBytes);
// The non-zero bytes of the 8-byte name field at 116..123.
QString DeviceName(const QByteArray& setupRecord);
// Where the search request goes: the broadcast setting and, with the default 255.255.255.255,
// also the broadcast address of every active IPv4 interface.
QList<QHostAddress> SearchTargets(const NetworkSettings& s);

// One search: updates equipos as the discovery of the boards does.
void FindLeds(IUdpPort& udp, DeviceRegistry& equipos, const NetworkSettings& s,
              const QList<QHostAddress>& targets);

// The set-IP message from a setup record: byte 3 FD, bytes 4..7 the new address.
QByteArray SetIpMessage(QByteArray record, const QByteArray& address4);
// True when the device acknowledged.
bool SetDeviceIp(IUdpPort& udp, const QHostAddress& device, quint16 port, const QByteArray& address4);

// Reads the WLAN record into f; false after 11 failed attempts (f.WlanSsid then empty).
bool ReadWlan(IUdpPort& udp, const QHostAddress& device, quint16 port, WlanFields& f);
void ParseWlanRecord(const QByteArray& record, WlanFields& f);

// Checks what WriteWlan would write; an empty result when it fits the records.
QString CheckWlanValues(const WlanFields& f);

// A new device address as the operator types it: exactly four decimal octets 0..255 without
// leading zeros ("10.0.0.7"); the 4 bytes, or nothing. 0.0.0.0 and 255.255.255.255 are refused
// as addresses, however they are written.
std::optional<QByteArray> ParseNewAddress(const QString& text);
// The key message: WEP key pairs into the WEP buffer, any other key as text into the record.
QByteArray KeyMessage(const QByteArray& record, const QByteArray& wepBuffer, const WlanFields& f);
// The WLAN message: the record with bytes 3..79 changed.
QByteArray WlanMessage(QByteArray record, const WlanFields& f);
// Empty on success, else the message the operator sees.
QString WriteWlan(IUdpPort& udp, const QHostAddress& device, quint16 port, const WlanFields& f);

} // namespace NetExchanges
