// Seeded random sequences of what an operator does (open boards of every kind, activate, type
// with real keys, send, send twice, close a window while its send runs, configure with the
// automatic opening landing inside the dialog, the counter dialog, search, assign, close) against
// the demo's virtual boards, set up as plants run them: several counters, a goal/actual board of
// several sets reading its file, a numeric board reading its file, a clock that keeps its time,
// digger polling. The dialogs run their own event loop and are answered from inside it.
// After every step: nothing crashed, no board file was written but the one the step writes, the
// timers a board needs are armed, no link or exchange was left busy, and every frame that reached
// the boards whose frames do not carry the moment is what the reference builder makes from that
// board's own file and what was shown: the lines typed, the values files as the plant last wrote
// them (the automatic readings), the counters ticked.
//
// QUORVEL_SEQ_SEED replays a run (every failure prints its seed); QUORVEL_SEQ_RUNS and
// QUORVEL_SEQ_STEPS make the run longer (defaults: 2 runs of 25 steps).
#include "DemoBoards.h"
#include "FreePort.h"
#include "Prompts.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "core/board/BoardCommands.h"
#include "core/board/ValuesFiles.h"
#include "core/config/IniFile.h"
#include "core/link/LinkThread.h"
#include "core/link/TranscriptLink.h"
#include "core/net/NetworkModule.h"
#include "core/protocol/SendOps.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SendRunner.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/CounterDialog.h"
#include "gui/net/DeviceLists.h"

#include <QClipboard>
#include <QGuiApplication>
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

// The frames the reference builder writes for a send of kind to a board of record showing in.
QSet<QString> referenceFrames(SendPlans::Kind kind, const BoardConfig& record,
                              const SendPlans::SendInputs& in) {
    TranscriptLink t;
    SendOps::RunCommand(kind, SendOps::ContextFor(record, in), t, t);
    QSet<QString> frames;
    for (const QString& line : std::as_const(t.t))
        if (line.startsWith(u"write "_s)) frames << line.mid(6);
    return frames;
}

// A values file's values as the board's cells show them.
QStringList shownValues(const QString& path, int count, const int* digits, bool goals) {
    QStringList cells;
    const QStringList values = ValuesFiles::ReadValuesFile(path, count).value_or(QStringList());
    for (int k = 1; k <= count; ++k) {
        const QString v = values.value(k - 1);
        cells << (goals ? ValuesFiles::MACellText(v, digits[k])
                        : (v.isEmpty() ? QString() : ValuesFiles::NumCellText(v, digits[k])));
    }
    return cells;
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
        // The demo's boards as a plant runs them. The periods are short enough that the timers
        // fire during a run, and the readings' after the plant writes its files.
        auto set = [this](const QString& board, const QString& section, const QString& key,
                          const QString& value) {
            IniFile ini(m_dir.filePath(board + u".qvb"_s));
            ini.writeString(section, key, value);
            ini.save();
        };
        set(u"Contador"_s, u"CONT"_s, u"MultiDSA"_s, u"3"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MAs"_s, u"3"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"NumCampos"_s, u"6"_s);
        for (int k = 3; k <= 6; ++k)
            set(u"MetaActual"_s, u"METACT"_s, u"MADig%1"_s.arg(k), u"4"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MAUsrFile"_s, u"ma.txt"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MAAutoRead"_s, u"1"_s);
        set(u"MetaActual"_s, u"METACT"_s, u"MATmrAutoRd"_s, u"2000"_s);
        writeFile(m_dir.filePath(u"ma.txt"_s), "100\r\n80\r\n200\r\n150\r\n300\r\n290\r\n");
        set(u"Industrial"_s, u"NUMENT"_s, u"NumUsrFile"_s, u"num.txt"_s);
        set(u"Industrial"_s, u"NUMENT"_s, u"NumAutoRead"_s, u"1"_s);
        set(u"Industrial"_s, u"NUMENT"_s, u"NumTmrAutoRd"_s, u"2000"_s);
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
        for (int run = 0; run < runs && !QTest::currentTestFailed(); ++run)
            sequence(firstSeed + quint32(run), steps);
    }

private:
    // What the automatic readings may send to a board: the frames of its values files as the
    // plant last wrote them.
    QSet<QString> tickFrames(MainWindow& w, const QString& name) {
        const BoardConfig rec = w.ReadBoardRecord(m_dir.filePath(name + u".qvb"_s));
        QSet<QString> frames;
        SendPlans::SendInputs in;
        if (rec.has(elNum) && rec.NumAutoRead == 1) {
            int digits[kMaxCampos + 1] = {};
            for (int k = 1; k <= kMaxCampos; ++k)
                digits[k] = rec.CDig[k].toInt();
            in.numCells = shownValues(m_dir.filePath(rec.NumUsrFile), rec.NumCampos, digits, false);
            frames += referenceFrames(BoardCommands::KindOf(BoardCommands::Command::Numbers, rec), rec, in);
        }
        if (rec.has(elMetAct) && rec.MAAutoRead == 1) {
            int digits[kMaxCampos + 1] = {};
            for (int k = 1; k <= kMaxCampos; ++k)
                digits[k] = rec.MADig[k].toInt();
            in.maValues = shownValues(m_dir.filePath(rec.MAUsrFile), rec.MANumCampos, digits, true);
            TranscriptLink t;
            const SendOps::SendContext c = SendOps::ContextFor(rec, in);
            if (rec.MAs == 1)
                SendOps::RunCommand(SendPlans::Kind::MetActValues, c, t, t);
            else
                SendOps::EnviaMetActTableros(c, 1, t, t);
            for (const QString& line : std::as_const(t.t))
                if (line.startsWith(u"write "_s)) frames << line.mid(6);
        }
        return frames;
    }

    // The plant's data files get new values.
    void plantWrites(QRandomGenerator& rng) {
        for (const auto& [file, count] : {std::pair{u"ma.txt"_s, 6}, std::pair{u"num.txt"_s, 4}}) {
            QByteArray text;
            for (int k = 0; k < count; ++k)
                text += QByteArray::number(rng.bounded(count == 4 ? 99 : 999)) + "\r\n";
            writeFile(m_dir.filePath(file), text);
        }
    }

    void sequence(quint32 seed, int steps) {
        qInfo("operator sequence seed %u (replay: QUORVEL_SEQ_SEED=%u QUORVEL_SEQ_RUNS=1)", seed, seed);
        QRandomGenerator rng(seed);
        const QStringList names = m_boards.keys();
        // Each run starts with nothing typed: what an earlier run's windows kept goes.
        QDir(m_dir.filePath(u".quorvel-state"_s)).removeRecursively();
        MainWindow w;
        w.SetProgramDir(m_dir.path());
        w.tAutoAbre->stop();
        w.NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        w.NetConfig()->Settings.port = kUdpPort;
        AnsweredPrompts prompts([](Prompter::Kind, const QString&) { return true; });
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
                QTest::mouseClick(Child<QPushButton>(d, "bAceptar"), Qt::LeftButton);
            });
            d.exec();
        };
        w.show();

        // The lines typed in each board, by its file: they outlive its window, which shows them
        // again when the board opens.
        QHash<QString, QStringList> typed;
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
            // The frames an explicit send of this step may put on its board.
            QString sentTo;
            QSet<QString> sentFrames;
            qsizetype journalBefore = m_sim.journal().size();
            const int pick = int(rng.bounded(open.isEmpty() ? 1 : 11));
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
                // The lines by keys: a letter opens the cell's editor, Enter closes it.
                QStringList lines;
                for (int r = 1; r < Child<BoardGrid>(*active, "sgP")->rowCount(); ++r) {
                    if (!Child<BoardGrid>(*active, "sgP")->isVisible() ||
                        !Child<BoardGrid>(*active, "sgP")->trySelect(r, 1))
                        continue;
                    const QString line = u"Linea %1"_s.arg(rng.bounded(100));
                    Child<BoardGrid>(*active, "sgP")->setFocus();
                    QTest::keyClick(Child<BoardGrid>(*active, "sgP"), 'L');
                    if (auto* editor = Child<BoardGrid>(*active, "sgP")->findChild<QLineEdit*>()) {
                        QTest::keyClicks(editor, line.mid(1));
                        QTest::keyClick(editor, Qt::Key_Return);
                    }
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the editor goes
                    lines << line;
                }
                if (!lines.isEmpty()) typed[active->Config.Nombre] = lines;
                // The numeric cells by keys: a digit opens the cell's editor, Enter closes it.
                for (const auto& [r, c] : active->NumValueCells()) {
                    if (!Child<BoardGrid>(*active, "sgN")->isVisible() ||
                        !Child<BoardGrid>(*active, "sgN")->trySelect(r, c))
                        continue;
                    Child<BoardGrid>(*active, "sgN")->setFocus();
                    QTest::keyClick(Child<BoardGrid>(*active, "sgN"), Qt::Key_1);
                    if (auto* editor = Child<BoardGrid>(*active, "sgN")->findChild<QLineEdit*>()) {
                        QTest::keyClicks(editor, QString::number(rng.bounded(10)));
                        QTest::keyClick(editor, Qt::Key_Return);
                    }
                }
                // The LED rows by a paste.
                for (QTextEdit* e : Row<QTextEdit>(*active, "reLedDsply", 4))
                    if (e->isVisible()) {
                        QGuiApplication::clipboard()->setText(u"Turno %1"_s.arg(rng.bounded(3)));
                        e->setFocus();
                        e->selectAll();
                        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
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
                // What the send must put on the board: its own file's record and what is shown.
                using C = BoardCommands::Command;
                const QMap<QAction*, C> commands = {
                    {w.actEnviaTextos, C::Texts},   {w.actEnviaNum, C::Numbers},
                    {w.actEnviaCntdr, C::Counters}, {w.actEnviaCronoTimer, C::Crono},
                    {w.actEnviaHora, C::Time},      {w.actEnviaAlarmas, C::Alarms}};
                const BoardConfig record = w.ReadBoardRecord(m_dir.filePath(active->Config.Nombre));
                const C command = commands.value(a);
                if (command != C::Time && command != C::Alarms && BoardCommands::KindFor(command, record)) {
                    SendPlans::SendInputs in = active->Snapshot().in;
                    in.texts.clear();
                    for (const QString& line : typed.value(active->Config.Nombre))
                        in.texts << QStringList{line};
                    if (command == C::Numbers && !record.NumUsrFile.isEmpty()) {
                        int digits[kMaxCampos + 1] = {};
                        for (int k = 1; k <= kMaxCampos; ++k)
                            digits[k] = record.CDig[k].toInt();
                        in.numCells =
                            shownValues(m_dir.filePath(record.NumUsrFile), record.NumCampos, digits, false);
                    }
                    sentTo = QFileInfo(record.Nombre).completeBaseName();
                    sentFrames = referenceFrames(BoardCommands::KindOf(command, record), record, in);
                }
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
                    QTimer::singleShot(0, &d, [&d] {
                        QTest::mouseClick(Child<QPushButton>(d, "btnCerrar"), Qt::LeftButton);
                    });
                    d.exec();
                };
                QTest::mouseDClick(Child<QFrame>(*active, "pnlCont"), Qt::LeftButton);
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
            } else if (pick == 10) {
                what = u"the plant writes the data files, and a reading period passes"_s;
                // What was under way with the old values ends first; from here on every
                // reading takes the new ones.
                QVERIFY2(settle(w), "a link or exchange stayed busy before the plant wrote");
                journalBefore = m_sim.journal().size();
                plantWrites(rng);
                QTest::qWait(2500);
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

            // Every frame at the boards whose frames carry no moment: the reference's for this
            // step's send or for the automatic readings.
            for (const QString& n :
                 {u"Alfanumerico"_s, u"Industrial"_s, u"MetaActual"_s, u"Contador"_s, u"Cronometro"_s}) {
                QSet<QString> allowed = tickFrames(w, n);
                if (n == sentTo) allowed += sentFrames;
                for (const QJsonObject& e : JournalOf(m_sim, n, journalBefore)) {
                    if (e[u"via"_s].toString() != u"tcp"_s) continue;
                    const QString hex = e[u"hex"_s].toString();
                    QVERIFY2(allowed.contains(hex), qPrintable(where + u": "_s + n + u" got "_s +
                                                               e[u"kind"_s].toString() + u" "_s + hex));
                }
            }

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
