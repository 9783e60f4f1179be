#pragma once
#include <QDate>
#include <QObject>
#include <functional>

class QTimer;

// The daily synchronisation of every device's clock, as the desktop and the service both run it:
// once a day (the day recorded in the general settings), a search for the devices, a short wait,
// then the time to each device found; the day is recorded and the check comes round every hour.
// Whether it runs at all is the general settings' AutoSync, read at every check, so turning it
// off stops it for good until it is turned on again.
//
// The host supplies what differs: where the settings come from, how the search and the sends
// are made, how the day is recorded. Each hook that takes a continuation calls it once when its
// work has ended, whatever the outcome.
class DailyClockSync : public QObject {
    Q_OBJECT
public:
    static constexpr int kHourMs = 3600000;

    explicit DailyClockSync(QObject* parent = nullptr);

    struct Day {
        bool enabled = false; // AutoSync
        QDate date;           // SyncDate
        bool done = false;    // SyncDone
    };
    std::function<Day()> Settings;
    int WaitAfterSearchMs = 1000; // the devices found settle before their clocks are set
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    // next(false): the search failed (said by the host); nothing is sent, and the check comes
    // round again in an hour.
    std::function<void(std::function<void(bool found)> next)> Search;
    // The search has ended and the wait after it begins (the desktop fills its progress bar).
    std::function<void()> Searched;
    std::function<void(std::function<void()> next)> SendTimes;
    // Records today as done; false when it could not (said by the host): the check then stops.
    std::function<bool()> RecordDay;
    // The run has ended, recorded or not.
    std::function<void()> Ended;

    // Due today: the recorded day is today and not yet done, or the recorded day is past.
    static bool IsDue(const QDate& today, const QDate& recorded, bool done);

    // The first check after firstCheckMs when the settings have it on; stopped otherwise.
    void Start(int firstCheckMs);
    void Stop();
    // One check, as the timer makes it.
    void Check();
    // A run now, whatever the day; the day is recorded only when asked. A run under way is not
    // started twice.
    void RunNow(bool recordDay);
    bool Running() const { return m_running; }
    QTimer* Timer() const { return m_timer; }

private:
    void rearm();

    QTimer* m_timer;
    bool m_running = false;
};
