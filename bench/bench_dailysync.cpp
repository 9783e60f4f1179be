// The daily synchronisation of 50 listed devices, 10 of which refuse connections, over the main
// link: how long it takes, and the longest stall of the GUI event loop meanwhile.
#include "SimRunner.h"
#include "Widgets.h"
#include "core/net/NetworkModule.h"
#include "gui/app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SimRunner sim;
    QTemporaryDir dir;
    MainWindow main;
    main.SetProgramDir(dir.path());
    // Stopping tAutoAbre keeps that timer from firing during the measured run.
    main.tAutoAbre->stop();
    for (int i = 0; i < 50; ++i) {
        SimBoardSpec s;
        s.name = QStringLiteral("D%1").arg(i);
        s.address = QHostAddress(QStringLiteral("127.0.6.%1").arg(i + 2));
        s.port = 10001;
        s.udpPort = 52718;
        s.refuse = i < 10;
        // The MAC ends in i+2 as four upper-case hex digits: for i=0 it is 00204A060002, and for
        // i=48 it is 00204A060032.
        s.mac = QStringLiteral("00204A06%1").arg(i + 2, 4, 16, QChar(u'0')).toUpper();
        if (!sim.add(s)) {
            std::fprintf(stderr, "%s\n", qPrintable(sim.error));
            return 1;
        }
        NetworkDevice d;
        d.Mac = s.mac;
        d.Ip = s.address.toString();
        d.Presente = true;
        main.NetConfig()->Equipos.insert(d.Mac, d);
        // Each device goes both into the registry and into the "lvEquipos" list, with the MAC kept
        // in Qt::UserRole of column 0.
        auto* item = new QTreeWidgetItem(Child<QTreeWidget>(main, "lvEquipos"), {d.Mac, d.Mac, d.Ip});
        item->setData(0, Qt::UserRole, d.Mac);
    }
    QElapsedTimer total, tick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // The precise 1 ms ticker records the gap since its previous timeout. The largest gap is the
    // longest time the event loop went without serving it.
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] { longest = qMax(longest, tick.restart()); });
    total.start();
    tick.start();
    ticker.start(1);
    // The callback runs once the synchronisation ends; it prints the totals and quits the event
    // loop.
    main.SincronizaRelojes([&] {
        std::printf("Daily synchronisation of 50 devices (10 refuse connections), over the main link\n");
        std::printf("  time: %lld ms\n", static_cast<long long>(total.elapsed()));
        std::printf("  longest GUI event-loop stall: %lld ms (goal: under 20 ms)\n",
                    static_cast<long long>(longest));
        app.quit();
    });
    return QApplication::exec();
}
