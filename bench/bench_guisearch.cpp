// A search of 100 devices (or ARG) from the main window, as the "Busca equipos" command runs it: the
// exchanges on the network worker, then the registry into the "Red" list and the four category
// lists on the GUI thread. Reports the time to the filled lists and the longest stall of the GUI
// event loop meanwhile (goal under 20 ms).
#include "SimRunner.h"
#include "core/net/NetworkModule.h"
#include "gui/app/MainWindow.h"
#include "gui/net/DeviceLists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const quint16 port = 53718;
    const int kDevices = argc > 1 ? atoi(argv[1]) : 100;
    SimRunner sim;
    if (!sim.addSearchableDevices(
            kDevices, 7, port,
            {QStringLiteral("R"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("C")})) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error));
        return 1;
    }
    QTemporaryDir dir;
    MainWindow main;
    main.SetProgramDir(dir.path());
    main.tAutoAbre->stop();
    main.NetConfig()->Settings.broadcast = QHostAddress(QStringLiteral("127.255.255.255"));
    main.NetConfig()->Settings.port = port;
    main.show();

    QElapsedTimer total, tick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] { longest = qMax(longest, tick.restart()); });
    QTimer::singleShot(500, &app, [&] {
        total.start();
        tick.start();
        ticker.start(1);
        main.Devices()->actFindLeds([&] {
            int listed = 0;
            for (DeviceList* l : main.Devices()->lists)
                listed += l->topLevelItemCount();
            std::printf(
                "Search of %d devices from the main window (lists filled: %d in the category lists, %d in "
                "\"Red\")\n",
                kDevices, listed, main.Devices()->lvEquipos->topLevelItemCount());
            std::printf("  time: %lld ms\n", static_cast<long long>(total.elapsed()));
            std::printf("  longest GUI event-loop stall: %lld ms (goal: under 20 ms)\n",
                        static_cast<long long>(longest));
            std::fflush(stdout);
            QCoreApplication::exit(0); // quit() would ask the main window, which goes to the tray
        });
    });
    return QApplication::exec();
}
