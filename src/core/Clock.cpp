/*
 * Keeps an optional replacement clock in a function-local static; Now calls it when one is set and
 * the system clock otherwise.
 */
#include "core/Clock.h"

namespace {
std::function<QDateTime()>& replacement() {
    static std::function<QDateTime()> now;
    return now;
}
} // namespace

namespace Clock {

QDateTime Now() {
    return replacement() ? replacement()() : QDateTime::currentDateTime();
}

void SetForTests(std::function<QDateTime()> now) {
    replacement() = std::move(now);
}

} // namespace Clock
