/*
 * Runs the Julian day and airmass window on top of JDCalc and Photometry::ComputeJD. Box watches
 * tint a clicked box pale yellow and check or reformat its text on Enter, holding accepted date,
 * clock and correction values in members. Calculate JD reads the boxes and the zone offset, shows
 * the result and enables Calculate Airmass. That step recomputes the Julian date from the held
 * values and fills the four labels from JDCalc::CalculateAirmass.
 */
#include "calculators/mdijdcalc.h"

#include <QCloseEvent>

#include "calculators/boxevents.h"
#include "calculators/jdcalc.h"
#include "fileio/photometry.h"
#include "base/clock.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"

using Calculators::SetBoxBackground;

namespace {

const QColor kPaleYellow(255, 255, 160);
const QColor kWhite(255, 255, 255);

}  // namespace

mdiJDCalc::mdiJDCalc() {
    setupUi(this);
    for (QLineEdit* box : {txtDateString, txtClockString, txtClockError, txtHelioCorr, txtObsLongitude,
                           txtObsLatitude, txtRA, txtDEC})
        Calculators::WatchBox(box, {[box] { SetBoxBackground(box, kPaleYellow); }, {}, {}});
    Calculators::WatchBox(txtDateString, {{}, [this] { txtDateString_Enter(); }, {}});
    Calculators::WatchBox(txtClockString, {{}, [this] { txtClockString_Enter(); }, {}});
    Calculators::WatchBox(txtClockError, {{}, [this] { txtClockError_Enter(); }, {}});
    Calculators::WatchBox(txtHelioCorr, {{}, [this] { txtHelioCorr_Enter(); }, {}});
    for (QLineEdit* box : {txtObsLongitude, txtObsLatitude, txtDEC})
        Calculators::WatchBox(box, {{}, [box] {
                                        box->setText(JDCalc::DegreesEntry(box->text()));
                                        // The reformatted text drops the click tint for the system
                                        // colour.
                                        SetBoxBackground(box, QColor());
                                    }, {}});
    Calculators::WatchBox(txtRA, {{}, [this] {
                                      txtRA->setText(JDCalc::HoursEntry(txtRA->text()));
                                      SetBoxBackground(txtRA, QColor());
                                  }, {}});
    connect(cboTZ, &QComboBox::activated, this, &mdiJDCalc::cboTZ_Click);
    connect(cmdCalculateJD, &QPushButton::clicked, this, &mdiJDCalc::cmdCalculateJD_Click);
    connect(cmdJDNow, &QPushButton::clicked, this, &mdiJDCalc::cmdJDNow_Click);
    connect(cmdCalculateAirmass, &QPushButton::clicked, this, &mdiJDCalc::cmdCalculateAirmass_Click);
    connect(cmdAirmassNow, &QPushButton::clicked, this, &mdiJDCalc::cmdAirmassNow_Click);
}

mdiJDCalc::~mdiJDCalc() { Calculators::StopWatching(this); }

void mdiJDCalc::Open() { showForm(); }

void mdiJDCalc::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::CentreOnMainWindow(this);
    ResetCalculator();
}

void mdiJDCalc::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiJDCalc::SetBoxesToNow() {
    const QDateTime now = Clock::Now();
    txtDateString->setText(now.toString(QStringLiteral("yyyy-MM-dd")));
    txtClockString->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

void mdiJDCalc::ResetCalculator() {
    sstJD->setCurrentIndex(0);
    SetBoxesToNow();
    // Stays off until a Calculate JD gives a nonzero result; the ZoneOffset of 0 set here matches
    // the first zone listed.
    cmdCalculateAirmass->setEnabled(false);
    cboTZ->clear();
    for (const auto& zone : JDCalc::TimeZones()) cboTZ->addItem(QString::fromLatin1(zone.Text));
    cboTZ->setCurrentIndex(0);
    ZoneOffset = 0;
}

void mdiJDCalc::cboTZ_Click(int index) {
    // Offsets are hours added to the clock time to give UT; an index out of range keeps the
    // previous offset.
    if (index >= 0 && index < int(JDCalc::TimeZones().size())) ZoneOffset = JDCalc::TimeZones()[size_t(index)].Offset;
}

void mdiJDCalc::txtDateString_Enter() {
    const QString text = txtDateString->text().trimmed();
    if (JDCalc::DateEntryAccepted(text)) {
        DateString = text;
        SetBoxBackground(txtDateString, kWhite);
    } else {
        // The prompt replaces the text and DateString is cleared, so the box stays pale yellow
        // until a valid entry.
        txtDateString->setText(QStringLiteral("Format as YYYY-MM-DD"));
        DateString.clear();
        SetBoxBackground(txtDateString, kPaleYellow);
    }
}

void mdiJDCalc::txtClockString_Enter() {
    const QString text = txtClockString->text().trimmed();
    if (JDCalc::ClockEntryAccepted(text)) {
        ClockString = text;
        SetBoxBackground(txtClockString, kWhite);
    } else {
        txtClockString->setText(QStringLiteral("Format as HH:MM:SS"));
        ClockString.clear();
        SetBoxBackground(txtClockString, kPaleYellow);
    }
}

namespace {

// Enter in a correction box: a number in the user's locale, or "Input error.".
void correctionEntered(QLineEdit* box, float& held) {
    double value = 0;
    // On failure the held value keeps what it had before.
    if (NumberFormat::LocaleToDouble(box->text(), value) == NumberFormat::Conversion::Ok) {
        held = static_cast<float>(value);
        SetBoxBackground(box, kWhite);
    } else {
        box->setText(QStringLiteral("Input error."));
        SetBoxBackground(box, kPaleYellow);
    }
}

}  // namespace

void mdiJDCalc::txtClockError_Enter() { correctionEntered(txtClockError, ClockError); }

void mdiJDCalc::txtHelioCorr_Enter() { correctionEntered(txtHelioCorr, HelioCorr); }

void mdiJDCalc::cmdCalculateJD_Click() {
    // Reads the boxes directly, so text never confirmed with Enter is used too.
    DateString = txtDateString->text();
    ClockString = txtClockString->text();
    ClockError = StringOps::TextToSingle(txtClockError->text());
    HelioCorr = StringOps::TextToSingle(txtHelioCorr->text());
    const double JD = Photometry::ComputeJD(DateString, ClockString, ZoneOffset, ClockError, HelioCorr);
    JulianDay = JD;
    // A result of 0 from ComputeJD counts as failure; the Airmass button then keeps its state and
    // JulianDay holds 0.
    if (JD != 0) {
        const QString text = NumberFormat::Format(JD, "######0.00000");
        txtJD->setText(text);
        lblJulianDay->setText("JD= " + text);
        cmdCalculateAirmass->setEnabled(true);
    } else {
        txtJD->setText(QStringLiteral("Input error."));
    }
}

void mdiJDCalc::cmdJDNow_Click() {
    SetBoxesToNow();
    cmdCalculateJD_Click();
}

void mdiJDCalc::cmdCalculateAirmass_Click() {
    // Recomputes from the held strings and corrections that the last Calculate JD or Enter set,
    // not from JulianDay; the coordinate boxes are read as they stand.
    const double JD = Photometry::ComputeJD(DateString, ClockString, ZoneOffset, ClockError, HelioCorr);
    const JDCalc::AirmassResult r =
        JDCalc::CalculateAirmass(JD, txtObsLongitude->text(), txtObsLatitude->text(), txtRA->text(), txtDEC->text());
    ObjectRA = r.ObjectRA;
    ObsLatitude = r.ObsLatitude;
    ObjectDec = r.ObjectDec;
    lblSiderealTime->setText(r.SiderealText);
    lblHourAngle->setText(r.HourAngleText);
    lblZenithDistance->setText(r.ZenithText);
    lblAirmass->setText(r.AirmassText);
}

void mdiJDCalc::cmdAirmassNow_Click() {
    SetBoxesToNow();
    cmdCalculateJD_Click();
    // Calls the airmass step directly, so it runs even when the JD step failed and the button is
    // disabled.
    cmdCalculateAirmass_Click();
}
