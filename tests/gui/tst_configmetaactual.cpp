// The goal/actual pages of the board configuration: goal lists, the cycle editor and its close
// checks, several goal sets, and the automatic reading page.
#include "Prompts.h"
#include "TableColumn.h"
#include "Widgets.h"
#include "core/config/DateTimeText.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/dialogs/BoardConfigDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A time of day in the DateTimeValue form that BoardConfig fields hold.
DateTimeValue hm(int h, int m) {
    return DateTimeText::fromTime(QTime(h, m));
}

// Arguments come as start, start mark, end, end mark. Cycle takes start and end first and the two
// marks after, so this reorders them.
Cycle cycle(int h1, int m1, bool it, int h2, int m2, bool ft) {
    return Cycle{hm(h1, m1), hm(h2, m2), it, ft};
}

// A goal/actual board with one set of two 4-digit fields, META and ACTUAL, shown per shift
// (MetaMode 0). Its automatic reading interval is 300000 ms.
BoardConfig goalBoard() {
    BoardConfig c;
    c.Nombre = u"Linea.qvb"_s;
    c.Elem = elMetAct;
    c.Interfase = 1, c.ipa = u"10.0.0.9"_s, c.ippuerto = 10001, c.iptout = 1000;
    c.MAs = 1, c.MANumCampos = 2;
    c.MANom[1] = u"META"_s, c.MANom[2] = u"ACTUAL"_s, c.MADig[1] = u"4"_s, c.MADig[2] = u"4"_s;
    c.MANumMaxWidth = 4, c.MANumTitMaxWidth = 6;
    c.IncAct = 1, c.Ambar = 80, c.Verde = 95, c.MetaDinam = 0, c.MetaMode = 0;
    c.MATmrAutoRd = 300000;
    return c;
}

} // namespace

// Collects what the dialog reports. Errors come from ErrorDisplay, and questions and warnings from
// the prompter. m_answer is the reply every question gets.
class TestConfigMetaActual : public QObject {
    Q_OBJECT
    QStringList m_errors, m_info, m_warnings;
    bool m_answer = true;

    void hook(BoardConfigDialog&) { // the dialog asks through the one prompter
        // Warnings go to m_warnings and every other prompt kind to m_info. Each call returns
        // m_answer, so a test can say No to a question by clearing it first.
        Prompter::SetHandlerForTests([this](Prompter::Kind kind, const QString& m) {
            (kind == Prompter::Kind::Warning ? m_warnings : m_info) << m;
            return m_answer;
        });
    }

private slots:
    // This runs before each test function, so messages and the answer never carry over between
    // tests.
    void init() {
        m_errors.clear(), m_info.clear(), m_warnings.clear();
        m_answer = true;
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
    }

    void goalListForms_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withEnds");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("goals");
        QStringList hours, hourGoals;
        for (int h = 0; h < 24; ++h)
            hours << u"%1:00"_s.arg(h), hourGoals << QString::number(h == 0 ? 120 : h == 1 ? 95 : 0);
        // Per shift with end marks, the list has one row per cycle with a start mark: 06:00 and
        // 14:30, holding Meta[0] and Meta[1].
        QTest::newRow("per shift") << 0 << true << u"Turno"_s << QStringList{u"06:00"_s, u"14:30"_s}
                                   << QStringList{u"120"_s, u"95"_s};
        // Without end marks on the shifts, the per-shift mode still lists the 24 hours.
        QTest::newRow("no shift end: hourly") << 0 << false << u"Hora"_s << hours << hourGoals;
        QTest::newRow("per hour") << 1 << true << u"Hora"_s << hours << hourGoals;
    }
    void goalListForms() {
        QFETCH(int, mode);
        QFETCH(bool, withEnds);
        QFETCH(QString, caption);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, goals);
        BoardConfig record = goalBoard();
        BoardConfig& c = record;
        c.MetaMode = mode;
        c.Ciclo[1] = cycle(6, 0, true, 10, 0, false);
        // The second cycle has no start mark, so it adds no row to the per-shift goal list.
        c.Ciclo[2] = cycle(10, 30, false, 14, 0, withEnds);
        c.Ciclo[3] = cycle(14, 30, true, 22, 0, withEnds);
        c.Meta[0] = 120, c.Meta[1] = 95;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(Child<QTableWidget>(d, "vleMetas")->horizontalHeaderItem(0)->text(), caption);
        QCOMPARE(column(Child<QTableWidget>(d, "vleMetas"), 0), keys);
        QCOMPARE(column(Child<QTableWidget>(d, "vleMetas"), 1), goals);
        // The cycle editor panel is hidden in per-hour mode.
        QCOMPARE(Child<QWidget>(d, "Panel3")->isHidden(), mode == 1);
        if (mode == 0) {
            const QString fin = withEnds ? u" (fin)"_s : QString();
            // Start marks show as " (ini)" after the start time, and end marks as " (fin)" after
            // the end time.
            QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                     (QStringList{u"06:00 (ini)"_s, u"10:30"_s, u"14:30 (ini)"_s}));
            QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 1),
                     (QStringList{u"10:00"_s, u"14:00"_s + fin, u"22:00"_s + fin}));
        }
        // A goal typed into the list is stored with its row.
        Child<QTableWidget>(d, "vleMetas")->item(1, 1)->setText(u"250"_s);
        if (mode == 0 && !withEnds) { // let the close checks pass
            // The marks are read back from the cell text, so typing " (fin)" sets the end mark
            // these cycles lacked.
            Child<QTableWidget>(d, "vleMACiclos")->item(1, 1)->setText(u"14:00 (fin)"_s);
            Child<QTableWidget>(d, "vleMACiclos")->item(2, 1)->setText(u"22:00 (fin)"_s);
        }
        // TryStore runs the close checks and stores into Record only when they pass.
        QVERIFY(d.TryStore());
        record = d.Record; // c is the stored record
        QCOMPARE(d.Record.Meta[1], 250);
        // The untouched first row keeps its goal.
        QCOMPARE(d.Record.Meta[0], 120);
        QVERIFY(m_errors.isEmpty());
    }

    void newCycleAndMaximum() {
        BoardConfig record = goalBoard();
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->rowCount(), 0);
        Child<QPushButton>(d, "btnCicloNvo")->click();
        // The first new cycle in an empty list is 06:00 to 08:00.
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0), QStringList{u"06:00"_s});
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 1), QStringList{u"08:00"_s});
        for (int i = 0; i < 8; ++i)
            Child<QPushButton>(d, "btnCicloNvo")->click();
        // Nine cycles is the maximum.
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->rowCount(), 9);
        QVERIFY(m_info.isEmpty());
        Child<QPushButton>(d, "btnCicloNvo")->click();
        // The tenth click only tells the user, through the prompter's non-warning kind, and adds
        // no row.
        QCOMPARE(m_info, QStringList{u"Ha llegado al maximo de ciclos"_s});
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->rowCount(), 9);
        QVERIFY(d.Record.Ciclo[1].isEmpty()); // the list only, until an update or the close
    }

    // Modify, then update to a cycle that runs past midnight: No keeps editing, Yes takes it.
    void updateAcrossMidnight() {
        BoardConfig record = goalBoard();
        record.Ciclo[1] = cycle(6, 0, true, 14, 0, true);
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        Child<QTableWidget>(d, "vleMACiclos")->setCurrentCell(0, 0);
        Child<QPushButton>(d, "btnCicloModif")->click();
        // Modify opens the cycle editor group. The list, its buttons and the move arrows are
        // locked until Actualizar.
        QVERIFY(!Child<QGroupBox>(d, "gbMACiclo")->isHidden());
        QVERIFY(!Child<QPushButton>(d, "btnCicloNvo")->isEnabled() &&
                !Child<QPushButton>(d, "btnCicloModif")->isEnabled() &&
                !Child<QPushButton>(d, "btnCicloElim")->isEnabled());
        QVERIFY(!Child<QTableWidget>(d, "vleMACiclos")->isEnabled() &&
                Child<QToolButton>(d, "sbtnCicloSube")->isHidden());
        QCOMPARE(Child<QTimeEdit>(d, "tmedtCicloInicio")->time(), QTime(6, 0));
        QCOMPARE(Child<QTimeEdit>(d, "tmedtCicloFin")->time(), QTime(14, 0));
        QVERIFY(Child<QCheckBox>(d, "chbxIniciaTurno")->isChecked() &&
                Child<QCheckBox>(d, "chbxFinTurno")->isChecked());

        Child<QTimeEdit>(d, "tmedtCicloInicio")->setTime(QTime(22, 0));
        Child<QTimeEdit>(d, "tmedtCicloFin")->setTime(QTime(6, 0));
        m_answer = false;
        Child<QPushButton>(d, "btnCicloActualizar")->click();
        // An end earlier than the start asks before taking the cycle. The No set above keeps the
        // editor open and the list unchanged.
        QCOMPARE(m_info, QStringList{u"La hora Fin es menor que la hora Inicio. Es correcto?"_s});
        QVERIFY(!Child<QGroupBox>(d, "gbMACiclo")->isHidden());
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0), QStringList{u"06:00 (ini)"_s});
        // Closing now is refused with the pending edit.
        QVERIFY(!d.TryStore());
        QCOMPARE(m_warnings, QStringList{u"Oprima Actualizar para completar la acción del horario"_s});

        m_answer = true;
        Child<QCheckBox>(d, "chbxFinTurno")->setChecked(false);
        Child<QPushButton>(d, "btnCicloActualizar")->click();
        // Yes takes the edit: the editor closes and the list and arrows come back.
        QVERIFY(Child<QGroupBox>(d, "gbMACiclo")->isHidden() &&
                Child<QTableWidget>(d, "vleMACiclos")->isEnabled() &&
                !Child<QToolButton>(d, "sbtnCicloSube")->isHidden());
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0), QStringList{u"22:00 (ini)"_s});
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 1), QStringList{u"06:00"_s});
        // The update stores the list into the goal set at once; the goal list follows the marks.
        const Cycle& z = d.Record.Ciclo[1];
        QCOMPARE(DateTimeText::timePart(z.CicloI), QTime(22, 0));
        QCOMPARE(DateTimeText::timePart(z.CicloF), QTime(6, 0));
        QVERIFY(z.CicloIt && !z.CicloFt);
        // The cycle now has no end mark, so the goal list falls back to 24 hours, as in
        // goalListForms.
        QCOMPARE(Child<QTableWidget>(d, "vleMetas")->rowCount(), 24);
    }

    void moveAndDelete() {
        BoardConfig record = goalBoard();
        BoardConfig& c = record;
        c.Ciclo[1] = cycle(6, 0, true, 8, 0, false);
        c.Ciclo[2] = cycle(9, 0, false, 11, 0, false);
        c.Ciclo[3] = cycle(12, 0, false, 14, 0, true);
        // A copy for checking that list edits alone leave Record untouched.
        const BoardConfig before = c;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        Child<QTableWidget>(d, "vleMACiclos")->setCurrentCell(0, 0);
        // The first row cannot move up and the last cannot move down.
        QVERIFY(!Child<QToolButton>(d, "sbtnCicloSube")->isEnabled() &&
                Child<QToolButton>(d, "sbtnCicloBaja")->isEnabled());
        Child<QTableWidget>(d, "vleMACiclos")->setCurrentCell(2, 0);
        QVERIFY(Child<QToolButton>(d, "sbtnCicloSube")->isEnabled() &&
                !Child<QToolButton>(d, "sbtnCicloBaja")->isEnabled());
        Child<QToolButton>(d, "sbtnCicloSube")->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                 (QStringList{u"06:00 (ini)"_s, u"12:00"_s, u"09:00"_s}));
        // The selection follows the moved row.
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->currentRow(), 1);
        Child<QToolButton>(d, "sbtnCicloSube")->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                 (QStringList{u"12:00"_s, u"06:00 (ini)"_s, u"09:00"_s}));
        // A whole cycle moves, its end and marks with its start, as the end column shows.
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 1),
                 (QStringList{u"14:00 (fin)"_s, u"08:00"_s, u"11:00"_s}));
        Child<QToolButton>(d, "sbtnCicloSube")->click(); // the first row stays
        // Moving up from the first row is a no-op, and the selection stays on it.
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->currentRow(), 0);
        Child<QToolButton>(d, "sbtnCicloBaja")->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                 (QStringList{u"06:00 (ini)"_s, u"12:00"_s, u"09:00"_s}));
        Child<QTableWidget>(d, "vleMACiclos")->setCurrentCell(1, 0);
        Child<QPushButton>(d, "btnCicloElim")->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                 (QStringList{u"06:00 (ini)"_s, u"09:00"_s}));
        QVERIFY(d.Record == before); // the list only

        // Changing "Muestra META" back and forth rebuilds the list from the goal set.
        Child<QButtonGroup>(d, "rgMetaMode")->button(1)->click();
        QVERIFY(Child<QWidget>(d, "Panel3")->isHidden());
        Child<QButtonGroup>(d, "rgMetaMode")->button(0)->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                 (QStringList{u"06:00 (ini)"_s, u"09:00"_s, u"12:00"_s}));
    }

    void closeChecks_data() {
        QTest::addColumn<QList<Cycle>>("cycles");
        QTest::addColumn<QStringList>("errors");
        const QString order = u"Los horarios no estan en orden ascendente o se traslapan"_s;
        const QString fin = u"Falta indicar fin de turno en algun ciclo"_s;
        const QString ini = u"Falta indicar inicio de turno en algun ciclo"_s;
        // The second cycle starts at 07:30, inside the first one, which ends at 08:00.
        QTest::newRow("overlap") << QList<Cycle>{cycle(6, 0, true, 8, 0, false),
                                                 cycle(7, 30, false, 9, 0, true)}
                                 << QStringList{order};
        // An end equal to the next start counts as an overlap. One minute earlier, as in the next
        // row, passes.
        QTest::newRow("end equals next start")
            << QList<Cycle>{cycle(6, 0, true, 8, 0, false), cycle(8, 0, false, 10, 0, true)}
            << QStringList{order};
        QTest::newRow("in order") << QList<Cycle>{cycle(6, 0, true, 7, 59, false),
                                                  cycle(8, 0, false, 10, 0, true)}
                                  << QStringList{};
        // One cycle with neither mark fails both mark checks. Errors come in the order order, end,
        // start.
        QTest::newRow("no marks") << QList<Cycle>{cycle(6, 0, false, 8, 0, false)} << QStringList{fin, ini};
        QTest::newRow("start without end")
            << QList<Cycle>{cycle(6, 0, true, 8, 0, false), cycle(9, 0, true, 10, 0, true)}
            << QStringList{fin};
        QTest::newRow("end without start")
            << QList<Cycle>{cycle(6, 0, true, 8, 0, true), cycle(9, 0, false, 10, 0, true)}
            << QStringList{ini};
        QTest::newRow("descending and unmarked")
            << QList<Cycle>{cycle(9, 0, false, 10, 0, false), cycle(6, 0, false, 8, 0, false)}
            << QStringList{order, fin, ini};
        // An empty list passes every check.
        QTest::newRow("no cycles") << QList<Cycle>{} << QStringList{};
    }
    void closeChecks() {
        QFETCH(QList<Cycle>, cycles);
        QFETCH(QStringList, errors);
        BoardConfig record = goalBoard();
        for (int j = 0; j < cycles.size(); ++j)
            record.Ciclo[j + 1] = cycles[j];
        // IncAct starts at 3 and the spin box sets it to 6. The stored value then shows whether
        // TryStore wrote anything.
        record.IncAct = 3;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        Child<QSpinBox>(d, "seIncAct")->setValue(6);
        QCOMPARE(d.TryStore(), errors.isEmpty());
        // Each failed check is reported once through ErrorDisplay, in the listed order.
        QCOMPARE(m_errors, errors);
        QCOMPARE(d.Record.IncAct, errors.isEmpty() ? 6 : 3); // a failed close stores nothing
        for (int j = 0; j < cycles.size(); ++j)
            QVERIFY(d.Record.Ciclo[j + 1] == cycles[j]);
    }

    // A cycle ending at midnight keeps its end of the day and does not turn into an empty slot.
    void cycleEndingAtMidnight() {
        BoardConfig record = goalBoard();
        // End 1.0 is the end of the day the comment above speaks of. It shows as 00:00, like the
        // start 0.0, but must be stored back as 1.0.
        record.Ciclo[1] = Cycle{0.0, 1.0, true, true};
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0), QStringList{u"00:00 (ini)"_s});
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 1), QStringList{u"00:00 (fin)"_s});
        QVERIFY(d.TryStore());
        QVERIFY(d.Record.Ciclo[1] == (Cycle{0.0, 1.0, true, true}));
    }

    void manualAndHourly_data() {
        QTest::addColumn<int>("show");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("storedMode");
        // Button ids in rgMetaShow: 0 fixed, 1 dynamic, 2 manual, as the row names use them.
        // MetaDinam stores the id.
        QTest::newRow("manual over per shift") << 2 << 0 << 0;
        // Manual forces mode 0 even with per hour chosen.
        QTest::newRow("manual over per hour") << 2 << 1 << 0;
        QTest::newRow("fixed per hour") << 0 << 1 << 1;
        QTest::newRow("dynamic per shift") << 1 << 0 << 0;
    }
    // "Manual" stores mode 0; an hourly set keeps its cycles, however often the dialog closes.
    void manualAndHourly() {
        QFETCH(int, show);
        QFETCH(int, mode);
        QFETCH(int, storedMode);
        BoardConfig record = goalBoard();
        record.MetaMode = 1;
        record.Ciclo[1] = cycle(6, 0, true, 14, 0, true);
        record.Ciclo[2] = cycle(14, 30, true, 22, 0, true);
        // The per-shift cycles must survive both rounds even while an hourly mode hides the
        // editor.
        const auto cycles = record.Ciclo;
        for (int round = 0; round < 2; ++round) {
            BoardConfigDialog d;
            d.Record = record;
            hook(d);
            d.show();
            Child<QButtonGroup>(d, "rgMetaShow")->button(show)->click();
            Child<QButtonGroup>(d, "rgMetaMode")->button(mode)->click();
            QVERIFY(d.TryStore());
            record = d.Record; // closed, and opened again on what it stored
        }
        QCOMPARE(record.MetaDinam, show);
        QCOMPARE(record.MetaMode, storedMode);
        QVERIFY(record.Ciclo == cycles);
    }

    void goalThatDoesNotConvert() {
        BoardConfig record = goalBoard();
        record.MetaMode = 1;
        const BoardConfig before = record;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        // An empty goal cell does not convert to a number, so the close fails with one error.
        Child<QTableWidget>(d, "vleMetas")->item(3, 1)->setText(QString());
        Child<QSpinBox>(d, "seIncAct")->setValue(7);
        QVERIFY(!d.TryStore());
        QCOMPARE(m_errors.size(), 1);
        // The failed close stores nothing, including the IncAct changed alongside.
        QVERIFY(d.Record == before);
        Child<QTableWidget>(d, "vleMetas")->item(3, 1)->setText(u"40"_s);
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.Meta[3], 40);
        // Once the goal converts, the same close stores both edits.
        QCOMPARE(d.Record.IncAct, 7);
    }

    // A goal that does not convert keeps the operator on that set with every edit as it was:
    // the change to the other set is refused with the reason, nothing is thrown away.
    void goalThatDoesNotConvertKeepsTheSet() {
        BoardConfig record = goalBoard();
        record.MAs = 2, record.MANumCampos = 4;
        record.MADig[3] = u"4"_s, record.MADig[4] = u"4"_s;
        record.MetaSet[1].MetaMode = 0, record.MetaSet[1].Ciclo[1] = cycle(6, 0, true, 14, 0, true);
        record.MetaSet[2].MetaMode = 1;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        Child<QPushButton>(d, "btnCicloNvo")->click(); // a second cycle, still being edited
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->rowCount(), 2);
        Child<QTableWidget>(d, "vleMetas")->item(0, 1)->setText(u"x"_s);
        // Leaving the set runs the same conversion. The bad goal refuses the tab change with one
        // error and puts the bar back on the first set.
        Child<QTabBar>(d, "tcMetaActual")->setCurrentIndex(1);
        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(Child<QTabBar>(d, "tcMetaActual")->currentIndex(), 0);
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->rowCount(), 2);
        // The refused change keeps the unconfirmed second cycle and the bad text in place.
        QCOMPARE(Child<QTableWidget>(d, "vleMetas")->item(0, 1)->text(), u"x"_s);
        Child<QTableWidget>(d, "vleMetas")->item(0, 1)->setText(u"5"_s);
        Child<QTabBar>(d, "tcMetaActual")->setCurrentIndex(1);
        QCOMPARE(Child<QTabBar>(d, "tcMetaActual")->currentIndex(), 1);
        Child<QTabBar>(d, "tcMetaActual")->setCurrentIndex(0);
        // On return the first set still has the cycle added before the tab change. The error count
        // shows no new error.
        QCOMPARE(Child<QTableWidget>(d, "vleMACiclos")->rowCount(), 2); // the edits went with the set
        QCOMPARE(m_errors.size(), 1);
    }

    // Two goal sets: tabs, the fields of each set, and cycles carried across a tab change.
    void twoGoalSets() {
        BoardConfig record = goalBoard();
        BoardConfig& c = record;
        c.MAs = 2, c.MANumCampos = 4;
        c.MANom[1] = u"META 1"_s, c.MANom[2] = u"ACTUAL 1"_s, c.MANom[3] = u"META 2"_s,
        c.MANom[4] = u"ACTUAL 2"_s;
        c.MADig[3] = u"5"_s, c.MADig[4] = u"5"_s;
        c.MetaSet[1].MetaMode = 0, c.MetaSet[1].Ambar = 70, c.MetaSet[1].Verde = 90;
        c.MetaSet[1].Ciclo[1] = cycle(6, 0, true, 14, 0, true);
        c.MetaSet[2].MetaMode = 1, c.MetaSet[2].Ambar = 50, c.MetaSet[2].Verde = 85,
        c.MetaSet[2].PorSenal = true;
        c.MetaSet[2].Meta[5] = 33;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(Child<QTabBar>(d, "tcMetaActual")->count(), 2);
        // Tabs are named Meta-Actual plus the set number.
        QCOMPARE(Child<QTabBar>(d, "tcMetaActual")->tabText(1), u"Meta-Actual 2"_s);
        // The fields page shows only the current set's pair: names 1 and 2 for set 1, 3 and 4 for
        // set 2.
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACampos"), 0), (QStringList{u"META 1"_s, u"ACTUAL 1"_s}));
        QCOMPARE(Child<QSpinBox>(d, "seAmbar")->value(), 70);
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0), QStringList{u"06:00 (ini)"_s});
        Child<QPushButton>(d, "btnCicloNvo")->click(); // not confirmed with "Actualizar"

        Child<QTabBar>(d, "tcMetaActual")->setCurrentIndex(1);
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACampos"), 0), (QStringList{u"META 2"_s, u"ACTUAL 2"_s}));
        QCOMPARE(
            qobject_cast<QComboBox*>(Child<QTableWidget>(d, "vleMACampos")->cellWidget(0, 1))->currentText(),
            u"5"_s);
        QCOMPARE(Child<QSpinBox>(d, "seAmbar")->value(), 50);
        QCOMPARE(Child<QSpinBox>(d, "seVerde")->value(), 85);
        QVERIFY(Child<QCheckBox>(d, "cbxActualPorSenal")->isChecked());
        QCOMPARE(Child<QButtonGroup>(d, "rgMetaMode")->checkedId(), 1);
        QVERIFY(Child<QWidget>(d, "Panel3")->isHidden());
        QCOMPARE(Child<QTableWidget>(d, "vleMetas")->item(5, 1)->text(), u"33"_s);
        Child<QSpinBox>(d, "seVerde")->setValue(88);
        // The spin box writes into the current set at once, and the other set keeps its value.
        QCOMPARE(d.Record.MetaSet[2].Verde, 88);
        QCOMPARE(d.Record.MetaSet[1].Verde, 90);

        Child<QTabBar>(d, "tcMetaActual")->setCurrentIndex(0);
        // The unconfirmed 06:00 cycle added before the tab change came back with set 1.
        QCOMPARE(column(Child<QTableWidget>(d, "vleMACiclos"), 0),
                 (QStringList{u"06:00 (ini)"_s, u"06:00"_s}));
        Child<QTableWidget>(d, "vleMACiclos")->setCurrentCell(1, 0);
        Child<QPushButton>(d, "btnCicloElim")->click();
        Child<QTableWidget>(d, "vleMACampos")->item(0, 0)->setText(u"OBJETIVO"_s);
        QVERIFY(d.TryStore());
        record = d.Record; // c is the stored record
        const BoardConfig& s = d.Record;
        QVERIFY(s.MetaSet[1].Ciclo[1] == cycle(6, 0, true, 14, 0, true));
        QVERIFY(s.MetaSet[1].Ciclo[2].isEmpty());
        QCOMPARE(s.MetaSet[2].Verde, 88);
        QCOMPARE(s.MetaSet[2].Meta[5], 33);
        QCOMPARE(s.MANom[1], u"OBJETIVO"_s);
        QCOMPARE(s.MANom[3], u"META 2"_s);
        // 8 is the longest field name. OBJETIVO, ACTUAL 1 and ACTUAL 2 each have eight characters.
        QCOMPARE(s.MANumTitMaxWidth, 8);
        // 5 is the largest digit count, from set 2.
        QCOMPARE(s.MANumMaxWidth, 5);
        // The store empties the tab bar.
        QCOMPARE(Child<QTabBar>(d, "tcMetaActual")->count(), 0); // rebuilt at the next opening
    }

    void automaticReading_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("minutes");
        // Intervals under a minute show in seconds: 30000 ms is 30.
        QTest::newRow("seconds") << 30000 << 30 << false;
        // Whole minutes show in minutes: 300000 ms is 5 and 60000 ms is 1.
        QTest::newRow("minutes") << 300000 << 5 << true;
        QTest::newRow("one minute") << 60000 << 1 << true;
    }
    void automaticReading() {
        QFETCH(int, ms);
        QFETCH(int, shown);
        QFETCH(bool, minutes);
        BoardConfig record = goalBoard();
        record.MATmrAutoRd = ms;
        record.MAUsrFile = u"/data/linea.txt"_s;
        record.MAHoraIni = hm(7, 15);
        record.MAFechaIni = DateTimeText::fromDate(QDate(2026, 3, 2));
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(Child<QSpinBox>(d, "seMAMinutos")->value(), shown);
        QCOMPARE(Child<QRadioButton>(d, "rbMAMin")->isChecked(), minutes);
        // Until automatic reading is on, its timing controls are disabled. The file field stays
        // usable.
        QVERIFY(!Child<QSpinBox>(d, "seMAMinutos")->isEnabled() &&
                !Child<QTimeEdit>(d, "dtpMAHora")->isEnabled() &&
                Child<QLineEdit>(d, "fneMAFile")->isEnabled());
        Child<QCheckBox>(d, "cbMAAutoRead")->setChecked(true);
        QVERIFY(Child<QSpinBox>(d, "seMAMinutos")->isEnabled() &&
                Child<QDateEdit>(d, "dtpMAFecha")->isEnabled());
        // The seconds given here are dropped: 08:20:45 is stored as 08:20.
        Child<QTimeEdit>(d, "dtpMAHora")->setTime(QTime(8, 20, 45));
        QVERIFY(d.TryStore());
        const BoardConfig& c = d.Record;
        QCOMPARE(c.MAAutoRead, 1);
        QCOMPARE(c.MATmrAutoRd, ms);
        QCOMPARE(c.MAUsrFile, u"/data/linea.txt"_s);
        QCOMPARE(DateTimeText::timePart(c.MAHoraIni), QTime(8, 20)); // whole minutes
        QCOMPARE(DateTimeText::datePart(c.MAFechaIni), QDate(2026, 3, 2));
    }
};

QTEST_MAIN(TestConfigMetaActual)
#include "tst_configmetaactual.moc"
