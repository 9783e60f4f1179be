// Arbitrary datagrams as the answers of network modules: a search, its setup answers and a WLAN
// record. Nothing may crash or write past a record, and every registered device has a MAC of
// twelve hexadecimal digits and a type of at most six characters.
#include "core/net/NetExchanges.h"

#include <cstdlib>

namespace {
class FuzzUdp : public IUdpPort {
public:
    QList<Datagram> incoming;
    void Send(const QByteArray&, const QHostAddress&, quint16) override {}
    std::optional<Datagram> Receive(int) override {
        if (incoming.isEmpty()) return std::nullopt;
        return incoming.takeFirst();
    }
    void Sleep(int) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is cut into datagrams at 0xFE 0xFE; each comes from 127.0.0.(index % 4 + 2).
    const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FuzzUdp udp;
    int n = 0;
    for (const QByteArray& d : all.split('\xFE'))
        udp.incoming.append({d, QHostAddress(quint32(0x7F000002 + n++ % 4))});
    DeviceRegistry equipos;
    const NetworkSettings s{QHostAddress(QStringLiteral("127.255.255.255")), 30718};
    NetExchanges::FindLeds(udp, equipos, s, {s.broadcast});
    for (const NetworkDevice& e : equipos)
        if (e.Mac.size() != 12 || e.Tipo.size() > 6) std::abort();
    WlanFields f;
    if (all.size() >= 130) {
        NetExchanges::ParseWlanRecord(all.left(130), f);
        f.WlanKey = QString::fromLatin1(all.mid(130, 64));
        if (NetExchanges::CheckWlanValues(f).isEmpty() &&
            (NetExchanges::WlanMessage(all.left(130), f).size() != 130 ||
             NetExchanges::KeyMessage(all.left(130), all.left(130), f).size() != 130))
            std::abort();
    }
    (void)NetExchanges::DeviceName(all);
    return 0;
}
