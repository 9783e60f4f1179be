/*
 * Runs the daily clock synchronisation from one single-shot timer: Check reads Settings and either
 * starts RunNow when the day is due or waits an hour. RunNow chains the host's hooks as
 * continuations (Search, a WaitAfterSearchMs pause, SendTimes, RecordDay), and every ending clears
 * m_running and calls Ended. A QPointer guards each continuation, so one that ends after the
 * object is gone does nothing.
 */
#include "core/board/DailyClockSync.h"

#include <QPointer>
#include <QTimer>

DailyClockSync::DailyClockSync(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("tRelojesAutoSync"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DailyClockSync::Check);
}

bool DailyClockSync::IsDue(const QDate& today, const QDate& recorded, bool done) {
    // A recorded day in the past is due whatever done says, today is due only while done is false,
    // and a recorded day in the future is never due.
    return (today == recorded && !done) || today > recorded;
}

void DailyClockSync::Start(int firstCheckMs) {
    if (Settings && Settings().enabled)
        m_timer->start(firstCheckMs);
    else
        m_timer->stop();
}

void DailyClockSync::Stop() {
    m_timer->stop();
}

void DailyClockSync::Check() {
    m_timer->stop();
    if (m_running) return; // the run under way re-arms the check when it ends
    const Day day = Settings ? Settings() : Day{};
    if (!day.enabled) return; // off: nothing until it is turned on again
    if (IsDue(Today(), day.date, day.done))
        RunNow(true);
    else
        m_timer->start(kHourMs);
}

void DailyClockSync::RunNow(bool recordDay) {
    if (m_running) return;
    m_running = true;
    m_timer->stop();
    QPointer<DailyClockSync> self(this);
    auto sendAll = [self, recordDay] {
        if (!self) return;
        auto finish = [self, recordDay] {
            if (!self) return;
            self->m_running = false;
            // With no day to record, or no RecordDay hook, the run counts as recorded; a RecordDay
            // that returns false leaves the timer stopped.
            const bool recorded = !recordDay || !self->RecordDay || self->RecordDay();
            if (recorded) self->rearm();
            if (self->Ended) self->Ended();
        };
        if (self->SendTimes)
            self->SendTimes(finish);
        else
            finish();
    };
    auto afterSearch = [self, sendAll](bool found) {
        if (!self) return;
        if (!found) {
            self->m_running = false;
            self->rearm();
            if (self->Ended) self->Ended();
            return;
        }
        if (self->Searched) self->Searched();
        QTimer::singleShot(self->WaitAfterSearchMs, self, sendAll);
    };
    if (Search)
        Search(afterSearch);
    else
        afterSearch(true);
}

void DailyClockSync::rearm() {
    // The settings may have been changed while the run was under way: off stays off.
    if (Settings && Settings().enabled)
        m_timer->start(kHourMs);
    else
        m_timer->stop();
}
