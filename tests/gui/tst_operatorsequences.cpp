// Seeded random sequences of what an operator does (open boards of every kind, activate, type
// with real keys, send, send twice, close a window while its send runs, configure with the
// automatic opening landing inside the dialog, the counter dialog, search, assign, close) against
// the demo's virtual boards, set up as plants run them: several counters, a goal/actual board of
// several sets reading its file, a numeric board reading its file, a clock that keeps its time,
// digger polling. The dialogs run their own event loop and are answered from inside it.
// After every step: nothing crashed, no board file was written but the one the step writes, the
// timers a board needs are armed, and no link or exchange was left busy.
//
// QUORVEL_SEQ_SEED replays a run (every failure prints its seed); QUORVEL_SEQ_RUNS and
// QUORVEL_SEQ_STEPS make the run longer (defaults: 2 runs of 25 steps).
#include "DemoBoards.h"
#include "FreePort.h"
#include "TestFiles.h"
#include "core/board/ValuesFiles.h"
#include "core/config/IniFile.h"
#include "core/link/LinkThread.h"
#include "core/net/NetworkModule.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SendRunner.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/CounterDialog.h"
#include "gui/net/DeviceLists.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const quint16 kUdpPort = FreePort();

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}
} // namespace

class TestOperatorSequences : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    SimRunner m_sim;
    QMap<QString, VirtualBoard*> m_boards;

    // Waits until nothing the program started is still running.
    static bool settle(MainWindow& w, int ms = 40000) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (!w.Runner()->Busy() && !w.MainLink()->Busy() && !w.NetConfig()->Busy()) return true;
            QTest::qWait(20);
        }
        return false;
    }

private slots:
    void initTestCase() {
        QString error;
        m_boards = StartDemoBoards(m_sim, m_dir.path(), u"127.0.13"_s, &error, kUdpPort);
        QVERIFY2(!m_boards.isEmpty(), qPrintable(error));
        QVERIFY2(m_sim.broadcast(kUdpPort), qPrintable(m_sim.error));
        // The demo's boards as a plant runs them. The periods are long enough that the link is
        // idle between the steps, short enough that the timers fire during a run.
        auto set = [this](const QString& board, const QString& section, const QString& key,
                          const QString& value) {
            IniFile ini(m_dir.filePath(board + u".qvb"_s));
            ini.writeString(section, key, value);
            ini.save();
        };
        set(u"Contador"_s, u"CONT"_s, u"MultiDSA"_s, u"3"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MAs"_s, u"2"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"NumCampos"_s, u"6"_s);
        for (int k = 3; k <= 6; ++k)
            set(u"MetaActual"_s, u"METACT"_s, u"MADig%1"_s.arg(k), u"4"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MAUsrFile"_s, u"ma.txt"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MAAutoRead"_s, u"1"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MATmrAutoRd"_s, u"6000"_s);
        writeFile(m_dir.filePath(u"ma.txt"_s), "100\r\n80\r\n200\r\n150\r\n300\r\n290\r\n");
        set(u"Industrial"_s, u"NUMENT"_s, u"NumUsrFile"_s, u"num.txt"_s);
        set(u"Industrial"_s, u"NUMENT"_s, u"NumAutoRead"_s, u"1"_s);
        set(u"Industrial"_s, u"NUMENT"_s, u"NumTmrAutoRd"_s, u"6000"_s);
        writeFile(m_dir.filePath(u"num.txt"_s), "12\r\n3\r\n85\r\n1\r\n");
        set(u"Reloj"_s, u"RELOJ"_s, u"AutoSync"_s, u"1"_s);
        set(u"Digger"_s, u"DIGGER"_s, u"DiggAuto"_s, u"1"_s);
        set(u"Digger"_s, u"DIGGER"_s, u"DiggTmrAuto"_s, u"6000"_s);
        // Messages are answered at once; they are not what is checked here.
        ErrorDisplay::SetHandlerForTests([](const QString&) {});
        TimedMessage::SetHandlerForTests([](const QString&, int, int, const QString&) {});
    }

    void randomSequences() {
        const quint32 firstSeed =
            quint32(envInt("QUORVEL_SEQ_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        const int runs = envInt("QUORVEL_SEQ_RUNS", 2), steps = envInt("QUORVEL_SEQ_STEPS", 25);
        for (int run = 0; run < runs; ++run)
            sequence(firstSeed + quint32(run), steps);
    }

private:
    void sequence(quint32 seed, int steps) {
        qInfo("operator sequence seed %u (replay: QUORVEL_SEQ_SEED=%u QUORVEL_SEQ_RUNS=1)", seed, seed);
        QRandomGenerator rng(seed);
        const QStringList names = m_boards.keys();
        MainWindow w;
        w.SetProgramDir(m_dir.path());
        w.tAutoAbre->stop();
        w.NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        w.NetConfig()->Settings.port = kUdpPort;
        w.Devices()->Inform = [](const QString&) {};
        w.Inform = [](const QString&) {};
        w.ChooseTextsFile = [](bool) { return QString(); };
        // "Configura" runs its own loop; sometimes the automatic opening lands inside it.
        bool openInsideDialog = false;
        w.ShowConfiguracion = [&](BoardConfigDialog& d) {
            QTimer::singleShot(0, &d, [&] {
                if (openInsideDialog) {
                    QStringList closed = names;
                    for (BoardWindow* b : w.BoardWindows())
                        closed.removeAll(QFileInfo(b->Config.Nombre).completeBaseName());
                    if (!closed.isEmpty())
                        w.AutoAbreLista = {closed[int(rng.bounded(int(closed.size())))] + u".qvb"_s};
                    w.AutoAbre();
                }
                QTest::mouseClick(d.bAceptar, Qt::LeftButton);
            });
            d.exec();
        };
        w.show();

        QMap<QString, QByteArray> files;
        auto snapshot = [&] {
            for (const QString& n : names)
                files[n] = readAll(m_dir.filePath(n + u".qvb"_s));
        };
        snapshot();

        for (int step = 0; step < steps; ++step) {
            const QList<BoardWindow*> open = w.BoardWindows();
            BoardWindow* active = w.ActiveBoard();
            QString what;
            QString writes; // the one board file this step may write
            const int pick = int(rng.bounded(open.isEmpty() ? 1 : 10));
            if (pick == 0 || open.size() < 2) {
                const QString name = names[int(rng.bounded(int(names.size())))];
                what = u"open "_s + name;
                w.OpenBoards({m_dir.filePath(name + u".qvb"_s)});
            } else if (pick == 1) {
                BoardWindow* b = open[int(rng.bounded(int(open.size())))];
                what = u"activate "_s + b->Config.Nombre;
                for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
                    if (s->widget() == b) w.mdiArea()->setActiveSubWindow(s);
            } else if (pick == 2 && active) {
                what = u"type into "_s + active->Config.Nombre;
                for (int r = 1; r < active->sgP->rowCount(); ++r)
                    active->sgP->setCellText(r, 1, u"Linea %1"_s.arg(rng.bounded(100)));
                // The numeric cells by keys: a digit opens the cell's editor, Enter closes it.
                for (const auto& [r, c] : active->NumValueCells()) {
                    if (!active->sgN->isVisible() || !active->sgN->trySelect(r, c)) continue;
                    active->sgN->setFocus();
                    QTest::keyClick(active->sgN, Qt::Key_1);
                    if (auto* editor = active->sgN->findChild<QLineEdit*>()) {
                        QTest::keyClicks(editor, QString::number(rng.bounded(10)));
                        QTest::keyClick(editor, Qt::Key_Return);
                    }
                }
                for (QTextEdit* e : active->reLedDsply)
                    if (e->isVisible()) {
                        e->setFocus();
                        e->selectAll();
                        QTest::keyClicks(e, u"Turno %1"_s.arg(rng.bounded(3)));
                    }
            } else if ((pick == 3 || pick == 4) && active) {
                QList<QAction*> sends;
                for (QAction* a : {w.actEnviaTextos, w.actEnviaNum, w.actEnviaHora, w.actEnviaCntdr,
                                   w.actEnviaCronoTimer, w.actEnviaAlarmas})
                    if (a->isVisible() && a->isEnabled()) sends << a;
                if (sends.isEmpty()) continue;
                QAction* a = sends[int(rng.bounded(int(sends.size())))];
                what = u"send "_s + a->objectName() + u" on "_s + active->Config.Nombre;
                const int how = int(rng.bounded(3));
                a->trigger();
                if (how == 1) { // pressed twice quickly: the second is refused while the first runs
                    what += u", twice"_s;
                    a->trigger();
                } else if (how == 2) { // and the window closed while its send runs
                    what += u", window closed meanwhile"_s;
                    w.mdiArea()->activeSubWindow()->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            } else if (pick == 5 && active) {
                openInsideDialog = rng.bounded(2) == 1;
                what = u"configure "_s + active->Config.Nombre +
                       (openInsideDialog ? u", a board opening inside"_s : QString());
                writes = active->Config.Nombre;
                w.actConfigura->trigger();
            } else if (pick == 6 && active && active->Config.has(elCont)) {
                what = u"counter dialog of "_s + active->Config.Nombre;
                writes = active->Config.Nombre;
                active->ShowConfigContador = [](CounterDialog& d) {
                    QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.btnCerrar, Qt::LeftButton); });
                    d.exec();
                };
                QTest::mouseDClick(active->pnlCont, Qt::LeftButton);
            } else if (pick == 7) {
                what = u"search"_s;
                QSignalSpy done(w.Devices(), &DevicePanel::searchDone);
                w.actFindLeds->trigger();
                QVERIFY2(done.wait(15000), qPrintable(u"seed %1: the search did not end"_s.arg(seed)));
            } else if (pick == 8 && active && w.Devices()->lvEquipos->topLevelItemCount() > 0) {
                DevicePanel* p = w.Devices();
                DeviceList* list = p->ActiveList();
                if (list->topLevelItemCount() == 0) continue;
                list->setCurrentItem(list->topLevelItem(int(rng.bounded(list->topLevelItemCount()))));
                what = u"assign a device to "_s + active->Config.Nombre;
                writes = active->Config.Nombre;
                p->actAsignaEquipo();
            } else if (pick == 9 && active) {
                what = u"close "_s + active->Config.Nombre;
                w.mdiArea()->activeSubWindow()->close();
                QTest::qWait(10);
            } else {
                continue;
            }
            const QString where = u"seed %1, step %2 (%3)"_s.arg(seed).arg(step).arg(what);
            QVERIFY2(settle(w), qPrintable(where + u": a link or exchange stayed busy"_s));

            // No board file written but the one this step writes.
            for (const QString& n : names) {
                const QByteArray now = readAll(m_dir.filePath(n + u".qvb"_s));
                if (now != files[n] && writes.compare(n + u".qvb"_s, Qt::CaseInsensitive) != 0)
                    QFAIL(qPrintable(where + u": "_s + n + u".qvb was written"_s));
            }
            snapshot();

            // The timers each open board needs.
            for (BoardWindow* b : w.BoardWindows()) {
                const BoardConfig& c = b->Config;
                if (c.has(elReloj) && c.AutoSync == 1)
                    QVERIFY2(b->tRelojTmrAutoSync->isActive(),
                             qPrintable(where + u": clock sync timer of "_s + c.Nombre));
                if (!c.DiggFile.isEmpty() && c.DiggAuto)
                    QVERIFY2(b->tDiggTmrAuto->isActive(),
                             qPrintable(where + u": digger timer of "_s + c.Nombre));
                if (c.has(elNum) && c.NumAutoRead == 1 && !c.NumUsrFile.isEmpty() && c.NumTmrAutoRd > 0)
                    QVERIFY2(b->tNumTmrAutoRd->isActive() ||
                                 !QFileInfo::exists(ValuesFiles::DataFilePath(c.BoardDir, c.NumUsrFile)),
                             qPrintable(where + u": numeric reading timer of "_s + c.Nombre));
            }
            // The commands are usable again.
            if (!w.BoardWindows().isEmpty())
                QVERIFY2(w.actConfigura->isEnabled() && w.actFindLeds->isEnabled(),
                         qPrintable(where + u": commands left disabled"_s));
        }
    }
};

QTEST_MAIN(TestOperatorSequences)
#include "tst_operatorsequences.moc"
