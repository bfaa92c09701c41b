// mdiJDCalc, "Julian Day Calculator": turns a clock reading into a Julian
// date, and with the observer's place and an object's coordinates gives the
// sidereal time, hour angle, zenith distance and airmass (jdcalc.h). It has no
// tool id, no open flag and no stored position; it keeps nothing when closed.
#pragma once
#include <QWidget>

#include <cstdint>

#include "base/forminstance.h"
#include "ui_mdijdcalc.h"

class mdiJDCalc : public QWidget, public FormInstance<mdiJDCalc>, public Forms::Ui_mdiJDCalc {
    Q_OBJECT
public:
    mdiJDCalc();
    ~mdiJDCalc() override;
    void Form_Load();
    // Utilities > "Julian Day Calculator...".
    static void Open();

    // The values the window holds.
    double julianDay() const { return JulianDay; }
    const QString& dateString() const { return DateString; }
    const QString& clockString() const { return ClockString; }
    int16_t zoneOffset() const { return ZoneOffset; }
    float clockError() const { return ClockError; }
    float helioCorr() const { return HelioCorr; }

public slots:
    void cboTZ_Click(int index);
    void txtDateString_Enter();
    void txtClockString_Enter();
    void txtClockError_Enter();
    void txtHelioCorr_Enter();
    void cmdCalculateJD_Click();
    void cmdJDNow_Click();
    void cmdCalculateAirmass_Click();
    void cmdAirmassNow_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ResetCalculator();
    void SetBoxesToNow();

    double JulianDay = 0;
    QString DateString, ClockString;
    int16_t ZoneOffset = 0;
    float ClockError = 0, HelioCorr = 0;
    double ObsLatitude = 0, ObjectRA = 0, ObjectDec = 0;
};
