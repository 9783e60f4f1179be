// Sends eight alphanumeric lines to a loopback board through the link worker and reports
// (a) the longest stall of the GUI thread's event loop during the send, and (b) the measured
// time over the total of the mandated pauses (8 x 2000 ms).
#include "LoopPeer.h"
#include "core/link/LinkThread.h"
#include "core/protocol/SendOps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    LoopPeer board([](int fd, LoopPeer& p) { p.readFor(fd, 20000); });

    SendOps::SendContext c;
    c.board.Interfase = 1;
    c.board.ipa = QStringLiteral("127.0.0.1");
    c.board.ippuerto = board.port;
    c.board.NumLineas = 8;
    c.board.NumColumnas = 1;
    c.board.AnchoCol[1] = 20;
    c.board.AlfaIniAdr = 1;
    for (int k = 0; k < 8; ++k)
        c.in.texts << QStringList{QStringLiteral("Linea %1").arg(k + 1)};

    LinkThread link;
    QElapsedTimer total, sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &app,
                     [&] { longestStall = qMax(longestStall, sinceTick.restart()); });
    QObject::connect(&link, &LinkThread::finished, &app, [&](const QByteArray&, const QString& error) {
        const double ratio = total.elapsed() / 16000.0;
        std::printf("EnviaTextos, 8 lines over TCP to a loopback board\n");
        std::printf("  longest GUI event-loop stall: %lld ms (goal: under 20 ms; timer period 1 ms)\n",
                    static_cast<long long>(longestStall));
        std::printf("  measured time / mandated pauses: %.4f (goal: at most 1.01)\n", ratio);
        std::printf("  error: %s\n", error.isEmpty() ? "none" : qPrintable(error));
        app.quit();
    });
    total.start();
    sinceTick.start();
    ticker.start(1);
    link.Send([c](ILinkOps& l, ISendReport& r) {
        SendOps::EnviaTextos(c, l, r);
        return QByteArray();
    });
    return QCoreApplication::exec();
}
