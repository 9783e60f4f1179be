// Screenshots of the main views under Xvfb, at 1024x768 and 1920x1080: the main window with a
// board of every kind, the device lists after a search, the pages of the configuration dialog,
// and the IP and WLAN dialog. Each picture is checked for what it must show (a board window, a
// filled list, a page that is not blank). QUORVEL_SCREENSHOT_DIR keeps them (the user guide's
// pictures come from there); otherwise they go to a temporary folder.
//
// Started without a display, the test runs itself again under xvfb-run.
#include "DemoBoards.h"
#include "FreePort.h"
#include "Widgets.h"
#include "core/config/IniFile.h"
#include "core/net/NetworkModule.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/app/NewBoardDialog.h"
#include "gui/app/SendRunner.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/CounterDialog.h"
#include "gui/net/DeviceLists.h"
#include "gui/net/DeviceNetworkDialog.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A port picked once, when the program starts: initTestCase sets the simulated boards up on it,
// and deviceListsAfterASearch points the main window's search at the same number.
const quint16 kUdpPort = FreePort();

// Distinct colours in a picture, on a coarse grid: a blank or one-colour picture has few.
int colours(const QImage& img) {
    // Only every seventh pixel along each axis is sampled; at 1024x768 that is 147 columns by 110
    // rows, 16170 samples.
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}
} // namespace

// The temporary folders, the simulator and the started boards are members, so initTestCase fills
// them once and every later slot shares them; the boards live in m_boardsDir, and m_out receives
// every picture.
class TestScreenshots : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Holds the demo boards' .qvb files; tests open boards from here, and typingAndSendResult also
    // writes Perdido.qvb into it.
    QTemporaryDir m_boardsDir;
    QString m_out;
    SimRunner m_sim;
    // Keyed by board name; each key is both a data row and, with ".qvb" appended, the file that is
    // opened from m_boardsDir.
    QMap<QString, VirtualBoard*> m_boards;

    // Pending events are processed first so that layout and painting are done before the grab; a
    // picture with fewer than minColours sampled colours fails before anything is written, and
    // dialogs pass 4 instead of the default 8.
    void save(QWidget& w, const QString& name, int minColours = 8) {
        QApplication::processEvents();
        const QImage img = w.grab().toImage();
        QVERIFY2(!img.isNull(), qPrintable(name));
        QVERIFY2(colours(img) >= minColours, qPrintable(name + u" looks blank"_s));
        QVERIFY(img.save(QDir(m_out).filePath(name + u".png"_s)));
    }

private slots:
    void initTestCase() {
        // With the variable unset, pictures go to m_tmp and disappear with it at the end of the
        // run.
        m_out = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR", m_tmp.path());
        QDir().mkpath(m_out);
        QString error;
        // A run for another screen (dialogsOnOtherScreens) takes boards of its own.
        const QString subnet =
            qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_SCREEN") ? u"127.0.16"_s : u"127.0.15"_s;
        // An empty map means the boards could not be started, and error then holds the reason.
        m_boards = StartDemoBoards(m_sim, m_boardsDir.path(), subnet, &error, kUdpPort);
        QVERIFY2(!m_boards.isEmpty(), qPrintable(error));
        // The simulator must also be set up on kUdpPort; if not, its reason is in m_sim.error.
        QVERIFY2(m_sim.broadcast(kUdpPort), qPrintable(m_sim.error));
        // Both handlers discard what they receive, so error and timed messages are never shown and
        // cannot appear in a picture.
        ErrorDisplay::SetHandlerForTests([](const QString&) {});
        TimedMessage::SetHandlerForTests([](const QString&, int, int, const QString&) {});
    }

    void mainWindowWithEveryBoardKind_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QSize>("screen");
        // One row per board and size: with five boards, ten rows, named like "Reloj 1024x768".
        for (const QString& b : m_boards.keys())
            for (const QSize s : {QSize(1024, 768), QSize(1920, 1080)})
                QTest::addRow("%s %dx%d", qPrintable(b), s.width(), s.height()) << b << s;
    }
    void mainWindowWithEveryBoardKind() {
        QFETCH(QString, board);
        QFETCH(QSize, screen);
        MainWindow w;
        w.SetProgramDir(m_boardsDir.path());
        // The window's tAutoAbre timer is stopped before anything is opened, so it cannot fire
        // while the test runs.
        w.tAutoAbre->stop();
        w.setGeometry(QRect(QPoint(0, 0), screen));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.OpenBoards({QDir(m_boardsDir.path()).filePath(board + u".qvb"_s)});
        // The board just opened is expected to be the active one; null fails the test here, before
        // the grids are used.
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b);
        // What an operator would have typed.
        for (int r = 1; r < Child<BoardGrid>(*b, "sgP")->rowCount(); ++r)
            Child<BoardGrid>(*b, "sgP")->setCellText(r, 1, u"Linea %1"_s.arg(r));
        // v is raised by 37 before each use, so the cells get 157, 194, 231 and so on.
        int v = 120;
        for (const auto& [r, c] : b->NumValueCells())
            Child<BoardGrid>(*b, "sgN")->setCellText(r, c, QString::number(v += 37));
        // A short wait lets the grids repaint with the new text before the geometry checks.
        QTest::qWait(50);
        // The active board's sub-window must lie wholly inside the MDI viewport, so no part of it
        // is scrolled or cut off.
        QVERIFY(w.mdiArea()->viewport()->rect().contains(w.mdiArea()->activeSubWindow()->geometry()));
        // Every command of this board on the tool bar, none behind the overflow arrow.
        QToolBar* bar = w.findChild<QToolBar*>(u"ToolBar"_s);
        // Qt's tool bar names its overflow arrow this way; it is absent or hidden when every
        // action fits.
        auto* overflow = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
        QVERIFY2(!overflow || !overflow->isVisible(), "the tool bar overflows");
        QVERIFY2(w.findChild<QLabel*>(u"Reloj"_s)->isVisible(), "the tool bar's clock is cut");
        // Each visible action that is not a separator must have a visible widget lying wholly
        // inside the bar.
        for (QAction* a : bar->actions())
            if (a->isVisible() && !a->isSeparator())
                QVERIFY2(bar->widgetForAction(a)->isVisible() &&
                             bar->rect().contains(bar->widgetForAction(a)->geometry()),
                         qPrintable(a->objectName()));
        // For example "main-reloj-1024x768".
        save(w, u"main-%1-%2x%3"_s.arg(board.toLower()).arg(screen.width()).arg(screen.height()));
    }

    // What the operator sees while typing and after a send: the text in the cell's editor, in the
    // line's colours, then the send's result in the status bar, for a board that answers and for
    // one whose address takes no connection.
    void typingAndSendResult() {
        MainWindow w;
        w.SetProgramDir(m_boardsDir.path());
        w.tAutoAbre->stop();
        w.setGeometry(QRect(0, 0, 1024, 768));
        w.show();
        w.activateWindow();
        // The window must be active, not only exposed, because the clicks and keys that follow go
        // to the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.OpenBoards({QDir(m_boardsDir.path()).filePath(u"Alfanumerico.qvb"_s)});
        auto* grid = Child<BoardGrid>(*w.ActiveBoard(), "sgP");
        // The operator clicks the first line's cell and types.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 1)).center());
        QTRY_VERIFY(grid->hasFocus());
        // The first key opens the cell's editor; only then does a QLineEdit exist to receive the
        // rest of the text.
        QTest::keyClick(grid, 'T');
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, u"urno de la manana"_s);
        QCOMPARE(editor->text(), u"Turno de la manana"_s);
        save(w, u"typing-1024x768"_s);
        // Return ends the edit, so the typed text is in the grid before the send.
        QTest::keyClick(editor, Qt::Key_Return);

        // The spy is made before the first trigger and kept for the second send; each wait returns
        // on a new finished signal.
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        w.actEnviaTextos->trigger();
        QVERIFY(done.wait(15000));
        QVERIFY2(w.statusBar()->currentMessage().contains(u"Alfanumerico"_s),
                 qPrintable(w.statusBar()->currentMessage()));
        save(w, u"send-result-1024x768"_s);

        // The same board at an address where nothing listens.
        const QString lost = QDir(m_boardsDir.path()).filePath(u"Perdido.qvb"_s);
        // QFile::copy does not overwrite, so a Perdido.qvb left by an earlier run is removed
        // first.
        QFile::remove(lost);
        QVERIFY(QFile::copy(QDir(m_boardsDir.path()).filePath(u"Alfanumerico.qvb"_s), lost));
        IniFile ini(lost);
        ini.writeString(u"VARADEX"_s, u"Nombre"_s, u"Perdido.qvb"_s);
        ini.writeString(u"COMM"_s, u"ipa"_s, u"127.0.15.250"_s);
        ini.save();
        w.OpenBoards({lost});
        w.actEnviaTextos->trigger();
        // A longer wait than for the answering board, as the failed connection takes its own time.
        QVERIFY(done.wait(30000));
        QCOMPARE(w.statusBar()->currentMessage(), u"Perdido.qvb: Textos: error de conexion"_s);
        save(w, u"send-failed-1024x768"_s);
    }

    // The dialogs an operator must finish fit the screen with their buttons in view: "Nuevo
    // Varadex", the configuration dialog on its tallest page and the counter dialog, each reached
    // the operator's way. Run on this display, and by dialogsOnOtherScreens at 1024x768 and at
    // scale 2 on 1920x1080.
    void dialogsWhole() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The tag counts device pixels: a 1920x1080 screen at scale 2 has a 960x540 logical
        // geometry, which gives back 1920x1080 and the tag "1920x1080@2"; at scale 1 the tag has
        // no "@" part.
        const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
        const QString tag =
            u"%1x%2%3"_s.arg(pixels.width())
                .arg(pixels.height())
                .arg(screen->devicePixelRatio() > 1 ? u"@%1"_s.arg(screen->devicePixelRatio()) : QString());
        int checked = 0;
        // A failing QVERIFY returns only from this lambda and skips ++checked, so the count
        // compared at the end also catches a failed dialog.
        auto whole = [&](QDialog& d, const char* button, const QString& name) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QApplication::processEvents();
            const QRect room = d.screen()->availableGeometry();
            QVERIFY2(d.frameGeometry().width() <= room.width() && d.frameGeometry().height() <= room.height(),
                     qPrintable(u"%1 is %2x%3 on %4x%5"_s.arg(name)
                                    .arg(d.frameGeometry().width())
                                    .arg(d.frameGeometry().height())
                                    .arg(room.width())
                                    .arg(room.height())));
            auto* b = Child<QPushButton>(d, button);
            QVERIFY2(b->isVisible() && d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())),
                     qPrintable(name + u": its button is cut"_s));
            save(d, u"dialog-%1-%2"_s.arg(name, tag), 4);
            ++checked;
        };
        MainWindow w;
        w.SetProgramDir(m_boardsDir.path());
        w.tAutoAbre->stop();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each hook is set before the action that opens its dialog; the dialog is hidden before
        // returning, so the next picture shows only the next dialog.
        w.ShowNuevo = [&](NewBoardDialog& d) {
            whole(d, "bAceptarNvo", u"new-board"_s);
            d.hide();
            return false;
        };
        w.actArchivoNuevo->trigger();
        w.OpenBoards({QDir(m_boardsDir.path()).filePath(u"MetaActual.qvb"_s)});
        w.ShowConfiguracion = [&](BoardConfigDialog& d) {
            d.show(); // the page shown first is chosen when the dialog shows
            Child<QTabWidget>(d, "pcConfiguracion")->setCurrentWidget(Child<QWidget>(d, "tsMetAct"));
            whole(d, "bAceptar", u"configuration"_s);
            d.hide();
        };
        w.actConfigura->trigger();
        w.OpenBoards({QDir(m_boardsDir.path()).filePath(u"Contador.qvb"_s)});
        w.ActiveBoard()->ShowConfigContador = [&](CounterDialog& d) {
            whole(d, "btnCerrar", u"counter"_s);
            d.hide();
        };
        // Double-clicking the counter board's pnlCont panel is how the counter dialog is reached,
        // and the hook set just above receives it.
        QTest::mouseDClick(Child<QFrame>(*w.ActiveBoard(), "pnlCont"), Qt::LeftButton);
        QCOMPARE(checked, 3);
    }

    void dialogsOnOtherScreens_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("scale");
        QTest::newRow("1024x768") << u"1024x768"_s << u"1"_s;
        QTest::newRow("1920x1080 at scale 2") << u"1920x1080"_s << u"2"_s;
    }
    void dialogsOnOtherScreens() {
        QFETCH(QString, screen);
        QFETCH(QString, scale);
        // The child run started below sets this variable, so it does not start a further child of
        // its own.
        if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_SCREEN")) QSKIP("one screen per run");
        const QString xvfb = QStandardPaths::findExecutable(u"xvfb-run"_s);
        if (xvfb.isEmpty()) QSKIP("xvfb-run is not installed");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"QT_SCALE_FACTOR"_s, scale);
        // With this flag set, the child's main runs the tests directly instead of starting
        // xvfb-run again.
        env.insert(u"QUORVEL_SCREENSHOTS_INNER"_s, u"1"_s);
        env.insert(u"QUORVEL_SCREENSHOTS_SCREEN"_s, screen);
        env.insert(u"QUORVEL_SCREENSHOT_DIR"_s, m_out);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // "-a" lets xvfb-run pick a free display number; the screen has 24-bit colour, and only
        // dialogsWhole is run in the child.
        p.start(xvfb, {u"-a"_s, u"-s"_s, u"-screen 0 %1x24"_s.arg(screen),
                       QCoreApplication::applicationFilePath(), u"dialogsWhole"_s});
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out));
        // An exit code of 0 alone would also follow a skipped test, so the child's pass line for
        // dialogsWhole is required as well.
        QVERIFY2(out.contains(u"PASS   : TestScreenshots::dialogsWhole()"_s), qPrintable(out));
        for (const char* dialog : {"new-board", "configuration", "counter"})
            QVERIFY(QFile::exists(QDir(m_out).filePath(u"dialog-%1-%2%3.png"_s.arg(
                QLatin1StringView(dialog), screen, scale == u"1"_s ? QString() : u"@"_s + scale))));
    }

    void deviceListsAfterASearch_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void deviceListsAfterASearch() {
        QFETCH(QSize, screen);
        MainWindow w;
        w.SetProgramDir(m_boardsDir.path());
        w.tAutoAbre->stop();
        // The search goes to the loopback broadcast address on kUdpPort, the port the simulator
        // was set up on in initTestCase.
        w.NetConfig()->Settings.broadcast = QHostAddress(u"127.255.255.255"_s);
        w.NetConfig()->Settings.port = kUdpPort;
        w.setGeometry(QRect(QPoint(0, 0), screen));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList files;
        for (const char* f : {"Reloj", "Industrial", "Alfanumerico", "Contador", "MetaActual"})
            files << QDir(m_boardsDir.path()).filePath(QString::fromLatin1(f) + u".qvb"_s);
        w.OpenBoards(files);
        // The spy is created before the search starts, so a searchDone emitted early is still
        // caught.
        QSignalSpy done(w.Devices(), &DevicePanel::searchDone);
        w.actFindLeds->trigger();
        QVERIFY(done.wait(15000));
        w.Devices()->Muestra();
        // At least five entries are listed after the search, and the first must carry an icon.
        QVERIFY(w.Devices()->lvEquipos->topLevelItemCount() >= 5);
        QVERIFY(!w.Devices()->lvEquipos->topLevelItem(0)->icon(0).isNull());
        save(w, u"devices-%1x%2"_s.arg(screen.width()).arg(screen.height()));
    }

    void configurationPages_data() {
        QTest::addColumn<QString>("board");
        for (const QString& b : m_boards.keys())
            QTest::newRow(qPrintable(b)) << b;
    }
    void configurationPages() {
        QFETCH(QString, board);
        MainWindow w;
        w.SetProgramDir(m_boardsDir.path());
        w.tAutoAbre->stop();
        w.OpenBoards({QDir(m_boardsDir.path()).filePath(board + u".qvb"_s)});
        int pages = 0;
        w.ShowConfiguracion = [&](BoardConfigDialog& d) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            for (int i = 0; i < Child<QTabWidget>(d, "pcConfiguracion")->count(); ++i) {
                // Hidden tabs are skipped; a tab such as "Meta Actual" becomes "meta-actual" in
                // the picture's name, since runs of other characters turn into one "-".
                if (!Child<QTabWidget>(d, "pcConfiguracion")->isTabVisible(i)) continue;
                Child<QTabWidget>(d, "pcConfiguracion")->setCurrentIndex(i);
                QString tab = Child<QTabWidget>(d, "pcConfiguracion")->tabText(i).toLower();
                tab.replace(QRegularExpression(u"[^a-z0-9]+"_s), u"-"_s);
                save(d, u"config-%1-%2"_s.arg(board.toLower(), tab), 4);
                ++pages;
            }
            d.hide();
        };
        w.actConfigura->trigger();
        // At least one visible page was photographed; zero also means the hook never ran.
        QVERIFY(pages >= 1);
    }

    void ipAndWlanDialog() {
        QByteArray ip = "127.0.15.2";
        WlanFields wlan;
        wlan.WlanSsid = u"Planta"_s, wlan.WlanSeguridad = 3, wlan.WlanEncripcion = 4;
        DeviceNetworkDialog d(ip, wlan);
        // The mode flags are read by FormShow, so they are set before each call; the same dialog
        // is then switched from IP to WLAN and photographed again.
        d.ModoIP = true;
        d.show();
        d.FormShow();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        save(d, u"ip-dialog"_s, 4);
        d.ModoIP = false;
        d.ModoWLAN = true;
        d.FormShow();
        save(d, u"wlan-dialog"_s, 4);
    }
};

// Any command-line arguments, such as a chosen test function, are passed on to the child
// unchanged.
int main(int argc, char** argv) {
    // Under a display of its own: without one, the test starts again inside xvfb-run.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_INNER")) {
        const QString xvfb = QStandardPaths::findExecutable(u"xvfb-run"_s);
        if (!xvfb.isEmpty()) {
            QStringList args{u"-a"_s, u"-s"_s, u"-screen 0 1920x1080x24"_s, QString::fromLocal8Bit(argv[0])};
            for (int i = 1; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            env.insert(u"QUORVEL_SCREENSHOTS_INNER"_s, u"1"_s);
            QProcess p;
            p.setProcessEnvironment(env);
            // The child's output goes straight to this process's own output and error.
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(xvfb, args);
            // The wait has no time limit; failure to start gives 1, as does a crash, and otherwise
            // the child's exit code is returned.
            if (!p.waitForStarted() || !p.waitForFinished(-1)) return 1;
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
        }
    }
    // Reached when a display is set, when this is the inner run, or when xvfb-run is not found.
    QApplication app(argc, argv);
    TestScreenshots t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screenshots.moc"
