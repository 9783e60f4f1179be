/*
 * Checks the text forms used for a clock's alarm lists and time zones: a seven-bit day mask turned
 * into two-letter day names and back, an alarm row built from its time, days and two numbers, and
 * zone display names ordered by offset. The mask and the names round-trip through the same table,
 * but reading a mask from text only searches for the names. The system zone list is taken at a
 * fixed January instant, so the offsets it shows do not depend on when the test runs.
 */
#include "core/config/ClockLists.h"
#include "core/config/DateTimeText.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestClockLists : public QObject {
    Q_OBJECT
private slots:
    void dayTexts_data() {
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("text");
        // Bit 0 is Monday and bit 6 is Sunday, so 0x41 sets both ends and gives "Lu,Do", and 0x20
        // is bit 5, "Sa".
        QTest::newRow("none") << 0x00 << QString();
        QTest::newRow("working week") << 0x1F << u"Lu,Ma,Mi,Ju,Vi"_s;
        QTest::newRow("monday and sunday") << 0x41 << u"Lu,Do"_s;
        QTest::newRow("saturday") << 0x20 << u"Sa"_s;
        QTest::newRow("every day") << 0x7F << u"Lu,Ma,Mi,Ju,Vi,Sa,Do"_s;
    }
    void dayTexts() {
        QFETCH(int, dias);
        QFETCH(QString, text);
        // Each row is checked both ways, so the day text made from a mask reads back as the same
        // mask.
        QCOMPARE(DiasATexto(uint8_t(dias)), text);
        QCOMPARE(int(TextoADias(text)), dias);
    }

    // The text is searched, not parsed: order, blanks and other words do not matter.
    void daysFoundAnywhere() {
        QCOMPARE(int(TextoADias(u"Ma,Ju"_s)), 0x0A);
        QCOMPARE(int(TextoADias(u"Do Lu D=20 T=1"_s)), 0x41);
        QCOMPARE(int(TextoADias(u"D=20 T=1"_s)), 0);
    }

    void alarmRows() {
        Alarm a;
        a.Alrm = DateTimeText::fromTime(QTime(7, 30));
        a.Dias = 0x1F, a.Tiempo = 20, a.Mode = 1;
        QCOMPARE(AlarmaATexto(a, true), u"07:30 Lu,Ma,Mi,Ju,Vi D=20 T=1"_s);
        QCOMPARE(AlarmaATexto(a, false), u"07:30 Lu,Ma,Mi,Ju,Vi"_s);
        a.Dias = 0;
        // With no days the days part is empty, so two spaces stand between the time and the D=
        // part.
        QCOMPARE(AlarmaATexto(a, true), u"07:30  D=20 T=1"_s);
        QCOMPARE(AlarmaATexto(a, false), u"07:30 "_s);
    }

    void zoneOrder() {
        const QStringList names{u"(UTC-08:00) Pacific Time"_s, u"(UTC+05:30) Chennai, Kolkata"_s,
                                u"(UTC) Coordinated Universal Time"_s, u"(UTC-03:00) Buenos Aires"_s,
                                u"(UTC+09:00) Osaka, Tokyo"_s};
        // The "(UTC)" name has no signed offset and is left out of the result; the rest come from
        // the largest offset down.
        QCOMPARE(OrdenaZonasHorarias(names),
                 (QStringList{u"(UTC+09:00) Osaka, Tokyo"_s, u"(UTC+05:30) Chennai, Kolkata"_s,
                              u"(UTC-03:00) Buenos Aires"_s, u"(UTC-08:00) Pacific Time"_s}));
    }

    // The system's zones come in the display form, ordered from UTC+14 down to UTC-12.
    void systemZones() {
        const QStringList zones = ListaZonasHorarias(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
        QVERIFY2(zones.size() > 100, qPrintable(QString::number(zones.size())));
        const QRegularExpression form(u"^\\(UTC[+-]\\d\\d:\\d\\d\\) \\S.*$"_s);
        // Starts one day above the top offset so that the first zone always passes the ordering
        // check.
        int previous = 24 * 60;
        for (const QString& z : zones) {
            QVERIFY2(form.match(z).hasMatch(), qPrintable(z));
            // For "(UTC-03:00) ..." the sign is at index 4, the hours at 5 and the minutes at 8,
            // giving -180.
            const int minutes = (z[4] == u'-' ? -1 : 1) * (z.mid(5, 2).toInt() * 60 + z.mid(8, 2).toInt());
            QVERIFY2(minutes <= previous, qPrintable(z)); // largest offset first, all the way down
            previous = minutes;
        }
        QVERIFY(zones.contains(u"(UTC+09:00) Tokyo"_s));
        QVERIFY(zones.contains(u"(UTC+05:30) Kolkata"_s));
        QVERIFY(zones.contains(u"(UTC-06:00) Mexico City"_s));
        QVERIFY(zones.contains(u"(UTC+00:00) London"_s)); // standard time, whatever the season
        QVERIFY(zones.first().startsWith(u"(UTC+14:00)"_s));
        QVERIFY(zones.indexOf(u"(UTC-03:00) Sao Paulo"_s) < zones.indexOf(u"(UTC-08:00) Los Angeles"_s));
    }
};

QTEST_GUILESS_MAIN(TestClockLists)
#include "tst_clocklists.moc"
