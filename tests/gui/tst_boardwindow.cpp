/*
 * Drives a BoardWindow through Qt Test, one slot per behaviour: each case builds a BoardConfig
 * record, opens a window from it and checks the widgets that BuildView shows, sizes and fills,
 * found by object name through the Child and Row helpers. The helpers in the anonymous namespace
 * give every case the same base record, and numeric adds a 2 x 2 grid of four fields to it. Error
 * messages do not reach the screen: init routes them into m_errors before each case, so a case can
 * compare what was reported. Some cases change w->Config and call BuildView again to check that a
 * rebuild replaces the earlier view.
 */
#include "Widgets.h"
#include "core/Clock.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/board/BoardWindow.h"
#include "gui/board/GridRules.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A window made from a record, as creating a board window does.
std::unique_ptr<BoardWindow> windowFor(const BoardConfig& c) {
    // The unique_ptr owns the window, so it is destroyed when the case returns, and showing it
    // lets isVisible and geometry checks mean what they would on screen.
    auto w = std::make_unique<BoardWindow>(c);
    w->show();
    return w;
}

// The record every case starts from: a file name that the status bar's first panel shows, and an
// AutoSyncInterval that clocksAndTimers expects to find as the sync timer's interval.
BoardConfig base() {
    BoardConfig c;
    c.Nombre = u"Planta2.qvb"_s;
    c.AutoSyncInterval = 3600000;
    return c;
}

// Four fields laid out as 2 rows by 2 columns; nomUsar chooses whether the grid is labelled by
// field names (0) or by row and column names (1).
BoardConfig numeric(int nomUsar) {
    BoardConfig c = base();
    c.Elem = elNum;
    c.TitTab = u"Produccion"_s;
    c.NumCampos = 4, c.NumRen = 2, c.NumCol = 2, c.NomUsar = nomUsar;
    c.NumTitMaxWidth = 15, c.NumMaxWidth = 4;
    // The record's arrays are indexed from 1; each field may hold four digits and at most 999,
    // which the validation rows test against.
    for (int i = 1; i <= 4; ++i)
        c.CNom[i] = u"Campo %1"_s.arg(i), c.CDig[i] = u"4"_s, c.MaxVal[i] = 999;
    // Only row 1 and column 2 get names, so numericGrid checks exactly those two cells in the
    // row-and-column mode.
    c.NomRen[1] = u"Turno 1"_s, c.NomCol[2] = u"Scrap"_s;
    return c;
}
} // namespace

class TestBoardWindow : public QObject {
    Q_OBJECT
    QStringList m_errors;

private slots:
    // Qt Test calls init before each case, so no message from an earlier case is left over and the
    // handler is pointed at this object again.
    void init() {
        m_errors.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    // The LED rows never overlap and none is cut by its group, whichever rows the board has.
    void ledRowsDoNotOverlap_data() {
        // A bit set of LED row flags, combined with the display flags in the test itself.
        QTest::addColumn<int>("rows");
        QTest::newRow("row 1") << int(elLedRow1);
        QTest::newRow("rows 1-2") << int(elLedRow1 | elLedRow2);
        QTest::newRow("rows 1-4") << int(elLedRow1 | elLedRow2 | elLedRow3 | elLedRow4);
        // Rows 2 and 3 without row 1 cover the layout that leaves the first row out.
        QTest::newRow("rows 2-3") << int(elLedRow2 | elLedRow3);
    }
    void ledRowsDoNotOverlap() {
        QFETCH(int, rows);
        BoardConfig c = base();
        // A LED display, 40 wide and mono, with the rows from the data row.
        c.ElemEL = static_cast<uint16_t>(elLed | rows | elLedW40 | elLedMono);
        auto w = windowFor(c);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QList<QRect> shown;
        // Each visible row's rectangle is mapped into the group box's coordinates, so the
        // containment check and the overlap checks below all use one frame.
        for (QWidget* row : Row<QWidget>(*w, "pnlLedDsply", 4))
            if (row->isVisible())
                shown << QRect(row->mapTo(Child<QGroupBox>(*w, "gbLedDsply"), QPoint(0, 0)), row->size());
        // At least one row must be shown, or the loops below would pass without checking anything.
        QVERIFY(!shown.isEmpty());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY2(Child<QGroupBox>(*w, "gbLedDsply")->rect().contains(shown[i]),
                     qPrintable(QString::number(i)));
            // Every shown row is expected to be exactly 50 px tall.
            QCOMPARE(shown[i].height(), 50);
            // Each pair is compared once (j starts after i); the message names the two indices
            // that overlap.
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i].intersects(shown[j]), qPrintable(u"%1 %2"_s.arg(i).arg(j)));
        }
    }

    // A layout change ("Configura": rows and columns) keeps each typed value with its field.
    void layoutChangeKeepsValuesByField_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::newRow("4 x 1") << 4 << 1;
        QTest::newRow("1 x 4") << 1 << 4;
        QTest::newRow("6 x 1") << 6 << 1;
    }
    void layoutChangeKeepsValuesByField() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        auto w = windowFor(numeric(0));
        // One value per field, typed in the order NumValueCells gives the value cells, which is
        // field order.
        const QStringList typed{u"11"_s, u"22"_s, u"33"_s, u"44"_s};
        int i = 0;
        for (const auto& [r, col] : w->NumValueCells())
            Child<BoardGrid>(*w, "sgN")->setCellText(r, col, typed[i++]);
        // The same four fields are rearranged; for 6 x 1 the grid has more value cells than
        // fields.
        w->Config.NumRen = rows, w->Config.NumCol = columns;
        w->BuildView();
        QStringList shown;
        for (const auto& [r, col] : w->NumValueCells())
            shown << Child<BoardGrid>(*w, "sgN")->cellText(r, col);
        // The first four cells in field order must hold the same values as before; any further
        // cells must be empty.
        QCOMPARE(shown.mid(0, 4), typed);
        for (const QString& rest : shown.mid(4))
            QCOMPARE(rest, QString());
    }

    // With no element flags set, only the status bar is shown, with the file name in its first
    // panel.
    void emptyBoardShowsOnlyTheStatusBar() {
        auto w = windowFor(base());
        QVERIFY(Child<QStatusBar>(*w, "sbChild")->isVisible());
        QCOMPARE(Child<QLabel>(*w, "sbPanel0")->text(), u"Planta2.qvb"_s);
        for (QWidget* s :
             {static_cast<QWidget*>(Child<QLabel>(*w, "lTitulo")),
              static_cast<QWidget*>(Child<QFrame>(*w, "chClockPanel")),
              static_cast<QWidget*>(Child<BoardGrid>(*w, "sgP")),
              static_cast<QWidget*>(Child<BoardGrid>(*w, "sgN")), Child<QWidget>(*w, "pnlMetaActual"),
              static_cast<QWidget*>(Child<QFrame>(*w, "pnlContador")),
              static_cast<QWidget*>(Child<QLabel>(*w, "pnlCronoTimer")), Child<QWidget>(*w, "pnlClockMulti"),
              Child<QWidget>(*w, "pnlSemaforo"), static_cast<QWidget*>(Child<QGroupBox>(*w, "gbLedDsply"))})
            QVERIFY2(!s->isVisible(), qPrintable(s->objectName()));
        // With no clock element, the sync timer is not started even though base sets an interval.
        QVERIFY(!w->tRelojTmrAutoSync->isActive());
        // The display address is written as two uppercase hex digits: 12 gives "0C".
        QCOMPARE(w->GetDisplayAddress(12), u"0C"_s);
    }

    void alphanumericGrid() {
        BoardConfig c = base();
        c.Elem = elAlfa, c.NumLineas = 3, c.NumColumnas = 3, c.AnchoLinea = 20;
        c.AnchoCol[1] = 21, c.AnchoCol[2] = 20, c.AnchoCol[3] = 5;
        c.Font[1] = 16, c.Font[2] = 24, c.Font[3] = 7;
        auto w = windowFor(c);
        QVERIFY(Child<BoardGrid>(*w, "sgP")->isVisible());
        // One extra column and one extra row hold the headers: 3 + 1 = 4 both ways.
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->columnCount(), 4);
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->rowCount(), 4);
        // Columns are 16 px per character: 5 characters give 80 and 20 give 320; 21 characters
        // also give 320 while the header still reads "21c".
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->columnWidth(1), 320);
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->cellText(0, 1), u"21c"_s);
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->columnWidth(2), 320);
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->columnWidth(3), 80);
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->cellText(0, 3), u"5c"_s);
        // Each row its font's height (font 16 the default row, font 24 triple, font 7 22 px), or
        // more where the font drawn needs it: the letters are never cut.
        auto fits = [&](int rowHeight, int font) {
            // The expected row height is the larger of the nominal height and the drawn font's
            // line height plus 4 px.
            return qMax(
                rowHeight,
                QFontMetrics(BoardFonts::LineFont(font, Child<BoardGrid>(*w, "sgP")->font())).height() + 4);
        };
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->rowHeight(1), fits(20, 16));
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->rowHeight(2), fits(62, 24));
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->rowHeight(3), fits(22, 7));
        // and the grid's frame around them, so that the last line is whole.
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->height(), 20 + fits(20, 16) + fits(62, 24) + fits(22, 7) +
                                                            2 * Child<BoardGrid>(*w, "sgP")->frameWidth());
        // What is typed shows while it is typed, in the line's colour on black.
        QVERIFY(Child<BoardGrid>(*w, "sgP")->trySelect(3, 1));
        Child<BoardGrid>(*w, "sgP")->setFocus();
        QTest::keyClick(Child<BoardGrid>(*w, "sgP"), 'A');
        auto* editor = Child<BoardGrid>(*w, "sgP")->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), u"A"_s);
        QCOMPARE(editor->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(editor->palette().color(QPalette::Text), BoardFonts::LineColor(w->Config.Color[3]));
        QVERIFY(editor->palette().color(QPalette::Text) != QColor(Qt::black));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(Child<BoardGrid>(*w, "sgP")->cellText(2, 0), u"2"_s);
        w->FitWidth();
        // FitWidth gives 16 px for each of the 20 characters plus 60: 320 + 60 = 380.
        QCOMPARE(w->width(), 16 * 20 + 60);

        // Only NumLineas changes; Elem still has the alphanumeric flag.
        c.NumLineas = 0; // the flag without lines shows no grid
        auto none = windowFor(c);
        QVERIFY(!Child<BoardGrid>(*none, "sgP")->isVisible());
    }

    void lineLook() {
        // LineColor maps a colour number to a fixed colour: 1 to orange, 2 to green.
        QCOMPARE(BoardFonts::LineColor(1), QColor(0xFF, 0x80, 0x00));
        QCOMPARE(BoardFonts::LineColor(2), QColor(0x00, 0xFF, 0x00));
        const QFont grid(u"DOTS 7"_s, 10);
        // Font 10 is drawn with the "DOTS 16" family at 24 points, whatever the grid's own font.
        QCOMPARE(BoardFonts::LineFont(10, grid).family(), u"DOTS 16"_s);
        QCOMPARE(BoardFonts::LineFont(10, grid).pointSize(), 24);
        QCOMPARE(BoardFonts::LineFont(5, grid).pointSize(), 14);
        QCOMPARE(BoardFonts::LineFont(24, grid).pointSize(), 32);
        // Font 16 is the grid's font unchanged, so its rows keep the default height.
        QCOMPARE(BoardFonts::LineFont(16, grid), grid);

        // An orange line is painted orange.
        BoardConfig c = base();
        // One line of 10 characters in colour 1 and font 10.
        c.Elem = elAlfa, c.NumLineas = 1, c.NumColumnas = 1, c.AnchoCol[1] = 10, c.Color[1] = 1,
        c.Font[1] = 10;
        auto w = windowFor(c);
        // Ten wide letters give enough painted pixels for an exact orange one to appear.
        Child<BoardGrid>(*w, "sgP")->setCellText(1, 1, u"MMMMMMMMMM"_s);
        const QImage img = Child<BoardGrid>(*w, "sgP")->grab().toImage();
        bool orange = false;
        // The scan stops at the first pixel that is exactly orange.
        for (int y = 0; y < img.height() && !orange; ++y)
            for (int x = 0; x < img.width() && !orange; ++x)
                orange = img.pixelColor(x, y) == QColor(0xFF, 0x80, 0x00);
        QVERIFY(orange);
    }

    void numericGrid_data() {
        QTest::addColumn<int>("nomUsar");
        QTest::newRow("field names") << 0;
        QTest::newRow("row and column names") << 1;
    }
    void numericGrid() {
        QFETCH(int, nomUsar);
        auto w = windowFor(numeric(nomUsar));
        QVERIFY(Child<BoardGrid>(*w, "sgN")->isVisible());
        QCOMPARE(Child<QLabel>(*w, "lTitulo")->text(), u"Produccion"_s);
        // One leading column plus a name and a value column for each of the 2 columns: 1 + 2 x 2 =
        // 5; the header row plus 2 rows gives 3.
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->columnCount(), 5);
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->rowCount(), 3);
        // Three rows of 22 px, less 1: 65.
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->height(), 22 * 3 - 1);
        // Value columns are 18 px per digit: 4 digits give 72.
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->columnWidth(2), 18 * 4);
        if (nomUsar == 0) {
            // With field names, the header row and column are 1 px and each name column is 9 px
            // per character of NumTitMaxWidth: 9 x 15 = 135.
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->rowHeight(0), 1);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->columnWidth(0), 1);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->columnWidth(1), 9 * 15);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(2, 3), u"Campo 4"_s); // row 2, pair 2: field 4
        } else {
            // With row and column names, the header row is 20 px and column 0, 180 px, carries the
            // row names, while the per-field name column shrinks to 0.
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->rowHeight(0), 20);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->columnWidth(0), 180);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->columnWidth(1), 0);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(0, 4), u"Scrap"_s);
            QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(1, 0), u"Turno 1"_s);
        }
        QVERIFY(!w->tNumTmrAutoRd->isActive());
    }

    void numericSelectionAndTidying() {
        auto w = windowFor(numeric(0));
        // A value with trailing blanks and a lone minus, which selecting should tidy.
        Child<BoardGrid>(*w, "sgN")->setCellText(1, 2, u"12  "_s);
        Child<BoardGrid>(*w, "sgN")->setCellText(2, 4, u"-"_s);
        QVERIFY(Child<BoardGrid>(*w, "sgN")->trySelect(1, 2));
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->currentColumn(), 2);
        // Column 1 holds a name, so the attempt fails and the current column stays 2.
        QVERIFY(!Child<BoardGrid>(*w, "sgN")->trySelect(1, 1)); // a name cell never takes the selection
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->currentColumn(), 2);
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(1, 2),
                 u"12"_s); // every attempt tidies the value cells
        // The lone minus is cleared rather than kept.
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(2, 4), QString());
        // The value cell's edit mask is expected to be "!ccccc".
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->editMask(2, 4), u"!ccccc"_s);
    }

    void validation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("error");
        // Each row gives the text entered, what the cell must hold after Enter and the one error
        // expected, empty meaning none.
        QTest::newRow("at the maximum") << "999"
                                        << "999"
                                        << "";
        // Above the field's MaxVal of 999 the cell is emptied and the error reported.
        QTest::newRow("above the maximum") << "1000"
                                           << ""
                                           << "El valor es mayor que el máximo definido";
        // A lone minus with a blank is cleared without an error.
        QTest::newRow("a lone minus") << "- "
                                      << ""
                                      << "";
        QTest::newRow("trailing blanks") << "12.5  "
                                         << "12.5"
                                         << "";
        // A lone point stays in the cell but is reported as not a number.
        QTest::newRow("a lone point") << "."
                                      << "."
                                      << "'.' is not a valid floating point value";
    }
    void validation() {
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, error);
        auto w = windowFor(numeric(0));
        // The cell is selected first so that Enter acts on it.
        QVERIFY(Child<BoardGrid>(*w, "sgN")->trySelect(1, 2));
        Child<BoardGrid>(*w, "sgN")->setCellText(1, 2, typed);
        // Enter on the cell, as the operator ends an entry.
        QTest::keyClick(Child<BoardGrid>(*w, "sgN"), Qt::Key_Return);
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(1, 2), cell);
        // Exactly the one expected message, or none.
        QCOMPARE(m_errors, error.isEmpty() ? QStringList() : QStringList{error});
    }

    void typingRules_data() {
        // Each row: the text already in the field, the digit count, the character typed, and
        // whether the numeric and the Meta/Actual rules accept it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<bool>("num");
        QTest::addColumn<bool>("ma");
        QTest::newRow("second point") << "12.5" << 4 << "." << false << false;
        // A minus is accepted by both rules only into an empty field.
        QTest::newRow("minus into empty") << "" << 4 << "-" << true << true;
        QTest::newRow("letter") << "1" << 4 << "a" << false << false;
        QTest::newRow("point first") << "" << 4 << "." << false << false;
        // After a digit the numeric rule refuses a minus while the Meta/Actual rule still takes
        // it, as for a second minus.
        QTest::newRow("minus after a digit") << "1" << 4 << "-" << false << true;
        // Four digits fill a 4-digit field, so a fifth is refused by both rules.
        QTest::newRow("digit into a full field") << "1234" << 4 << "5" << false << false;
        // The point does not count as a digit: "123." still takes a fourth digit.
        QTest::newRow("digit after a point") << "123." << 4 << "4" << true << true;
        QTest::newRow("second minus") << "-1" << 4 << "-" << false << true;
        QTest::newRow("digits fill up") << "12" << 4 << "3" << true << true;
    }
    void typingRules() {
        QFETCH(QString, text);
        QFETCH(int, digits);
        QFETCH(QString, ch);
        QFETCH(bool, num);
        QFETCH(bool, ma);
        // Both rules are given the text as Masked makes it for the field's digit count, not the
        // raw text.
        const QString masked = GridRules::Masked(text, digits);
        QCOMPARE(GridRules::NumCharAllowed(masked, ch[0]), num);
        QCOMPARE(GridRules::MACharAllowed(masked, ch[0]), ma);
    }

    void typingInTheGrid() {
        auto w = windowFor(numeric(0));
        QVERIFY(Child<BoardGrid>(*w, "sgN")->trySelect(1, 2));
        // Letters are ignored before any editor exists, so no QLineEdit child appears.
        QTest::keyClick(Child<BoardGrid>(*w, "sgN"), Qt::Key_A); // a letter does not even start editing
        QVERIFY(!Child<BoardGrid>(*w, "sgN")->findChild<QLineEdit*>());
        QTest::keyClick(Child<BoardGrid>(*w, "sgN"), Qt::Key_1); // a digit starts the in-place editor
        auto* editor = Child<BoardGrid>(*w, "sgN")->findChild<QLineEdit*>();
        QVERIFY(editor);
        // In the editor the letter and the second point are dropped, leaving "12.53".
        QTest::keyClicks(editor, u"2a.5.3"_s);
        QCOMPARE(editor->text(), u"12.53"_s);
        // Four digits plus the point gives 5.
        QCOMPARE(editor->maxLength(), 5);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(Child<BoardGrid>(*w, "sgN")->cellText(1, 2), u"12.53"_s);
    }

    void metaActual() {
        BoardConfig c = base();
        // One Meta/Actual pair, amber at 80, green at 90, with a dynamic meta.
        c.Elem = elMetAct, c.MAs = 1, c.IncMet = 2, c.IncAct = 3, c.Ambar = 80, c.Verde = 90, c.MetaDinam = 1;
        c.MANumTitMaxWidth = 10, c.MANumMaxWidth = 4, c.MANom[1] = u"Meta"_s, c.MANom[2] = u"Actual"_s;
        auto w = windowFor(c);
        QVERIFY(Child<QWidget>(*w, "pnlMetaActual")->isVisible());
        QVERIFY(Child<QWidget>(*w, "Panel5")->isVisible());
        QCOMPARE(Child<QLineEdit>(*w, "eAmbar")->text(), u"80"_s);
        // The amber threshold is shown but cannot be edited here.
        QVERIFY(!Child<QLineEdit>(*w, "eAmbar")->isEnabled());
        QVERIFY(Child<QLineEdit>(*w, "eIncMet")->isVisible());
        QCOMPARE(Child<BoardGrid>(*w, "sgMA")->cellText(2, 1), u"Actual"_s);
        // MAs = 1 gives 3 columns and MAs = 2 gives 5, two more per pair.
        QCOMPARE(Child<BoardGrid>(*w, "sgMA")->columnCount(), 3);
        QVERIFY(!Child<QPushButton>(*w, "btnSolicitaDatos")->isVisible());
        // Two pairs and a fixed meta: Panel5 is hidden and the grid widens.
        c.MAs = 2, c.MetaDinam = 0;
        auto two = windowFor(c);
        QVERIFY(!Child<QWidget>(*two, "Panel5")->isVisible());
        QCOMPARE(Child<BoardGrid>(*two, "sgMA")->columnCount(), 5);
    }

    void counters() {
        BoardConfig c = base();
        // Three counters, shown in the multi-counter grid rather than the single counter panel.
        c.Elem = elCont, c.MultiDSA = 3;
        for (int i = 1; i <= 3; ++i)
            c.DSA[i].Txt = u"Linea %1"_s.arg(i), c.DSA[i].Valor = i * 10;
        auto w = windowFor(c);
        QVERIFY(Child<BoardGrid>(*w, "sgMultiCont")->isVisible());
        // One header row plus a row per counter.
        QCOMPARE(Child<BoardGrid>(*w, "sgMultiCont")->rowCount(), 4);
        // Row 2 is the second counter, whose value is 2 x 10.
        QCOMPARE(Child<BoardGrid>(*w, "sgMultiCont")->cellText(2, 2), u"20"_s);
        // Each counter gets one checkbox, and all start checked.
        QCOMPARE(w->ProgramarBoxes().size(), 3);
        for (QCheckBox* b : w->ProgramarBoxes())
            QVERIFY(b->isChecked());
        QVERIFY(!Child<QLabel>(*w, "pnlContSec1")->isVisible());

        c.MultiDSA = 1, c.ContTxt = u"Dias sin accidentes"_s, c.Cont1Txt = u"Con incapacidad"_s;
        // A single counter with the first secondary panel turned on.
        c.ElemES = esContSec1;
        c.Valor = 123;
        auto one = windowFor(c);
        QVERIFY(!Child<BoardGrid>(*one, "sgMultiCont")->isVisible());
        QCOMPARE(Child<QLabel>(*one, "pnlContCaption")->text(), u"Dias sin accidentes"_s);
        // The count shows from the start, as on the board; no double click needed.
        QVERIFY(Child<QLabel>(*one, "pnlContValor")->isVisible());
        QCOMPARE(Child<QLabel>(*one, "pnlContValor")->text(), u"123"_s);
        QVERIFY(Child<QLabel>(*one, "pnlContSec1")->isVisible());
        QVERIFY(!Child<QLabel>(*one, "pnlContSec2")->isVisible());
        // A single counter has no checkboxes.
        QVERIFY(one->ProgramarBoxes().isEmpty());
        one->FitWidth();
        // 18 px for each of the caption's 19 characters, plus the value label's size hint.
        QCOMPARE(one->width(), 18 * 19 + Child<QLabel>(*one, "pnlContValor")->sizeHint().width());
    }

    // A rebuild after "Configura" or the counter dialog, twice, with the events processed in
    // between: the grid gives up the old boxes itself and the new ones are in their cells.
    void countersRebuiltTwice() {
        BoardConfig c = base();
        c.Elem = elCont, c.MultiDSA = 3;
        auto w = windowFor(c);
        // A second window with a typed value, to check that rebuilding the first does not touch
        // it.
        auto other = windowFor(numeric(0));
        Child<BoardGrid>(*other, "sgN")->setCellText(1, 2, u"77"_s);
        for (int round = 0; round < 2; ++round) {
            // The record is assigned again before each rebuild, as the configuration dialog does.
            w->Config = c; // the record as the configuration dialog leaves it
            w->BuildView();
            // Widgets released for later deletion are deleted here, so the next round runs after
            // the old boxes are gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(20);
        }
        QCOMPARE(w->ProgramarBoxes().size(), 3);
        for (int i = 1; i <= 3; ++i) {
            // Checkbox i - 1 must be the widget in column 3 of counter row i, after both rebuilds.
            QCOMPARE(Child<BoardGrid>(*w, "sgMultiCont")->cellWidget(i, 3), w->ProgramarBoxes()[i - 1]);
            QVERIFY(w->ProgramarBoxes()[i - 1]->isChecked());
        }
        // Fewer counters after the rebuild, then none.
        w->Config.MultiDSA = 2;
        w->BuildView();
        QCOMPARE(w->ProgramarBoxes().size(), 2);
        // No element flags left, so the rebuild removes every box.
        w->Config.Elem = 0;
        w->BuildView();
        QVERIFY(w->ProgramarBoxes().isEmpty());
        // Let pending events run before checking that the other window still has its value.
        QTest::qWait(20);
        QCOMPARE(Child<BoardGrid>(*other, "sgN")->cellText(1, 2), u"77"_s);
    }

    // As opened: the name panel is half the window from the first build on, and follows it.
    void namePanelAtFirstBuild() {
        BoardConfig c = base();
        c.Nombre = u"Linea de Ensamble Norte.qvb"_s;
        // Built but not shown yet, so the first check sees the width BuildView gave.
        BoardWindow w(c);
        // Before showing, the name panel is already half the window's width.
        QCOMPARE(Child<QLabel>(w, "sbPanel0")->width(), w.width() / 2);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Once shown, the panel is at least as wide as the file name's text.
        QVERIFY(Child<QLabel>(w, "sbPanel0")->width() >=
                Child<QLabel>(w, "sbPanel0")->fontMetrics().horizontalAdvance(c.Nombre));
        w.resize(600, w.height());
        // QTRY_COMPARE waits for the resize to reach the panel: 600 / 2 = 300.
        QTRY_COMPARE(Child<QLabel>(w, "sbPanel0")->width(), 300);
    }

    // A board whose LED display lacks row 1 opens with its rows above the tool bar, not under it.
    void ledRowsWithoutRowOneAtFirstOpen() {
        BoardConfig c = base();
        // Rows 2 and 3 only, as in the last data row of ledRowsDoNotOverlap.
        c.ElemEL = elLed | elLedRow2 | elLedRow3 | elLedW40 | elLedMono;
        auto w = windowFor(c);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Without row 1 the group is 100 px taller than its design height.
        QCOMPARE(Child<QGroupBox>(*w, "gbLedDsply")->height(), BoardWindow::kLedGroupDesignHeight + 100);
        // QTRY_VERIFY waits for the layout, then the tool bar must start at or below the bottom of
        // the row with index 2.
        QTRY_VERIFY(Child<QToolBar>(*w, "ToolBar1")->geometry().top() >=
                    Child<QWidget>(*w, "pnlLedDsply", 2)->geometry().bottom());
        // The row with index 1 must also start at or below the bottom of the one with index 0.
        QVERIFY(Child<QWidget>(*w, "pnlLedDsply", 1)->geometry().top() >=
                Child<QWidget>(*w, "pnlLedDsply", 0)->geometry().bottom());
    }

    void ledDisplay() {
        BoardConfig c = base();
        c.ElemEL = elLed | elLedRow1 | elLedRow2 | elLedW40 | elLedMono;
        auto w = windowFor(c);
        QVERIFY(Child<QGroupBox>(*w, "gbLedDsply")->isVisible());
        // 110 for row 1 and 50 more for row 2, or what the style needs to keep the rows apart.
        const int twoRows = Child<QGroupBox>(*w, "gbLedDsply")->height();
        // At least 110 for row 1 plus 50 for row 2.
        QVERIFY(twoRows >= 160);
        QVERIFY(Child<QWidget>(*w, "pnlLedDsply", 1)->isVisible());
        QVERIFY(!Child<QWidget>(*w, "pnlLedDsply", 2)->isVisible());
        w->FitWidth();
        // A 40-wide mono display fits the window to 400 px.
        QCOMPARE(w->width(), 400);
        // Rows 2 and 3 without row 1: the group grows by 100 from the height it had.
        w->Config.ElemEL = elLed | elLedRow2 | elLedRow3 | elLedW40 | elLedMono;
        w->BuildView();
        QVERIFY(!Child<QWidget>(*w, "pnlLedDsply", 0)->isVisible());
        // The hidden first row still keeps a height of 5 px.
        QCOMPARE(Child<QWidget>(*w, "pnlLedDsply", 0)->height(), 5);
        // Compared with the two-row group above, dropping row 1 and adding row 3 adds 100 px.
        QCOMPARE(Child<QGroupBox>(*w, "gbLedDsply")->height(), twoRows + 100);
    }

    void clocksAndTimers() {
        BoardConfig c = base();
        // A clock with auto sync, a stopwatch, and a traffic light.
        c.Elem = elReloj | elCrono, c.ModoReloj = 1, c.AutoSync = 1;
        c.ElemES = esSemaf;
        // With a file and automatic reading set, the digger timer is expected to tick every 1000.
        c.DiggFile = u"digger.txt"_s, c.DiggAuto = true;
        auto w = windowFor(c);
        QVERIFY(Child<QLabel>(*w, "chClock")->isVisible());
        QVERIFY(!Child<QLabel>(*w, "pnlRljAlfa")->isVisible());
        QVERIFY(w->tRelojTmrAutoSync->isActive());
        // The sync timer takes base's AutoSyncInterval.
        QCOMPARE(w->tRelojTmrAutoSync->interval(), 3600000);
        QVERIFY(w->tDiggTmrAuto->isActive());
        QCOMPARE(w->tDiggTmrAuto->interval(), 1000);
        QVERIFY(Child<QLabel>(*w, "pnlCronoTimer")->isVisible());
        QVERIFY(Child<QWidget>(*w, "pnlSemaforo")->isVisible());

        c.ElemER = erAlfa16x64, c.AutoSync = 0, c.DiggAuto = false;
        // The clock text is made while the window is built, so the fixed time is set only around
        // construction and cleared just after.
        Clock::SetForTests([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 5)); });
        auto alfa = windowFor(c);
        Clock::SetForTests({});
        QVERIFY(Child<QLabel>(*alfa, "pnlRljAlfa")->isVisible());
        // The date in Spanish and the time, as the board shows them.
        QCOMPARE(Child<QLabel>(*alfa, "pnlRljAlfa")->text(), u"dom 13 dic 2026  14:05"_s);
        // With the alphanumeric clock, the plain clock label is hidden, and with auto sync and
        // automatic reading turned off both timers stay stopped.
        QVERIFY(!Child<QLabel>(*alfa, "chClock")->isVisible());
        QVERIFY(!alfa->tRelojTmrAutoSync->isActive());
        QVERIFY(!alfa->tDiggTmrAuto->isActive());

        // Two zones, each a name and a zone text; the registry grid has a header row, so zone 2 is
        // in row 2.
        c.ElemER = erMulti, c.MultiNumero = 2;
        c.Zona[1] = {u"Planta"_s, u"(UTC-06:00) Guadalajara"_s};
        c.Zona[2] = {u"Madrid"_s, u"(UTC+01:00) Madrid"_s};
        auto multi = windowFor(c);
        QVERIFY(Child<QWidget>(*multi, "pnlClockMulti")->isVisible());
        // The multi-clock panel is 60 px tall here.
        QCOMPARE(Child<QWidget>(*multi, "pnlClockMulti")->height(), 60);
        QCOMPARE(Child<BoardGrid>(*multi, "sgRljMultiReg")->cellText(0, 1), u"Zona Horaria"_s);
        QCOMPARE(Child<BoardGrid>(*multi, "sgRljMultiReg")->cellText(2, 0), u"Madrid"_s);

        BoardConfig n = numeric(0);
        // NumAutoRead is set but no file is given.
        n.NumAutoRead = 1; // with no file: the timer stays stopped
        auto num = windowFor(n);
        QVERIFY(!num->tNumTmrAutoRd->isActive());
    }

    void copiesOfTheRecord() {
        BoardConfig c = numeric(0);
        auto w = windowFor(c);
        // The window's Config starts equal to the record it was built from.
        QCOMPARE(w->Config, c);
        w->SetPNombre(u"Linea 3"_s);
        w->SetIpA(u"10.0.0.7"_s);
        w->SetMac(u"00204A000001"_s);
        QCOMPARE(w->Config.DisplNombre, u"Linea 3"_s);
        QCOMPARE(w->Config.ipa, u"10.0.0.7"_s);
        // The setters change the window's own copy; the record passed in keeps its old address.
        QVERIFY(c.ipa != w->Config.ipa); // the window's copy only
    }
};

// QTEST_MAIN makes the application object and runs every private slot as a case; the moc include
// is needed for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestBoardWindow)
#include "tst_boardwindow.moc"
