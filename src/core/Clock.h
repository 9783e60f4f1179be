#pragma once
#include <QDateTime>
#include <functional>

// The program's one clock: what the windows, dialogs, sessions and schedules take as "now".
// Tests set it in one place instead of a clock per object. Read on the GUI thread.
namespace Clock {
QDateTime Now();
// now replaces the system clock until it is set back with an empty function.
void SetForTests(std::function<QDateTime()> now);
} // namespace Clock
