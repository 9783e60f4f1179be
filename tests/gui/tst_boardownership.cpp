// Each board belongs to its own window: what a dialog stores goes to the board that opened it,
// whatever opens, fails, closes or takes the focus meanwhile, and a send that ends after its
// window has gone reaches nothing of it. Every case runs as the operator meets it: the dialogs
// run their own event loop and are answered from inside it, the sends go to virtual boards.
#include "SimRunner.h"
#include "TestFiles.h"
#include "Widgets.h"
#include "core/config/BoardFile.h"
#include "core/config/IniFile.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SendRunner.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/TimedMessage.h"
#include "gui/dialogs/BoardConfigDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
BoardConfig tcpBoard(const QString& dir, const QString& name, const QString& ip, uint8_t elem) {
    BoardConfig c;
    c.BoardDir = dir.endsWith(u'/') ? dir : dir + u'/';
    c.Nombre = name;
    c.Elem = elem;
    c.Interfase = 1, c.ipa = ip, c.ippuerto = 10001, c.iptout = 1000;
    c.NumLineas = 2, c.NumColumnas = 1, c.AnchoLinea = 16, c.AnchoCol[1] = 16;
    return c;
}

void store(const BoardConfig& c) {
    WriteBoardFile(c, c.Nombre);
}

// Answers the next configuration dialog from inside its own event loop: step runs there first,
// then "Aceptar" is clicked.
void answerConfiguration(MainWindow& w, std::function<void(BoardConfigDialog&)> step = {}) {
    w.ShowConfiguracion = [step](BoardConfigDialog& d) {
        QTimer::singleShot(0, &d, [&d, step] {
            if (step) step(d);
            QTest::mouseClick(Child<QPushButton>(d, "bAceptar"), Qt::LeftButton);
        });
        d.exec();
    };
}

void activate(MainWindow& w, const QString& title) {
    for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
        if (s->windowTitle() == title) w.mdiArea()->setActiveSubWindow(s);
    QCOMPARE(w.mdiArea()->activeSubWindow()->windowTitle(), title);
}

// The program with its own files in dir, the automatic opening left to each case.
std::unique_ptr<MainWindow> programIn(const QString& dir) {
    auto w = std::make_unique<MainWindow>();
    w->SetProgramDir(dir);
    w->tAutoAbre->stop();
    w->show();
    return w;
}

QStringList titles(MainWindow& w) {
    QStringList t;
    for (QMdiSubWindow* s : w.mdiArea()->subWindowList())
        t << s->windowTitle();
    return t;
}
} // namespace

class TestBoardOwnership : public QObject {
    Q_OBJECT
    QStringList m_errors;
    SimRunner m_sim;

private slots:
    void initTestCase() {
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
        TimedMessage::SetHandlerForTests([](const QString&, int, int, const QString&) {});
        SimBoardSpec led;
        led.name = u"Led"_s;
        led.address = QHostAddress(u"127.0.41.2"_s);
        QVERIFY2(m_sim.add(led), qPrintable(m_sim.error));
    }
    void init() { m_errors.clear(); }

    // The automatic opening lands while "Configura" is open on another board.
    void automaticOpeningWhileConfiguring() {
        QTemporaryDir dir;
        store(tcpBoard(dir.path(), u"B.qvb"_s, u"127.0.41.20"_s, elAlfa));
        store(tcpBoard(dir.path(), u"D.qvb"_s, u"127.0.41.90"_s, elAlfa));
        const QByteArray fileD = readAll(dir.filePath(u"D.qvb"_s));
        auto program = programIn(dir.path());
        MainWindow& w = *program;
        w.OpenBoards({dir.filePath(u"B.qvb"_s)});
        w.AutoAbreLista = {u"D.qvb"_s};
        answerConfiguration(w, [&w](BoardConfigDialog&) {
            w.AutoAbre(); // D opens and takes the focus under the dialog
            QCOMPARE(w.BoardWindows().size(), 2);
        });
        activate(w, u"B"_s);
        w.actConfigura->trigger();

        QCOMPARE(IniFile(dir.filePath(u"B.qvb"_s)).readString(u"COMM"_s, u"ipa"_s, {}), u"127.0.41.20"_s);
        QCOMPARE(readAll(dir.filePath(u"D.qvb"_s)), fileD); // not touched
        QCOMPARE(titles(w), (QStringList{u"B"_s, u"D"_s}));
        QCOMPARE(w.BoardWindows()[0]->Config.Nombre, u"B.qvb"_s);
        QCOMPARE(w.BoardWindows()[0]->Config.ipa, u"127.0.41.20"_s);
        QCOMPARE(w.BoardWindows()[1]->Config.ipa, u"127.0.41.90"_s);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    // An open that fails leaves no trace in the boards already open.
    void failedOpenLeavesNoTrace() {
        QTemporaryDir dirA, dirBad;
        store(tcpBoard(dirA.path(), u"A.qvb"_s, u"127.0.41.30"_s, elAlfa));
        writeFile(dirBad.filePath(u"Malo.qvb"_s),
                  "[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=1\r\n[CAMPOSNUM]\r\nCDig1=x\r\n");
        auto program = programIn(dirA.path());
        MainWindow& w = *program;
        w.OpenBoards({dirA.filePath(u"A.qvb"_s)});
        w.OpenBoards({dirBad.filePath(u"Malo.qvb"_s)});
        QCOMPARE(m_errors.size(), 1); // said, and OK pressed
        m_errors.clear();
        answerConfiguration(w);
        activate(w, u"A"_s);
        w.actConfigura->trigger();

        QCOMPARE(QDir(dirBad.path()).entryList(QDir::Files), QStringList{u"Malo.qvb"_s});
        QCOMPARE(IniFile(dirA.filePath(u"A.qvb"_s)).readInteger(u"COMM"_s, u"Interfase"_s, -1), 1);
        BoardWindow* a = w.ActiveBoard();
        QCOMPARE(a->Config.Interfase, 1);
        QCOMPARE(a->Config.ipa, u"127.0.41.30"_s);
        QCOMPARE(a->Config.BoardDir, dirA.path() + u'/');
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    // Boards opened together from two folders: each is read from and written to its own.
    void boardsFromTwoFolders() {
        QTemporaryDir d1, d2;
        store(tcpBoard(d1.path(), u"A.qvb"_s, u"127.0.41.40"_s, elAlfa));
        store(tcpBoard(d2.path(), u"B.qvb"_s, u"127.0.41.41"_s, elNum));
        auto program = programIn(d1.path());
        MainWindow& w = *program;
        w.OpenBoards({d1.filePath(u"A.qvb"_s), d2.filePath(u"B.qvb"_s)}); // as --open gives them
        QCOMPARE(w.BoardWindows()[1]->Config.ipa, u"127.0.41.41"_s);
        answerConfiguration(w, [](BoardConfigDialog& d) {
            QTest::keyClick(Child<QLineEdit>(d, "ipA"), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(Child<QLineEdit>(d, "ipA"), u"127.0.41.42"_s);
        });
        activate(w, u"B"_s);
        w.actConfigura->trigger();
        QVERIFY(!QFile::exists(d1.filePath(u"B.qvb"_s)));
        QCOMPARE(IniFile(d2.filePath(u"B.qvb"_s)).readString(u"COMM"_s, u"ipa"_s, {}), u"127.0.41.42"_s);
        QCOMPARE(IniFile(d1.filePath(u"A.qvb"_s)).readString(u"COMM"_s, u"ipa"_s, {}), u"127.0.41.40"_s);
        QCOMPARE(w.BoardWindows()[1]->Config.ipa, u"127.0.41.42"_s);
    }

    // A board window closed while its own send runs: the send ends on a window that is gone.
    void windowClosedWhileItsSendRuns_data() {
        QTest::addColumn<bool>("digger");
        QTest::newRow("LED brightness") << false;
        QTest::newRow("digger count") << true;
    }
    void windowClosedWhileItsSendRuns() {
        QFETCH(bool, digger);
        QTemporaryDir dir;
        BoardConfig c = tcpBoard(dir.path(), u"Led.qvb"_s, u"127.0.41.2"_s, digger ? elDigger : 0);
        if (!digger) c.ElemEL = elLed | elLedRow1 | elLedW40 | elLedMono;
        store(c);
        auto program = programIn(dir.path());
        MainWindow& w = *program;
        w.OpenBoards({dir.filePath(u"Led.qvb"_s)});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(QTest::qWaitForWindowExposed(b));
        const qsizetype before = m_sim.journal().size();
        if (digger) {
            QTest::mouseClick(Child<QPushButton>(*b, "bbtnRefreshCount"), Qt::LeftButton);
        } else {
            Child<QSpinBox>(*b, "updwnBright", 0)->setFocus();
            QTest::keyClick(Child<QSpinBox>(*b, "updwnBright", 0), Qt::Key_Up); // the new level goes at once
        }
        QVERIFY(w.Runner()->Busy());
        w.mdiArea()->activeSubWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.BoardWindows().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!w.Runner()->Busy(), 15000);
        QTest::qWait(50);                             // the send's end has been delivered
        QTRY_VERIFY(m_sim.journal().size() > before); // and the board had it
        // The program goes on: the next board opens and sends.
        w.OpenBoards({dir.filePath(u"Led.qvb"_s)});
        QVERIFY(w.ActiveBoard());
    }

    // An element the board no longer has stops its timer at the rebuild.
    void removedElementStopsItsReading() {
        QTemporaryDir dir;
        BoardConfig c = tcpBoard(dir.path(), u"Meta.qvb"_s, u"127.0.41.50"_s, elMetAct);
        c.MAs = 1, c.MANumCampos = 2, c.MANumRen = 2, c.MANumCol = 2;
        c.MANom[1] = u"META"_s, c.MANom[2] = u"ACTUAL"_s, c.MADig[1] = u"4"_s, c.MADig[2] = u"4"_s;
        c.MAUsrFile = u"ma.txt"_s, c.MAAutoRead = 1, c.MATmrAutoRd = 200;
        store(c);
        writeFile(dir.filePath(u"ma.txt"_s), "10\r\n5\r\n");
        auto program = programIn(dir.path());
        MainWindow& w = *program;
        w.OpenBoards({dir.filePath(u"Meta.qvb"_s)});
        BoardWindow* b = w.ActiveBoard();
        QVERIFY(b->tMATmrAutoRd->isActive());
        // The file loses its goal/actual element; "Configura" reads it again and rebuilds.
        IniFile ini(dir.filePath(u"Meta.qvb"_s));
        ini.writeInteger(u"VARADEX"_s, u"Elem"_s, elAlfa);
        ini.save();
        answerConfiguration(w);
        w.actConfigura->trigger();
        QVERIFY(!b->Config.has(elMetAct));
        QVERIFY(!b->tMATmrAutoRd->isActive());
    }
};

QTEST_MAIN(TestBoardOwnership)
#include "tst_boardownership.moc"
