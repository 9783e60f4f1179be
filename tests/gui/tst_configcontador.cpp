// The counter dialog with a fixed clock: the count and the moment of the last accident move
// each other; the secondary counters, the notes, the store; and the board window's cycle.
#include "Widgets.h"
#include "core/Clock.h"
#include "core/config/BoardFile.h"
#include "core/config/DateTimeText.h"
#include "gui/board/BoardWindow.h"
#include "gui/dialogs/CounterDialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {
// The fixed moment every test reads through Clock: 2026-05-10 at 09:00:30. The dialog works in
// whole minutes, so a moment taken from it shows as 09:00 (see futureDateClosedUp).
const QDateTime kNow(QDate(2026, 5, 10), QTime(9, 0, 30));

// A counter board whose count is 12 days plus 03:15, with a previous record of 40 shown and hours
// and minutes counted. Against kNow this puts the last accident at 2026-05-10 09:00 minus 12 days
// and 3:15, which is 2026-04-28 05:45, as the first test checks.
BoardConfig counterBoard() {
    BoardConfig c;
    c.Elem = elCont, c.MultiDSA = 1;
    c.Valor = 12, c.Ant = 40, c.HayAnt = true, c.ContHrsMin = true;
    c.HrsMin = DateTimeText::fromTime(QTime(3, 15));
    c.ContTxt = u"Dias sin accidentes"_s;
    return c;
}
} // namespace

// Each test assigns Record and installs the clock before show. The values checked right after show
// are derived there from both, so neither may come later.
class TestConfigContador : public QObject {
    Q_OBJECT

    static void fixedClock(CounterDialog&) {
        // Every reader of Clock gets kNow from here on, not just this dialog, until cleanup clears
        // the function.
        Clock::SetForTests([] { return kNow; });
    }

private slots:
    // QtTest calls this after every test function, also after a failed one, so a fixed clock from
    // one test never reaches the next.
    void cleanup() { Clock::SetForTests({}); } // the system clock for the next test
    // Opening derives the moment from the count, then the count from the moment: both agree.
    void opensWithTheMomentOfTheCount() {
        BoardConfig record = counterBoard();
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        // 12 days back from 2026-05-10 gives 2026-04-28.
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), QDate(2026, 4, 28));
        QCOMPARE(Child<QTimeEdit>(d, "tpkHoraUltimo")->time(), QTime(5, 45)); // 09:00 minus 03:15
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 12);
        QCOMPARE(Child<QTimeEdit>(d, "tpkHrsMin")->time(), QTime(3, 15));
        // The zero warning stays hidden because the count is not zero.
        QVERIFY(Child<QLabel>(d, "lblAdvertencia")->isHidden());
        // The date editor accepts one day past today. A date chosen there is pulled back to now
        // when the calendar closes (futureDateClosedUp).
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->maximumDate(), QDate(2026, 5, 11));
    }

    void countAndMoment_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("days");
        QTest::addColumn<QTime>("hoursMinutes");
        QTest::newRow("yesterday, same time of day") << QDate(2026, 5, 9) << QTime(9, 0) << 1 << QTime(0, 0);
        // From 2026-05-09 18:20 to 2026-05-10 09:00 is 14:40, less than a day, so the count is 0
        // and the warning shows.
        QTest::newRow("yesterday evening") << QDate(2026, 5, 9) << QTime(18, 20) << 0 << QTime(14, 40);
        // From 2026-04-10 07:59 to 2026-05-10 09:00 is 30 days and 1:01.
        QTest::newRow("a month ago, early") << QDate(2026, 4, 10) << QTime(7, 59) << 30 << QTime(1, 1);
    }
    void countAndMoment() {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, days);
        QFETCH(QTime, hoursMinutes);
        BoardConfig record = counterBoard();
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        // The time goes in first, so the date change below is worked out against the new time of
        // day. The checks read the state after both edits.
        Child<QTimeEdit>(d, "tpkHoraUltimo")->setTime(time);
        Child<QDateEdit>(d, "dpkFechaUltimo")->setDate(date);
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), days);
        QCOMPARE(Child<QTimeEdit>(d, "tpkHrsMin")->time(), hoursMinutes);
        // Writing the count did not move the moment again.
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), date);
        QCOMPARE(Child<QTimeEdit>(d, "tpkHoraUltimo")->time(), time);
        // The warning label is visible exactly when the derived count is zero.
        QCOMPARE(Child<QLabel>(d, "lblAdvertencia")->isHidden(), days != 0);
    }

    void countMovesTheMoment() {
        BoardConfig record = counterBoard();
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        // A zero count moves the moment into today, so the zero warning appears.
        Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(0);
        QVERIFY(!Child<QLabel>(d, "lblAdvertencia")->isHidden());
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), kNow.date());
        Child<QTimeEdit>(d, "tpkHrsMin")
            ->setTime(QTime(15, 0)); // 09:00 minus 15:00 wraps to 18:00 of the day before
        QCOMPARE(Child<QTimeEdit>(d, "tpkHoraUltimo")->time(), QTime(18, 0));
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), kNow.date().addDays(-1));
        // Moving the moment through the hours field must not change the day count it came from.
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 0);
        Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(2); // and the days from there
        // Two days before yesterday's 18:00 falls on 2026-05-07, three days before kNow. The time
        // of day stays the same.
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), kNow.date().addDays(-3));
        QCOMPARE(Child<QTimeEdit>(d, "tpkHoraUltimo")->time(), QTime(18, 0));
    }

    // Opened and closed without an edit, the count and its moment stay as they were, also with
    // hours and minutes later than the time of day, and in a zone whose clocks change between
    // the last accident and now (days and minutes are whole parts of the wall-clock distance).
    void openAndCloseKeepsTheCount_data() {
        // The time zone name goes into TZ. Each row runs the dialog as if the machine were set to
        // that zone.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        QTest::addColumn<QTime>("hoursMinutes");
        QTest::newRow("hours later than now") << QByteArray("UTC") << kNow << 12 << QTime(15, 0);
        QTest::newRow("hours earlier than now") << QByteArray("UTC") << kNow << 12 << QTime(3, 15);
        QTest::newRow("none yet") << QByteArray("UTC") << kNow << 0 << QTime(0, 0);
        QTest::newRow("just before midnight") << QByteArray("UTC") << kNow << 5 << QTime(23, 59);
        const QByteArray madrid("Europe/Madrid");
        // The last accident, 100 days and 23:30 before 2026-05-10 09:00, falls in January, so the
        // March clock change lies between it and now.
        QTest::newRow("spring change between") << madrid << kNow << 100 << QTime(23, 30);
        // Sixty days before 2026-05-10 is in March, before the change on 2026-03-29.
        QTest::newRow("spring change between, none") << madrid << kNow << 60 << QTime(0, 0);
        QTest::newRow("hours back over the spring change")
            << madrid << QDateTime(QDate(2026, 3, 29), QTime(12, 0)) << 0 << QTime(11, 30);
        QTest::newRow("autumn change between")
            << madrid << QDateTime(QDate(2026, 10, 27), QTime(8, 0)) << 3 << QTime(20, 45);
        QTest::newRow("hours back over the autumn change")
            << madrid << QDateTime(QDate(2026, 10, 25), QTime(12, 0)) << 0 << QTime(11, 0);
    }
    void openAndCloseKeepsTheCount() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        QFETCH(QTime, hoursMinutes);
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", zone);
        // tzset makes the C library reread TZ, so local times in this process follow the row's
        // zone.
        tzset();
        // The guard puts the previous TZ back and rereads it when the test leaves, also on a
        // failed check, so later tests run in the machine's zone.
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", oldZone);
            tzset();
        });
        // The clock as the program reads it: a local time of that zone.
        const QDateTime localNow(now.date(), now.time(), Qt::LocalTime);
        BoardConfig record = counterBoard();
        // The row's count and hours replace those of counterBoard. The previous record and the
        // rest stay.
        record.Valor = days;
        record.HrsMin = DateTimeText::fromTime(hoursMinutes);
        for (int round = 1; round <= 3; ++round) { // each open and close gives back what it was shown
            CounterDialog d;
            d.Record = record;
            Clock::SetForTests([localNow] { return localNow; });
            d.show();
            // The click below needs the window exposed first, or it may not reach the button.
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QTest::mouseClick(Child<QPushButton>(d, "btnCerrar"),
                              Qt::LeftButton); // "Cerrar" stores (Escape too: tst_dialogclose)
            QVERIFY(!d.isVisible());
            QCOMPARE(d.Record.Valor, days);
            QCOMPARE(DateTimeText::timePart(d.Record.HrsMin), hoursMinutes);
            // The next round opens on what this one stored. Any drift of a minute or a day would
            // build up over the three rounds and fail the comparison.
            record = d.Record;
        }
    }

    void futureDateClosedUp() {
        BoardConfig record = counterBoard();
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        // Tomorrow is within the editor's range (maximumDate), so the date is taken as given.
        Child<QDateEdit>(d, "dpkFechaUltimo")->setDate(QDate(2026, 5, 11));
        // This is the handler that runs when the calendar closes, called directly. It puts now in
        // place of the future date.
        d.dpkFechaUltimoCloseUp();
        QCOMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), kNow.date());
        QCOMPARE(Child<QTimeEdit>(d, "tpkHoraUltimo")->time(), QTime(9, 0));
        // With the moment at now, the count is 0 days and 0:00.
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 0);
        QCOMPARE(Child<QTimeEdit>(d, "tpkHrsMin")->time(), QTime(0, 0));
    }

    // A future date picked with Enter in the calendar is replaced by now, as with a click.
    void futureDatePickedWithEnter() {
        BoardConfig record = counterBoard();
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        QCalendarWidget* calendar = Child<QDateEdit>(d, "dpkFechaUltimo")->calendarWidget();
        calendar->setSelectedDate(kNow.date().addDays(1));
        // The calendar's day grid is its QTableView, and Enter on it picks the selected day.
        auto* view = calendar->findChild<QTableView*>();
        QVERIFY(view);
        QTest::keyClick(view, Qt::Key_Return);
        // QTRY_COMPARE polls, since the picked date can reach the editor through the event loop
        // rather than at once.
        QTRY_COMPARE(Child<QDateEdit>(d, "dpkFechaUltimo")->date(), kNow.date());
        QCOMPARE(Child<QTimeEdit>(d, "tpkHoraUltimo")->time(), QTime(9, 0));
        QCOMPARE(Child<QSpinBox>(d, "seDiasSinAccidentes")->value(), 0);
    }

    void secondaryCounters_data() {
        // Holds the ElemES bit flags that switch on the first and second secondary counters.
        QTest::addColumn<int>("elemES");
        QTest::addColumn<bool>("pages");
        QTest::addColumn<bool>("second");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("one") << int(esContSec1) << true << false;
        QTest::newRow("two") << int(esContSec1 | esContSec2) << true << true;
    }
    void secondaryCounters() {
        QFETCH(int, elemES);
        QFETCH(bool, pages);
        QFETCH(bool, second);
        BoardConfig record = counterBoard();
        // Only the secondary-counter bits are set from the row. The other fields stay those of
        // counterBoard.
        record.ElemES = uint8_t(elemES);
        record.ValorContSec1 = 3, record.ValorContSec2 = 4;
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        // The page control shows when at least one secondary counter is on.
        QCOMPARE(!Child<QTabWidget>(d, "pcContSec")->isHidden(), pages);
        QCOMPARE(Child<QTabWidget>(d, "pcContSec")->isTabVisible(1), second);
        // With one counter the second page is hidden and its sheet disabled. Its spin box still
        // takes a value, as the next step uses.
        QCOMPARE(Child<QWidget>(d, "tsContSec2")->isEnabled(), second);
        QVERIFY(Child<QLabel>(d, "mAdvContSec")->isHidden());
        Child<QSpinBox>(d, "seCont2")
            ->setValue(0); // either counter at zero warns, even the hidden second one
        // The warning shows in both the one- and two-counter rows, so even the hidden second
        // counter at zero warns. It stays hidden when no secondary counter is on.
        QCOMPARE(!Child<QLabel>(d, "mAdvContSec")->isHidden(), pages);
        if (pages)
            QCOMPARE(
                Child<QLabel>(d, "mAdvContSec")->text(),
                u"Advertencia: El contador secundario esta en CERO,\nesto pondra en cero tambien al contador principal"_s);
    }

    void notesAndRules() {
        BoardConfig record = counterBoard();
        // Hours and minutes off and no previous record, so the timed-program note and the record
        // field start hidden.
        record.ContHrsMin = false, record.HayAnt = false;
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        QVERIFY(Child<QLabel>(d, "mAdvertencia")->isHidden() &&
                Child<QSpinBox>(d, "seRecordAnt")->isHidden());
        Child<QCheckBox>(d, "chbProgramaHora")->setChecked(true);
        QVERIFY(!Child<QLabel>(d, "mAdvertencia")->isHidden());
        QVERIFY(Child<QLabel>(d, "mAdvertencia")->text().startsWith(u"ADVERTENCIA !"_s));
        Child<QCheckBox>(d, "chbHrsMin")->setChecked(true);
        // Switching hours and minutes on hides the program-hour box, but keeps its check rather
        // than clearing it.
        QVERIFY(Child<QCheckBox>(d, "chbProgramaHora")->isHidden() &&
                Child<QCheckBox>(d, "chbProgramaHora")->isChecked());
        Child<QCheckBox>(d, "chbTieneRecordAnt")->setChecked(true);
        QVERIFY(!Child<QSpinBox>(d, "seRecordAnt")->isHidden());
    }

    // "Cerrar" and the close box store the same.
    void closeStores_data() {
        QTest::addColumn<bool>("button");
        QTest::newRow("Cerrar") << true;
        QTest::newRow("close box") << false;
    }
    void closeStores() {
        QFETCH(bool, button);
        BoardConfig record = counterBoard();
        // Both secondary counters are on, so seCont1 and the second text field take part in the
        // store.
        record.ElemES = esContSec1 | esContSec2;
        CounterDialog d;
        d.Record = record;
        fixedClock(d);
        d.show();
        Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(100);
        Child<QTimeEdit>(d, "tpkHrsMin")->setTime(QTime(7, 5));
        Child<QSpinBox>(d, "seRecordAnt")->setValue(250);
        Child<QSpinBox>(d, "seCont1")->setValue(8);
        Child<QLineEdit>(d, "edtDsplyTxt")->setText(u"Planta"_s);
        Child<QLineEdit>(d, "edtCont2Txt")->setText(u"Almacen"_s);
        // This box is visible because ContHrsMin starts true here. The check below expects it
        // stored as ProgHr.
        Child<QCheckBox>(d, "chbProgramaHora")->setChecked(true);
        if (button)
            Child<QPushButton>(d, "btnCerrar")->click();
        else
            d.close();
        QVERIFY(!d.isVisible());
        const BoardConfig& c = d.Record;
        QCOMPARE(c.Valor, 100);
        QCOMPARE(DateTimeText::timePart(c.HrsMin), QTime(7, 5));
        QCOMPARE(c.Ant, 250);
        QCOMPARE(c.ValorContSec1, 8);
        QCOMPARE(c.ContTxt, u"Planta"_s);
        QCOMPARE(c.Cont2Txt, u"Almacen"_s);
        // ContHrsMin and HayAnt come unchanged from counterBoard. The check shows the store keeps
        // them along with the new ProgHr.
        QVERIFY(c.ProgHr && c.ContHrsMin && c.HayAnt);
    }

    // The board window: a double click on the counter panel runs the dialog over the board
    // file and the window's record, writes the file and shows the new count.
    void boardWindowCycle() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Contador.qvb"_s);
        BoardConfig c = counterBoard();
        c.BoardDir = dir.path() + u'/'; // the board's own folder, as an opened board has it
        c.Nombre = u"Contador.qvb"_s;
        c.Interfase = 1, c.ipa = u"127.0.0.1"_s, c.ippuerto = 10001;
        // The file goes into BoardDir under Nombre, which is the path checked next.
        WriteBoardFile(c, c.Nombre);
        QVERIFY(QFileInfo::exists(file));
        BoardWindow w(c);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Config.ContTxt = u"Desde la ventana"_s; // the window's copy wins over the file
        int shown = 0;
        // The window hands the dialog to this function instead of running it. The test opens and
        // closes it with FormShow and FormClose, which here stand for the dialog's own loop.
        w.ShowConfigContador = [&](CounterDialog& d) {
            ++shown;
            fixedClock(d);
            d.FormShow();
            QCOMPARE(Child<QLineEdit>(d, "edtDsplyTxt")->text(), u"Desde la ventana"_s);
            Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(365);
            d.FormClose();
        };
        // A double click on the counter panel is what starts the dialog. The checks after it show
        // the count reached both the window's record and the file.
        QTest::mouseDClick(Child<QFrame>(w, "pnlCont"), Qt::LeftButton);
        QCOMPARE(shown, 1);
        QCOMPARE(w.Config.Valor, 365);
        BoardConfig back;
        // Reading back into a fresh record uses the same folder, so ReadBoardFile resolves Nombre
        // to the written file.
        back.BoardDir = c.BoardDir;
        // kNow is passed in the DateTimeText form the reader takes, the same moment the dialog ran
        // with.
        ReadBoardFile(back, c.Nombre, DateTimeText::fromQDateTime(kNow));
        QCOMPARE(back.Valor, 365);
        QCOMPARE(back.ContTxt, u"Desde la ventana"_s);

        // "Cancelar", clicked in the dialog's own loop, leaves the board and its file as they were.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's bytes before the cancelled run. A byte-for-byte match after it shows nothing
        // was written.
        const QByteArray bytes = f.readAll();
        f.close();
        w.Config.ContTxt = u"Solo en la ventana"_s; // would reach the file with any store
        w.ShowConfigContador = [](CounterDialog& d) {
            // A zero-delay timer on the dialog fires only once exec below is running its loop. The
            // edit and the click therefore happen inside the modal run, as a user's would.
            QTimer::singleShot(0, &d, [&d] {
                Child<QSpinBox>(d, "seDiasSinAccidentes")->setValue(12);
                QTest::mouseClick(Child<QPushButton>(d, "btnCancelar"), Qt::LeftButton);
            });
            d.exec();
        };
        QTest::mouseDClick(Child<QFrame>(w, "pnlCont"), Qt::LeftButton);
        // Cancelling keeps the count stored by the first run, not the 12 typed here.
        QCOMPARE(w.Config.Valor, 365);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }
};

QTEST_MAIN(TestConfigContador)
#include "tst_configcontador.moc"
