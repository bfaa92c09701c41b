/*
 * Checks two in-place date shifts of Photometry against fixed tables. AddSecondsToDateTime moves a
 * "yyyy-MM-dd" date and an "hh:mm:ss[.fff]" time by a number of seconds and writes the time back
 * with milliseconds. MoveMidExposure moves a midpoint by the same step as a corrected start and
 * reports whether it moved. Shift wraps the first call so each case reads as input and expected
 * output.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "fileio/photometry.h"

namespace {

struct Shifted {
    QString date, time;
};

// Copies the texts, lets AddSecondsToDateTime rewrite both in place and returns the pair.
Shifted Shift(const char* date, const char* time, float seconds) {
    Shifted s{QString::fromLatin1(date), QString::fromLatin1(time)};
    Photometry::AddSecondsToDateTime(s.date, s.time, seconds);
    return s;
}

}  // namespace

// Each row is a date, a time, a shift and the expected texts. Per the expected values, a time not
// in two-digit "hh:mm:ss" form ("7:05:00" or empty) counts as midnight, and a date that does not
// parse stays as written while its time still shifts.
TEST(DateTimeShift, RollsTheDateAcrossMidnight) {
    struct {
        const char *date, *time;
        float seconds;
        const char *newDate, *newTime;
    } cases[] = {
        {"2009-12-31", "23:59:30", 45, "2010-01-01", "00:00:15.000"},
        {"2010-03-01", "00:00:10.5", -30, "2010-02-28", "23:59:40.500"},
        {"2008-02-28", "23:00:00", 3600, "2008-02-29", "00:00:00.000"},
        {"2010-06-15", "12:00:00.123", 0.5f, "2010-06-15", "12:00:00.623"},
        {"2010-06-15", "12:00:00.1239", 0, "2010-06-15", "12:00:00.123"},
        // Rounded to the millisecond and carried: never "23:59:60.000".
        {"2010-06-15", "23:59:59.999", 0.0006f, "2010-06-16", "00:00:00.000"},
        {"2010-06-15", "7:05:00", 10, "2010-06-15", "00:00:10.000"},
        {"2010-06-15", "", -10, "2010-06-14", "23:59:50.000"},
        {"2010-06-15", "12:00:00", 2.5f * 86400, "2010-06-18", "00:00:00.000"},
        {"not a date", "23:59:50", 20, "not a date", "00:00:10.000"},
    };
    // The streamed inputs name the failing row, since one test runs every case.
    for (const auto& c : cases) {
        const Shifted s = Shift(c.date, c.time, c.seconds);
        EXPECT_EQ(s.date, c.newDate) << c.date << " " << c.time << " + " << c.seconds;
        EXPECT_EQ(s.time, c.newTime) << c.date << " " << c.time << " + " << c.seconds;
    }
}

TEST(DateTimeShift, TheSecondsUseAPointUnderACommaLocale) {
    // The default locale is put back before the expectation, so a failing check does not leave a
    // decimal comma for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Shifted s = Shift("2010-06-15", "12:00:00,250", 1);
    QLocale::setDefault(previous);
    EXPECT_EQ(s.time, "12:00:01.250");
}

TEST(DateTimeShift, AShiftThatIsNoNumberChangesNothing) {
    // A NaN or infinite shift leaves both texts exactly as given, with no milliseconds added.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const Shifted s = Shift("2010-06-15", "23:59:59.5", bad);
        EXPECT_EQ(s.date, "2010-06-15");
        EXPECT_EQ(s.time, "23:59:59.5");
    }
}

// A midpoint carried with a corrected start moves only when it and both
// starts are full dates with times; otherwise nothing changes.
TEST(DateTimeShift, AMidpointMovesWithItsStartOnlyBetweenFullDatesAndTimes) {
    // The midpoint moves by the new start minus the old, plus seconds. In the first row the start
    // goes from 20:00:00 to 01:00:00 the next day, so 20:05:00 becomes 2024-03-02 01:05:00.000. In
    // the third row +3600 and -3600 cancel: the call reports a move but the text keeps its
    // original form.
    const struct {
        const char *mid, *midTime, *oldDate, *oldTime, *newDate, *newTime;
        double seconds;
        bool moved;
        const char *wantDate, *wantTime;
    } cases[] = {
        {"2024-03-01", "20:05:00", "2024-03-01", "20:00:00", "2024-03-02", "01:00:00", 0, true, "2024-03-02",
         "01:05:00.000"},
        {"2024-03-01", "20:05:00.5", "2024-03-01", "20:00:00", "2024-03-01", "20:00:00", -0.25, true, "2024-03-01",
         "20:05:00.250"},
        {"2024-03-01", "20:05:00", "2024-03-01", "20:00:00", "2024-03-01", "21:00:00", -3600, true, "2024-03-01",
         "20:05:00"},
        {"2024-03-01", "20:05:00", "2024-03-01", "20:00:00", "2024-03-01", "7:00:00", 0, false, "2024-03-01",
         "20:05:00"},
        {"2024-03-01", "20:05:00", "2024-03-01", "24:00:00", "2024-03-01", "21:00:00", 0, false, "2024-03-01",
         "20:05:00"},
        {"2024-03-01", "20:05:00", "2024-02-30", "20:00:00", "2024-03-01", "21:00:00", 0, false, "2024-03-01",
         "20:05:00"},
        {"2024-03-01", "", "2024-03-01", "20:00:00", "2024-03-01", "21:00:00", 0, false, "2024-03-01", ""},
        {"0", "20:05:00", "2024-03-01", "20:00:00", "2024-03-01", "21:00:00", 0, false, "0", "20:05:00"},
    };
    // Working copies, because MoveMidExposure rewrites date and time in place.
    for (const auto& c : cases) {
        QString date = c.mid, time = c.midTime;
        EXPECT_EQ(Photometry::MoveMidExposure(date, time, c.oldDate, c.oldTime, c.newDate, c.newTime, c.seconds),
                  c.moved)
            << c.oldTime << " -> " << c.newTime;
        EXPECT_EQ(date, c.wantDate) << c.oldTime << " -> " << c.newTime;
        EXPECT_EQ(time, c.wantTime) << c.oldTime << " -> " << c.newTime;
    }
}
