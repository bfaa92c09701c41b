// The exposure and date record of one combination: Julian days, the mean
// mid-exposure instant, the total exposure and the per-frame history text.
#include <gtest/gtest.h>

#include <QLocale>

#include "combine/clsdateandtimemanager.h"

namespace {

struct Frame {
    const char* date;
    const char* time;
    float exposure;
};

QString dateAvg(std::initializer_list<Frame> frames) {
    clsDateAndTimeManager m;
    m.Initialize("Mean");
    for (const Frame& f : frames) m.AddImage("f.fts", QString(f.date), QString(f.time), f.exposure);
    return m.MidpointDATEAVG();
}

}  // namespace

TEST(DateAndTime, JulianDayOfCalendarInstants) {
    // Meeus's examples and the calendar change: 4 October 1582 (Julian) is
    // followed by 15 October 1582 (Gregorian).
    const struct {
        const char *date, *time;
        double jd;
    } rows[] = {
        {"2000-01-01", "12:00:00", 2451545.0},
        {"1582-10-04", "00:00:00", 2299159.5},
        {"1582-10-15", "00:00:00", 2299160.5},
        {"1957-10-04", "19:26:24", 2436116.31},
        {"1987-1-27", "0:0:0", 2446822.5},            // one-digit fields
        {"0333-01-27", "12:00:00", 1842713.0},         // Julian calendar
        {"2000-01-01", "12:00:00.75", 2451545.0},      // the fraction is ignored
    };
    for (const auto& r : rows)
        EXPECT_NEAR(clsDateAndTimeManager::JulianDayFromDateTime(QString(r.date), QString(r.time)), r.jd, 1e-6)
            << r.date << " " << r.time;
}

TEST(DateAndTime, UnusableDateOrTimeGivesZero) {
    const char* const rows[][2] = {
        {"", ""}, {"2000-01-01", ""}, {"", "12:00:00"}, {"2000-01-0a", "12:00:00"}, {"2000-01-01", "1a:00:00"},
        {"01/02/2000", "12:00:00"}, {"2000-13-01", "12:00:00"}, {"2000-01-01", "24:00:00"}, {"200-01-01", "12:00:00"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(clsDateAndTimeManager::JulianDayFromDateTime(QString(r[0]), QString(r[1])), 0.0)
            << r[0] << " " << r[1];
}

TEST(DateAndTime, JulianDayBackToCalendarText) {
    const struct {
        double jd;
        const char *date, *time;
    } rows[] = {
        {2451545.0, "2000-01-01", "12:00:00"},
        {2299159.5, "1582-10-04", "00:00:00"},
        {2299160.5, "1582-10-15", "00:00:00"},
        {0.0, "-4712-01-01", "12:00:00"},
        // 23:59:59.6 rounds into the next day, never to ":60".
        {2451544.5 - 0.4 / 86400.0, "2000-01-01", "00:00:00"},
        {2451545.0 + 59.5 / 86400.0, "2000-01-01", "12:01:00"},
    };
    for (const auto& r : rows) {
        QString date, time;
        clsDateAndTimeManager::JulianDayToDateTime(r.jd, date, time);
        EXPECT_EQ(date, r.date) << r.jd;
        EXPECT_EQ(time, r.time) << r.jd;
    }
}

TEST(DateAndTime, MeanMidExposureInstant) {
    // Midpoints 23:59:45 and 00:00:15 average to midnight of the new year.
    EXPECT_EQ(dateAvg({{"1999-12-31", "23:59:45", 0}, {"2000-01-01", "00:00:15", 0}}), "2000-01-01T00:00:00");
    EXPECT_EQ(dateAvg({{"1999-12-31", "23:59:30", 60}}), "2000-01-01T00:00:00");
    // 59.6 s after midnight: rounded to 60 s and carried into the minute.
    EXPECT_EQ(dateAvg({{"2005-06-15", "00:00:00", 119.2f}}), "2005-06-15T00:01:00");
    // Each frame counts once, whatever its exposure.
    EXPECT_EQ(dateAvg({{"2005-06-15", "01:00:00", 0}, {"2005-06-15", "02:00:00", 3600}}), "2005-06-15T01:45:00");
    // An undated frame is left out of the mean; no dated frame, no DATE-AVG.
    EXPECT_EQ(dateAvg({{"", "", 60}, {"2005-06-15", "00:00:00", 60}}), "2005-06-15T00:00:30");
    EXPECT_EQ(dateAvg({{"2005-06-15", "", 60}, {"", "", 60}}), "");
    EXPECT_EQ(dateAvg({}), "");
}

TEST(DateAndTime, FrameLinesTotalAndName) {
    // HISTORY numbers keep "." in every locale.
    struct GermanLocale {
        GermanLocale() { QLocale::setDefault(QLocale(QLocale::German)); }
        ~GermanLocale() { QLocale::setDefault(QLocale::c()); }
    } german;
    clsDateAndTimeManager m;
    m.Initialize(" Mean ");
    EXPECT_EQ(m.TypeOfCombination(), "MEAN");
    m.AddImage("a.fts", QString("2005-06-15"), QString("00:00:00"), 60);
    m.AddImage("b.fts", QString("2005-06-15"), QString("00:10:00"), 0.5f);
    m.AddImage("c.fts", QString("2005-06-16"), QString("1:2:3"), 12345.678f);
    m.AddImage("d.fts", QString(), QString(), 0);
    EXPECT_EQ(m.NumberOfImages(), 4);
    EXPECT_EQ(m.ImageDateTimeExposure(1), "2005-06-15T00:00:00 60.00 sec. a.fts");
    EXPECT_EQ(m.ImageDateTimeExposure(2), "2005-06-15T00:10:00 0.50 sec. b.fts");
    EXPECT_EQ(m.ImageDateTimeExposure(3), "2005-06-16T1:2:3 12345.68 sec. c.fts");
    EXPECT_EQ(m.ImageDateTimeExposure(4), "T 0.00 sec. d.fts");
    EXPECT_EQ(m.ImageDateTimeExposure(0), "No information available.");
    EXPECT_EQ(m.ImageDateTimeExposure(5), "No information available.");
    // Added in single precision, in order.
    EXPECT_EQ(m.TotalExposureTime(), ((60.0f + 0.5f) + 12345.678f) + 0.0f);
}
