/*
 * Starts the desktop program: help is answered before any QApplication exists, then the
 * application is created, the Spanish translation installed and the options parsed. A
 * single-instance lock turns a second copy away with a message. A splash screen is shown while the
 * main window is built, and a one-second timer then closes it, shows the window, opens the boards
 * named by --open and --demo, and starts the --run steps and the --screenshot timer. All later
 * work runs inside that timer's lambda on the event loop that exec starts.
 */
#include "core/net/NetworkModule.h"
#include "gui/app/Automation.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/SplashScreen.h"
#include "gui/app/Translations.h"
#include "gui/board/BoardWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Options for the demo and for tests; the operator needs none.
    QCommandLineParser cli;
    cli.setApplicationDescription(u"Quorvel-Pro: los tableros de la planta."_s);
    cli.addHelpOption();
    const QCommandLineOption demo(u"demo"_s, u"Open the sample boards of DIR (the virtual boards' demo)."_s,
                                  u"DIR"_s);
    const QCommandLineOption open(u"open"_s, u"Open this board file at start (repeatable)."_s, u"FILE"_s);
    const QCommandLineOption shot(u"screenshot"_s, u"Save the main window as a PNG after SECONDS and quit."_s,
                                  u"FILE,SECONDS"_s);
    const QCommandLineOption run(
        u"run"_s,
        u"Run these commands one after the other, then quit: BOARD:NAME,... where NAME is a "
        u"command or button and BOARD the base name of a board file (empty for none)."_s,
        u"STEPS"_s);
    cli.addOptions({demo, open, shot, run});
    // Help is given before the application exists, so that it is answered on a terminal without a
    // display. Everything else is read once the application has taken Qt's own options.
    for (const QString& a : std::as_const(arguments))
        if (a == "-h"_L1 || a == "--help"_L1 || a == "-?"_L1 || a == "--help-all"_L1) {
            // Replaces the <executable_name> placeholder in the help text with the program's name.
            fputs(qPrintable(cli.helpText().replace(u"<executable_name>"_s, u"quorvel-pro"_s)), stdout);
            return 0;
        }

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quorvel-Pro"_s);
    QApplication::setWindowIcon(QIcon(u":/icons/quorvel-pro.svg"_s));
    QApplication::setDesktopFileName(u"quorvel-pro"_s);
    QApplication::setQuitOnLastWindowClosed(false); // the main window hides to the tray
    Translations::InstallSpanish(app);
    // Reads the options only after QApplication has removed Qt's own arguments from the command
    // line.
    cli.process(app);

    // The lock is kept in a local until main returns, so it lasts for the whole run.
    const auto lock = SingleInstance::Acquire();
    if (!lock) {
        QMessageBox::critical(nullptr, u"Quorvel-Pro"_s, u"Quorvel ya esta corriendo"_s);
        return 1;
    }

    SplashScreen splash;
    splash.show();
    // Paints the splash at once, because building MainWindow on the next line keeps the event loop
    // from drawing it.
    splash.repaint();
    MainWindow main;

    QStringList boards = cli.values(open);
    if (cli.isSet(demo)) // the demo's virtual devices answer on loopback
        main.NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
    // The five sample board files of DIR are added after any --open files, so both options can be
    // combined.
    if (cli.isSet(demo))
        for (const char* f : {"Reloj", "Industrial", "Alfanumerico", "Contador", "MetaActual"})
            boards << QDir(cli.value(demo)).filePath(QString::fromLatin1(f) + u".qvb"_s);

    // The lambda captures main's locals by reference; they outlive it because it can only run
    // inside exec below.
    QTimer::singleShot(1000, &main, [&] {
        splash.close();
        if (cli.isSet(demo) && main.screen()) // the demo opens on a view of every board whole
            main.setGeometry(main.screen()->availableGeometry());
        main.show();
        if (!boards.isEmpty()) {
            main.OpenBoards(boards);
            main.ArrangeAtOwnSize();
        }
        // The steps are split at commas and empty steps are dropped, so "A:x,,B:y" gives two
        // steps.
        if (cli.isSet(run)) (new Automation(main, cli.value(run).split(u',', Qt::SkipEmptyParts)))->Start();
        if (cli.isSet(shot)) {
            const QStringList parts = cli.value(shot).split(u',');
            // The delay is the second part in seconds and defaults to 2, so "shot.png,1.5" waits
            // 1500 ms, counted from when this lambda runs, one second after start.
            QTimer::singleShot(qRound(parts.value(1, u"2"_s).toDouble() * 1000), &main,
                               [&main, file = parts.value(0)] {
                                   main.grab().save(file);
                                   QCoreApplication::exit(0);
                               });
        }
    });
    return QApplication::exec();
}
