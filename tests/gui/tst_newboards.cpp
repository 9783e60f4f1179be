// New boards, the general settings, automatic opening and the daily clock synchronisation.
#include "FreePort.h"
#include "Prompts.h"
#include "SimRunner.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "core/Clock.h"
#include "core/board/DailyClockSync.h"
#include "core/config/IniFile.h"
#include "core/net/NetworkModule.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/GeneralSettingsDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/NewBoardDialog.h"
#include "gui/board/BoardWindow.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/net/DeviceLists.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Shared by the simulated boards' UDP side (s.udpPort) and every main window's network settings,
// so a search from any window in this run reaches the simulated boards.
const quint16 kPort = FreePort();

} // namespace

// Qt Test class. Its private slots run as test functions, with init and cleanup around each one.
// initTestCase starts the simulated boards once, for all of them.
class TestNewBoards : public QObject {
    Q_OBJECT
    QStringList m_errors;
    // Created in initTestCase and kept for the whole run. The search and synchronisation tests
    // rely on its boards R2 and R3 already answering.
    std::unique_ptr<SimRunner> m_sim;

    // Every test builds its windows here. The automatic-opening timer is stopped so no board opens
    // on its own. Searches go to the loopback broadcast on kPort, where the simulated boards
    // listen. The wait after a search is cut to 10 ms so a daily synchronisation run moves on
    // quickly.
    std::unique_ptr<MainWindow> mainForm(const QString& dir) {
        auto w = std::make_unique<MainWindow>();
        w->SetProgramDir(dir);
        w->tAutoAbre->stop();
        w->NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        w->NetConfig()->Settings.port = kPort;
        w->DailySync()->WaitAfterSearchMs = 10;
        return w;
    }

private slots:
    // dailySynchronisation fixes the day through Clock::SetForTests, so this reset after every
    // test keeps that fixed day from leaking into later tests.
    void cleanup() { Clock::SetForTests({}); } // the system clock for the next test
    void initTestCase() {
        m_sim = std::make_unique<SimRunner>();
        for (int n : {2, 3}) {
            SimBoardSpec s;
            s.name = u"R%1"_s.arg(n);
            s.address = QHostAddress(u"127.0.5.%1"_s.arg(n));
            s.port = 10001;
            s.udpPort = kPort;
            s.type = u"R"_s;
            // The hardware address ends in the board's number, so R2's is 00204A050002. That is
            // the address A.qvb carries in automaticOpening.
            s.mac = u"00204A05000%1"_s.arg(n);
            s.refuse = n == 3; // this one does not take connections
            QVERIFY2(m_sim->add(s), qPrintable(m_sim->error));
        }
        // Checked here so that a failed setup shows up once, before any test depends on a search
        // finding R2 or R3.
        QVERIFY(m_sim->broadcast(kPort));
    }
    void init() {
        m_errors.clear();
        // Every message the program would show is collected in m_errors instead. Tests can then
        // compare the exact texts, and the clear above keeps each test's list separate.
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    // Drives the dialog through its own methods, with no event loop. It covers the first accept, a
    // chosen set of elements, and the rules for the name.
    void newBoardDialog() {
        NewBoardDialog d;
        d.Record.Nombre = u"Varadex 1"_s;
        // All bits are set so that the first accept can be seen resetting both fields to 0.
        d.Record.ElemER = 0xFF, d.Record.ElemEL = 0xFFF;
        d.FormShow();
        // Alarms cannot be chosen before the clock element is ticked.
        QVERIFY(!Child<QRadioButton>(d, "rbRelojAlarmas")->isEnabled());
        d.bAceptarNvoClick(); // only text lines, as it starts
        QCOMPARE(int(d.Record.Elem), int(elAlfa));
        QCOMPARE(int(d.Record.ElemER), 0);
        QCOMPARE(int(d.Record.ElemEL), 0);
        QCOMPARE(d.result(), int(QDialog::Accepted));

        Child<QCheckBox>(d, "chbAlfa")->setChecked(false);
        Child<QCheckBox>(d, "chbReloj")->setChecked(true);
        // EnablingRules is called after each checkbox change so that the controls depending on it
        // become usable before they are set.
        d.EnablingRules();
        Child<QRadioButton>(d, "rbRelojMultiReg")->setChecked(true);
        Child<QSpinBox>(d, "seRelojMultiCant")->setValue(5);
        Child<QCheckBox>(d, "chbLedDisplay")->setChecked(true);
        d.EnablingRules();
        // The rows, columns and colour picks, together with the LED display, are expected to fold
        // into ElemEL as 0x48F below.
        Child<QButtonGroup>(d, "rgRows")->button(2)->setChecked(true);
        Child<QButtonGroup>(d, "rgCols")->button(2)->setChecked(true);
        Child<QButtonGroup>(d, "rgColor")->button(1)->setChecked(true);
        Child<QButtonGroup>(d, "rgLimitesNum")
            ->button(2)
            ->setChecked(true); // with no numeric fields it is set all the same
        d.bAceptarNvoClick();
        QCOMPARE(int(d.Record.Elem), int(elReloj));
        QCOMPARE(int(d.Record.ElemER), int(erMulti));
        QCOMPARE(d.Record.MultiNumero, 5);
        QCOMPARE(int(d.Record.ElemEL), 0x48F);
        QCOMPARE(d.Record.NumLimites, 2);

        // Names: cancelling restores the name; accepting an empty one is refused.
        d.FormShow();
        Child<QLineEdit>(d, "eNombre")->clear();
        // Cancel after clearing the field: no error is raised, and the record keeps its old name.
        d.bCancelarNvoClick();
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(d.Record.Nombre, u"Varadex 1"_s);
        Child<QLineEdit>(d, "eNombre")->clear();
        // Accepting an empty name raises exactly one error. The field then gets the previous name
        // back.
        d.bAceptarNvoClick();
        QCOMPARE(m_errors, QStringList{u"Tiene que escribir un nombre para el nuevo Varadex"_s});
        QCOMPARE(Child<QLineEdit>(d, "eNombre")->text(), u"Varadex 1"_s);
        Child<QLineEdit>(d, "eNombre")->setText(u"Prensa 4"_s);
        QVERIFY(d.FormClose()); // the close box keeps a typed name
        QCOMPARE(d.Record.Nombre, u"Prensa 4"_s);
    }

    // Covers the "Archivo Nuevo" command. A cancelled dialog leaves no file and no window. An
    // accepted one writes default sections, opens a third window, makes it active and goes on to
    // the configuration dialog.
    void newBoardCommand() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        auto w = mainForm(dir.path());
        // The same file is given twice, and two windows are expected; that is why the proposed
        // name below is Varadex 3.
        w->OpenBoards({dir.filePath(u"A.qvb"_s), dir.filePath(u"A.qvb"_s)});
        QString proposed;
        // The ShowNuevo hook stands in for the modal run of the dialog. Returning false acts as a
        // cancel.
        w->ShowNuevo = [&](NewBoardDialog& d) {
            d.FormShow();
            proposed = Child<QLineEdit>(d, "eNombre")->text();
            return false; // cancelled
        };
        w->actArchivoNuevo->trigger();
        QCOMPARE(proposed, u"Varadex 3"_s);
        QCOMPARE(w->BoardWindows().size(), 2);
        QVERIFY(!QFile::exists(dir.filePath(u"Varadex 3.qvb"_s)));

        bool configured = false;
        // This hook records that accepting a new board goes on to the configuration dialog.
        w->ShowConfiguracion = [&](BoardConfigDialog&) { configured = true; };
        w->ShowNuevo = [](NewBoardDialog& d) {
            d.FormShow();
            Child<QCheckBox>(d, "chbAlfa")->setChecked(true);
            Child<QCheckBox>(d, "chbNum")->setChecked(true);
            Child<QCheckBox>(d, "chbTMetAct")->setChecked(true);
            d.bAceptarNvoClick();
            return d.result() == QDialog::Accepted;
        };
        w->actArchivoNuevo->trigger();
        QCOMPARE(w->BoardWindows().size(), 3);
        QVERIFY(configured);
        // These are the defaults written for the three ticked elements, for example 9 numeric
        // fields with the last one named "Campo 9".
        IniFile f(dir.filePath(u"Varadex 3.qvb"_s));
        QCOMPARE(f.readInteger(u"ALFA"_s, u"AnchoLinea"_s, 0), 40);
        QCOMPARE(f.readInteger(u"ALFA"_s, u"NumLineas"_s, 0), 8);
        QCOMPARE(f.readInteger(u"COLORES"_s, u"Color2"_s, 0), 2);
        QCOMPARE(f.readString(u"NUMENT"_s, u"TitTab"_s, {}), u"Titulo del Tablero"_s);
        QCOMPARE(f.readInteger(u"NUMENT"_s, u"NumCampos"_s, 0), 9);
        QCOMPARE(f.readString(u"CAMPOSNUM"_s, u"CNom9"_s, {}), u"Campo 9"_s);
        QCOMPARE(f.readString(u"METACT"_s, u"MANom2"_s, {}), u"ACTUAL"_s);
        QCOMPARE(f.readString(u"METACT"_s, u"CicloF1"_s, {}), u"24:00:00"_s);
        // The new window becomes the active one, titled without the .qvb extension.
        QCOMPARE(w->mdiArea()->activeSubWindow()->windowTitle(), u"Varadex 3"_s);
    }

    // At a fresh start with "Varadex 1.qvb" there: a free name is proposed, an existing board is
    // replaced only when the operator says so, and the new board takes no other board's identity.
    void newBoardKeepsExistingBoards() {
        QTemporaryDir dir;
        const QByteArray existing =
            "[VARADEX]\r\nElem=8\r\nMacAddr=00204A000009\r\nDisplNombre=Reloj Patio\r\n"
            "[COMM]\r\nInterfase=1\r\nipa=127.0.0.9\r\nippuerto=10001\r\niptout=1000\r\n";
        writeFile(dir.filePath(u"Varadex 1.qvb"_s), existing);
        writeFile(dir.filePath(u"Reloj.qvb"_s), existing);
        auto w = mainForm(dir.path());
        w->OpenBoards({dir.filePath(u"Reloj.qvb"_s)}); // the template: a TCP board of a device
        w->ShowConfiguracion = [](BoardConfigDialog&) {};
        QString proposed;
        w->ShowNuevo = [&](NewBoardDialog& d) {
            d.FormShow();
            proposed = Child<QLineEdit>(d, "eNombre")->text();
            Child<QLineEdit>(d, "eNombre")->setText(u"Varadex 1"_s); // typed over: an existing board's name
            d.bAceptarNvoClick();
            return d.result() == QDialog::Accepted;
        };
        QStringList asked;
        // Every question is recorded and answered no, so the existing Varadex 1.qvb must be left
        // as it is.
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& q) {
            asked << q;
            return false;
        });
        w->actArchivoNuevo->trigger();
        // Varadex 2 is proposed, not the name of the file already on disk.
        QCOMPARE(proposed, u"Varadex 2"_s);
        QCOMPARE(asked, QStringList{u"Ya existe el tablero Varadex 1.qvb. Reemplazarlo?"_s});
        QCOMPARE(readAll(dir.filePath(u"Varadex 1.qvb"_s)), existing); // not touched
        // Only the template window remains after the refusal.
        QCOMPARE(w->BoardWindows().size(), 1);

        // The second round accepts the proposed name unchanged, so no question is asked.
        w->ShowNuevo = [](NewBoardDialog& d) {
            d.FormShow();
            d.bAceptarNvoClick();
            return d.result() == QDialog::Accepted;
        };
        w->actArchivoNuevo->trigger();
        QCOMPARE(w->BoardWindows().size(), 2);
        const BoardConfig& made = w->BoardWindows().last()->Config;
        QCOMPARE(made.Nombre, u"Varadex 2.qvb"_s);
        QCOMPARE(made.Interfase, 1);   // how boards are reached: kept
        QCOMPARE(made.ipa, QString()); // whose device: not
        QCOMPARE(made.MacAddr, QString());
        QCOMPARE(made.DisplNombre, QString());
    }

    // Alarms and several regions: one or the other, or neither.
    void alarmsOrRegions() {
        // The dialog is shown and clicked with the mouse, because the exclusion between the two
        // radio buttons is checked as an operator meets it.
        NewBoardDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The click lands 6 pixels from the left and halfway down, on the indicator rather than
        // the label.
        auto click = [](QAbstractButton* b) { // on the box, where an operator clicks
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        };
        click(Child<QCheckBox>(d, "chbReloj"));
        QVERIFY(Child<QRadioButton>(d, "rbRelojMultiReg")->isEnabled());
        click(Child<QRadioButton>(d, "rbRelojAlarmas"));
        QVERIFY(Child<QRadioButton>(d, "rbRelojAlarmas")->isChecked());
        click(Child<QRadioButton>(d, "rbRelojMultiReg"));
        QVERIFY(Child<QRadioButton>(d, "rbRelojMultiReg")->isChecked());
        QVERIFY(!Child<QRadioButton>(d, "rbRelojAlarmas")->isChecked());
        d.bAceptarNvoClick();
        // Masking with both flags shows that only erMulti survives, never both.
        QCOMPARE(int(d.Record.ElemER & (erAlarmas | erMulti)), int(erMulti));
    }

    // Covers the general settings dialog. It adds an outside board to the automatic opening, sets
    // the time, and closes with the close box. It then reads what was stored in the general
    // settings file.
    void generalSettingsDialog() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        writeFile(dir.filePath(u"B.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        QTemporaryDir elsewhere;
        writeFile(elsewhere.filePath(u"C.qvb"_s), "[VARADEX]\r\nElem=2\r\n");
        auto w = mainForm(dir.path());
        // The ShowGeneral hook runs inside ConfiguracionGeneral1Click, so everything set here is
        // stored when that call returns.
        w->ShowGeneral = [&](GeneralSettingsDialog& d) {
            d.show();
            // The goal/actual page exists but its tab is hidden.
            QVERIFY(Child<QWidget>(d, "tsMetaActual") &&
                    !Child<QTabWidget>(d, "pages")
                         ->isTabVisible(
                             Child<QTabWidget>(d, "pages")->indexOf(Child<QWidget>(d, "tsMetaActual"))));
            // The list holds A and B from the program folder; both are ticked.
            for (int i = 0; i < Child<QListWidget>(d, "clbAbrir")->count(); ++i)
                Child<QListWidget>(d, "clbAbrir")->item(i)->setCheckState(Qt::Checked);
            // A board from another folder is added through "Agregar tablero...": copied beside the
            // others and ticked.
            d.ChooseBoard = [&] { return elsewhere.filePath(u"C.qvb"_s); };
            QTest::mouseClick(Child<QPushButton>(d, "btnAgregarAbrir"), Qt::LeftButton);
            QCOMPARE(Child<QListWidget>(d, "clbAbrir")->count(), 3);
            QCOMPARE(Child<QListWidget>(d, "clbAbrir")->item(2)->checkState(), Qt::Checked);
            Child<QSpinBox>(d, "seHora")->setValue(7);
            // The read below defaults to -1, so a missing ModoReloj key cannot pass as 0.
            Child<QButtonGroup>(d, "rgModoReloj")->button(0)->setChecked(true);
            d.close(); // the close box stores the same values as "Aceptar"
        };
        w->ConfiguracionGeneral1Click();
        IniFile f(w->GeneralSettingsPath());
        // The AA keys follow the list order and hold file names only, not paths.
        QCOMPARE(f.readString(u"AUTO"_s, u"AA0"_s, {}), u"A.qvb"_s);
        QCOMPARE(f.readString(u"AUTO"_s, u"AA1"_s, {}), u"B.qvb"_s);
        QCOMPARE(f.readString(u"AUTO"_s, u"AA2"_s, {}), u"C.qvb"_s);
        QVERIFY(QFile::exists(dir.filePath(u"C.qvb"_s)));
        QCOMPARE(f.readInteger(u"RELOJ"_s, u"Tiempohora"_s, 0), 7);
        QCOMPARE(f.readInteger(u"RELOJ"_s, u"ModoReloj"_s, -1), 0);
        // The automatic synchronisation timer is not left running after the dialog closes.
        QVERIFY(!w->tRelojesAutoSync->isActive());
    }

    void automaticOpening() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.qvb"_s),
                  "[VARADEX]\r\nElem=8\r\nMacAddr=00204A050002\r\nDisplNombre=Reloj Planta\r\n");
        writeFile(dir.filePath(u"B.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        auto w = mainForm(dir.path());
        // Names are relative to the program folder given to mainForm.
        w->AutoAbreLista = {u"A.qvb"_s, u"B.qvb"_s};
        // B was opened by hand before: only A is opened, after one search.
        w->OpenBoards({dir.filePath(u"B.qvb"_s)});
        QSignalSpy searched(w->Devices(), &DevicePanel::searchDone);
        // One tick shows "Buscando..." and starts a search. Opening waits for searchDone, so the
        // window count is polled afterwards.
        w->tAutoAbreTimer();
        QCOMPARE(w->statusBar()->currentMessage(), u"Buscando..."_s);
        QVERIFY(searched.wait(10000));
        QTRY_COMPARE(w->BoardWindows().size(), 2);
        QVERIFY(!w->tAutoAbre->isActive()); // disabled for good
        QStringList titles;
        for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
            titles << s->windowTitle();
        // Window order is opening order: B, opened by hand, comes before A.
        QCOMPARE(titles, (QStringList{u"B"_s, u"A"_s}));
        // Tied to its device by hardware address.
        QCOMPARE(w->NetConfig()->Equipos[u"00204A050002"_s].Alias, u"Reloj Planta"_s);
        QCOMPARE(w->statusBar()->currentMessage(), QString());

        // With nothing to open the tick does nothing and keeps ticking.
        auto idle = mainForm(dir.path());
        // With an empty list and the timer started at 3000 ms, the tick must leave the timer
        // running.
        idle->tAutoAbre->start(3000);
        idle->tAutoAbreTimer();
        QVERIFY(idle->tAutoAbre->isActive());
        QVERIFY(idle->BoardWindows().isEmpty());
    }

    // Covers the daily clock synchronisation. It fixes the clock, marks the last sync as the day
    // before, and checks the run, the stored day, the hourly re-arming, the same-day skip, and
    // switching off mid-run.
    void dailySynchronisation() {
        QTemporaryDir dir;
        auto w = mainForm(dir.path());
        const QDate day(2026, 3, 10);
        // Every read of Clock now returns 9:00 on the chosen day.
        Clock::SetForTests([&] { return QDateTime(day, QTime(9, 0)); });
        w->General.AutoSync = true;
        // SyncDone with yesterday's date makes today due.
        w->General.SyncDone = true;
        w->General.SyncDate = DateTimeText::fromDate(day.addDays(-1)); // yesterday
        w->tRelojesAutoSyncTimer();
        // Search, then every listed device over the main link: one answers, one refuses.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(dir.filePath(u"127.0.5.3"_s)).contains("hora-fecha sincronizados "),
                                 20000);
        QVERIFY(readAll(dir.filePath(u"127.0.5.3"_s)).startsWith("error de conexion "));
        QVERIFY(readAll(dir.filePath(u"127.0.5.2"_s)).startsWith("hora-fecha sincronizados "));
        QTRY_VERIFY(w->tRelojesAutoSync->isActive());
        // 3600000 ms is 60 × 60 × 1000, one hour, until the next check.
        QCOMPARE(w->tRelojesAutoSync->interval(), 3600000);
        QVERIFY(w->General.SyncDone);
        QCOMPARE(DateTimeText::datePart(w->General.SyncDate), day);
        // The stored text puts the day first, separated by slashes.
        QCOMPARE(IniFile(w->GeneralSettingsPath()).readString(u"RELOJ"_s, u"SyncDate"_s, {}),
                 u"10/03/2026"_s);
        bool timeSeen = false;
        // The simulator's journal confirms that R2 really received a time frame, not only that a
        // log line was written.
        for (const QJsonObject& e : m_sim->journal())
            timeSeen = timeSeen || (e[u"board"_s] == "R2"_L1 && e[u"kind"_s] == "time"_L1);
        QVERIFY(timeSeen);

        // A later check the same day does nothing; the next day it is due again.
        const qint64 before = readAll(dir.filePath(u"127.0.5.2"_s)).size();
        w->tRelojesAutoSyncTimer();
        // The 300 ms wait gives a wrongly started run time to write.
        QTest::qWait(300);
        QCOMPARE(readAll(dir.filePath(u"127.0.5.2"_s)).size(), before);
        // The clock moves a day later, so the next tick is due again.
        Clock::SetForTests([&] { return QDateTime(day.addDays(1), QTime(9, 0)); });
        w->tRelojesAutoSyncTimer();
        // Turned off in the general settings while that run is under way: once it has ended,
        // nothing comes round again.
        w->General.AutoSync = false;
        QTRY_VERIFY_WITH_TIMEOUT(readAll(dir.filePath(u"127.0.5.2"_s)).size() > before, 20000);
        QTRY_COMPARE(DateTimeText::datePart(w->General.SyncDate), day.addDays(1));
        QVERIFY(!w->tRelojesAutoSync->isActive());
    }

    // ProgramDirFor keeps a build folder and adds a trailing slash. For a system folder such as
    // /usr/bin it gives a place outside /usr.
    void programDirectory() {
        QCOMPARE(MainWindow::ProgramDirFor(u"/work/build/src/app"_s), u"/work/build/src/app/"_s);
        QVERIFY(!MainWindow::ProgramDirFor(u"/usr/bin"_s).startsWith(u"/usr/"_s));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestNewBoards)
#include "tst_newboards.moc"
