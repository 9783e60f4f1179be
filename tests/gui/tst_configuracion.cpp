/*
 * Drives the board configuration dialog, its numeric limits dialog and the main window's configure
 * command through their widgets, the way an operator would. Most tests fill a BoardConfig, hand it
 * to BoardConfigDialog through Record, and open the dialog with FormShow or show. They then change
 * child widgets found by object name, call TryStore or click a button, and compare the record, the
 * widgets or the collected messages. Errors reach m_errors through the handler that init installs
 * before every case, and prompts are answered by AnsweredPrompts lambdas that record their text.
 * Hooks such as ShowLimites, ChooseFile and ShowConfiguracion stand in for nested dialogs, so a
 * test can drive them without blocking.
 */
#include "Prompts.h"
#include "Widgets.h"
#include "core/config/DateTimeText.h"
#include "core/config/IniFile.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/app/MainWindow.h"
#include "gui/board/BoardWindow.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/NumericLimitsDialog.h"
#include "gui/dialogs/config/DayCounterPage.h"
#include "gui/dialogs/config/NumericPage.h"
#include "gui/dialogs/config/TextsPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a numeric board on the network interface with five fields, named Campo 1 to Campo 5 and
// four digits each, starting at address 1 in five rows of one column. The limites argument goes
// into NumLimites so the limit tests can pick the mode. The field arrays are filled from index 1,
// so index 0 keeps its default.
BoardConfig numericBoard(int limites = 0) {
    BoardConfig c;
    c.Nombre = u"Linea.qvb"_s;
    c.Elem = elNum;
    // Interfase 1 with an address, port and time-out is a setting TryStore accepts, so tests that
    // do not care about communication store without an error. communicationAndAddresses switches
    // it to serial and sees these values cleared.
    c.Interfase = 1, c.ipa = u"10.0.0.5"_s, c.ippuerto = 10001, c.iptout = 1000;
    c.TitTab = u"Produccion"_s;
    c.NumCampos = 5, c.NumRen = 5, c.NumCol = 1, c.NumIniAdr = 1, c.NumLimites = limites;
    for (int k = 1; k <= 5; ++k)
        c.CNom[k] = u"Campo %1"_s.arg(k), c.CDig[k] = u"4"_s;
    // Timer values are in milliseconds: numericPage shows 30000 as 30 seconds and stores 2 minutes
    // as 120000, so 300000 is five minutes.
    c.NumTmrAutoRd = 300000;
    return c;
}
} // namespace

// Qt Test object whose private slots run as test functions, each _data slot supplying the rows for
// the slot of the same name. m_errors collects error texts from the handler set in init; m_info
// collects prompt texts in the one test that needs them.
class TestConfiguracion : public QObject {
    Q_OBJECT
    QStringList m_errors, m_info;

private slots:
    // Qt Test runs this before every test function and every data row, so messages from one case
    // never count in the next.
    void init() {
        m_errors.clear();
        m_info.clear();
        // The lambda captures this, so each error message is appended to the current object's list
        // instead of being displayed.
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    // Each row gives the Elem bits, the ElemER bits, RljAlfa, and the exact page captions expected
    // in order.
    void pagesByElements_data() {
        QTest::addColumn<int>("elem");
        QTest::addColumn<int>("elemER");
        QTest::addColumn<bool>("rljAlfa");
        QTest::addColumn<QStringList>("pages");
        // A clock alone shows only Comunicacion and Reloj. ElemER adds a page for alarms or for
        // multi-region, while a text part with RljAlfa set shows Reloj Alfa in place of Reloj.
        QTest::newRow("clock only") << int(elReloj) << 0 << false
                                    << QStringList{u"Comunicacion"_s, u"Reloj"_s};
        QTest::newRow("clock with alarms") << int(elReloj) << int(erAlarmas) << false
                                           << QStringList{u"Comunicacion"_s, u"Reloj"_s, u"Reloj-Alarmas"_s};
        QTest::newRow("clock with text part")
            << int(elReloj) << int(erAlfa16x32) << true << QStringList{u"Comunicacion"_s, u"Reloj Alfa"_s};
        QTest::newRow("multi-region") << int(elReloj) << int(erMulti) << false
                                      << QStringList{u"Comunicacion"_s, u"Reloj"_s, u"Reloj Multiregion"_s};
        // Text and numeric boards both get Archivos; numeric boards also get Display.
        QTest::newRow("text lines") << int(elAlfa) << 0 << false
                                    << QStringList{u"Comunicacion"_s, u"Archivos"_s, u"Alfanumericos"_s};
        QTest::newRow("numeric") << int(elNum) << 0 << false
                                 << QStringList{u"Comunicacion"_s, u"Archivos"_s, u"Numericos"_s,
                                                u"Display"_s};
        // Four Elem bits ORed together must show all their pages in this one order.
        QTest::newRow("goal, counter, crono, digger")
            << int(elMetAct | elCont | elCrono | elDigger) << 0 << false
            << QStringList{u"Comunicacion"_s, u"Meta-Actual"_s, u"Meta-Actual Archivo"_s,
                           u"Digger"_s,       u"Contador"_s,    u"Timer"_s};
    }
    void pagesByElements() {
        QFETCH(int, elem);
        QFETCH(int, elemER);
        QFETCH(bool, rljAlfa);
        QFETCH(QStringList, pages);
        // Starts from a default record, so only the fetched bits decide the pages. The casts
        // narrow the ints to the uint8_t and uint16_t the fields take.
        BoardConfig record = BoardConfig{};
        record.Elem = uint8_t(elem), record.ElemER = uint16_t(elemER);
        record.RljAlfa = rljAlfa;
        BoardConfigDialog d;
        d.Record = record;
        d.FormShow();
        // The comparison is order-sensitive, so a change in page order fails here as well as a
        // missing page.
        QCOMPARE(d.ShownPages(), pages);
    }

    // The dialog is reused from board to board: an alphanumeric board after a numeric one with
    // automatic reading shows its own (empty) values file, cannot edit it, and stores no
    // automatic reading of another board's file.
    void filesPageIsTheBoardsOwn() {
        BoardConfig numeric = numericBoard();
        // A file name with automatic reading on is the state the next board must not inherit from
        // this one.
        numeric.NumUsrFile = u"datos.txt"_s, numeric.NumAutoRead = 1;
        BoardConfigDialog d;
        d.Record = numeric;
        d.FormShow();
        QCOMPARE(Child<QLineEdit>(d, "fneNumFile")->text(), u"datos.txt"_s);
        // Storing the numeric board first, then handing the same object another record, reproduces
        // a session that configures two boards in a row.
        QVERIFY(d.TryStore());
        BoardConfig alfa;
        alfa.Nombre = u"Textos.qvb"_s, alfa.Elem = elAlfa, alfa.NumLineas = 2, alfa.NumColumnas = 1;
        alfa.Interfase = 1, alfa.ipa = u"10.0.0.6"_s, alfa.ippuerto = 10001, alfa.iptout = 1000;
        // Reassigning Record and calling FormShow again is how the dialog is reused. The Archivos
        // page must reload from alfa, whose file fields are defaults.
        d.Record = alfa;
        d.FormShow();
        QVERIFY(d.ShownPages().contains(u"Archivos"_s));
        QCOMPARE(Child<QLineEdit>(d, "fneNumFile")->text(), QString());
        QVERIFY(!Child<QCheckBox>(d, "cbNumAutoRead")->isChecked());
        // With automatic reading off, the file edit is disabled.
        QVERIFY(!Child<QLineEdit>(d, "fneNumFile")->isEnabled());
        QVERIFY(d.TryStore());
        // The store must write back empty values, not the file and automatic reading of the
        // previous board.
        QCOMPARE(d.Record.NumAutoRead, 0);
        QCOMPARE(d.Record.NumUsrFile, QString());
    }

    void limitsPageWithLimits() {
        // Limit mode 3 on the five-field board; only field 2 gets limits, type 6 with all four
        // thresholds.
        BoardConfig record = numericBoard(3);
        record.LimTipo[2] = 6;
        record.LimSR[2] = 90, record.LimSA[2] = 80.5, record.LimIA[2] = 20;
        record.LimIR[2] = 10;
        // The thresholds are numbers, while LimB and LimA are digit strings kept as text.
        record.LimB[2] = u"0010"_s, record.LimA[2] = u"0090"_s;
        BoardConfigDialog d;
        d.Record = record;
        d.FormShow();
        QVERIFY(d.ShownPages().contains(u"Limites Numericos"_s));
        // Row 1 is field 2, since tree rows are 0-based and fields 1-based. Column 2 shows the
        // type as words and column 3 the thresholds in the order LimSR, LimSA, LimIA, LimIR: 90,
        // 80.5, 20, 10.
        QCOMPARE(Child<QTreeWidget>(d, "lvLimitesNum")->topLevelItem(1)->text(2),
                 u"3 colores con limite inferior y superior"_s);
        QCOMPARE(Child<QTreeWidget>(d, "lvLimitesNum")->topLevelItem(1)->text(3), u"90, 80.5, 20, 10"_s);
        // With limits configured, the limit display mode group is shown and the plain display mode
        // group is hidden.
        QVERIFY(!Child<QGroupBox>(d, "gbxModoDisplayNumLim")->isHidden());
        QVERIFY(Child<QGroupBox>(d, "gbRgModoDisp")->isHidden());
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.LimB[2], u"0010"_s); // carried through unchanged
        QCOMPARE(d.Record.LimA[2], u"0090"_s);
        // Also when they are shorter than the field's digits, as files hold them.
        record.LimB[3] = u"10"_s, record.LimA[3] = u"90"_s;
        for (const int mode : {1, 2, 3}) {
            record.NumLimites = mode;
            d.Record = record;
            d.FormShow();
            // Each mode's store must accept the short strings and keep them as they are.
            QVERIFY(d.TryStore());
            QCOMPARE(d.Record.LimB[3], u"10"_s);
            QCOMPARE(d.Record.LimA[3], u"90"_s);
            // TryStore has overwritten Record, so the original is loaded again. After the last
            // pass the dialog holds mode 3 for the Editar checks below.
            d.Record = record;
            d.FormShow(); // the dialog is reused: the next board's values are its own
        }

        // "Editar" with no row selected, then with one: the limits dialog's results go in at once.
        AnsweredPrompts prompts([this](Prompter::Kind, const QString& m) {
            m_info << m;
            return true;
        });
        // With no current item, Editar only shows a notice and opens nothing.
        Child<QTreeWidget>(d, "lvLimitesNum")->setCurrentItem(nullptr);
        Child<QPushButton>(d, "bbEditarLimite")->click();
        QCOMPARE(m_info, QStringList{u"Selecciona un campo para editar"_s});
        Child<QTreeWidget>(d, "lvLimitesNum")
            ->setCurrentItem(Child<QTreeWidget>(d, "lvLimitesNum")->topLevelItem(0));
        // ShowLimites replaces the modal run of the limits dialog. The lambda loads the dialog,
        // picks type index 3, sets upper red 80 over amber 70, moves the decimal point once and
        // accepts. It returns whether the dialog ended accepted.
        d.ShowLimites = [](NumericLimitsDialog& l) {
            l.FormShow();
            Child<QComboBox>(l, "icbxTipo")->setCurrentIndex(3);
            Child<QDoubleSpinBox>(l, "seSupARojo")->setValue(80);
            Child<QDoubleSpinBox>(l, "seSupAAmbar")->setValue(70);
            l.seMaxValBottomClick();
            l.btnAceptarClick();
            return l.result() == QDialog::Accepted;
        };
        Child<QPushButton>(d, "bbEditarLimite")->click();
        // Field 1's results are in the record at once, without TryStore. One bottom click on a
        // four-digit field gives 999.9, so Decim becomes 1 and MaxVal 999.9, and the row text
        // follows the new type.
        QCOMPARE(d.Record.LimTipo[1], 3);
        QCOMPARE(d.Record.LimSR[1], 80.0);
        QCOMPARE(d.Record.Decim[1], 1);
        QCOMPARE(d.Record.MaxVal[1], 999.9);
        QCOMPARE(Child<QTreeWidget>(d, "lvLimitesNum")->topLevelItem(0)->text(2),
                 u"3 colores con limite superior"_s);
    }

    // What cannot reach a board is refused when the dialog closes, with the dialog's message;
    // the dialog stays open and the record as it was.
    void communicationRefused_data() {
        // message is the exact text expected in m_errors. With no ip, the address prefix is
        // followed by nothing.
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("timeout");
        QTest::addColumn<QString>("message");
        // 75537 is past 65535, the largest 16-bit port, so it fails the range check rather than
        // the integer conversion.
        QTest::newRow("port past 16 bits")
            << u"10.0.0.5"_s << u"75537"_s << u"1000"_s << u"Puerto invalido: 75537"_s;
        QTest::newRow("negative port") << u"10.0.0.5"_s << u"-1"_s << u"1000"_s << u"Puerto invalido: -1"_s;
        QTest::newRow("negative time-out")
            << u"10.0.0.5"_s << u"10001"_s << u"-5"_s << u"Time Out invalido: -5"_s;
        QTest::newRow("TCP without an address")
            << QString() << u"10001"_s << u"1000"_s << u"Direccion IP invalida: "_s;
    }
    void communicationRefused() {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, timeout);
        QFETCH(QString, message);
        BoardConfigDialog d;
        d.Record = numericBoard();
        // A full copy, so the refused close is shown to leave every field of Record untouched, not
        // only the communication ones.
        const BoardConfig before = d.Record;
        // The dialog is shown and exposed so that key events reach the real line edits and their
        // input rules.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Each edit is emptied with select-all and Delete, then the row's text is typed key by
        // key; an empty ip leaves the address edit empty.
        for (auto [edit, text] : {std::pair{Child<QLineEdit>(d, "ipA"), ip},
                                  {Child<QLineEdit>(d, "mePuerto"), port},
                                  {Child<QLineEdit>(d, "meTimeout"), timeout}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
        // bAceptar runs the store. A refused store keeps the dialog visible and reports exactly
        // one message.
        QTest::mouseClick(Child<QPushButton>(d, "bAceptar"), Qt::LeftButton);
        QVERIFY(d.isVisible());
        QCOMPARE(m_errors, QStringList{message});
        QVERIFY(d.Record == before);
    }

    // A field's digits are 1 to 12, however they are entered: typed, pasted or picked.
    void fieldDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("stored"); // empty: refused at close
        QTest::addColumn<QString>("message");
        QTest::newRow("12") << u"12"_s << false << u"12"_s << QString();
        // A typed 99 enters the edit but lies outside 1 to 12, so the close reports it with the
        // field number and the range.
        QTest::newRow("99 typed") << u"99"_s << false << QString() << u"Digitos de Campo 1: 99 (de 1 a 12)"_s;
        // The edit does not take the minus sign while typing, so 3 arrives and is stored.
        QTest::newRow("-3 typed: the sign is not taken") << u"-3"_s << false << u"3"_s << QString();
        QTest::newRow("0 typed") << u"0"_s << false << QString() << u"Digitos de Campo 1: 0 (de 1 a 12)"_s;
        QTest::newRow("99 pasted") << u"99"_s << true << QString() << u"Digitos de Campo 1: 99 (de 1 a 12)"_s;
        // A pasted 123 is not taken at all, so the edit stays empty after the Delete. The store
        // then fails converting an empty string, with the conversion message instead of the range
        // one.
        QTest::newRow("123 pasted: not taken")
            << u"123"_s << true << QString() << u"'' is not a valid integer value"_s;
    }
    void fieldDigits() {
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        BoardConfigDialog d;
        d.Record = numericBoard();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Child<QTabWidget>(d, "pcConfiguracion")
            ->setCurrentWidget(Child<QWidget>(d, "tsNumEnteros")); // the "Numericos" tab
        // Field 1's digits are an editable combo box placed as the cell widget of row 0, column 1;
        // its line edit receives the keys.
        auto* combo = qobject_cast<QComboBox*>(Child<QTableWidget>(d, "vleCamposNum")->cellWidget(0, 1));
        QVERIFY(combo && combo->lineEdit());
        QLineEdit* edit = combo->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (paste) {
            // Pasting goes through the clipboard and Ctrl+V, so the edit's own paste handling
            // applies rather than setText.
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(edit, typed);
        }
        QTest::mouseClick(Child<QPushButton>(d, "bAceptar"), Qt::LeftButton);
        // An empty expected value marks a refused close: the dialog stays open, one message is
        // reported, and CDig[1] is still the 4 from numericBoard.
        if (stored.isEmpty()) {
            QVERIFY(d.isVisible());
            QCOMPARE(m_errors, QStringList{message});
            QCOMPARE(d.Record.CDig[1], u"4"_s);
        } else {
            QVERIFY(!d.isVisible());
            // If an accepted value still produced an error, the collected messages are printed.
            QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
            QCOMPARE(d.Record.CDig[1], stored);
        }
    }

    void communicationAndAddresses() {
        BoardConfig record = numericBoard();
        // A single counter (MultiDSA 1) adds a row after the five fields in the address table. The
        // ContAddr of 20 in the record is not what that row shows.
        record.Elem |= elCont;
        record.MultiDSA = 1, record.ContAddr = 20;
        BoardConfigDialog d;
        d.Record = record;
        d.FormShow();
        // Six rows: five fields plus the counter.
        QCOMPARE(Child<QTableWidget>(d, "vleNumAdr")->rowCount(), 6);
        QCOMPARE(Child<QTableWidget>(d, "vleNumAdr")->item(5, 0)->text(), u"Contador"_s);
        QCOMPARE(Child<QTableWidget>(d, "vleNumAdr")->item(5, 1)->text(), u"6"_s); // after the five fields
        // With Interfase 1 the serial group starts disabled.
        QVERIFY(!Child<QGroupBox>(d, "gbSerial")->isEnabled());
        // Serial now: the network values go.
        Child<QButtonGroup>(d, "rgTipo")->button(0)->click();
        QVERIFY(Child<QGroupBox>(d, "gbSerial")->isEnabled());
        QVERIFY(!Child<QGroupBox>(d, "gbTCP")->isEnabled());
        Child<QComboBox>(d, "cbPuerto")->setCurrentIndex(3);
        Child<QComboBox>(d, "cbGpo")->setCurrentIndex(2);
        // The serial store clears the network address, port and time-out, and takes the counter
        // address from its row: 6, not the 20 it was opened with. It also sets AutoSyncInterval to
        // 3600000, although this board has no clock.
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.ContAddr, 6);
        QCOMPARE(d.Record.Interfase, 0);
        QCOMPARE(d.Record.ipa, QString());
        QCOMPARE(d.Record.ippuerto, 0);
        QCOMPARE(d.Record.iptout, 0);
        QCOMPARE(d.Record.puerto, 3);
        QCOMPARE(d.Record.grupo, 2);
        QCOMPARE(d.Record.AutoSyncInterval, 3600000);

        // A new first address moves the fields at once; the counter row keeps its address.
        d.FormShow();
        // seNumIniAdr writes NumIniAdr into Record as soon as it changes. The fifth field's row
        // moves to 10 + 4 = 14, while the counter row stays at 6.
        Child<QSpinBox>(d, "seNumIniAdr")->setValue(10);
        QCOMPARE(d.Record.NumIniAdr, 10);
        QCOMPARE(Child<QTableWidget>(d, "vleNumAdr")->item(4, 1)->text(), u"14"_s);
        QCOMPARE(Child<QTableWidget>(d, "vleNumAdr")->item(5, 1)->text(), u"6"_s);
    }

    // A single counter after the fields takes the address after the rows above it, unless
    // that address is already a field's or the clock's: then the one after the highest.
    void counterAddressIsNobodyElses_data() {
        // Three fields and the clock are rows before the counter, so its row address is 5. Fields
        // from 1 with the clock at 4 leave 5 free. Fields 4 to 6 hold 5, so the counter takes 7,
        // after the highest field. With the clock at 7, the highest is 7, giving 8. With the clock
        // on 5, it takes 6.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("clock");
        QTest::addColumn<int>("expected");
        QTest::newRow("fields from 1, clock after them") << 1 << 4 << 5;
        QTest::newRow("fields from 4") << 4 << 1 << 7;
        QTest::newRow("fields from 4, clock after them") << 4 << 7 << 8;
        QTest::newRow("clock on the row address") << 1 << 5 << 6;
    }
    void counterAddressIsNobodyElses() {
        QFETCH(int, first);
        QFETCH(int, clock);
        QFETCH(int, expected);
        BoardConfig record = numericBoard();
        record.Elem |= elCont | elReloj;
        record.NumCampos = 3, record.NumRen = 3, record.NumCol = 1, record.NumIniAdr = first;
        // ContAddr starts at 9, so the expected value can only come from the store.
        record.RljAddr = clock, record.MultiDSA = 1, record.ContAddr = 9;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.ContAddr, expected);
    }

    void aFailedConversionStoresNothing() {
        BoardConfig record = numericBoard();
        const BoardConfig before = record;
        BoardConfigDialog d;
        d.Record = record;
        d.FormShow();
        // A field on another page is changed first, so a partial store would show up as a new
        // TitTab.
        Child<QLineEdit>(d, "eTituloTablero")->setText(u"Otro titulo"_s);
        Child<QLineEdit>(d, "mePuerto")->setText(u"diez mil"_s);
        // A port that is not a number fails conversion, and the message quotes the text as typed.
        QVERIFY(!d.TryStore());
        QCOMPARE(m_errors, QStringList{u"'diez mil' is not a valid integer value"_s});
        QVERIFY(d.Record == before); // not half-stored
        Child<QLineEdit>(d, "mePuerto")->setText(u"10002"_s);
        // Once the port converts, the earlier title and the port are stored together.
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.TitTab, u"Otro titulo"_s);
        QCOMPARE(d.Record.ippuerto, 10002);
    }

    void alphanumericPage() {
        BoardConfig record = BoardConfig{};
        // c is a reference to record, so after record is replaced by the stored record below,
        // reading c reads the stored values.
        BoardConfig& c = record;
        c.Elem = elAlfa, c.AnchoLinea = 40, c.NumLineas = 5, c.NumColumnas = 3;
        c.AnchoCol[1] = 20, c.AnchoCol[2] = 5, c.AnchoCol[3] = 15, c.Color[1] = 2, c.Color[5] = 1,
        c.Color[6] = 2;
        BoardConfigDialog d;
        d.Record = record;
        d.FormShow();
        QCOMPARE(Child<QComboBox>(d, "ccb", 1)->currentIndex(), 2);
        QVERIFY(!Child<QLabel>(d, "l", 5)->isHidden());
        QVERIFY(Child<QLabel>(d, "l", 6)->isHidden());
        Child<QComboBox>(d, "cbNumCol")->setCurrentIndex(3); // 4 columns: the new one gets 1
        QCOMPARE(Child<QTableWidget>(d, "sgNumCol")->columnCount(), 4);
        // The added fourth column starts with width 1.
        QCOMPARE(Child<QTableWidget>(d, "sgNumCol")->item(0, 3)->text(), u"1"_s);
        Child<QTableWidget>(d, "sgNumCol")->item(0, 1)->setText(u"0"_s); // a width of 0 becomes 1
        QCOMPARE(Child<QTableWidget>(d, "sgNumCol")->item(0, 1)->text(), u"1"_s);
        Child<QComboBox>(d, "cbNumLineas")->setCurrentIndex(3);
        QVERIFY(Child<QLabel>(d, "l", 4)->isHidden());
        Child<QComboBox>(d, "ccb", 3)->setCurrentIndex(1);
        QVERIFY(d.TryStore());
        record = d.Record; // c is the stored record
        QCOMPARE(c.NumLineas, 3);
        QCOMPARE(c.NumColumnas, 4);
        QCOMPARE(c.AnchoCol[4], 1);
        // Column 2 was given 0 in its cell and is stored as 1.
        QCOMPARE(c.AnchoCol[2], 1);
        QCOMPARE(c.Color[3], 1);
        QCOMPARE(c.Color[6], 2); // lines beyond the count keep theirs
        // The board name cannot be edited in this dialog.
        QCOMPARE(Child<QLineEdit>(d, "eNombre")->isReadOnly(), true);
    }

    // A width typed into a column that makes the columns wider than the line is warned of and
    // goes back to 1; widths that fit are taken as typed, with no warning.
    void columnWidthsBeyondTheLine_data() {
        // Columns 1 and 2 are 5 wide, so column 3 may go up to 30 on the 40-wide line. 5 + 5 + 30
        // is exactly 40 and is taken; 31 makes 41, is warned of and goes back to 1.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("warnings");
        QTest::newRow("fits") << u"10"_s << u"10"_s << 0;
        QTest::newRow("exactly the line") << u"30"_s << u"30"_s << 0;
        QTest::newRow("beyond the line") << u"31"_s << u"1"_s << 1;
    }
    void columnWidthsBeyondTheLine() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, warnings);
        BoardConfig record;
        record.Elem = elAlfa, record.AnchoLinea = 40, record.NumLineas = 2, record.NumColumnas = 3;
        record.AnchoCol[1] = 5, record.AnchoCol[2] = 5, record.AnchoCol[3] = 10; // 20 of 40
        BoardConfigDialog d;
        d.Record = record;
        QStringList warned;
        // Every prompt is collected, so the count shows how many warnings one entry produced.
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& m) {
            warned << m;
            return true;
        });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(warned, QStringList()); // opening is no entry
        // The Alfanumericos page must be current for the table to be visible and able to open an
        // editor.
        Child<QTabWidget>(d, "pcConfiguracion")->setCurrentWidget(Child<QWidget>(d, "tsAlfanum"));
        Child<QTableWidget>(d, "sgNumCol")->setFocus();
        // Column 3 (index 2) is edited through the view's own cell editor rather than setText, so
        // the width check runs on a committed entry.
        Child<QTableWidget>(d, "sgNumCol")->setCurrentCell(0, 2);
        Child<QTableWidget>(d, "sgNumCol")->editItem(Child<QTableWidget>(d, "sgNumCol")->item(0, 2));
        // The editor is whatever has focus after editItem. Checking that it is a QLineEdit inside
        // the table keeps the keys from going to another widget.
        QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QVERIFY(Child<QTableWidget>(d, "sgNumCol")->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return); // the view commits it on its next turn
        // Focus leaving the editor means the entry has been committed, so only then is the cell
        // read.
        QTRY_VERIFY(!Child<QTableWidget>(d, "sgNumCol")->isAncestorOf(QApplication::focusWidget()) ||
                    !qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(Child<QTableWidget>(d, "sgNumCol")->item(0, 2)->text(), kept);
        QCOMPARE(warned.size(), warnings);
        if (warnings)
            QCOMPARE(warned[0], u"El ancho de las columnas excede el ancho de la linea. Se cambio a 1."_s);
    }

    void numericPage() {
        BoardConfig record = numericBoard();
        BoardConfig& c = record;
        // Nine fields in nine rows of one column, so one up step makes ten and adds a row.
        c.NumCampos = 9, c.NumRen = 9, c.NumCol = 1;
        for (int k = 1; k <= 9; ++k)
            c.CNom[k] = u"Campo %1"_s.arg(k), c.CDig[k] = u"4"_s;
        // 30000 milliseconds are shown as 30 with seconds chosen.
        c.NumTmrAutoRd = 30000;
        BoardConfigDialog d;
        d.Record = record;
        d.FormShow();
        QCOMPARE(Child<QSpinBox>(d, "seNumMinutos")->value(), 30);
        QVERIFY(Child<QRadioButton>(d, "rbNumSeg")->isChecked());
        QVERIFY(!Child<QSpinBox>(d, "seNumMinutos")->isEnabled()); // no automatic reading
        Child<QSpinBox>(d, "seCamposNum")->stepBy(1);              // the up arrow
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->rowCount(), 10);
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->item(9, 0)->text(), u"Campo 10"_s);
        QCOMPARE(Child<QSpinBox>(d, "seRen")->value(), 10);
        QCOMPARE(Child<QSpinBox>(d, "seCol")->value(), 1);
        // seRen is set to 3 and its step handler called directly, so seCol is recomputed: 10
        // fields in 3 rows need 4 columns.
        Child<QSpinBox>(d, "seRen")->setValue(3);
        Child<NumericPage>(d, "tsNumEnteros")->seRenStep();
        QCOMPARE(Child<QSpinBox>(d, "seCol")->value(), 4);
        Child<QTableWidget>(d, "vleCamposNum")->item(0, 0)->setText(u"Piezas buenas"_s); // 13 characters
        // Field 2's digits become 6, the widest field, which is why NumMaxWidth is stored as 6.
        qobject_cast<QComboBox*>(Child<QTableWidget>(d, "vleCamposNum")->cellWidget(1, 1))
            ->setCurrentText(u"6"_s);
        // Turning automatic reading on enables the period. Then 2 with minutes is stored as 2 ×
        // 60000 = 120000.
        Child<QCheckBox>(d, "cbNumAutoRead")->setChecked(true);
        QVERIFY(Child<QSpinBox>(d, "seNumMinutos")->isEnabled());
        Child<QSpinBox>(d, "seNumMinutos")->setValue(2);
        Child<QRadioButton>(d, "rbNumMin")->setChecked(true);
        // Seconds are given so the store can be seen dropping them: 07:45:30 comes back as
        // 07:45:00.
        Child<QTimeEdit>(d, "dtpHoraInicio")->setTime(QTime(7, 45, 30));
        // Button 1 of rgNombresUsar shows pcNomRenCol, and NomUsar is stored as 1.
        Child<QButtonGroup>(d, "rgNombresUsar")->button(1)->click();
        QVERIFY(!Child<QTabWidget>(d, "pcNomRenCol")->isHidden());
        QVERIFY(d.TryStore());
        record = d.Record; // c is the stored record
        QCOMPARE(c.NumCampos, 10);
        QCOMPARE(c.NumRen, 3);
        QCOMPARE(c.NumCol, 4);
        // NumMaxWidth is the largest field digits, 6. NumTitMaxWidth is the longest field name, 13
        // for Piezas buenas against 8 for Campo 10.
        QCOMPARE(c.NumMaxWidth, 6);
        QCOMPARE(c.NumTitMaxWidth, 13);
        QCOMPARE(c.CNom[10], u"Campo 10"_s);
        QCOMPARE(c.NumAutoRead, 1);
        QCOMPARE(c.NumTmrAutoRd, 120000);
        QCOMPARE(DateTimeText::formatTime(c.NumHoraIni), u"07:45:00"_s);
        QCOMPARE(c.NomUsar, 1);

        // 50 fields: the up arrow appends nothing more.
        while (Child<QTableWidget>(d, "vleCamposNum")->rowCount() < 50)
            Child<NumericPage>(d, "tsNumEnteros")->seCamposNumStep(true);
        // After the loop has called seCamposNumStep(true) up to 50 rows, one more call must leave
        // the count at 50.
        Child<NumericPage>(d, "tsNumEnteros")->seCamposNumStep(true);
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->rowCount(), 50);
    }

    // The field rows follow the count however it changes: typed, PageUp (ten), the arrows.
    void fieldRowsFollowTheCount() {
        BoardConfig record = numericBoard();
        // Two fields to start, so the counts below come from the spin box alone.
        record.NumCampos = 2;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Child<QSpinBox>(d, "seCamposNum")->setFocus();
        // PageUp steps by ten here: 2 + 10 = 12 rows. The twelfth row gets a default name with its
        // number.
        QTest::keyClick(Child<QSpinBox>(d, "seCamposNum"), Qt::Key_PageUp); // 12
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->rowCount(), 12);
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->item(11, 0)->text(), u"Campo 12"_s);
        Child<QSpinBox>(d, "seCamposNum")->findChild<QLineEdit*>()->selectAll();
        // Typing 5 and confirming with Return shrinks the table to 5 rows.
        QTest::keyClicks(Child<QSpinBox>(d, "seCamposNum"), u"5"_s);
        QTest::keyClick(Child<QSpinBox>(d, "seCamposNum"), Qt::Key_Return);
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->rowCount(), 5);
        // The arrow key steps by one, so there are 6 rows.
        QTest::keyClick(Child<QSpinBox>(d, "seCamposNum"), Qt::Key_Up);
        QCOMPARE(Child<QTableWidget>(d, "vleCamposNum")->rowCount(), 6);
        Child<QSpinBox>(d, "seCamposNum")->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(Child<QSpinBox>(d, "seCamposNum"),
                         u"8"_s); // typed, not confirmed, then the dialog closes
        // The store reads the typed 8 even though it was never confirmed. Fields 7 and 8 must come
        // out with a name and positive digits.
        QVERIFY(d.TryStore());
        const BoardConfig& c = d.Record;
        QCOMPARE(c.NumCampos, 8);
        for (int k = 1; k <= 8; ++k) {
            QVERIFY2(!c.CNom[k].isEmpty(), qPrintable(QString::number(k)));
            QCOMPARE(c.CDig[k].toInt() > 0, true);
        }
    }

    // Tab leaves a table as it leaves any control: from the fields' table of "Numericos" it
    // reaches the row count, from the goal/actual fields' table the controls after it.
    void tabLeavesTheTables_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("after");
        QTest::newRow("Numericos") << u"vleCamposNum"_s << u"seRen"_s;
        QTest::newRow("Meta-Actual") << u"vleMACampos"_s << u"rgMetaShow"_s;
    }
    void tabLeavesTheTables() {
        QFETCH(QString, table);
        QFETCH(QString, after);
        BoardConfig record = numericBoard();
        record.Elem |= elMetAct;
        // Adds the goal/actual element with two four-digit fields, so vleMACampos exists and has
        // rows.
        record.MAs = 1, record.MANumCampos = 2, record.MADig[1] = u"4"_s, record.MADig[2] = u"4"_s;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* t = d.findChild<QTableWidget*>(table);
        QVERIFY(t);
        for (QWidget* p = t; p; p = p->parentWidget()) // its page in front
            if (Child<QTabWidget>(d, "pcConfiguracion")->indexOf(p) >= 0)
                Child<QTabWidget>(d, "pcConfiguracion")->setCurrentWidget(p);
        t->setFocus();
        // Waits for focus, which a newly raised page may only give on a later event turn.
        QTRY_VERIFY(t->hasFocus());
        auto* target = d.findChild<QWidget*>(after);
        QVERIFY(target);
        bool reached = false;
        // Up to 20 Tab presses. Focus counts as arriving when the focused widget is the target or
        // lies inside it, since a composite target may pass focus to a child.
        for (int press = 0; press < 20 && !reached; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
                if (f == target) reached = true;
        }
        // On failure, the message names the widget that had focus last.
        QVERIFY2(reached, qPrintable(QApplication::focusWidget()->objectName()));
    }

    // Rows x columns covers the fields however the row count is entered.
    void rowsAndColumnsCoverTheFields_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // Four fields with seRen starting at 4. Typing 1 and Return gives one row of four columns.
        // Typing 3, or the down arrow from 4, gives 3 rows, which need 2 columns for four fields.
        // A pasted 2 gives 2 by 2.
        QTest::newRow("typed and confirmed") << u"enter"_s << 1 << 4;
        QTest::newRow("typed, not confirmed") << u"typed"_s << 3 << 2;
        QTest::newRow("pasted") << u"paste"_s << 2 << 2;
        QTest::newRow("arrow") << u"arrow"_s << 3 << 2;
    }
    void rowsAndColumnsCoverTheFields() {
        QFETCH(QString, how);
        QFETCH(int, rows);
        QFETCH(int, columns);
        BoardConfig record = numericBoard();
        record.NumCampos = 4, record.NumRen = 4, record.NumCol = 1;
        for (int k = 1; k <= 4; ++k)
            record.CNom[k] = u"C%1"_s.arg(k), record.CDig[k] = u"4"_s;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Child<QSpinBox>(d, "seRen")->setFocus();
        // The spin box's inner line edit is needed for select-all and as the paste target.
        QLineEdit* edit = Child<QSpinBox>(d, "seRen")->findChild<QLineEdit*>();
        edit->selectAll();
        if (how == u"arrow"_s) {
            QTest::keyClick(Child<QSpinBox>(d, "seRen"), Qt::Key_Down);
        } else if (how == u"paste"_s) {
            QGuiApplication::clipboard()->setText(QString::number(rows));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(Child<QSpinBox>(d, "seRen"), QString::number(rows));
            if (how == u"enter"_s) QTest::keyClick(Child<QSpinBox>(d, "seRen"), Qt::Key_Return);
        }
        // The store must reconcile rows and columns however the value arrived, including text
        // typed but never confirmed.
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.NumRen, rows);
        QCOMPARE(d.Record.NumCol, columns);
        QVERIFY(d.Record.NumRen * d.Record.NumCol >= d.Record.NumCampos);
    }

    // The values-file names have a browse button; the label of the goal/actual file follows the
    // automatic reading; the line widths redraw their column as they are typed.
    void inputsAnOperatorExpects() {
        BoardConfig c = numericBoard();
        c.Elem |= elMetAct | elDigger;
        // MAAutoRead 0 keeps the goal/actual file label disabled until its check box is ticked.
        c.MAAutoRead = 0;
        BoardConfig record = c;
        BoardConfigDialog d;
        d.Record = record;
        QStringList asked;
        // ChooseFile stands in for the file dialog: it records the current name with save or open
        // and returns a fixed path.
        d.ChooseFile = [&](const QString& current, bool save) {
            asked << current + (save ? u" save"_s : u" open"_s);
            return u"/datos/linea.csv"_s;
        };
        d.show();
        for (const char* name : {"fneNumFile", "fneMAFile", "fneDiggFile"}) {
            // Each file edit has a tool button named after it with Browse appended.
            auto* browse = d.findChild<QToolButton*>(QString::fromLatin1(name) + u"Browse"_s);
            QVERIFY2(browse, name);
            auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
            // Both are enabled first, so the click is never lost on a disabled button, whatever
            // the pages' own enabling rules.
            edit->setEnabled(true);
            browse->setEnabled(true);
            QTest::mouseClick(browse, Qt::LeftButton);
            QCOMPARE(edit->text(), u"/datos/linea.csv"_s);
        }
        // One request per button, and the last one, for the digger file, is a save.
        QCOMPARE(asked.size(), 3);
        QVERIFY(asked.last().endsWith(u" save"_s)); // the digger file is written, not read
        QVERIFY(!Child<QLabel>(d, "lMAFile")->isEnabled());
        Child<QCheckBox>(d, "cbMAAutoRead")->setChecked(true);
        QVERIFY(Child<QLabel>(d, "lMAFile")->isEnabled());
    }

    // "Valor Máximo": a click on an arrow moves the decimal point, and nothing else.
    void maxValueArrows() {
        NumericLimitsDialog l;
        AnsweredPrompts prompts([](Prompter::Kind, const QString&) { return true; });
        // Four digits with one decimal, so the spin box opens at 999.9.
        l.digitos = 4, l.decimales = 1, l.tipolimite = 0, l.maxval = 999.9;
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->value(), 999.9);
        // Finds the centre of an arrow from the widget's style, using an option built like the
        // spin box's own. The click then lands on the arrow whatever style is in use.
        auto arrow = [&](QStyle::SubControl which) {
            QStyleOptionSpinBox o;
            o.initFrom(Child<QDoubleSpinBox>(l, "seMaxVal"));
            o.rect = Child<QDoubleSpinBox>(l, "seMaxVal")->rect();
            o.frame = true;
            o.buttonSymbols = QAbstractSpinBox::UpDownArrows;
            o.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame |
                            QStyle::SC_SpinBoxEditField;
            o.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            return Child<QDoubleSpinBox>(l, "seMaxVal")
                ->style()
                ->subControlRect(QStyle::CC_SpinBox, &o, which, Child<QDoubleSpinBox>(l, "seMaxVal"))
                .center();
        };
        // The up arrow moves the point right: decimals 0 and 9999, not 999.9 plus a step.
        QTest::mouseClick(Child<QDoubleSpinBox>(l, "seMaxVal"), Qt::LeftButton, {},
                          arrow(QStyle::SC_SpinBoxUp));
        QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->decimals(), 0);
        QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->value(), 9999.0);
        // The down arrow moves the point back to 999.9.
        QTest::mouseClick(Child<QDoubleSpinBox>(l, "seMaxVal"), Qt::LeftButton, {},
                          arrow(QStyle::SC_SpinBoxDown));
        QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->decimals(), 1);
        QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->value(), 999.9);
        // The Up key takes the same path as an arrow click.
        QTest::keyClick(Child<QDoubleSpinBox>(l, "seMaxVal"), Qt::Key_Up);
        QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->value(), 9999.0);
    }

    // A line width typed into its cell redraws the columns in proportion at once.
    void lineWidthsRedrawTheColumns() {
        BoardConfig c = numericBoard();
        c.Elem |= elAlfa;
        // A line of 20 with columns 10 and 5 wide.
        c.NumLineas = 1, c.NumColumnas = 2, c.AnchoLinea = 20, c.AnchoCol[1] = 10, c.AnchoCol[2] = 5;
        BoardConfig record = c;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Index 1 selects two columns. cbNumColChange is called directly so the table is rebuilt
        // before its widths are read.
        Child<QComboBox>(d, "cbNumCol")->setCurrentIndex(1);
        Child<TextsPage>(d, "tsAlfanum")->cbNumColChange();
        // Column k is AnchoCol[k] × full / AnchoLinea pixels wide, so 10 of 20 is half the
        // viewport width.
        const int full = Child<QTableWidget>(d, "sgNumCol")->viewport()->width();
        QCOMPARE(Child<QTableWidget>(d, "sgNumCol")->columnWidth(0), 10 * full / 20);
        QStringList warned;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& m) {
            warned << m;
            return true;
        });
        // Setting the item's text triggers the same change a typed entry does. 15 of 20 gives
        // three quarters, and 15 + 5 = 20 fits the line, so there is no warning.
        Child<QTableWidget>(d, "sgNumCol")->item(0, 0)->setText(u"15"_s);
        QCOMPARE(Child<QTableWidget>(d, "sgNumCol")->columnWidth(0), 15 * full / 20);
        QCOMPARE(warned, QStringList()); // 15 + 5 fits the line
    }

    void limitsDialog() {
        NumericLimitsDialog l;
        QStringList warned;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& m) {
            warned << m;
            return true;
        });
        // Four digits, no decimals, type 3. FormShow sets maxval to 9999 and makes it the maximum
        // of the threshold boxes.
        l.digitos = 4, l.decimales = 0, l.tipolimite = 3;
        l.FormShow();
        QCOMPARE(l.maxval, 9999.0);
        QCOMPARE(Child<QDoubleSpinBox>(l, "seSupARojo")->maximum(), 9999.0);
        // Type 3 uses only the upper thresholds, so the lower red box is disabled.
        QVERIFY(Child<QDoubleSpinBox>(l, "seSupAAmbar")->isEnabled());
        QVERIFY(!Child<QDoubleSpinBox>(l, "seInfARojo")->isEnabled());
        // Each bottom click moves the point one place left, 9999 to 999.9 to 99.99 to 9.999, and
        // it stops at three decimals on four digits.
        for (double expected : {999.9, 99.99, 9.999, 9.999}) {
            l.seMaxValBottomClick();
            QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->value(), expected);
        }
        // Top clicks move the point back and stop at 9999.
        for (double expected : {99.99, 999.9, 9999.0, 9999.0}) {
            l.seMaxValTopClick();
            QCOMPARE(Child<QDoubleSpinBox>(l, "seMaxVal")->value(), expected);
        }
        // Upper amber 80 over red 70 is out of order and gives one warning; the dialog must not
        // end accepted.
        Child<QDoubleSpinBox>(l, "seSupAAmbar")->setValue(80);
        Child<QDoubleSpinBox>(l, "seSupARojo")->setValue(70);
        l.btnAceptarClick();
        QCOMPARE(warned, QStringList{u"Error en los valores"_s});
        QVERIFY(l.isVisible() || l.result() != QDialog::Accepted);
        // Red 90 over amber 80 is in order. Two bottom clicks from 9999 give 99.99, so acceptance
        // sets decimales to 2 and maxval to 99.99.
        Child<QDoubleSpinBox>(l, "seSupARojo")->setValue(90);
        l.seMaxValBottomClick();
        l.seMaxValBottomClick();
        l.btnAceptarClick();
        QCOMPARE(l.result(), int(QDialog::Accepted));
        QCOMPARE(l.decimales, 2);
        QCOMPARE(l.maxval, 99.99);

        // Reopened with type 6 and all four thresholds on two decimals: the step becomes 0.01 and
        // the maximum 99.99.
        l.decimales = 2, l.tipolimite = 6;
        l.limInfRjo = 10, l.limInfAmb = 20, l.limSupAmb = 80, l.limSupRjo = 90;
        l.digitos = 4;
        l.FormShow();
        QCOMPARE(Child<QDoubleSpinBox>(l, "seSupARojo")->singleStep(), 0.01);
        QCOMPARE(Child<QDoubleSpinBox>(l, "seSupARojo")->maximum(), 99.99);
        // Lower amber 85 above upper amber 80 is out of order and gives exactly one warning.
        Child<QDoubleSpinBox>(l, "seInfAAmbar")->setValue(85);
        warned.clear();
        l.btnAceptarClick();
        QCOMPARE(warned.size(), 1);
    }

    // The clock page: load, the synchronisation rules, and the store that always re-arms it.
    void clockPage() {
        BoardConfig record = BoardConfig{};
        record.Elem = elReloj;
        record.ModoReloj = 1, record.Tiempohora = 8, record.Tiempofecha = 2;
        record.Tiempotemp = 3, record.Ajsttemp = -15;
        // Sync is off, with a monthly rate on day 12, SyncDone true and interval 0, so the store's
        // reset can be seen.
        record.AutoSync = 0, record.RateAutoSync = 0, record.DiaAutoSync = 12;
        record.SyncDone = true, record.AutoSyncInterval = 0;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QCOMPARE(Child<QSpinBox>(d, "seHora")->value(), 8);
        QCOMPARE(Child<QSpinBox>(d, "seAjstTemp")->value(), -15);
        // ModoReloj is shown as the checked id of rgModoReloj.
        QCOMPARE(Child<QButtonGroup>(d, "rgModoReloj")->checkedId(), 1);
        QVERIFY(Child<QRadioButton>(d, "rbCadaMes")->isChecked());
        QCOMPARE(Child<QSpinBox>(d, "seDiaDelMes")->value(), 12);
        // With automatic sync off, the rate, day and weekday controls are all disabled.
        QVERIFY(!Child<QRadioButton>(d, "rbCadaMes")->isEnabled() &&
                !Child<QSpinBox>(d, "seDiaDelMes")->isEnabled() &&
                !Child<QComboBox>(d, "cbDiasSemana")->isEnabled());

        QVERIFY(d.TryStore()); // nothing changed: still re-armed
        // Each store clears SyncDone and sets AutoSyncInterval to 3600000, while the day of the
        // month keeps its loaded value.
        QVERIFY(!d.Record.SyncDone);
        QCOMPARE(d.Record.AutoSyncInterval, 3600000);
        QCOMPARE(d.Record.DiaAutoSync, 12);

        // Turning sync on enables only the chosen rate's control: the day for monthly, the weekday
        // for weekly.
        Child<QCheckBox>(d, "cbRelojAutoSync")->setChecked(true);
        QVERIFY(Child<QSpinBox>(d, "seDiaDelMes")->isEnabled() &&
                !Child<QComboBox>(d, "cbDiasSemana")->isEnabled());
        Child<QRadioButton>(d, "rbCadaSemana")->setChecked(true);
        QVERIFY(!Child<QSpinBox>(d, "seDiaDelMes")->isEnabled() &&
                Child<QComboBox>(d, "cbDiasSemana")->isEnabled());
        Child<QComboBox>(d, "cbDiasSemana")->setCurrentText(u"Viernes"_s);
        Child<QSpinBox>(d, "seTemp")->setValue(5);
        // Weekly with Viernes is stored as RateAutoSync 1 and SemAutoSync 5.
        QVERIFY(d.TryStore());
        const BoardConfig& c = d.Record;
        QCOMPARE(c.AutoSync, 1);
        QCOMPARE(c.RateAutoSync, 1);
        QCOMPARE(c.SemAutoSync, 5);
        QCOMPARE(c.Tiempotemp, 5);
        QCOMPARE(c.ModoReloj, 1);
    }

    // A single counter: the note at zero, the hours and record rules, the store.
    void singleCounter() {
        BoardConfig record = BoardConfig{};
        // One counter at 0 with a previous record of 12 and ProgHr on.
        record.Elem = elCont, record.MultiDSA = 1, record.ProgHr = true;
        record.Valor = 0, record.Ant = 12, record.ContTxt = u"Dias"_s;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(Child<QTabBar>(d, "tcContDSA")->isHidden()); // no tabs for one counter
        // The note at zero shows while the value is 0 and hides once it is 1.
        QVERIFY(!Child<QLabel>(d, "mContadorCero")->isHidden());
        Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(1);
        QVERIFY(Child<QLabel>(d, "mContadorCero")->isHidden());
        QVERIFY(Child<QSpinBox>(d, "seRecordAnt")->isHidden()); // HayAnt off
        // Ticking the previous-record box reveals seRecordAnt; its 12 is kept as loaded.
        Child<QCheckBox>(d, "chbTieneRecordAnt")->setChecked(true);
        QVERIFY(!Child<QSpinBox>(d, "seRecordAnt")->isHidden());
        QVERIFY(Child<QTimeEdit>(d, "tpkHrsMin")->isHidden() &&
                !Child<QCheckBox>(d, "chbProgramaHora")->isHidden());
        // Ticking chbHrsMin shows the time edit and hides chbProgramaHora.
        Child<QCheckBox>(d, "chbHrsMin")->setChecked(true);
        QVERIFY(!Child<QTimeEdit>(d, "tpkHrsMin")->isHidden() &&
                Child<QCheckBox>(d, "chbProgramaHora")->isHidden());
        Child<QTimeEdit>(d, "tpkHrsMin")->setTime(QTime(5, 40));
        Child<QLineEdit>(d, "edtContTxt")->setText(u"Sin accidentes"_s);
        QVERIFY(d.TryStore());
        const BoardConfig& c = d.Record;
        QCOMPARE(c.Valor, 1);
        QCOMPARE(c.Ant, 12);
        QVERIFY(c.HayAnt && c.ContHrsMin && c.ProgHr); // ProgHr keeps its value while hidden
        // HrsMin is a stored date-time whose time part must be 5:40.
        QCOMPARE(DateTimeText::timePart(c.HrsMin), QTime(5, 40));
        QCOMPARE(c.ContTxt, u"Sin accidentes"_s);
    }

    // Three counters: tabs captioned with the texts as opened; switching stores what was typed.
    void counterTabs() {
        BoardConfig record = BoardConfig{};
        record.Elem = elCont, record.MultiDSA = 3;
        for (int k = 1; k <= 3; ++k)
            record.DSA[k] = DayCounter{10 * k, k == 2, 100 + k, false, 0, u"Linea %1"_s.arg(k)};
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QCOMPARE(Child<QTabBar>(d, "tcContDSA")->count(), 3);
        QCOMPARE(Child<QTabBar>(d, "tcContDSA")->tabText(2), u"Linea 3"_s);
        // Current is 1-based: the first tab is counter 1.
        QCOMPARE(Child<DayCounterPage>(d, "tsContador")->Current(), 1);
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 10);
        Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(77);
        Child<QLineEdit>(d, "edtContTxt")->setText(u"Ensamble"_s);
        // Switching tabs stores the edited counter into Record.DSA before loading the next, so
        // DSA[1] already has the new text.
        Child<QTabBar>(d, "tcContDSA")->setCurrentIndex(1);
        QCOMPARE(Child<DayCounterPage>(d, "tsContador")->Current(), 2);
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 20);
        // Counter 2 has HayAnt, so its previous record of 102 is visible.
        QVERIFY(!Child<QSpinBox>(d, "seRecordAnt")->isHidden());
        QCOMPARE(Child<QSpinBox>(d, "seRecordAnt")->value(), 102);
        QCOMPARE(d.Record.DSA[1].Txt, u"Ensamble"_s);
        QCOMPARE(Child<QTabBar>(d, "tcContDSA")->tabText(0),
                 u"Linea 1"_s); // the caption stays until the next opening
        Child<QTabBar>(d, "tcContDSA")->setCurrentIndex(0);
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 77);
        QCOMPARE(Child<QLineEdit>(d, "edtContTxt")->text(), u"Ensamble"_s);
        Child<QTabBar>(d, "tcContDSA")->setCurrentIndex(2);
        Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(5);
        // The store also takes the counter on screen (the third, value 5) and empties the tab bar.
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.DSA[3].Valor, 5);
        QCOMPARE(d.Record.DSA[1].Valor, 77);
        QCOMPARE(Child<QTabBar>(d, "tcContDSA")->count(), 0);
        d.FormShow(); // opened again: captions from the stored texts
        QCOMPARE(Child<QTabBar>(d, "tcContDSA")->tabText(0), u"Ensamble"_s);
    }

    void cronoTimes_data() {
        QTest::addColumn<int>("progreRegre");
        QTest::addColumn<QTime>("vde");
        QTest::addColumn<QTime>("ama");
        QTest::addColumn<QTime>("rjo");
        QTest::addColumn<bool>("accepted");
        // Regressive times must fall strictly, green > amber > red, so an amber equal to green is
        // refused, as is a red above amber.
        QTest::newRow("regressive in order") << 1 << QTime(2, 0) << QTime(1, 30) << QTime(0, 30) << true;
        QTest::newRow("regressive, red after amber")
            << 1 << QTime(2, 0) << QTime(1, 30) << QTime(1, 45) << false;
        QTest::newRow("regressive, amber equals green")
            << 1 << QTime(2, 0) << QTime(2, 0) << QTime(0, 30) << false;
        // Progressive times must rise strictly: green < amber < red.
        QTest::newRow("progressive in order") << 0 << QTime(0, 10) << QTime(0, 20) << QTime(0, 30) << true;
        QTest::newRow("progressive reversed") << 0 << QTime(2, 0) << QTime(1, 30) << QTime(0, 30) << false;
    }
    void cronoTimes() {
        QFETCH(int, progreRegre);
        QFETCH(QTime, vde);
        QFETCH(QTime, ama);
        QFETCH(QTime, rjo);
        QFETCH(bool, accepted);
        BoardConfig record = BoardConfig{};
        // With Colores on, the colour times group is shown and the single time group hidden.
        record.Elem = elCrono, record.Colores = true;
        record.ProgreRegre = progreRegre;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(!Child<QGroupBox>(d, "gbxColores")->isHidden() &&
                Child<QGroupBox>(d, "gbxTiempo")->isHidden());
        // chkbxGoNeg appears only for regressive chronometers.
        QCOMPARE(Child<QCheckBox>(d, "chkbxGoNeg")->isHidden(), progreRegre == 0);
        Child<QTimeEdit>(d, "dtpVde")->setTime(vde);
        Child<QTimeEdit>(d, "dtpAma")->setTime(ama);
        Child<QTimeEdit>(d, "dtpRjo")->setTime(rjo);
        QCOMPARE(d.TryStore(), accepted);
        if (accepted) {
            QVERIFY(m_errors.isEmpty());
            QCOMPARE(DateTimeText::timePart(d.Record.TimeRegre), vde); // takes the green time
            QCOMPARE(DateTimeText::timePart(d.Record.TimeRjo), rjo);
        } else {
            QCOMPARE(m_errors, QStringList{u"Hay uno o mas horarios no consistentes"_s});
            // A refused store leaves TimeVde at the record's default 0.0.
            QCOMPARE(d.Record.TimeVde, 0.0); // nothing stored
        }
    }

    // Without colours the green time takes the regressive time; no order check.
    void cronoWithoutColours() {
        BoardConfig record = BoardConfig{};
        record.Elem = elCrono, record.ProgreRegre = 1;
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        QVERIFY(Child<QGroupBox>(d, "gbxColores")->isHidden() &&
                !Child<QGroupBox>(d, "gbxTiempo")->isHidden() &&
                Child<QCheckBox>(d, "chkbxGoNeg")->isHidden());
        // Without colours, the single time from dtpTiempo fills both TimeVde and TimeRegre.
        Child<QTimeEdit>(d, "dtpTiempo")->setTime(QTime(0, 45));
        Child<QTimeEdit>(d, "dtpRjo")->setTime(QTime(1, 0)); // out of order, but not checked
        // CroColor stores the index of ccbx_color.
        Child<QComboBox>(d, "ccbx_color")->setCurrentIndex(2);
        QVERIFY(d.TryStore());
        QCOMPARE(DateTimeText::timePart(d.Record.TimeVde), QTime(0, 45));
        QCOMPARE(DateTimeText::timePart(d.Record.TimeRegre), QTime(0, 45));
        QCOMPARE(d.Record.CroColor, 2);
    }

    // The digger page: period conversions, the enabling rule, and the store for every board.
    void digger_data() {
        QTest::addColumn<int>("elem");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("minutes");
        // DiggTmrAuto in milliseconds: 300000 shows as 5 with minutes, 10000 as 10 with seconds. A
        // text board without the page still loads the value and stores it unchanged.
        QTest::newRow("digger board, 5 minutes") << int(elDigger) << 300000 << 5 << true;
        QTest::newRow("digger board, 10 seconds") << int(elDigger) << 10000 << 10 << false;
        QTest::newRow("text board without the page") << int(elAlfa) << 120000 << 2 << true;
    }
    void digger() {
        QFETCH(int, elem);
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(bool, minutes);
        BoardConfig record = BoardConfig{};
        record.Elem = uint8_t(elem);
        // One line of one column, so the text board's own pages have valid sizes.
        record.NumLineas = 1, record.NumColumnas = 1, record.AnchoCol[1] = 20;
        record.DiggTmrAuto = stored, record.DiggAuto = true, record.DiggAgrega = true;
        record.DiggFile = u"datos.txt"_s;
        // The start date is stored through DateTimeText and must survive the store unchanged even
        // though its control ends up disabled.
        record.DiggFechaIni = DateTimeText::fromQDateTime(QDateTime(QDate(2026, 1, 2), QTime(7, 15)));
        BoardConfigDialog d;
        d.Record = record;
        d.show();
        // The Digger page is shown only for the digger element, yet its widgets are filled for the
        // text board too.
        QCOMPARE(d.ShownPages().contains(u"Digger"_s), elem == elDigger);
        QCOMPARE(Child<QSpinBox>(d, "seDiggMinutos")->value(), shown);
        QCOMPARE(Child<QRadioButton>(d, "rbDiggMin")->isChecked(), minutes);
        QVERIFY(Child<QRadioButton>(d, "rbDiggAgrega")->isChecked() &&
                Child<QLineEdit>(d, "fneDiggFile")->isEnabled());
        // Turning automatic off disables the file, the period and the start date.
        Child<QCheckBox>(d, "cbDiggAuto")->setChecked(false);
        QVERIFY(!Child<QLineEdit>(d, "fneDiggFile")->isEnabled() &&
                !Child<QSpinBox>(d, "seDiggMinutos")->isEnabled() &&
                !Child<QDateTimeEdit>(d, "dtpDiggFInicio")->isEnabled());
        // The start hour is set with seconds; the store keeps whole minutes and drops the 45.
        Child<QTimeEdit>(d, "dtpDiggHInicio")->setTime(QTime(6, 30, 45));
        QVERIFY(d.TryStore());
        const BoardConfig& c = d.Record;
        QVERIFY(!c.DiggAuto && c.DiggAgrega);
        QCOMPARE(c.DiggTmrAuto, stored);
        QCOMPARE(c.DiggFile, u"datos.txt"_s);
        QCOMPARE(DateTimeText::timePart(c.DiggHoraIni), QTime(6, 30)); // whole minutes
        QCOMPARE(DateTimeText::toQDateTime(c.DiggFechaIni), QDateTime(QDate(2026, 1, 2), QTime(7, 15)));
    }

    // A board configured from 3 to 4 lines grows with them: the fourth line is in view.
    void windowGrowsWithItsLines() {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"Textos.qvb"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A board file with three lines of one column, 20 wide, on the network interface, in INI
        // sections with CRLF line ends.
        f.write("[VARADEX]\r\nElem=1\r\n[ALFA]\r\nNumLineas=3\r\nNumColumnas=1\r\nAnchoLinea=20\r\n"
                "[COMM]\r\nInterfase=1\r\nipa=10.0.0.5\r\n");
        f.close();
        MainWindow w;
        AnsweredPrompts prompts([](Prompter::Kind, const QString&) { return true; });
        // A large main window gives the board room to grow.
        w.resize(1280, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.OpenBoards({f.fileName()});
        BoardWindow* b = w.ActiveBoard();
        const int before = b->height();
        // ShowConfiguracion replaces the modal dialog run. Index 4 of cbNumLineas is four lines,
        // stored through TryStore.
        w.ShowConfiguracion = [](BoardConfigDialog& d) {
            d.FormShow();
            Child<QComboBox>(d, "cbNumLineas")->setCurrentIndex(4);
            d.TryStore();
        };
        w.actConfigura->trigger();
        QCOMPARE(b->Config.NumLineas, 4);
        auto* grid = Child<BoardGrid>(*b, "sgP");
        // The grid has one row more than the lines, so four lines give five rows.
        QCOMPARE(grid->rowCount(), 5);
        // Lets the resize and the layout run before heights are compared.
        QApplication::processEvents();
        QVERIFY2(b->height() > before, qPrintable(u"%1 -> %2"_s.arg(before).arg(b->height())));
        // Row 4, column 1 is the fourth line. It must lie inside the grid's viewport and, mapped
        // into the board window, inside the window too.
        const QRect line4 = grid->visualRect(grid->model()->index(4, 1));
        QVERIFY2(grid->viewport()->rect().contains(line4),
                 qPrintable(u"line 4 at %1,%2 %3x%4 in a viewport of %5x%6"_s.arg(line4.x())
                                .arg(line4.y())
                                .arg(line4.width())
                                .arg(line4.height())
                                .arg(grid->viewport()->width())
                                .arg(grid->viewport()->height())));
        const QRect inWindow(grid->viewport()->mapTo(b, line4.topLeft()), line4.size());
        QVERIFY2(b->rect().contains(inWindow), "the fourth line is cut by the window");
    }

    void configureCommand() {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"Linea.qvb"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A numeric board file with two fields in two rows and the title Viejo.
        f.write("[VARADEX]\r\nElem=2\r\n[NUMENT]\r\nNumCampos=2\r\nNumRen=2\r\nNumCol=1\r\nTitTab=Viejo\r\n"
                "[COMM]\r\nInterfase=1\r\nipa=10.0.0.5\r\n");
        f.close();
        MainWindow w;
        QStringList info;
        AnsweredPrompts prompts([&](Prompter::Kind, const QString& m) {
            info << m;
            return true;
        });
        // With no board open, the command only informs.
        w.actConfigura->trigger();
        QCOMPARE(info, QStringList{u"No hay Varadex abiertos para configurar"_s});
        w.OpenBoards({f.fileName()});
        w.ShowConfiguracion = [](BoardConfigDialog& d) {
            d.FormShow();
            Child<QLineEdit>(d, "eTituloTablero")->setText(u"Nuevo"_s);
            Child<QSpinBox>(d, "seCamposNum")->stepBy(1); // the up arrow
            d.TryStore();
        };
        w.actConfigura->trigger();
        // The store reaches the file: the new title, and the up arrow took NumCampos from 2 to 3.
        QCOMPARE(IniFile(f.fileName()).readString(u"NUMENT"_s, u"TitTab"_s, {}), u"Nuevo"_s);
        QCOMPARE(IniFile(f.fileName()).readInteger(u"NUMENT"_s, u"NumCampos"_s, 0), 3);
        // The open board window shows the new title at once.
        QCOMPARE(Child<QLabel>(*w.ActiveBoard(), "lTitulo")->text(), u"Nuevo"_s);
        QCOMPARE(Child<BoardGrid>(*w.ActiveBoard(), "sgN")->rowCount(),
                 4); // rebuilt: three rows of one field

        // "Cancelar" leaves the board as it was: its file byte for byte, its window's record.
        QFile before(f.fileName());
        // Reads the file's bytes and copies the window's record before cancelling, to compare
        // afterwards.
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        const BoardConfig kept = w.ActiveBoard()->Config;
        w.ShowConfiguracion = [](BoardConfigDialog& d) {
            d.show();
            Child<QLineEdit>(d, "eTituloTablero")->setText(u"Descartado"_s);
            Child<QSpinBox>(d, "seNumIniAdr")->setValue(9); // a page that writes the record as it changes
            // bCancelar must close the dialog and drop what the pages had already written into its
            // record.
            QTest::mouseClick(Child<QPushButton>(d, "bCancelar"), Qt::LeftButton);
            QVERIFY(!d.isVisible());
        };
        w.actConfigura->trigger();
        QFile after(f.fileName());
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The file, the board's record and its title label are all unchanged.
        QCOMPARE(after.readAll(), bytes);
        QVERIFY(w.ActiveBoard()->Config == kept);
        QCOMPARE(Child<QLabel>(*w.ActiveBoard(), "lTitulo")->text(), u"Nuevo"_s);
    }
};

// Creates the application object the widget tests need and runs the private slots as tests. The
// moc include supplies the meta-object for the class declared in this .cpp.
QTEST_MAIN(TestConfiguracion)
#include "tst_configuracion.moc"
