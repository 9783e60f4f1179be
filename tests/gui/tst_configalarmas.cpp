// The clock pages of the board configuration: the alarm editor in both alarm styles, the
// multi-region zones and addresses, and the alarm tone test.
#include "Prompts.h"
#include "TableColumn.h"
#include "Widgets.h"
#include "core/Clock.h"
#include "core/config/ClockLists.h"
#include "core/config/DateTimeText.h"
#include "gui/app/ErrorDisplay.h"
#include "gui/dialogs/AlarmTone.h"
#include "gui/dialogs/BoardConfigDialog.h"
#include "gui/dialogs/config/AlarmsPage.h"
#include "gui/dialogs/config/RegionsPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a clock record with the given alarm style in ElemER and entries 1 to alarms filled; entry
// i rings at (6+i):30 with Dias 0x1F, Tiempo 10+i and Mode i%5+1, so entry 2 reads 08:30, D=12,
// T=3. Alarma is indexed from 1, and with alarms 0 every entry keeps its default. The board itself
// has Tiempo 10 and Mode 1.
BoardConfig alarmClock(int elemER, int alarms) {
    BoardConfig c;
    c.Nombre = u"Reloj.qvb"_s;
    c.Elem = elReloj, c.ElemER = elemER;
    c.Interfase = 1, c.ipa = u"10.0.0.7"_s, c.ippuerto = 10001, c.iptout = 1000;
    c.RljAddr = 1, c.Tiempohora = 5, c.Tiempo = 10, c.Mode = 1;
    for (int i = 1; i <= alarms; ++i) {
        Alarm& a = c.Alarma[i];
        a.Nom = u"Alarma %1"_s.arg(i);
        a.Alrm = DateTimeText::fromTime(QTime(6 + i, 30));
        a.Dias = 0x1F, a.Tiempo = 10 + i, a.Mode = i % 5 + 1;
    }
    return c;
}

// Sets the day menu so that exactly the actions whose text is listed are checked and the rest are
// cleared; an empty list clears every day.
void tickDays(BoardConfigDialog& d, const QStringList& days) {
    for (QAction* a : Child<QToolButton>(d, "cbAlrmDias")->menu()->actions())
        a->setChecked(days.contains(a->text()));
}
} // namespace

class TestConfigAlarmas : public QObject {
    Q_OBJECT
    QStringList m_info, m_errors;

    // Pins the shared clock to a fixed moment at 07:45:12, so every new alarm the dialog creates
    // starts at 07:45, as the new-alarm rows below expect.
    void hook(BoardConfigDialog&) { // the dialog reads the one clock
        Clock::SetForTests([] { return QDateTime(QDate(2026, 12, 13), QTime(7, 45, 12)); });
    }

private slots:
    void cleanup() { Clock::SetForTests({}); } // the system clock for the next test
    // Each test starts with empty message lists. Error displays are captured into m_errors and
    // prompts into m_info. The prompt handler returns true, so any question asked during a test is
    // answered yes.
    void init() {
        m_info.clear(), m_errors.clear();
        ErrorDisplay::SetHandlerForTests([this](const QString& m) { m_errors << m; });
        Prompter::SetHandlerForTests([this](Prompter::Kind, const QString& m) {
            m_info << m;
            return true;
        });
    }

    // Starting with no alarms, each press of "new" adds a row and writes its entry at once. The
    // time comes from the pinned clock, the days are Lu to Vi (0x1F), and the duration and mode
    // are 20 and 1. Past kMaxAlarmas a press only shows the info message.
    void newAlarmsUpToTheMaximum() {
        BoardConfig record = alarmClock(erAlarmasNw, 0);
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->rowCount(), 0);
        Child<QToolButton>(d, "tbAlrmNva")->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleAlarmas"), 0), QStringList{u"Alarma 1"_s});
        // New-style rows read time, days text, D= duration and T= mode.
        QCOMPARE(column(Child<QTableWidget>(d, "vleAlarmas"), 1),
                 QStringList{u"07:45 Lu,Ma,Mi,Ju,Vi D=20 T=1"_s});
        const Alarm& a = d.Record.Alarma[1];
        QCOMPARE(a.Dias, uint8_t(0x1F));
        QCOMPARE(a.Tiempo, 20);
        QCOMPARE(a.Mode, 1);
        for (int i = 2; i <= kMaxAlarmas; ++i)
            Child<QToolButton>(d, "tbAlrmNva")->click();
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->rowCount(), kMaxAlarmas);
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->item(29, 0)->text(), u"Alarma 30"_s);
        QVERIFY(m_info.isEmpty());
        // One press past the maximum leaves the row count as it was and shows exactly one message.
        Child<QToolButton>(d, "tbAlrmNva")->click();
        QCOMPARE(m_info, QStringList{u"Ha llegado al maximo de alarmas"_s});
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->rowCount(), kMaxAlarmas);
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.Alarma[30].Nom, u"Alarma 30"_s);
    }

    // New-style alarms: the editor writes the entry at once; no day at all is an empty day text.
    void editNewStyle() {
        BoardConfig record = alarmClock(erAlarmasNw, 5);
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        // Row 1 shows entry 2 as alarmClock filled it: 08:30, D=12 (10+2), T=3 (2%5+1).
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->item(1, 1)->text(),
                 u"08:30 Lu,Ma,Mi,Ju,Vi D=12 T=3"_s);
        // The edit group stays hidden until "Modificar" opens it.
        QVERIFY(Child<QGroupBox>(d, "gbAlarmas")->isHidden());
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(1, 0);
        Child<QToolButton>(d, "tbAlrmModif")->click();
        QVERIFY(!Child<QGroupBox>(d, "gbAlarmas")->isHidden());
        // While editing, accepting the dialog, choosing another row and adding an alarm are all
        // blocked.
        QVERIFY(!Child<QPushButton>(d, "bAceptar")->isEnabled() &&
                !Child<QTableWidget>(d, "vleAlarmas")->isEnabled() &&
                !Child<QToolButton>(d, "tbAlrmNva")->isEnabled());
        QCOMPARE(Child<QLineEdit>(d, "edtAlrmNombre")->text(), u"Alarma 2"_s);
        QCOMPARE(Child<QTimeEdit>(d, "tmedtAlrmHora")->time(), QTime(8, 30));
        QCOMPARE(Child<AlarmsPage>(d, "tsAlarmas")->AlarmDaysText(), u"Lu,Ma,Mi,Ju,Vi"_s);
        QCOMPARE(Child<QToolButton>(d, "cbAlrmDias")->text(), u"Lu,Ma,Mi,Ju,Vi"_s);
        QCOMPARE(Child<QSpinBox>(d, "seAlrmSeg")->value(), 12);
        QCOMPARE(Child<QSpinBox>(d, "seAlrmMode")->value(), 3);

        Child<QLineEdit>(d, "edtAlrmNombre")->setText(u"Comida"_s);
        Child<QTimeEdit>(d, "tmedtAlrmHora")->setTime(QTime(6, 15));
        // Clearing every day leaves an empty days text, so the row below carries two spaces
        // between the time and D=.
        tickDays(d, {});
        Child<QSpinBox>(d, "seAlrmSeg")->setValue(30);
        Child<QSpinBox>(d, "seAlrmMode")->setValue(4);
        Child<QPushButton>(d, "btnAlrmActualiza")->click();
        QVERIFY(Child<QGroupBox>(d, "gbAlarmas")->isHidden() &&
                Child<QPushButton>(d, "bAceptar")->isEnabled() &&
                Child<QTableWidget>(d, "vleAlarmas")->isEnabled());
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->item(1, 0)->text(), u"Comida"_s);
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->item(1, 1)->text(), u"06:15  D=30 T=4"_s);
        QVERIFY(d.TryStore());
        const Alarm& a = d.Record.Alarma[2];
        QCOMPARE(a.Nom, u"Comida"_s);
        QCOMPARE(DateTimeText::timePart(a.Alrm), QTime(6, 15));
        QCOMPARE(a.Dias, uint8_t(0));
        QCOMPARE(a.Tiempo, 30);
        QCOMPARE(a.Mode, 4);
        // The neighbouring entry is compared against a freshly built record to show that the edit
        // touched only entry 2.
        QVERIFY(d.Record.Alarma[3] == alarmClock(erAlarmasNw, 5).Alarma[3]);
    }

    // Closing during an edit is allowed and drops it; the next opening starts outside editing.
    void closeWhileEditing() {
        BoardConfig record = alarmClock(erAlarmasNw, 2);
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(0, 0);
        Child<QToolButton>(d, "tbAlrmModif")->click();
        Child<QLineEdit>(d, "edtAlrmNombre")->setText(u"Sin guardar"_s);
        // Accept is disabled during the edit, yet TryStore still succeeds; the record keeps the
        // old name, so the unfinished edit is dropped.
        QVERIFY(!Child<QPushButton>(d, "bAceptar")->isEnabled());
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.Alarma[1].Nom, u"Alarma 1"_s);
        d.hide();
        // ElemER 0 gives a clock with no alarm style; reopening must not carry the editing state
        // over.
        d.Record = alarmClock(0, 0); // a clock without alarms
        d.show();
        QVERIFY(Child<QPushButton>(d, "bAceptar")->isEnabled());
        QVERIFY(Child<QGroupBox>(d, "gbAlarmas")->isHidden());
    }

    // Deleting closes the table up: later alarms move one entry up, the last one is cleared.
    void deleteClosesUp() {
        // A const copy of the record is kept so that entries can be compared after the shift.
        const BoardConfig before = alarmClock(erAlarmasNw, 5);
        BoardConfig record = before;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(1, 0);
        // Deleting row 1 removes entry 2. Entries 3 to 5 move up to 2 to 4, and entry 5 is
        // cleared, both its data and its name.
        Child<QToolButton>(d, "tbAlrmBorra")->click();
        QCOMPARE(column(Child<QTableWidget>(d, "vleAlarmas"), 0),
                 (QStringList{u"Alarma 1"_s, u"Alarma 3"_s, u"Alarma 4"_s, u"Alarma 5"_s}));
        const BoardConfig& c = d.Record;
        QVERIFY(c.Alarma[1] == before.Alarma[1]);
        QVERIFY(c.Alarma[2] == before.Alarma[3]);
        QVERIFY(c.Alarma[3] == before.Alarma[4]);
        QVERIFY(c.Alarma[4] == before.Alarma[5]);
        QVERIFY(c.Alarma[5].isEmpty() && c.Alarma[5].Nom.isEmpty());
        // The row after the deleted one now edits the entry it moved to.
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(1, 0);
        // After the shift, row 1 maps to entry 2, so "Actualiza" writes Mode 5 there.
        Child<QToolButton>(d, "tbAlrmModif")->click();
        QCOMPARE(Child<QLineEdit>(d, "edtAlrmNombre")->text(), u"Alarma 3"_s);
        Child<QSpinBox>(d, "seAlrmMode")->setValue(5);
        Child<QPushButton>(d, "btnAlrmActualiza")->click();
        QCOMPARE(d.Record.Alarma[2].Mode, 5);
        // Deleting the last one clears it.
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(3, 0);
        // Four rows remain, so row 3 is the last; deleting it clears entry 4 and leaves 3 rows.
        Child<QToolButton>(d, "tbAlrmBorra")->click();
        QVERIFY(d.Record.Alarma[4].isEmpty());
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->rowCount(), 3);
    }

    // Alarms with one duration for all: the rows hold the edits, the close writes them back.
    // A Mode without a button of its own survives a plain open and close, also after a board
    // whose Mode has one was shown in the same dialog.
    void modeWithoutAButtonIsKept() {
        BoardConfigDialog d;
        hook(d);
        // Mode 1 has a button of its own, so storing reads it back from the checked button.
        d.Record = alarmClock(erAlarmas, 1); // Mode 1: its button is checked
        d.show();
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.Mode, 1);
        d.hide();
        BoardConfig three = alarmClock(erAlarmas, 1);
        // Per the test's note, Mode 3 has no button. After the Mode 1 board was shown in the same
        // dialog, a plain open and store must still return 3 rather than the button left checked.
        three.Mode = 3;
        d.Record = three;
        d.show();
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.Mode, 3);
    }

    void oldStyle() {
        BoardConfig record = alarmClock(erAlarmas, 3);
        record.Mode = 0;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        // In the old style, rows show only the time and the days, because duration and mode belong
        // to the board and not to each alarm.
        QCOMPARE(
            column(Child<QTableWidget>(d, "vleAlarmas"), 1),
            (QStringList{u"07:30 Lu,Ma,Mi,Ju,Vi"_s, u"08:30 Lu,Ma,Mi,Ju,Vi"_s, u"09:30 Lu,Ma,Mi,Ju,Vi"_s}));
        // The shared duration spin box shows the board's Tiempo (10), and button id 0 matches Mode
        // 0.
        QCOMPARE(Child<QSpinBox>(d, "seAlrmSeg")->value(), 10);
        QCOMPARE(Child<QButtonGroup>(d, "rgTipoOutput")->checkedId(), 0);
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(0, 0);
        Child<QToolButton>(d, "tbAlrmModif")->click();
        Child<QLineEdit>(d, "edtAlrmNombre")->setText(u"Entrada"_s);
        Child<QTimeEdit>(d, "tmedtAlrmHora")->setTime(QTime(8, 0));
        tickDays(d, {u"Sa"_s, u"Do"_s});
        Child<QPushButton>(d, "btnAlrmActualiza")->click();
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->item(0, 1)->text(), u"08:00 Sa,Do"_s);
        // Old style keeps edits in the table rows; the record is written only by TryStore.
        QCOMPARE(d.Record.Alarma[1].Nom, u"Alarma 1"_s); // not yet
        // Modifying again shows the row as it now reads.
        Child<QToolButton>(d, "tbAlrmModif")->click();
        QCOMPARE(Child<QLineEdit>(d, "edtAlrmNombre")->text(), u"Entrada"_s);
        QCOMPARE(Child<AlarmsPage>(d, "tsAlarmas")->AlarmDaysText(), u"Sa,Do"_s);
        Child<QPushButton>(d, "btnAlrmActualiza")->click();
        // Row 1 holds the second alarm (08:30). Deleting it moves the 09:30 alarm up to entry 2.
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(1, 0);
        Child<QToolButton>(d, "tbAlrmBorra")->click();
        // The new row is named after the count it reaches, so with two rows left it is "Alarma 3",
        // the same name as the moved entry 2. It rings at the pinned 07:45 on Lu to Vi.
        Child<QToolButton>(d, "tbAlrmNva")
            ->click(); // a new row reads like a new-style one; its days are still found
        Child<QSpinBox>(d, "seAlrmSeg")->setValue(25);
        // Button 1 sets the board Mode to 1, replacing the 0 the record began with.
        Child<QButtonGroup>(d, "rgTipoOutput")->button(1)->click();
        QVERIFY(d.TryStore());
        const BoardConfig& c = d.Record;
        QCOMPARE(c.Tiempo, 25);
        QCOMPARE(c.Mode, 1);
        QCOMPARE(c.Alarma[1].Nom, u"Entrada"_s);
        QCOMPARE(DateTimeText::timePart(c.Alarma[1].Alrm), QTime(8, 0));
        // Sa and Do give the bit mask 0x60, while Lu to Vi give 0x1F.
        QCOMPARE(c.Alarma[1].Dias, uint8_t(0x60));
        QCOMPARE(c.Alarma[2].Nom, u"Alarma 3"_s);
        QCOMPARE(DateTimeText::timePart(c.Alarma[2].Alrm), QTime(9, 30));
        QCOMPARE(c.Alarma[3].Nom, u"Alarma 3"_s);
        QCOMPARE(DateTimeText::timePart(c.Alarma[3].Alrm), QTime(7, 45));
        QCOMPARE(c.Alarma[3].Dias, uint8_t(0x1F));
        QVERIFY(c.Alarma[4].isEmpty());
        // Storing empties the alarm table; it is built again from the record when the dialog is
        // next shown.
        QCOMPARE(Child<QTableWidget>(d, "vleAlarmas")->rowCount(), 0); // rebuilt at the next opening
    }

    // Old style: the duration is the board's, shared by every alarm; "Modificar" then
    // "Actualiza" on an alarm leaves it as it was.
    void oldStyleEditKeepsTheSharedDuration() {
        // The board duration of 20 differs from the alarm Tiempo values 11 and 12. That shows the
        // spin box keeps the board value both when editing opens and after "Actualiza".
        BoardConfig record = alarmClock(erAlarmas, 2);
        record.Tiempo = 20;
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QCOMPARE(Child<QSpinBox>(d, "seAlrmSeg")->value(), 20);
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(1, 0);
        Child<QToolButton>(d, "tbAlrmModif")->click();
        QCOMPARE(Child<QSpinBox>(d, "seAlrmSeg")->value(), 20);
        Child<QPushButton>(d, "btnAlrmActualiza")->click();
        QVERIFY(d.TryStore());
        QCOMPARE(d.Record.Tiempo, 20);
    }

    // With a multi-region clock the dialog shows the multi-region page. It lists MultiNumero zones
    // by name with a combo box of region texts, and derives one address per zone counting up from
    // RljAddr.
    void regions() {
        BoardConfig record = alarmClock(erMulti, 0);
        BoardConfig& c = record;
        c.RljAddr = 10, c.MultiNumero = 3;
        c.Zona[1] = {u"Monterrey"_s, u"(UTC-06:00) Monterrey"_s};
        c.Zona[2] = {u"Madrid"_s, u"(UTC+01:00) Madrid"_s};
        c.Zona[3] = {u"Planta Sur"_s,
                     u"(UTC-05:00) Bogota, Lima, Quito"_s}; // a name this system does not list
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QVERIFY(d.ShownPages().contains(u"Reloj Multiregion"_s));
        // While the page is shown, its zone list matches the system list from ListaZonasHorarias.
        QCOMPARE(Child<RegionsPage>(d, "tsRljMultiReg")->Zones(), ListaZonasHorarias());
        QCOMPARE(column(Child<QTableWidget>(d, "vleZonaHoraria"), 0),
                 (QStringList{u"Monterrey"_s, u"Madrid"_s, u"Planta Sur"_s}));
        auto zone = [&d](int row) {
            return qobject_cast<QComboBox*>(Child<QTableWidget>(d, "vleZonaHoraria")->cellWidget(row, 1));
        };
        QCOMPARE(zone(0)->currentText(), u"(UTC-06:00) Monterrey"_s);
        // Each row's combo box offers the whole zone list.
        QCOMPARE(zone(0)->count(), Child<RegionsPage>(d, "tsRljMultiReg")->Zones().size());
        // A region text that the system does not list is still shown as the current choice and is
        // stored unchanged below.
        QCOMPARE(zone(2)->currentText(), u"(UTC-05:00) Bogota, Lima, Quito"_s);
        QCOMPARE(Child<QSpinBox>(d, "seRljIniAdr")->value(), 10);
        // Addresses run consecutively from RljAddr 10: 10, 11, 12.
        QCOMPARE(column(Child<QTableWidget>(d, "vleRljAdr"), 1), (QStringList{u"10"_s, u"11"_s, u"12"_s}));

        // Changing the start address renumbers every row to 20, 21, 22 and keeps the zone names
        // beside them.
        Child<QSpinBox>(d, "seRljIniAdr")->setValue(20);
        QCOMPARE(column(Child<QTableWidget>(d, "vleRljAdr"), 0),
                 (QStringList{u"Monterrey"_s, u"Madrid"_s, u"Planta Sur"_s}));
        QCOMPARE(column(Child<QTableWidget>(d, "vleRljAdr"), 1), (QStringList{u"20"_s, u"21"_s, u"22"_s}));
        Child<QTableWidget>(d, "vleZonaHoraria")->item(1, 0)->setText(u"Tokio"_s);
        zone(1)->setCurrentText(u"(UTC+09:00) Tokyo"_s);
        QVERIFY(d.TryStore());
        // The stored record is copied back into the local record so that c, its alias, reads the
        // stored values.
        record = d.Record; // c is the stored record
        QCOMPARE(d.Record.RljAddr, 20);
        QCOMPARE(d.Record.Zona[2].N, u"Tokio"_s);
        QCOMPARE(d.Record.Zona[2].R, u"(UTC+09:00) Tokyo"_s);
        QCOMPARE(d.Record.Zona[3].R, u"(UTC-05:00) Bogota, Lima, Quito"_s);
        // Storing empties the page's zone list and its address table.
        QVERIFY(Child<RegionsPage>(d, "tsRljMultiReg")->Zones().isEmpty() &&
                Child<QTableWidget>(d, "vleRljAdr")->rowCount() == 0);
    }

    // The beep is a 1000 Hz tone: two zero crossings per period.
    void beepIs1000Hz() {
        // 100 ms at 16000 samples per second gives 1600 samples of 16 bits, so the buffer is 3200
        // bytes.
        const QByteArray pcm = AlarmTone::Beep(100, 16000);
        QCOMPARE(pcm.size(), 1600 * 2);
        const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
        int crossings = 0;
        // Counts sign changes between neighbouring samples. A 1000 Hz tone spans 100 periods in
        // 0.1 s, giving 200 crossings; the slack of 2 allows for the phase at each end.
        for (int i = 1; i < 1600; ++i)
            crossings += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
        QVERIFY2(qAbs(crossings - 200) <= 2, qPrintable(QString::number(crossings)));
    }

    // Play, then Escape: the tone stops with the dialog, and the next clock shown (old style)
    // finds "Actualiza" enabled and Play not pressed.
    void escapeWhilePlaying() {
        BoardConfigDialog d;
        d.Record = alarmClock(erAlarmasNw, 1);
        hook(d);
        d.show();
        // The window must be exposed before the Escape key press can reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(0, 0);
        Child<QToolButton>(d, "tbAlrmModif")->click();
        Child<QToolButton>(d, "sbPlayAlrm")->click();
        QVERIFY(Child<AlarmTone>(d, "Tone")->IsPlaying());
        // Escape closes the dialog while the tone plays, and the play button must come out
        // unchecked.
        QTest::keyClick(&d, Qt::Key_Escape);
        QTRY_VERIFY(!d.isVisible());
        QVERIFY(!Child<QToolButton>(d, "sbPlayAlrm")->isChecked());
        d.Record = alarmClock(erAlarmas, 1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // "Actualiza" is disabled while the tone plays, as toneTest checks. Here the next opening,
        // in the old style, must find it enabled again.
        QVERIFY(Child<QPushButton>(d, "btnAlrmActualiza")->isEnabled());
        QVERIFY(!Child<QToolButton>(d, "sbPlayAlrm")->isChecked());
        // The tone may finish its current sound after closing but must stop within 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(!Child<AlarmTone>(d, "Tone")->IsPlaying(), 3000);
    }

    // The tone test repeats its pattern until stopped, and the window keeps working meanwhile.
    void toneTest() {
        BoardConfig record = alarmClock(erAlarmasNw, 1);
        BoardConfigDialog d;
        d.Record = record;
        hook(d);
        d.show();
        QList<int> beeps;
        // Records the length in ms of every beep that the tone starts.
        Child<AlarmTone>(d, "Tone")->BeepStarted = [&beeps](int ms) { beeps << ms; };
        Child<QTableWidget>(d, "vleAlarmas")->setCurrentCell(0, 0);
        Child<QToolButton>(d, "tbAlrmModif")->click();
        // Mode 2 picks the pattern played by the test; the assertions below show it as rounds of
        // two 500 ms beeps.
        Child<QSpinBox>(d, "seAlrmMode")->setValue(2);
        Child<QToolButton>(d, "sbPlayAlrm")->click();
        QVERIFY(Child<QToolButton>(d, "sbPlayAlrm")->isChecked() &&
                !Child<QToolButton>(d, "sbStopAlrm")->isChecked());
        // "Actualiza" stays disabled for as long as the tone plays.
        QVERIFY(!Child<QPushButton>(d, "btnAlrmActualiza")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(beeps.size() >= 3, 5000); // into the second round
        QVERIFY(Child<AlarmTone>(d, "Tone")->IsPlaying());
        // Stop and play act as a pair: checking one unchecks the other.
        Child<QToolButton>(d, "sbStopAlrm")->click();
        QVERIFY(Child<QToolButton>(d, "sbStopAlrm")->isChecked() &&
                !Child<QToolButton>(d, "sbPlayAlrm")->isChecked());
        QVERIFY(Child<QPushButton>(d, "btnAlrmActualiza")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!Child<AlarmTone>(d, "Tone")->IsPlaying(),
                                 3000); // once the pattern under way is complete
        // Stopping lets the round under way finish, so only whole rounds of two beeps are counted
        // and the total is even.
        QVERIFY(beeps.size() % 2 == 0);
        QVERIFY(std::all_of(beeps.begin(), beeps.end(), [](int ms) { return ms == 500; }));
    }
};

// Creates the application and runs each private slot, with init and cleanup around every test. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConfigAlarmas)
#include "tst_configalarmas.moc"
