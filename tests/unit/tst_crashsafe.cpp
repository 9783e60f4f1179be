// Killed while writing: a process writes a board file and the general settings over and over,
// alternating two versions, and appends to the board's event log, and is killed at random
// moments; every time the files read back as one whole version or the other, never half of one,
// and the log holds whole lines only, with everything it held before.
#include "core/config/BoardFile.h"
#include "core/config/EventLog.h"
#include "core/config/GeneralSettings.h"
#include "core/config/IniFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
BoardConfig version(int v) {
    BoardConfig c;
    c.Elem = elNum | elAlfa;
    c.NumCampos = 50, c.NumRen = 50, c.NumCol = 1, c.NumLineas = 8, c.NumColumnas = 9;
    for (int i = 1; i <= 50; ++i)
        c.CNom[i] = u"Campo %1 version %2"_s.arg(i).arg(v), c.CDig[i] = u"4"_s;
    c.TitTab = u"Version %1"_s.arg(v);
    return c;
}

int writer(const QString& dir) {
    BoardConfig c[2] = {version(1), version(2)};
    GeneralSettings g[2];
    for (int v = 0; v < 2; ++v) {
        c[v].BoardDir = dir + u'/';
        for (int i = 0; i < 200; ++i)
            g[v].AutoAbreLista << u"Tablero %1 v%2.qvb"_s.arg(i).arg(v);
    }
    for (unsigned n = 0;; ++n) {
        WriteBoardFile(c[n % 2], u"Tablero"_s);
        SaveGeneralSettings(dir + u"/ConfigGeneral.qvb"_s, g[n % 2], c[n % 2]);
        EventLog::LogText(dir, u"Tablero.log"_s, u"Escritura %1 de la version %2"_s.arg(n).arg(n % 2 + 1),
                          46086.5);
    }
}
} // namespace

class TestCrashSafe : public QObject {
    Q_OBJECT
private slots:
    void killedWhileWriting() {
        QTemporaryDir dir;
        int killed = 0;
        QByteArray log; // as the previous round left it
        const QRegularExpression line(u"^Escritura \\d+ de la version [12] 05/03/2026 12:00:00\r$"_s);
        for (int round = 0; round < 25; ++round) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {u"--writer"_s, dir.path()});
            QVERIFY(p.waitForStarted());
            // Killed only once the writer is under way (its log has grown), at a random moment
            // after that: how far it gets before then depends on the machine, not on the test.
            const QString logPath = dir.filePath(u"Tablero.log"_s);
            QVERIFY2(QTest::qWaitFor([&] { return QFileInfo(logPath).size() > log.size(); }, 120000),
                     "the writer never wrote");
            QTest::qWait(QRandomGenerator::global()->bounded(80));
            p.kill();
            p.waitForFinished();
            ++killed;
            QFile logFile(dir.filePath(u"Tablero.log"_s));
            if (logFile.open(QIODevice::ReadOnly)) {
                const QByteArray now = logFile.readAll();
                QVERIFY(now.startsWith(log));
                QVERIFY(now.size() > log.size()); // what it wrote before the kill stays
                QVERIFY(now.isEmpty() || now.endsWith("\r\n"));
                for (const QByteArray& l : now.split('\n'))
                    QVERIFY2(l.isEmpty() || line.match(QString::fromLatin1(l)).hasMatch(), l.constData());
                log = now;
            }
            if (!QFile::exists(dir.filePath(u"Tablero.qvb"_s)))
                continue; // killed before the first file was in place
            BoardConfig r;
            r.BoardDir = dir.path() + u'/';
            ReadBoardFile(r, u"Tablero"_s, 0);
            QVERIFY2(r.TitTab == "Version 1"_L1 || r.TitTab == "Version 2"_L1, qPrintable(r.TitTab));
            const QString v = r.TitTab.right(1);
            for (int i : {1, 25, 50}) // the whole file is one version
                QCOMPARE(r.CNom[i], u"Campo %1 version "_s.arg(i) + v);
            if (QFile::exists(dir.filePath(u"ConfigGeneral.qvb"_s))) {
                GeneralSettings g;
                BoardConfig c;
                LoadGeneralSettings(dir.filePath(u"ConfigGeneral.qvb"_s), g, c, 0);
                QCOMPARE(g.AutoAbreLista.size(), 200);
                const QString tail = g.AutoAbreLista.first().right(6); // "v0.qvb" or "v1.qvb"
                QVERIFY2(tail == "v0.qvb"_L1 || tail == "v1.qvb"_L1, qPrintable(tail));
                for (const QString& name : g.AutoAbreLista)
                    QVERIFY2(name.endsWith(tail), qPrintable(name)); // one version, not two halves
            }
        }
        QCOMPARE(killed, 25);
        // No temporary files are left to pile up beside the board.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() <= 5);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0) return writer(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestCrashSafe t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_crashsafe.moc"
