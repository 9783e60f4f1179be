// The real quorvel-pro under Xvfb: it starts, opens three boards of different kinds, and the
// screenshot it saves shows them.
#include "ProgramEnvironment.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// End-to-end checks that start the built programs as separate processes, each with an environment
// built from its own fresh temporary folder.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void opensBoardsAndShowsThem() {
        // Skips rather than fails when the virtual display wrapper is absent.
        if (QStandardPaths::findExecutable(u"xvfb-run"_s).isEmpty()) QSKIP("xvfb-run is not installed");
        QTemporaryDir dir;
        const QString boards = QStringLiteral(QUORVEL_FIXTURES "/boards/");
        const QString shot = dir.filePath(u"quorvel-pro.png"_s);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setProcessEnvironment(ProgramEnvironment(dir.path()));
        // "-a" lets xvfb-run pick a free display number, and the 1280x900 screen at 24 bits leaves
        // room for the width check below.
        p.start(u"xvfb-run"_s,
                {u"-a"_s, u"-s"_s, u"-screen 0 1280x900x24"_s, QStringLiteral(QUORVEL_PRO), u"--open"_s,
                 boards + u"Alfa.qvb"_s, u"--open"_s, boards + u"Numerico.qvb"_s, u"--open"_s,
                 boards + u"Contadores.qvb"_s, u"--screenshot"_s, shot + u",2"_s});
        QVERIFY(p.waitForFinished(60000));
        // The merged channels put everything the program printed into the failure message.
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
        const QImage img(shot);
        QVERIFY(!img.isNull());
        QVERIFY(img.width() >= 800);
        // The boards' grids paint black cells.
        int black = 0;
        // Samples every third pixel in each direction; a 1280x900 shot gives 427 by 300, so 128100
        // samples, of which more than 100 must be pure black.
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3)
                black += img.pixelColor(x, y) == Qt::black;
        QVERIFY(black > 100);
        // Setting QUORVEL_SCREENSHOT keeps a copy beyond the temporary folder; the old file is
        // removed first because QFile::copy does not overwrite.
        const QString keep = qEnvironmentVariable("QUORVEL_SCREENSHOT");
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(shot, keep);
        }
    }

    // Both programs answer --help on a terminal with no display, and say their options.
    void helpWithoutADisplay_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("mentions");
        // Each row gives a program, its arguments and one word its help text must contain.
        QTest::newRow("desktop") << QStringLiteral(QUORVEL_PRO) << QStringList{u"--help"_s} << u"--demo"_s;
        QTest::newRow("desktop -h") << QStringLiteral(QUORVEL_PRO) << QStringList{u"-h"_s} << u"--open"_s;
        QTest::newRow("command line")
            << QStringLiteral(QUORVEL_CLI) << QStringList{u"--help"_s} << u"serve"_s;
    }
    void helpWithoutADisplay() {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QString, mentions);
        QTemporaryDir dir;
        QProcessEnvironment env = ProgramEnvironment(dir.path());
        // With every display variable removed, help must still succeed with no display to connect
        // to.
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        QVERIFY(p.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        // A normal exit is required too, since the exit code means nothing after a crash.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(out + QString::fromLocal8Bit(p.readAllStandardError())));
        QVERIFY2(out.contains(mentions), qPrintable(out));
    }
};

// The test process needs no GUI; only the programs it starts do.
QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
