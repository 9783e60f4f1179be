#include "Prompts.h"
#include "PtyPair.h"
#include "SimHost.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "core/config/IniFile.h"
#include "core/net/NetworkModule.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/GeneralSettingsDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SendRunner.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/SplashScreen.h"
#include "gui/app/Translations.h"
#include "gui/board/BoardWindow.h"
#include "gui/dialogs/BoardConfigDialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject {
    Q_OBJECT
    QStringList m_errors;
    QTemporaryDir m_dir;

private slots:
    void init() {
        m_errors.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    void singleInstance() {
        const QString path = m_dir.filePath(u"VADUZERIDO.lock"_s);
        {
            auto first = SingleInstance::Acquire(path);
            QVERIFY(first);
            QVERIFY(!SingleInstance::Acquire(path)); // a second start is refused
        }
        QVERIFY(SingleInstance::Acquire(path)); // free again once the first has ended
        // A lock left by a process that no longer exists is taken over.
        writeFile(path, "999999\nquorvel-pro\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QVERIFY(SingleInstance::Acquire(path));
    }

    void closingHidesToTheTray() {
        MainWindow w;
        w.TrayAvailable = true;
        QStringList asked;
        bool answer = false;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& q) {
            asked << q;
            return answer;
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), u"Quorvel-Pro"_s);
        w.close();
        QVERIFY(!w.isVisible()); // hidden, not ended
        QVERIFY(asked.isEmpty());
        w.actSalir->trigger(); // leaving from the hidden state asks
        QCOMPARE(asked, QStringList{u"Seguro de cerrar Quorvel?"_s});
        QVERIFY(!w.isVisible());
        w.actMostrar->trigger();
        QVERIFY(w.isVisible());
        w.actSalir->trigger(); // "Salir" asks and leaves even with a tray; No keeps the window
        QCOMPARE(asked.size(), 2);
        QVERIFY(w.isVisible());
        w.close(); // the close box still only hides
        QVERIFY(!w.isVisible());
        QCOMPARE(asked.size(), 2);
    }

    void withoutATrayClosingAsksAtOnce() {
        MainWindow w;
        w.TrayAvailable = false;
        QStringList asked;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& q) {
            asked << q;
            return false;
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.close();
        QCOMPARE(asked, QStringList{u"Seguro de cerrar Quorvel?"_s});
        QVERIFY(w.isVisible()); // No: the window stays
    }

    void trayClicks() {
        MainWindow w;
        // A left click shows the hidden window and hides the shown one, as desktop programs do.
        w.TrayActivated(QSystemTrayIcon::Trigger, QPoint(300, 300));
        QVERIFY(w.isVisible());
        w.TrayActivated(QSystemTrayIcon::Trigger, QPoint(300, 300));
        QVERIFY(!w.isVisible());
        w.TrayActivated(QSystemTrayIcon::DoubleClick, QPoint(300, 300));
        QVERIFY(!w.puMenu->isVisible());
        QCOMPARE(MainWindow::TrayMenuPos(QPoint(300, 300)), QPoint(300, 220));
        w.TrayActivated(QSystemTrayIcon::Context, QPoint(300, 300));
        QVERIFY(w.puMenu->isVisible());
        QCOMPARE(w.puMenu->actions().size(), 3);
        QCOMPARE(w.puMenu->actions()[0]->text(), u"Mostrar Quorvel"_s);
        w.puMenu->close();
    }

    // The splash's name reads as light letters on its dark red, not dark blue on it.
    void splashIsReadable() {
        SplashScreen splash;
        const QImage img = splash.grab().toImage();
        int light = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                light += qGray(img.pixel(x, y)) > 200;
        QVERIFY2(light > 300, qPrintable(QString::number(light)));
    }

    // Qt's own buttons and dialogs speak the operator's language too.
    void qtTextsInSpanish() {
        QTranslator* spanish = Translations::InstallSpanish(*qApp);
        QVERIFY2(spanish, "Qt's Spanish translations are not installed (qt6-translations-l10n)");
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
        const QString cancel = box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
        const QString yes = box.button(QDialogButtonBox::Yes)->text().remove(u'&');
        QCoreApplication::removeTranslator(spanish);
        delete spanish;
        QCOMPARE(cancel, u"Cancelar"_s);
        QCOMPARE(yes, u"Sí"_s);
    }

    void windowTitles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("board") << "Planta2.qvb"
                               << "Planta2";
        QTest::newRow("no extension") << "Planta2"
                                      << "Planta2";
        QTest::newRow("with directory") << "/boards/Linea.qvb"
                                        << "Linea";
    }
    void windowTitles() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(MainWindow::WindowTitle(name), title);
    }

    void openingBoardsEnablesCommands() {
        QTemporaryDir dir, other;
        writeFile(dir.filePath(u"A.qvb"_s),
                  "[VARADEX]\r\nElem=8\r\nNombre=Otro.qvb\r\nDisplNombre=Reloj Patio\r\n"
                  "[COMM]\r\nInterfase=1\r\nipa=127.0.0.2\r\n");
        writeFile(dir.filePath(u"B.qvb"_s),
                  "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=1\r\nNumRen=1\r\nNumCol=1\r\n");
        writeFile(other.filePath(u"C.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        MainWindow w;
        w.show();
        QVERIFY(!w.actEnviaHora->isEnabled());
        QVERIFY(!Child<QProgressBar>(w, "pbEnviaTextos")->isEnabled());

        // A device found on the network whose address is the first board's.
        NetworkDevice dev;
        dev.Mac = u"00204A000002"_s, dev.Ip = u"127.0.0.2"_s, dev.Tipo = u"R"_s, dev.Presente = true;
        w.NetConfig()->Equipos.insert(dev.Mac, dev);
        auto* item = new QTreeWidgetItem(Child<QTreeWidget>(w, "lvEquipos"), {dev.Mac, dev.Mac, dev.Ip});
        item->setData(0, Qt::UserRole, dev.Mac);

        w.OpenBoards({dir.filePath(u"A.qvb"_s), dir.filePath(u"B.qvb"_s), other.filePath(u"C.qvb"_s)});
        const QList<BoardWindow*> boards = w.BoardWindows();
        QCOMPARE(boards.size(), 3);
        QStringList titles;
        for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
            titles << s->windowTitle();
        QCOMPARE(titles, (QStringList{u"Otro"_s, u"B"_s, u"C"_s})); // the stored name wins
        QCOMPARE(boards[0]->Config.Nombre, u"Otro.qvb"_s);
        // Each board is read from, and belongs to, its own file's folder.
        QCOMPARE(boards[1]->Config.BoardDir, dir.path() + u'/');
        QCOMPARE(boards[2]->Config.Elem, uint8_t(elAlfa));
        QCOMPARE(boards[2]->Config.BoardDir, other.path() + u'/');
        QVERIFY(Child<QProgressBar>(w, "pbEnviaTextos")->isEnabled());
        w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first()); // a clock: its command shows
        QVERIFY(w.actEnviaHora->isEnabled());
        QCOMPARE(item->text(0), u"Reloj Patio"_s);
        QCOMPARE(w.NetConfig()->Equipos[dev.Mac].ListCaption(), u"Reloj Patio"_s);

        // Closing the last board window turns the commands off at the next repaint.
        w.mdiArea()->closeAllSubWindows();
        QTRY_VERIFY(w.BoardWindows().isEmpty());
        w.repaint();
        QTRY_VERIFY(!Child<QProgressBar>(w, "pbEnviaTextos")->isEnabled());
        QVERIFY(!w.actEnviaHora->isEnabled());
    }

    void openingStopsAtABadFile() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        writeFile(dir.filePath(u"B.qvb"_s),
                  "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=1\r\n[CAMPOSNUM]\r\nCDig1=x\r\n");
        writeFile(dir.filePath(u"C.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        MainWindow w;
        w.OpenBoards({dir.filePath(u"A.qvb"_s), dir.filePath(u"B.qvb"_s), dir.filePath(u"C.qvb"_s)});
        QCOMPARE(w.BoardWindows().size(), 1);
        QCOMPARE(m_errors, QStringList{u"'x' is not a valid integer value"_s});
    }

    void activationAdaptsTheToolBar() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Reloj.qvb"_s), "[VARADEX]\r\nElem=8\r\nElemER=1\r\n");
        writeFile(dir.filePath(u"Crono.qvb"_s), "[VARADEX]\r\nElem=16\r\n");
        writeFile(dir.filePath(u"Textos.qvb"_s), "[VARADEX]\r\nElem=3\r\n");
        MainWindow w;
        w.show();
        w.OpenBoards(
            {dir.filePath(u"Reloj.qvb"_s), dir.filePath(u"Crono.qvb"_s), dir.filePath(u"Textos.qvb"_s)});
        QList<QMdiSubWindow*> subs = w.mdiArea()->subWindowList();
        w.mdiArea()->setActiveSubWindow(subs[0]);
        QCOMPARE(w.ActiveBoard()->Config.Nombre, u"Reloj.qvb"_s);
        // Every button keeps its place; what the active board lacks is disabled.
        QList<QAction*> buttons;
        QList<int> places;
        for (QAction* a : w.findChild<QToolBar*>(u"ToolBar"_s)->actions())
            if (!a->isSeparator()) buttons << a;
        for (QAction* a : buttons)
            places << w.findChild<QToolBar*>(u"ToolBar"_s)->actionGeometry(a).x();
        auto samePlaces = [&] {
            for (qsizetype i = 0; i < buttons.size(); ++i)
                if (!buttons[i]->isVisible() ||
                    w.findChild<QToolBar*>(u"ToolBar"_s)->actionGeometry(buttons[i]).x() != places[i])
                    return false;
            return true;
        };
        QVERIFY(w.actEnviaHora->isEnabled());
        QVERIFY(w.actEnviaAlarmas->isEnabled());
        QVERIFY(!w.actCorta->isEnabled());
        QVERIFY(!w.actEnviaTextos->isEnabled());
        w.mdiArea()->setActiveSubWindow(subs[1]);
        QVERIFY(w.actEnviaCronoTimer->isEnabled());
        QVERIFY(!w.actCorta->isEnabled());
        QVERIFY(!w.actEnviaHora->isEnabled());
        QVERIFY(samePlaces());
        w.mdiArea()->setActiveSubWindow(subs[2]);
        QVERIFY(w.actCorta->isEnabled());
        QVERIFY(w.actEnviaTextos->isEnabled());
        QVERIFY(w.actEnviaNum->isEnabled());
        QVERIFY(!w.actEnviaMetAct->isEnabled());
        QVERIFY(!w.actEnviaLedDsply->isEnabled());
        QVERIFY(samePlaces());
    }

    // The keyboard reaches the commands: the access keys open the menus, Ctrl+Return sends the
    // active board's main command to its board, Ctrl+W and "Cerrar" close the board, and every menu entry
    // does something.
    void keyboardReachesTheCommands() {
        AnsweredPrompts prompts([](Prompter::Kind, const QString&) { return true; });
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Textos.qvb"_s), "[VARADEX]\r\nElem=1\r\n[ALFA]\r\nNumLineas=1\r\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList titles;
        for (QAction* m : w.menuBar()->actions())
            titles << m->text();
        QCOMPARE(titles, (QStringList{u"&Archivo"_s, u"&Editar"_s, u"&Comandos"_s, u"&Ventana"_s,
                                      u"C&onfiguracion"_s, u"A&yuda"_s}));
        // The entries that did nothing are gone; "Cerrar" closes the active board (below).
        QVERIFY(!w.findChild<QAction*>(u"actGuardarComo"_s));
        QVERIFY(!w.findChild<QAction*>(u"actNuevoTextos"_s));
        QCOMPARE(w.actArchivoNuevo->shortcut(), QKeySequence(u"Ctrl+N"_s));
        QCOMPARE(w.actArchivoAbrirVaradex->shortcut(), QKeySequence(u"Ctrl+O"_s));
        QCOMPARE(w.actSalir->shortcut(), QKeySequence(u"Ctrl+Q"_s));
        QCOMPARE(w.actAcercaDe->shortcut(), QKeySequence(u"F1"_s));

        w.OpenBoards({dir.filePath(u"Textos.qvb"_s)});
        QVERIFY(w.ActiveBoard());
        QSignalSpy texts(w.actEnviaTextos, &QAction::triggered);
        QTest::keyClick(&w, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(texts.count(), 1);
        QTRY_VERIFY(!w.Runner()->Busy());
        QTest::keyClick(w.ActiveBoard(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(w.BoardWindows().isEmpty());
        w.OpenBoards({dir.filePath(u"Textos.qvb"_s)});
        w.actCerrar->trigger(); // "Archivo > Cerrar"
        QTRY_VERIFY(w.BoardWindows().isEmpty());
    }

    // What is typed in a board outlives its window and the program: closed with Ctrl+W and opened
    // again, or the program started again, its lines, values and LED rows are back. A kept file
    // that cannot be written is said, and the window stays unless the operator lets it go.
    void typedValuesOutliveTheWindow() {
        QStringList asked;
        bool letGo = false;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& text) {
            asked << text;
            return !text.startsWith(u"No se pudo guardar"_s) || letGo;
        });
        QTemporaryDir dir;
        for (const char* board : {"Alfa", "Numerico", "LedDisplay"})
            QVERIFY(QFile::copy(QStringLiteral(QUORVEL_FIXTURES "/boards/") + QLatin1StringView(board) +
                                    u".qvb"_s,
                                dir.filePath(QLatin1StringView(board) + u".qvb"_s)));
        const QString alfa = dir.filePath(u"Alfa.qvb"_s), num = dir.filePath(u"Numerico.qvb"_s),
                      led = dir.filePath(u"LedDisplay.qvb"_s);
        // A cell typed by keys: the first key opens its editor, Enter closes it.
        auto type = [](BoardGrid* grid, int row, int col, const QString& text) {
            QVERIFY(grid->trySelect(row, col));
            grid->setFocus();
            QTest::keyClick(grid, text.at(0).toLatin1());
            auto* editor = grid->findChild<QLineEdit*>();
            QVERIFY(editor);
            QTest::keyClicks(editor, text.mid(1));
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(grid->cellText(row, col), text);
        };
        QString valueCell;
        {
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.OpenBoards({alfa});
            type(Child<BoardGrid>(*w.ActiveBoard(), "sgP"), 1, 1, u"Hola turno"_s);
            QTest::keyClick(w.ActiveBoard(), Qt::Key_W, Qt::ControlModifier);
            QTRY_VERIFY(w.BoardWindows().isEmpty());
            w.OpenBoards({alfa});
            QCOMPARE(Child<BoardGrid>(*w.ActiveBoard(), "sgP")->cellText(1, 1), u"Hola turno"_s);

            w.OpenBoards({num});
            const auto [r, c] = w.ActiveBoard()->NumValueCells().first();
            type(Child<BoardGrid>(*w.ActiveBoard(), "sgN"), r, c, u"42"_s);
            valueCell = Child<BoardGrid>(*w.ActiveBoard(), "sgN")->cellText(r, c);
            w.OpenBoards({led});
            auto* row = Child<QTextEdit>(*w.ActiveBoard(), "reLedDsply", 0);
            QGuiApplication::clipboard()->setText(u"Turno 2"_s);
            row->setFocus();
            QTest::keyClick(row, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(row->toPlainText(), u"Turno 2"_s);
            QVERIFY(w.close()); // "Seguro de cerrar Quorvel?" answered yes: the program ends
            // The end asked the application's event loop to stop; one turn of it takes that
            // request, so that the next tests can wait again.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCOMPARE(QCoreApplication::exec(), 0);
        }
        {
            MainWindow w; // the program started again
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.OpenBoards({alfa, num, led});
            QCOMPARE(w.BoardWindows().size(), 3);
            BoardWindow* a = w.BoardWindows()[0];
            BoardWindow* n = w.BoardWindows()[1];
            QCOMPARE(Child<BoardGrid>(*a, "sgP")->cellText(1, 1), u"Hola turno"_s);
            const auto [r, c] = n->NumValueCells().first();
            QCOMPARE(Child<BoardGrid>(*n, "sgN")->cellText(r, c), valueCell);
            QCOMPARE(Child<QTextEdit>(*w.BoardWindows()[2], "reLedDsply", 0)->toPlainText(), u"Turno 2"_s);

            // The kept file cannot be written (a folder stands where it goes).
            const QString kept = a->KeptPath();
            QVERIFY(QFile::remove(kept));
            QVERIFY(QDir().mkpath(kept));
            for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
                if (s->widget() == a) w.mdiArea()->setActiveSubWindow(s);
            asked.clear();
            QTest::keyClick(a, Qt::Key_W, Qt::ControlModifier);
            QCOMPARE(asked.size(), 1);
            QVERIFY2(asked[0].startsWith(u"No se pudo guardar lo escrito en Alfa.qvb"_s),
                     qPrintable(asked[0]));
            QCOMPARE(w.BoardWindows().size(), 3); // the operator kept it
            letGo = true;
            QTest::keyClick(a, Qt::Key_W, Qt::ControlModifier);
            QTRY_COMPARE(w.BoardWindows().size(), 2);
        }
    }

    // The tool bar follows the board; the menus keep every entry whatever board is active.
    void menusKeepTheirEntries() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Crono.qvb"_s), "[VARADEX]\r\nElem=16\r\n");
        MainWindow w;
        w.show();
        w.OpenBoards({dir.filePath(u"Crono.qvb"_s)});
        QVERIFY(!w.actCorta->isEnabled());
        QVERIFY(!w.actFileSaveTextos->isEnabled());
        auto visibleEntries = [](QMenu* m) {
            QStringList out;
            for (QAction* a : m->actions())
                if (a->isVisible() && !a->isSeparator()) out << a->text();
            return out;
        };
        QMenu* editar = w.findChild<QMenu*>(u"mnEditar"_s);
        QVERIFY(editar);
        QCOMPARE(visibleEntries(editar), (QStringList{u"Cortar"_s, u"Copiar"_s, u"Pegar"_s}));
        QMenu* archivo = w.findChild<QMenu*>(u"mnArchivo"_s);
        QVERIFY(visibleEntries(archivo).contains(u"Guardar Textos"_s));
        // The entry runs the command, and keeps its shortcut while the button is hidden.
        QAction* guardar = w.findChild<QAction*>(u"actFileSaveTextosMenu"_s);
        QVERIFY(guardar && guardar->isEnabled());
        QSignalSpy ran(w.actFileSaveTextos, &QAction::triggered);
        w.ChooseTextsFile = [](bool) { return QString(); }; // the operator cancels the dialog
        guardar->trigger();
        QCOMPARE(ran.count(), 1);
        QCOMPARE(w.findChild<QAction*>(u"actCortaMenu"_s)->shortcut(), QKeySequence(u"Ctrl+X"_s));
    }

    // At 1024 px the tool bar shows every command of the active board, its progress bar and its
    // clock: nothing goes behind the overflow arrow, whatever the board kind.
    void toolBarFitsAt1024_data() {
        QTest::addColumn<QString>("board");
        for (const char* b : {"Alfa", "Contador", "Contadores", "Crono", "LedDisplay", "MetaActual", "Multi",
                              "Numerico", "Reloj"})
            QTest::newRow(b) << QString::fromLatin1(b);
        QTest::newRow("several open") << u"Alfa,Numerico,Contador,MetaActual,Reloj"_s;
    }
    void toolBarFitsAt1024() {
        QFETCH(QString, board);
        MainWindow w;
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList files;
        for (const QString& b : board.split(u','))
            files << QStringLiteral(QUORVEL_FIXTURES "/boards/") + b + u".qvb"_s;
        w.OpenBoards(files);
        QVERIFY(w.ActiveBoard());
        QToolBar* bar = w.findChild<QToolBar*>(u"ToolBar"_s);
        QTest::qWait(20);
        auto* overflow = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
        QVERIFY2(!overflow || !overflow->isVisible(), "the tool bar overflows");
        for (QAction* a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator()) continue;
            QWidget* b = bar->widgetForAction(a);
            QVERIFY2(b && b->isVisible(), qPrintable(a->objectName()));
            QVERIFY2(bar->rect().contains(b->geometry()), qPrintable(a->objectName()));
            if (!a->icon().isNull() || a == w.actEnviaTextos)
                QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        }
        QVERIFY(Child<QProgressBar>(w, "pbEnviaTextos")->isVisible());
        QVERIFY(w.findChild<QLabel*>(u"Reloj"_s)->isVisible());
    }

    // The demo's boards opened together on a 1280x800 screen: every window at least as large as
    // its content (every grid column, the counter's caption), and inside the visible area.
    // Ten boards at 1024x768: arranged side by side in rows, none over another; those below the
    // area are reached by its scroll bar.
    void tenBoardsDoNotOverlap() {
        QTemporaryDir dir;
        QStringList files;
        int n = 0;
        for (const char* b : {"Alfa", "Contador", "Contadores", "Crono", "LedDisplay", "MetaActual", "Multi",
                              "Numerico", "Reloj", "Alfa"}) {
            const QString file = dir.filePath(u"B%1.qvb"_s.arg(++n));
            QVERIFY(QFile::copy(
                QStringLiteral(QUORVEL_FIXTURES "/boards/") + QLatin1StringView(b) + u".qvb"_s, file));
            IniFile ini(file);
            ini.writeString(u"VARADEX"_s, u"Nombre"_s, QFileInfo(file).fileName());
            ini.save();
            files << file;
        }
        MainWindow w;
        w.setGeometry(0, 0, 1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.OpenBoards(files);
        w.ArrangeAtOwnSize();
        QTest::qWait(50);
        const QList<QMdiSubWindow*> subs = w.mdiArea()->subWindowList();
        QCOMPARE(subs.size(), 10);
        for (int i = 0; i < subs.size(); ++i)
            for (int j = i + 1; j < subs.size(); ++j)
                QVERIFY2(!subs[i]->geometry().intersects(subs[j]->geometry()),
                         qPrintable(subs[i]->windowTitle() + u" over "_s + subs[j]->windowTitle()));
        QVERIFY(w.mdiArea()->verticalScrollBar()->maximum() > 0); // the rest is below, reached by scrolling
    }

    void demoBoardsOpenWhole() {
        QTemporaryDir dir;
        QString error;
        QVERIFY2(!SimHost::WriteDemo(dir.path(), &error).isEmpty(), qPrintable(error));
        MainWindow w;
        w.setGeometry(0, 0, 1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList files;
        for (const char* f : {"Reloj", "Industrial", "Alfanumerico", "Contador", "MetaActual"})
            files << dir.filePath(QString::fromLatin1(f) + u".qvb"_s);
        w.OpenBoards(files);
        w.ArrangeAtOwnSize();
        QTest::qWait(50);
        const QRect area = w.mdiArea()->viewport()->rect();
        for (QMdiSubWindow* s : w.mdiArea()->subWindowList()) {
            auto* b = qobject_cast<BoardWindow*>(s->widget());
            const QString name = b->Config.Nombre;
            QVERIFY2(area.contains(s->geometry()), qPrintable(name + u" is outside the area"_s));
            QVERIFY2(b->width() >= b->ContentWidth(), qPrintable(name));
            for (BoardGrid* g : b->findChildren<BoardGrid*>()) {
                if (!g->isVisibleTo(b)) continue;
                int columns = 0;
                for (int c = 0; c < g->columnCount(); ++c)
                    columns += g->columnWidth(c);
                QVERIFY2(columns <= g->viewport()->width() + 1,
                         qPrintable(name + u": "_s + g->objectName() + u" is cut"_s));
            }
            if (Child<QLabel>(*b, "pnlContCaption")->isVisibleTo(b))
                QVERIFY2(Child<QLabel>(*b, "pnlContCaption")
                                 ->fontMetrics()
                                 .horizontalAdvance(Child<QLabel>(*b, "pnlContCaption")->text()) <=
                             Child<QLabel>(*b, "pnlContCaption")->width(),
                         qPrintable(name + u": the caption is cut"_s));
            QVERIFY2(b->height() >= b->sizeHint().height() - 1, qPrintable(name + u" is cut below"_s));
        }
    }

    // A serial board on COM3, which the operator maps in "Configuracion General" to a pty's real
    // /dev/pts/N path: the window's time send reaches the other end of the line, byte for byte.
    // The port list offers what this computer has and takes any typed path.
    void serialPortMappedInTheGeneralSettings() {
        if (!PtyPair::available()) QSKIP("socat is not installed");
        PtyPair pty;
        QVERIFY(pty.start());
        QSerialPort board(pty.b);
        QVERIFY(board.open(QIODevice::ReadOnly));
        QFile keep(pty.a); // the program's end stays a line while the port opens and closes
        QVERIFY(keep.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Serie.qvb"_s),
                  "[VARADEX]\r\nElem=8\r\n[COMM]\r\nInterfase=0\r\npuerto=2\r\nbps=2\r\n");
        MainWindow w;
        w.SetProgramDir(dir.path());
        w.ShowGeneral = [&](GeneralSettingsDialog& d) {
            d.show();
            auto* com3 = d.findChild<QComboBox*>(u"cbCOM3"_s);
            QVERIFY(com3 && com3->isEditable());
            QCOMPARE(com3->count(), int(QSerialPortInfo::availablePorts().size()));
            com3->setCurrentText(pty.a);
            d.accept();
        };
        w.ConfiguracionGeneral1Click();
        QCOMPARE(w.General.SerialDevices.value(2), pty.a);
        QVERIFY(IniFile(w.GeneralSettingsPath()).readString(u"SERIAL"_s, u"COM3"_s, {}) == pty.a);
        w.show();
        w.OpenBoards({dir.filePath(u"Serie.qvb"_s)});
        QVERIFY(w.Configuracion()->SerialDevices.value(2) == pty.a);
        QSignalSpy done(w.Runner(), &SendRunner::finished);
        w.actEnviaHora->trigger();
        QVERIFY(done.wait(15000));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
        QByteArray got;
        QTRY_VERIFY((got += board.readAll()).size() >= 24);
        QCOMPARE(got.left(6), QByteArray("\x01\x01\x01\xFF\x01T", 6)); // a time frame for address 1
        QCOMPARE(got.size(), 24);
    }

    void arrangements() {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"A.qvb"_s), "[VARADEX]\r\nElem=1\r\n");
        MainWindow w;
        w.show();
        w.OpenBoards(
            {dir.filePath(u"A.qvb"_s), dir.filePath(u"A.qvb"_s)}); // the same file twice: two windows
        const QList<QMdiSubWindow*> s = w.mdiArea()->subWindowList();
        QCOMPARE(s.size(), 2);
        w.Vertical();
        QVERIFY(s[0]->geometry().left() != s[1]->geometry().left());
        QCOMPARE(s[0]->geometry().top(), s[1]->geometry().top());
        w.Horizontal();
        QVERIFY(s[0]->geometry().top() != s[1]->geometry().top());
        QCOMPARE(s[0]->geometry().left(), s[1]->geometry().left());
        w.Cascada();
        QVERIFY(s[0]->geometry().topLeft() != s[1]->geometry().topLeft());
    }

    void aboutBox() {
        AboutBox box;
        QCOMPARE(box.windowTitle(), u"Acerca de Quorvel"_s);
        QCOMPARE(box.findChild<QLabel*>(u"CodeVersion"_s)->text(), u"0.21.B.22"_s);
        QCOMPARE(box.findChild<QLabel*>(u"Version"_s)->text(), u"Version 1.1"_s);
    }

    // Every command of the tool bar and every entry of the menus has its icon.
    void everyCommandHasAnIcon() {
        MainWindow w;
        for (QMenu* m : w.menuBar()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (!a->isSeparator() && !a->menu() && m->objectName() != u"mnVentana"_s)
                    QVERIFY2(!a->icon().isNull(), qPrintable(m->title() + u" > "_s + a->text()));
        for (QAction* a : w.findChild<QToolBar*>(u"ToolBar"_s)->actions())
            if (!a->isSeparator() &&
                !w.findChild<QToolBar*>(u"ToolBar"_s)->widgetForAction(a)->inherits("QProgressBar") &&
                !w.findChild<QToolBar*>(u"ToolBar"_s)->widgetForAction(a)->inherits("QLabel"))
                QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
    }

    void hints() {
        MainWindow w;
        QCOMPARE(w.findChild<QAction*>(u"actFindLeds"_s)->statusTip(), u"Busca equipos"_s);
        QCOMPARE(w.actEnviaNum->toolTip(), u"Envía numéricos"_s);
        QVERIFY(w.findChild<QWidget*>(u"tbEnviaCntdr"_s));
        QVERIFY(w.findChild<QWidget*>(u"tbArchivoAbrir"_s));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
