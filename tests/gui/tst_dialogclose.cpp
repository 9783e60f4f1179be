// Every way of closing the dialogs that have no cancel takes the one close path: the checks,
// then the store. Each dialog is opened through its own command and closed by a real key press.
#include "TestFiles.h"
#include "Widgets.h"
#include "core/config/IniFile.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/app/NewBoardDialog.h"
#include "gui/board/BoardWindow.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/CounterDialog.h"
#include "gui/dialogs/NumericLimitsDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Runs edit on the next modal dialog of type D once it shows, then closes it with key.
template <typename D> void whenShown(std::function<void(D&)> edit, Qt::Key key) {
    QTimer::singleShot(0, [edit, key] {
        D* d = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<D*>(w); candidate && candidate->isVisible()) d = candidate;
        if (!d) {
            whenShown<D>(edit, key); // not up yet
            return;
        }
        edit(*d);
        QTest::keyClick(d, key);
    });
}
} // namespace

class TestDialogClose : public QObject {
    Q_OBJECT
    QStringList m_errors;

private slots:
    // On a screen smaller than a dialog (at 1024×768, or at a scale factor of 2, "Nuevo Varadex"
    // and the configuration dialogs are taller than the screen), the dialog fits the screen's
    // free area and its button stays in view; the content scrolls instead.
    void dialogsFitTheScreen_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("Nuevo Varadex") << 0;
        QTest::newRow("Configuracion") << 1;
        QTest::newRow("Configuracion Contador") << 2;
    }
    void dialogsFitTheScreen() {
        QFETCH(int, which);
        std::unique_ptr<QDialog> d;
        QPushButton* button = nullptr;
        if (which == 0) {
            auto* n = new NewBoardDialog;
            d.reset(n), button = Child<QPushButton>(*n, "bAceptarNvo");
        } else if (which == 1) {
            auto* c = new BoardConfigDialog;
            BoardConfig record;
            record.Elem = elAlfa | elNum | elReloj;
            c->Record = record;
            d.reset(c), button = Child<QPushButton>(*c, "bAceptar");
        } else {
            auto* c = new CounterDialog;
            d.reset(c), button = Child<QPushButton>(*c, "btnCerrar");
        }
        d->resize(d->width(), 2000); // taller than the offscreen screen (800×800)
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QSize room = d->screen()->availableGeometry().size();
        QVERIFY2(
            d->height() <= room.height() && d->width() <= room.width(),
            qPrintable(
                u"%1x%2 on %3x%4"_s.arg(d->width()).arg(d->height()).arg(room.width()).arg(room.height())));
        QVERIFY(!button->visibleRegion().isEmpty());
        d->hide();
    }

    void init() {
        m_errors.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    void escapeStores_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Qt::Key>("key");
        for (const char* d : {"configuration", "counter", "limits"}) {
            QTest::addRow("%s, Escape", d) << QString::fromLatin1(d) << Qt::Key_Escape;
            QTest::addRow("%s, Enter", d) << QString::fromLatin1(d) << Qt::Key_Return;
        }
    }
    void escapeStores() {
        QFETCH(QString, dialog);
        QFETCH(Qt::Key, key);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Linea.qvb"_s);
        writeFile(file,
                  "[VARADEX]\r\nElem=6\r\n[NUMENT]\r\nNumCampos=2\r\nNumRen=2\r\nNumCol=1\r\nNumLimites=1\r\n"
                  "TitTab=Antes\r\n[CAMPOSNUM]\r\nCDig1=4\r\nCDig2=4\r\n[CONT]\r\nMultiDSA=1\r\nValor=12\r\n"
                  "[COMM]\r\nInterfase=1\r\nipa=127.0.0.9\r\n");
        MainWindow w;
        w.show();
        w.OpenBoards({file});
        BoardWindow* board = w.ActiveBoard();
        QVERIFY(board);
        if (dialog == u"configuration"_s) {
            whenShown<BoardConfigDialog>(
                [](BoardConfigDialog& d) {
                    Child<QLineEdit>(d, "eTituloTablero")->setText(u"Linea Norte"_s);
                },
                key);
            w.actConfigura->trigger();
            QCOMPARE(IniFile(file).readString(u"NUMENT"_s, u"TitTab"_s, {}), u"Linea Norte"_s);
            QCOMPARE(Child<QLabel>(*board, "lTitulo")->text(), u"Linea Norte"_s);
        } else if (dialog == u"counter"_s) {
            whenShown<CounterDialog>(
                [](CounterDialog& d) { Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(30); }, key);
            QTest::mouseDClick(Child<QFrame>(*board, "pnlCont"), Qt::LeftButton);
            QCOMPARE(IniFile(file).readInteger(u"CONT"_s, u"Valor"_s, 0), 30);
            QCOMPARE(board->Config.Valor, 30);
        } else {
            // The limits dialog inside the configuration dialog: its values are stored, and the
            // configuration dialog then closes the same way and writes them.
            whenShown<BoardConfigDialog>(
                [key](BoardConfigDialog& d) {
                    Child<QTreeWidget>(d, "lvLimitesNum")
                        ->setCurrentItem(Child<QTreeWidget>(d, "lvLimitesNum")->topLevelItem(0));
                    whenShown<NumericLimitsDialog>(
                        [](NumericLimitsDialog& l) {
                            Child<QComboBox>(l, "icbxTipo")->setCurrentIndex(1);
                            Child<QDoubleSpinBox>(l, "seSupARojo")->setValue(500);
                        },
                        key);
                    Child<QPushButton>(d, "bbEditarLimite")->click();
                    QCOMPARE(d.Record.LimTipo[1], 1);
                    QCOMPARE(d.Record.LimSR[1], 500.0);
                },
                key);
            w.actConfigura->trigger();
            QCOMPARE(IniFile(file).readInteger(u"NUMLIM"_s, u"LimTipo1"_s, -1), 1);
        }
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    }

    // A check that fails keeps the dialog open whichever way it was asked to close; the record
    // and the file stay as they were.
    void escapeRunsTheChecks() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Red.qvb"_s);
        const QByteArray text =
            "[VARADEX]\r\nElem=4\r\n[CONT]\r\nMultiDSA=1\r\n[COMM]\r\nInterfase=1\r\nipa=127.0.0.9\r\n";
        writeFile(file, text);
        MainWindow w;
        w.show();
        w.OpenBoards({file});
        bool stayed = false;
        whenShown<BoardConfigDialog>(
            [&](BoardConfigDialog& d) {
                Child<QLineEdit>(d, "ipA")->setText(u"10.0.0.300"_s);
                QTest::keyClick(&d, Qt::Key_Escape);
                stayed = d.isVisible();
                Child<QLineEdit>(d, "ipA")->setText(u"10.0.0.30"_s);
            },
            Qt::Key_Escape);
        w.actConfigura->trigger();
        QVERIFY(stayed);
        QCOMPARE(m_errors, QStringList{u"Direccion IP invalida: 10.0.0.300"_s});
        QCOMPARE(IniFile(file).readString(u"COMM"_s, u"ipa"_s, {}), u"10.0.0.30"_s);
    }
};

QTEST_MAIN(TestDialogClose)
#include "tst_dialogclose.moc"
