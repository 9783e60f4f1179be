// varadex-sim: virtual boards on this machine, to try and test Quorvel-Pro without hardware.
#include "LiveView.h"
#include "SimHost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

// Boards come from exactly one of --config, --demo or --serial, checked in that order, and the
// event loop then runs with either a window or printed tables; the function returns 1 when a board
// cannot be set up, and showHelp(2) exits with code 2 when none of the three is given.
int main(int argc, char* argv[]) {
    // The live view needs a display; --headless does not.
    bool headless = false;
    // The flag is scanned by hand because the choice between QCoreApplication and QApplication
    // must be made before the parser can run.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--headless") == 0) headless = true;
    std::unique_ptr<QCoreApplication> app(headless ? new QCoreApplication(argc, argv)
                                                   : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(u"varadex-sim"_s);

    QCommandLineParser cli;
    cli.setApplicationDescription(
        u"Virtual boards on loopback: TCP frames, UDP discovery, scripted faults."_s);
    cli.addHelpOption();
    const QCommandLineOption config(u"config"_s, u"Boards, their kinds, addresses, MACs and faults (JSON)."_s,
                                    u"FILE"_s);
    const QCommandLineOption demo(u"demo"_s, u"Write sample board files into DIR and run their boards."_s,
                                  u"DIR"_s);
    const QCommandLineOption serial(u"serial"_s, u"Run one board on a serial device or pty."_s, u"PATH"_s);
    const QCommandLineOption journal(u"journal"_s, u"Append the journal (JSON lines) to FILE."_s, u"FILE"_s);
    const QCommandLineOption udpPort(u"udp-port"_s, u"Discovery port (default 30718)."_s, u"PORT"_s,
                                     u"30718"_s);
    const QCommandLineOption headlessOpt(u"headless"_s,
                                         u"No window: print the boards as a table when they change."_s);
    const QCommandLineOption screenshot(
        u"screenshot"_s, u"Save the live view as a PNG after SECONDS and quit."_s, u"FILE,SECONDS"_s);
    cli.addOptions({config, demo, serial, journal, udpPort, headlessOpt, screenshot});
    cli.process(*app);

    QString journalPath = cli.value(journal);
    // With --demo and no --journal, the journal goes beside the sample files as journal.jsonl in
    // DIR.
    if (journalPath.isEmpty() && cli.isSet(demo))
        journalPath = QDir(cli.value(demo)).filePath(u"journal.jsonl"_s);
    SimHost host(journalPath);
    QString error;
    bool ok = true;
    if (cli.isSet(config)) {
        QFile f(cli.value(config));
        // Short-circuit: addFromConfig runs only when the file opened.
        ok = f.open(QIODevice::ReadOnly) && host.addFromConfig(f.readAll(), &error);
        // When open failed, the file's own error text is reported; otherwise the text from
        // addFromConfig is kept.
        if (!f.isOpen()) error = f.errorString();
    } else if (cli.isSet(demo)) {
        const QList<SimBoardSpec> specs = SimHost::WriteDemo(cli.value(demo), &error);
        // An empty list from WriteDemo counts as failure, and the && chain stops adding boards
        // after the first one that fails.
        ok = !specs.isEmpty();
        for (SimBoardSpec s : specs) {
            // Every demo board takes the --udp-port value; toUInt gives 0 for text that is not a
            // number.
            s.udpPort = static_cast<quint16>(cli.value(udpPort).toUInt());
            ok = ok && host.addBoard(s, &error);
        }
        // Only the demo path starts the shared broadcast socket here.
        ok = ok && host.startBroadcast(static_cast<quint16>(cli.value(udpPort).toUInt()), &error);
    } else if (cli.isSet(serial)) {
        SimBoardSpec s;
        s.name = u"Serial"_s;
        s.serial = cli.value(serial);
        ok = host.addBoard(s, &error);
    } else {
        cli.showHelp(2);
    }
    if (!ok) {
        std::fprintf(stderr, "varadex-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "varadex-sim: %d board(s) running\n", int(host.boards().size()));

    std::unique_ptr<LiveView> view;
    if (headless) {
        // Each changed signal prints the whole table, and the flush makes it appear at once when
        // stdout is a pipe.
        QObject::connect(&host, &SimHost::changed, &host, [&host] {
            std::printf("%s\n", qPrintable(StateTable(&host)));
            std::fflush(stdout);
        });
    } else {
        view = std::make_unique<LiveView>(&host);
        view->resize(view->sizeHint());
        view->show();
        if (cli.isSet(screenshot)) {
            const QStringList parts = cli.value(screenshot).split(u',');
            // Seconds default to 3 when there is no comma; "shot.png,1.5" waits 1500 ms.
            const int ms = qRound(parts.value(1, u"3"_s).toDouble() * 1000);
            // The view is the timer's context object, so the shot is dropped if the view is
            // destroyed first.
            QTimer::singleShot(ms, view.get(), [&view, file = parts.value(0)] {
                view->grab().save(file);
                QCoreApplication::quit();
            });
        }
    }
    return app->exec();
}
