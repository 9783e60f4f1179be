// The daily synchronisation's schedule, which the desktop and the service share.
#include "core/board/DailyClockSync.h"

#include <QTimer>
#include <QtTest>

class TestDailySync : public QObject {
    Q_OBJECT

    struct Host {
        DailyClockSync sync;
        DailyClockSync::Day day{true, QDate(2026, 3, 10), false};
        bool searchFinds = true;
        bool turnOffWhileSending = false;
        QStringList steps;
        int ended = 0;
        Host() {
            sync.WaitAfterSearchMs = 0;
            sync.Today = [] { return QDate(2026, 3, 10); };
            sync.Settings = [this] { return day; };
            sync.Search = [this](std::function<void(bool)> next) {
                steps << QStringLiteral("search");
                QTimer::singleShot(0, &sync, [this, next] { next(searchFinds); });
            };
            sync.SendTimes = [this](std::function<void()> next) {
                steps << QStringLiteral("send");
                if (turnOffWhileSending)
                    day.enabled = false; // the operator turns it off while the run is under way
                QTimer::singleShot(0, &sync, next);
            };
            sync.RecordDay = [this] {
                steps << QStringLiteral("record");
                day.done = true;
                return true;
            };
            sync.Ended = [this] { ++ended; };
        }
    };

private slots:
    void dueRule_data() {
        QTest::addColumn<QDate>("recorded");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("due");
        QTest::newRow("today, not done") << QDate(2026, 3, 10) << false << true;
        QTest::newRow("today, done") << QDate(2026, 3, 10) << true << false;
        QTest::newRow("yesterday, done") << QDate(2026, 3, 9) << true << true;
        QTest::newRow("tomorrow (clock set back)") << QDate(2026, 3, 11) << false << false;
    }
    void dueRule() {
        QFETCH(QDate, recorded);
        QFETCH(bool, done);
        QFETCH(bool, due);
        QCOMPARE(DailyClockSync::IsDue(QDate(2026, 3, 10), recorded, done), due);
    }

    // A due check runs search, wait, sends, records the day, and comes round every hour.
    void dueCheckRunsAndRearms() {
        Host h;
        h.sync.Check();
        QTRY_COMPARE(h.ended, 1);
        QCOMPARE(h.steps,
                 (QStringList{QStringLiteral("search"), QStringLiteral("send"), QStringLiteral("record")}));
        QVERIFY(h.sync.Timer()->isActive());
        QCOMPARE(h.sync.Timer()->interval(), DailyClockSync::kHourMs);
        h.sync.Check(); // done for today: nothing but the next hour
        QCOMPARE(h.steps.size(), 3);
        QVERIFY(h.sync.Timer()->isActive());
    }

    // Off is off: at the start, at a check, and when turned off while a run is under way.
    void offIsHonoured_data() {
        QTest::addColumn<bool>("offAtStart");
        QTest::newRow("off at the start") << true;
        QTest::newRow("turned off during a run") << false;
    }
    void offIsHonoured() {
        QFETCH(bool, offAtStart);
        Host h;
        h.day.enabled = !offAtStart;
        h.turnOffWhileSending = !offAtStart;
        h.sync.Start(0);
        if (offAtStart) {
            QVERIFY(!h.sync.Timer()->isActive());
            h.sync.Check();
            QTest::qWait(20);
            QVERIFY(h.steps.isEmpty());
        } else {
            QTRY_COMPARE(h.ended, 1);
            QCOMPARE(h.steps.size(), 3);
        }
        QVERIFY(!h.sync.Timer()->isActive()); // nothing comes round again
    }

    // A search that fails sends nothing, records nothing, and tries again in an hour.
    void failedSearch() {
        Host h;
        h.searchFinds = false;
        h.sync.Check();
        QTRY_COMPARE(h.ended, 1);
        QCOMPARE(h.steps, QStringList{QStringLiteral("search")});
        QVERIFY(h.sync.Timer()->isActive());
        QVERIFY(!h.day.done);
    }

    // A check that comes while a run is under way does not start a second one.
    void oneRunAtATime() {
        Host h;
        h.sync.RunNow(false);
        h.sync.Check();
        h.sync.RunNow(false);
        QTRY_COMPARE(h.ended, 1);
        QTest::qWait(20);
        QCOMPARE(h.steps, (QStringList{QStringLiteral("search"), QStringLiteral("send")}));
        QCOMPARE(h.ended, 1);
    }
};

QTEST_MAIN(TestDailySync)
#include "tst_dailysync.moc"
