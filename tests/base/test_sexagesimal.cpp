/*
 * Checks the conversions between sexagesimal text and decimal degrees or hours, latitude and
 * longitude text, two-digit years, day/month/year dates, month names and clock times. Most tables
 * run under both decimal separators through LocaleScope. For writers, the expected text is written
 * with points and the comma form is derived by substitution. A ScriptedUi around each group lets
 * the tests require that only specific inputs raise an advisory.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/stringops.h"
#include "shelltest.h"
#include "ui/scriptedui.h"

using namespace StringOps;

// Fields are summed as degrees + minutes/60 + seconds/3600, so "+45 15 36.0" is 45 + 0.25 + 0.01 =
// 45.26. The sign must carry even when the degree field is zero ("-00 30 00.0" gives -0.5), and
// empty text gives 0 without a box.
TEST(Sexagesimal, ReadingFixedColumns) {
    struct {
        double (*fn)(const QString&);
        const char* text;
        double value;
    } cases[] = {
        {DMSToDegrees, "-05 30 00.0", -5.5},
        {DMSToDegrees, "-00 30 00.0", -0.5},
        {DMSToDegrees, "+45 15 36.0", 45.26},
        {DMSToDegrees, " 12 00 36", 12.01},
        {DMSToDegrees, "", 0},
        {DMToDegrees, "+12 30.6", 12.51},
        {DMToDegrees, "-01 15.0", -1.25},
        {HMSToHours, "12:30:00.000", 12.5},
        {HMSToHours, "01:00:36.000", 1.01},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        ScriptedUi ui;
        for (const auto& c : cases) EXPECT_NEAR(c.fn(c.text), c.value, 1e-9) << sepName(s) << " " << c.text;
        EXPECT_TRUE(ui.messages().empty());
    }
}

// Missing minute or second fields read as zero, including a seconds field of only spaces.
TEST(Sexagesimal, HoursWithFewerFieldsReadTheMissingOnesAsZeroWithoutAdvisory) {
    ScriptedUi ui;
    EXPECT_NEAR(HMSToHours("12:30"), 12.5, 1e-12);
    EXPECT_NEAR(HMSToHours("12"), 12.0, 1e-12);
    EXPECT_NEAR(HMSToHours("12:30:      "), 12.5, 1e-12);
    EXPECT_TRUE(ui.messages().empty());
}

// Seconds accept either separator whatever the locale, so 36.5 s is 36.5/3600 hours in all four
// runs.
TEST(Sexagesimal, HoursSecondsWithEitherDecimalSeparator) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        EXPECT_NEAR(HMSToHours("00:00:36.5  "), 36.5 / 3600, 1e-9) << sepName(s);
        EXPECT_NEAR(HMSToHours("00:00:36,5  "), 36.5 / 3600, 1e-9) << sepName(s);
    }
}

// The non-digit hours field reads as 1.0 through the text-to-single advisory, so the total is 1 +
// 30/60 = 1.5.
TEST(Sexagesimal, HoursFieldWithoutDigitsKeepsTheReadersAdvisory) {
    ScriptedUi ui;
    EXPECT_NEAR(HMSToHours("xx:30:00.0"), 1.5, 1e-6);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Text-to-single interpreting empty string as 1.0.");
}

TEST(Sexagesimal, WritingWithCarries) {
    struct {
        QString (*fn)(double);
        double value;
        const char* point;
    } cases[] = {
        {[](double v) { return HoursToHMS(v); }, 23.9999999, "00 00 00.00"},
        {[](double v) { return HoursToHMS(v); }, 1.5, "01 30 00.00"},
        {[](double v) { return HoursToHMS(v); }, 0.0, "00 00 00.00"},
        {[](double v) { return HoursToHMS(v); }, 5.0 + 59.0 / 60 + 59.996 / 3600, "06 00 00.00"},
        {[](double v) { return HoursToHMS(v); }, 5.0 + 59.0 / 60 + 59.994 / 3600, "05 59 59.99"},
        {[](double v) { return HoursToHMS(v); }, 25.25, "01 15 00.00"},
        // Negative hours: the size's hours, minutes and seconds after a minus.
        {[](double v) { return HoursToHMS(v); }, -1.26977, "-01 16 11.17"},
        {[](double v) { return HoursToHMS(v); }, -1.5, "-01 30 00.00"},
        {[](double v) { return HoursToHMS(v); }, -0.25, "-00 15 00.00"},
        {[](double v) { return HoursToHMS(v); }, -(5.0 + 59.0 / 60 + 59.996 / 3600), "-06 00 00.00"},
        {DegreesToDMS, -0.5, "-00 30 00.00"},
        {DegreesToDMS, 123.456, "123 27 21.60"},
        {DegreesToDMS, 359.9999999, "360 00 00.00"},
        {[](double v) { return DeclinationToDMS(v); }, 0.0, "+00 00 00.0"},
        {[](double v) { return DeclinationToDMS(v); }, -12.99999, "-13 00 00.0"},
        {[](double v) { return DeclinationToDMS(v); }, 41.26875, "+41 16 07.5"},
        {[](double v) { return DeclinationToDMS(v); }, -0.01, "-00 00 36.0"},
        {[](double v) { return DeclinationToDMS(v); }, 10.0 + 59.96 / 3600, "+10 01 00.0"},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases) {
            std::string expect = c.point;
            // Unlike the SingleToText table, no value is exempt, so even zero expects commas.
            if (s == Sep::Comma)
                for (char& ch : expect)
                    if (ch == '.') ch = ',';
            EXPECT_EQ(c.fn(c.value).toStdString(), expect) << sepName(s) << " " << c.value;
        }
    }
}

// With DecimalPoint::Dot the writers produce a point even under the comma locale, carries
// included.
TEST(Sexagesimal, PointFormsWriteAPointInEveryLocale) {
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        EXPECT_EQ(HoursToHMS(10.01, NumberFormat::DecimalPoint::Dot), "10 00 36.00") << sepName(s);
        EXPECT_EQ(HoursToHMS(5.0 + 59.0 / 60 + 59.996 / 3600, NumberFormat::DecimalPoint::Dot), "06 00 00.00");
        EXPECT_EQ(DeclinationToDMS(-0.01, NumberFormat::DecimalPoint::Dot), "-00 00 36.0") << sepName(s);
        EXPECT_EQ(DeclinationToDMS(41.26875, NumberFormat::DecimalPoint::Dot), "+41 16 07.5") << sepName(s);
    }
}

// The rows show that spaces, colons or degree and quote marks separate fields. S or W in either
// case makes the value negative, and a leading minus together with S stays negative. "40 26 46 N"
// is 40 + 26/60 + 46/3600.
TEST(Sexagesimal, LatitudeAndLongitudeText) {
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"40 26 46 N", 40.0 + 26.0 / 60 + 46.0 / 3600},
        {"73:58:30,5 W", -(73.0 + 58.0 / 60 + 30.5 / 3600)},
        {"73:58:30.5 w", -(73.0 + 58.0 / 60 + 30.5 / 3600)},
        {"-73.5", -73.5},
        {"33 52 S", -(33.0 + 52.0 / 60)},          // missing seconds count 0
        {"12 30", 12.5},
        {"151 12 40.2 E", 151.0 + 12.0 / 60 + 40.2 / 3600},
        {"40.5N", 40.5},
        {"73,5 W", -73.5},                          // a comma-locale decimal in a one-part text
        {"-12 30 00 S", -12.5},                     // a minus and S do not cancel
        {"  51\xb0 28' 38\" N ", 51.0 + 28.0 / 60 + 38.0 / 3600},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        ScriptedUi ui;
        for (const auto& c : cases)
            EXPECT_NEAR(LatLongToDegrees(QString::fromLatin1(c.text)), c.value, 1e-9) << sepName(s) << " " << c.text;
        EXPECT_TRUE(ui.messages().empty());
    }
    ScriptedUi ui;
    // Text holding only separators reads as zero with an advisory.
    EXPECT_EQ(LatLongToDegrees("  :: "), 0.0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Interpreting empty string as zero.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
}

TEST(DateText, OneRuleForTwoDigitYears) {
    // 80 to 99 map to 19xx and 0 to 79 to 20xx. Other values, including 100 and negatives, come
    // back unchanged.
    const int cases[][2] = {{80, 1980}, {99, 1999}, {0, 2000}, {79, 2079}, {100, 100}, {2024, 2024}, {-1, -1}};
    for (const auto& c : cases) EXPECT_EQ(FullYear(c[0]), c[1]) << c[0];
}

// DateDMYToISO rewrites its argument in place, padding a one-digit day or month and widening
// two-digit years by the FullYear rule. ISO input, empty text, a missing part or a non-digit field
// all leave an empty string, and no result contains a space.
TEST(DateText, DayMonthYearToIso) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"25/12/97", "1997-12-25"},  {"01/02/05", "2005-02-01"}, {"01/02/2005", "2005-02-01"},
        {"5/3/05", "2005-03-05"},    {"31/12/79", "2079-12-31"}, {"1/1/80", "1980-01-01"},
        {"01/02/1899", "1899-02-01"}, {"2005-02-01", ""},        {"", ""},
        {"01/02", ""},               {"/02/05", ""},             {"aa/02/05", ""},
        {"01/02/", ""},
    };
    for (const auto& c : cases) {
        QString d = QString::fromLatin1(c.in);
        DateDMYToISO(d);
        EXPECT_EQ(d.toStdString(), c.out) << c.in;
        EXPECT_FALSE(d.contains(' ')) << c.in;
    }
}

TEST(DateText, MonthNames) {
    QString m = "feb";
    // MonthToDigits upper-cases its argument in place and returns "00" for an unknown name.
    EXPECT_EQ(MonthToDigits(m), "02");
    EXPECT_EQ(m, "FEB");
    QString x = "xyz";
    EXPECT_EQ(MonthToDigits(x), "00");
    EXPECT_EQ(x, "XYZ");
    const char* names[] = {"Jan", "FEB", "mar", "apr", "May", "jun", "jul", "aug", "sep", "Oct", "nov", "DEC"};
    for (int i = 0; i < 12; ++i) {
        QString n = QString::fromLatin1(names[i]);
        // MonthToDigitsOr99 matches any letter case but leaves its argument unchanged. It returns
        // "99" for unknown names, including full month names.
        EXPECT_EQ(MonthToDigitsOr99(n), QString::asprintf("%02d", i + 1));
        EXPECT_EQ(n, names[i]);
    }
    EXPECT_EQ(MonthToDigitsOr99("XYZ"), "99");
    EXPECT_EQ(MonthToDigitsOr99("JANUARY"), "99");
}

// Fields must have two digits: "1:02:03" gives 0. Fractions keep at most three digits, so ".1259"
// reads as .125. A missing seconds field counts 0, and "01:02:03" is 3600 + 120 + 3 = 3723.
TEST(TimeText, ClockTimesToSeconds) {
    struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"01:02:03", 3723},     {"1:02:03", 0},          {"01:02:03.5", 3723.5}, {"01:02:03.25", 3723.25},
        {"01:02:03.125", 3723.125}, {"01:02:03.1259", 3723.125}, {"23:59:59.999", 86399.999},
        {"01:02", 3720},        {"01:02:0", 3720},       {"", 0},                {"ab:02:03", 0},
        {"01:02:03.x", 0},
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases)
            EXPECT_NEAR(TimeToSeconds(c.text), c.seconds, 1e-9) << sepName(s) << " " << c.text;
    }
}

// Three decimals with the locale separator. 360000 s is 100 hours, of which only "10" is shown,
// and NaN gives an all-zero time.
TEST(TimeText, SecondsToClockTime) {
    struct {
        double seconds;
        const char* point;
    } cases[] = {
        {3723.5, "01:02:03.500"}, {3599.6, "00:59:59.600"}, {0, "00:00:00.000"},
        {86399.25, "23:59:59.250"}, {360000, "10:00:00.000"},  // 100 hours show their first two digits
    };
    for (Sep s : {Sep::Point, Sep::Comma}) {
        LocaleScope scope(s);
        for (const auto& c : cases) {
            std::string expect = c.point;
            // Index 8 is the separator's place in "hh:mm:ss.fff".
            if (s == Sep::Comma) expect[8] = ',';
            EXPECT_EQ(SecondsToTime(c.seconds).toStdString(), expect) << sepName(s) << " " << c.seconds;
        }
    }
    EXPECT_EQ(SecondsToTime(std::numeric_limits<double>::quiet_NaN()), "00:00:00.000");
}
