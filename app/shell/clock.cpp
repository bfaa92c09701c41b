/*
 * Gives the current time through a replaceable source: Now uses the installed source if one is
 * set, else the system clock.
 */
#include "shell/clock.h"

namespace Clock {

namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
}  // namespace

QDateTime Now() { return source() ? source()() : QDateTime::currentDateTime(); }

// Seconds since local midnight with millisecond steps. For example, 00:01:30.250 gives 90.25.
double Timer() { return Now().time().msecsSinceStartOfDay() / 1000.0; }

void SetSource(std::function<QDateTime()> s) { source() = std::move(s); }

}  // namespace Clock
