// Discovery time for 1, 10 and 100 virtual devices on loopback, all of them new to the registry
// (the slowest case: each also gets a setup query); then the search of the 100 devices as the
// program runs it (NetworkModule, on its worker) with the longest stall of the calling thread's
// event loop meanwhile.
#include "SimRunner.h"
#include "core/net/NetExchanges.h"
#include "core/net/NetworkModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::printf("Discovery on loopback (1000 ms of silence end the listening)\n");
    double previous = 0;
    int previousN = 0;
    for (int n : {1, 10, 100}) {
        const quint16 port = static_cast<quint16>(48718 + n);
        SimRunner sim;
        if (!sim.addSearchableDevices(n, 3, port)) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.error));
            return 1;
        }
        UdpPort udp;
        DeviceRegistry equipos;
        const NetworkSettings settings{QHostAddress(QStringLiteral("127.255.255.255")), port};
        QElapsedTimer t;
        t.start();
        NetExchanges::FindLeds(udp, equipos, settings, {settings.broadcast});
        const double s = t.elapsed() / 1000.0;
        std::printf("  %3d devices: %.3f s, %d registered", n, s, int(equipos.size()));
        if (previousN)
            std::printf(", %.1f ms more per device than %d", 1000.0 * (s - previous) / (n - previousN),
                        previousN);
        std::printf("\n");
        previous = s;
        previousN = n;
    }
    std::printf("Goals: under 2.5 s at 100 devices, no more than 10 ms more per device\n");

    const quint16 port = 48918;
    SimRunner sim;
    if (!sim.addSearchableDevices(100, 4, port)) return 1;
    NetworkModule net;
    net.Settings.broadcast = QHostAddress(QStringLiteral("127.255.255.255"));
    net.Settings.port = port;
    QElapsedTimer sinceTick, t;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] { longest = qMax(longest, sinceTick.restart()); });
    QEventLoop wait;
    QObject::connect(&net, &NetworkModule::searchFinished, &wait, &QEventLoop::quit);
    sinceTick.start();
    ticker.start(1);
    t.start();
    net.FindLeds();
    wait.exec();
    std::printf(
        "Search of 100 devices through the program's worker: %.3f s, %d registered, longest event-loop "
        "stall %lld ms (goal: under 20 ms)\n",
        t.elapsed() / 1000.0, int(net.Equipos.size()), static_cast<long long>(longest));
    return 0;
}
