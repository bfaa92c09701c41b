// Clock: the program's one reading of the wall clock (VB's Now and Timer), so
// that waits and time stamps can be tested with a clock the test drives.
#pragma once
#include <QDateTime>

#include <functional>

namespace Clock {

// The local date and time.
QDateTime Now();
// Seconds since local midnight (VB's Timer), with the clock's resolution.
double Timer();
// VB's general date of a moment: the locale's short date, a blank and its
// long time without the time-zone name that Qt's long format carries. The
// "Now = " lines of the reports write Now() this way.
QString GeneralDate(const QDateTime& moment);
// Tests: read the time from source; an empty function puts the system clock back.
void SetSource(std::function<QDateTime()> source);

}  // namespace Clock
