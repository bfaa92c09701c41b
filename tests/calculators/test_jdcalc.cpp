// The Julian day and airmass calculator: its checks, its Julian dates and the
// sidereal time, hour angle, zenith distance and airmass it shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "calcfixture.h"
#include "calculators/boxevents.h"
#include "calculators/jdcalc.h"
#include "calculators/mdijdcalc.h"
#include "base/clock.h"
#include "base/numberformat.h"
#include "ui/scriptedui.h"

namespace {

// The clock is fixed at 2000-01-01 12:00 UT, which is JD 2451545.0. TearDown clears the source
// with an empty function.
class JDCalcWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        calctest::app();
        Clock::SetSource([] { return QDateTime(QDate(2000, 1, 1), QTime(12, 0, 0)); });
        win = &mdiJDCalc::get();
    }
    void TearDown() override {
        mdiJDCalc::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::SetSource({});
    }
    void selectZone(int index) {
        win->cboTZ->setCurrentIndex(index);
        win->cboTZ_Click(index);
    }
    // Calculate JD on the boxes, then Calculate Airmass.
    void airmass(const QString& lon, const QString& lat, const QString& ra, const QString& dec) {
        // Airmass works from the held Julian day, so that day is calculated from the boxes first.
        win->cmdCalculateJD_Click();
        win->txtObsLongitude->setText(lon);
        win->txtObsLatitude->setText(lat);
        win->txtRA->setText(ra);
        win->txtDEC->setText(dec);
        win->cmdCalculateAirmass_Click();
    }

    ScriptedUi ui;
    mdiJDCalc* win = nullptr;
};

TEST_F(JDCalcWindowTest, OpeningShowsTheClockReadingInZoneUTC) {
    EXPECT_EQ(win->txtDateString->text(), "2000-01-01");
    EXPECT_EQ(win->txtClockString->text(), "12:00:00");
    // The 26 zones run from UTC at index 0 to UTC+12 at index 25. Airmass stays disabled until a
    // Julian day has been calculated.
    EXPECT_EQ(win->cboTZ->count(), 26);
    EXPECT_EQ(win->cboTZ->currentText(), "  UTC");
    EXPECT_EQ(win->cboTZ->itemText(5), "  UTC-5 = EST,CDT");
    EXPECT_EQ(win->cboTZ->itemText(25), "  UTC+12");
    EXPECT_EQ(win->sstJD->currentIndex(), 0);
    EXPECT_FALSE(win->cmdCalculateAirmass->isEnabled());
    EXPECT_EQ(win->windowTitle(), "Julian Day Calculator");
}

TEST_F(JDCalcWindowTest, JulianDatesOfClockReadingsZonesAndCorrections) {
    win->cmdCalculateJD_Click();
    EXPECT_EQ(win->txtJD->text(), "2451545.00000");
    EXPECT_EQ(win->lblJulianDay->text(), "JD= 2451545.00000");
    EXPECT_TRUE(win->cmdCalculateAirmass->isEnabled());

    // 20:00 in UTC-5 is 01:00 UT the next day.
    selectZone(5);
    // The offset is the hours added to get UT: 5 for UTC-5 and -1 for UTC+1. 20:00 + 5 h is 01:00
    // the next day, 13 h after the J2000 noon.
    EXPECT_EQ(win->zoneOffset(), 5);
    win->txtClockString->setText("20:00:00");
    win->cmdCalculateJD_Click();
    EXPECT_DOUBLE_EQ(win->julianDay(), 2451545.0 + 13.0 / 24);
    selectZone(14);  // UTC+1
    EXPECT_EQ(win->zoneOffset(), -1);
    selectZone(0);

    win->txtClockString->setText("12:00:00");
    win->txtClockError->setText("30");
    win->txtHelioCorr->setText("-30");
    // A clock error of 30 s and a correction of -30 s cancel. Each of them, set to 3600 s on its
    // own, adds one hour, or 1/24 of a day.
    win->cmdCalculateJD_Click();
    EXPECT_DOUBLE_EQ(win->julianDay(), 2451545.0);
    for (const char* box : {"clock", "helio"}) {
        win->txtClockError->setText(QString(box) == "clock" ? "3600" : "0");
        win->txtHelioCorr->setText(QString(box) == "helio" ? "3600" : "0");
        win->cmdCalculateJD_Click();
        EXPECT_NEAR(win->julianDay(), 2451545.0 + 1.0 / 24, 1e-9) << box;
    }

    // Too short to read: the previous results stay.
    win->txtDateString->setText("2000-1-1");
    win->cmdCalculateJD_Click();
    EXPECT_EQ(win->txtJD->text(), "Input error.");
    // The label keeps 2451545.04167, the noon-plus-one-hour result of the last loop pass.
    EXPECT_EQ(win->lblJulianDay->text(), "JD= 2451545.04167");
    EXPECT_TRUE(win->cmdCalculateAirmass->isEnabled());
}

TEST_F(JDCalcWindowTest, EnterChecksDateAndClock) {
    const struct {
        const char* date;
        bool accepted;
    } dates[] = {{"2005-13-01", false}, {" 2005-12-31 ", true}, {"1582-12-31", false}, {"3000-01-31", true},
                 {"2005-02-31", true},  {"2005-ab-01", false},  {"2005-12-1", false}};
    for (const auto& c : dates) {
        calctest::enter(win->txtDateString, c.date);
        EXPECT_EQ(win->txtDateString->text(), c.accepted ? QString(c.date) : QString("Format as YYYY-MM-DD")) << c.date;
        EXPECT_EQ(win->dateString(), c.accepted ? QString(c.date).trimmed() : QString()) << c.date;
        EXPECT_EQ(Calculators::BoxBackground(win->txtDateString), c.accepted ? QColor(255, 255, 255) : QColor(255, 255, 160));
    }
    const struct {
        const char* clock;
        bool accepted;
    } clocks[] = {{"12:00:60", false}, {"12:00:59.5", false}, {"23:59:59", true},
                  {"24:00:00", false}, {"12:60:00", false},   {"12:00", false}};
    for (const auto& c : clocks) {
        calctest::enter(win->txtClockString, c.clock);
        EXPECT_EQ(win->clockString(), c.accepted ? QString(c.clock) : QString()) << c.clock;
        if (!c.accepted) { EXPECT_EQ(win->txtClockString->text(), "Format as HH:MM:SS"); }
    }

    // Calculate JD takes the present texts, checked or not: 24:00:00 is the next day's midnight.
    win->txtDateString->setText("2000-01-01");
    win->txtClockString->setText("24:00:00");
    win->cmdCalculateJD_Click();
    // 24:00 on 2000-01-01 is 12 h after the J2000 noon, giving 2451545.5.
    EXPECT_EQ(win->txtJD->text(), "2451545.50000");

    calctest::enter(win->txtClockError, "12.5");
    EXPECT_FLOAT_EQ(win->clockError(), 12.5f);
    // A non-number shows the error text and keeps the last accepted 12.5.
    calctest::enter(win->txtClockError, "abc");
    EXPECT_EQ(win->txtClockError->text(), "Input error.");
    EXPECT_FLOAT_EQ(win->clockError(), 12.5f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(JDCalcWindowTest, ClickMarksTheBoxAndEnterReformatsCoordinates) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(win->txtObsLongitude, &press);
    // A mouse press marks the box pale yellow, and an accepted Enter clears the mark.
    EXPECT_EQ(Calculators::BoxBackground(win->txtObsLongitude), QColor(255, 255, 160));
    calctest::enter(win->txtObsLongitude, "120:00:00 W");
    // W becomes a leading minus and E a plus. Longitude and declination keep one decimal on the
    // seconds, and right ascension keeps two.
    EXPECT_EQ(win->txtObsLongitude->text(), "-120 00 00.0");
    EXPECT_NE(Calculators::BoxBackground(win->txtObsLongitude), QColor(255, 255, 160));
    calctest::enter(win->txtObsLongitude, "74 30 00 E");
    EXPECT_EQ(win->txtObsLongitude->text(), "+74 30 00.0");
    calctest::enter(win->txtDEC, "-5:30:00");
    EXPECT_EQ(win->txtDEC->text(), "-05 30 00.0");
    calctest::enter(win->txtRA, "5:35:17.3");
    EXPECT_EQ(win->txtRA->text(), "05 35 17.30");
    // A negative entry keeps its size: the minus goes in front.
    calctest::enter(win->txtRA, "-1:30:00");
    EXPECT_EQ(win->txtRA->text(), "-01 30 00.00");
    calctest::enter(win->txtRA, "-0.25");
    // -0.25 h is 15 minutes, written after a leading minus.
    EXPECT_EQ(win->txtRA->text(), "-00 15 00.00");
}

TEST_F(JDCalcWindowTest, SiderealTimeHourAngleAndAirmass) {
    // J2000.0 at 120 W: theta0 = 280.46061837 / 15 h, the sidereal time 8 h less.
    airmass("120:00:00 W", "+45:00:00", "12:00:00", "+45:00:00");
    // 10.697374558 h is 10 h 41 min 50.5 s, and the label keeps the first eight characters, "10 41
    // 50". The hour angle is LST - RA: 10.69737 - 12 = -1.3026.
    EXPECT_EQ(win->lblSiderealTime->text(), "LST= 10.69737 = 10 41 50");
    EXPECT_EQ(win->lblHourAngle->text(), "HA= -1.3026 hours");

    // The object at the zenith: declination = latitude, hour angle 0.
    airmass("120:00:00 W", "+45:00:00", "10.697374558", "+45:00:00");
    EXPECT_EQ(win->lblZenithDistance->text(), "ZD= 0.000 degrees");
    EXPECT_EQ(win->lblAirmass->text(), "Airmass= 1.0000");

    // 60 degrees from the zenith on the meridian.
    airmass("120:00:00 W", "+45:00:00", "10.697374558", "-15:00:00");
    // On the meridian the zenith distance is 45 - (-15) = 60. The airmass shown is a little below
    // the secant of 60, which is 2.
    EXPECT_EQ(win->lblZenithDistance->text(), "ZD= 60.000 degrees");
    EXPECT_EQ(win->lblAirmass->text(), "Airmass= 1.9945");

    // 87 degrees: above the horizon, yet no airmass is given.
    airmass("120:00:00 W", "+45:00:00", "10.697374558", "-42:00:00");
    EXPECT_EQ(win->lblZenithDistance->text(), "ZD= 87.000 degrees");
    EXPECT_EQ(win->lblAirmass->text(), "Near the horizon.");

    // Below the horizon the zenith distance passes 90 degrees.
    airmass("120:00:00 W", "+45:00:00", "22.697374558", "+10:00:00");
    // An RA 12 h from the sidereal time puts the object on the lower meridian: 180 - 45 - 10 =
    // 125.
    EXPECT_EQ(win->lblZenithDistance->text(), "ZD= 125.000 degrees");
    EXPECT_EQ(win->lblAirmass->text(), "Below the horizon.");
}

TEST_F(JDCalcWindowTest, AirmassUsesTheHeldValuesNotTheBoxes) {
    win->cmdCalculateJD_Click();
    // An accepted Enter changes the held date; the box's later text does not.
    calctest::enter(win->txtDateString, "2000-01-02");
    // The box's later text is ignored, and longitude 0 makes the sidereal time equal the Greenwich
    // value. The held date and clock, 2000-01-02 12:00, give JD 2451546.0.
    win->txtDateString->setText("1999-01-01");
    win->txtObsLongitude->setText("0");
    win->cmdCalculateAirmass_Click();
    const double theta0 = JDCalc::GreenwichSiderealTime(2451546.0);
    EXPECT_EQ(win->lblSiderealTime->text().left(13), "LST= " + NumberFormat::Format(theta0, "#0.00000"));
}

TEST_F(JDCalcWindowTest, AirmassNowRunsBothCalculationsAndReopeningResets) {
    // The clock 2010-06-15 03:30 gives 2455362.5 for midnight plus 3.5 / 24 = 0.14583.
    Clock::SetSource([] { return QDateTime(QDate(2010, 6, 15), QTime(3, 30, 0)); });
    win->sstJD->setCurrentIndex(1);
    win->cmdAirmassNow_Click();
    EXPECT_EQ(win->txtDateString->text(), "2010-06-15");
    EXPECT_EQ(win->txtJD->text(), "2455362.64583");
    EXPECT_TRUE(win->lblSiderealTime->text().startsWith("LST= "));
    selectZone(3);
    win->txtObsLongitude->setText("10 E");
    mdiJDCalc::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Reopening resets the zone, the longitude and the disabled Airmass button, whatever the
    // earlier window held.
    win = &mdiJDCalc::get();
    EXPECT_EQ(win->cboTZ->currentIndex(), 0);
    EXPECT_EQ(win->zoneOffset(), 0);
    EXPECT_EQ(win->txtObsLongitude->text(), "120:00:00 W");
    EXPECT_FALSE(win->cmdCalculateAirmass->isEnabled());
}

TEST(JDCalcCore, NegativeSiderealTimeAndHorizon) {
    calctest::app();
    // theta0 below 8 h at 120 W: the sidereal time is negative, its sexagesimal form too.
    double JD = 2451545.0;
    while (JDCalc::GreenwichSiderealTime(JD) >= 7) JD += 0.01;
    const JDCalc::AirmassResult r = JDCalc::CalculateAirmass(JD, "120 W", "45", "0", "0");
    EXPECT_LT(r.LST, 0);
    const QString hms = r.SiderealText.mid(r.SiderealText.indexOf(" = ") + 3);
    EXPECT_TRUE(hms.startsWith("-")) << r.SiderealText.toStdString();
    // 2000-01-02 00:00 UT at 120 W: the sidereal time is -1 h 16 m 11.17 s,
    // of which the label shows the first eight characters.
    EXPECT_EQ(JDCalc::CalculateAirmass(2451545.5, "120 W", "45", "0", "0").SiderealText,
              "LST= -1.26977 = -01 16 1");
    // At J2000.0, the Greenwich sidereal time equals 280.46061837 degrees converted to hours.
    EXPECT_DOUBLE_EQ(JDCalc::GreenwichSiderealTime(2451545.0), 280.46061837 / 15);

    // On the horizon (the pole seen from the equator): ZD 90, below the horizon.
    const JDCalc::AirmassResult pole = JDCalc::CalculateAirmass(2451545.0, "0", "0", "0", "90");
    // A zenith distance of exactly 90 already counts as below the horizon.
    EXPECT_EQ(pole.ZenithText, "ZD= 90.000 degrees");
    EXPECT_EQ(pole.AirmassText, "Below the horizon.");
}

}  // namespace
