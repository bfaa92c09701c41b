/*
 * Adds the catalogue stars around a sky position to a copy of the current image. The Defaults
 * button and every load fill the twelve boxes with the same fixed values, so nothing typed
 * survives a reload. Execute parses the centre as sexagesimal text and the rest as
 * single-precision numbers. It then hands everything to runAddGenerator with no refuse step.
 */
#include "synthetic/mdicreaterealstarfield.h"

#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/syntheticimages.h"

mdiCreateRealStarfield::mdiCreateRealStarfield()
    : GeneratorWindow({"mdiCreateRealStarfield", "CreateRealStarfield", ToolManagement::ttCreateRealStarfield, 52011,
                       Errors::ReportError}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
    // Defaults is this window's own button; the frame connects only Execute and Close.
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiCreateRealStarfield::cmdDefaults_Click);
}

void mdiCreateRealStarfield::Form_Load() {
    loadGenerator();
    // Calling the button's handler here makes the load and the button show identical values.
    cmdDefaults_Click();
}

void mdiCreateRealStarfield::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateRealStarfield::cmdDefaults_Click() {
    txtCenterRA->setText(QStringLiteral("17:57:48.96"));
    txtCenterDec->setText(QStringLiteral("+04:43:15.7"));
    txtCatalogEpoch->setText(NumberFormat::BoxText(QStringLiteral("2000.0")));
    txtImageEpoch->setText(NumberFormat::BoxText(QStringLiteral("2000.0")));
    txtAperture->setText(QStringLiteral("203"));
    txtFocalLength->setText(NumberFormat::BoxText(QStringLiteral("911.00")));
    txtPixelSize->setText(NumberFormat::BoxText(QStringLiteral("0.0068")));
    txtPositionAngle->setText(NumberFormat::BoxText(QStringLiteral("0.00")));
    txtZerothMagnitude->setText(NumberFormat::BoxText(QStringLiteral("8.8e9")));
    txtExposureTime->setText(NumberFormat::BoxText(QStringLiteral("60.0")));
    txtStarSigma->setText(NumberFormat::BoxText(QStringLiteral("1.6")));
    txtAddGaussianNoise->setText(NumberFormat::BoxText(QStringLiteral("0.00")));
}

void mdiCreateRealStarfield::cmdExecute_Click() {
    execute([this] {
        // The right ascension box is read as hours, minutes and seconds into hours, and the
        // declination box as degrees, minutes and seconds into degrees, both in double.
        const double CenterRA = StringOps::HMSToHours(txtCenterRA->text());
        const double CenterDec = StringOps::DMSToDegrees(txtCenterDec->text());
        const float CatalogEpoch = StringOps::TextToSingle(txtCatalogEpoch->text());
        const float ImageEpoch = StringOps::TextToSingle(txtImageEpoch->text());
        const float Aperture = StringOps::TextToSingle(txtAperture->text());
        const float FocalLength = StringOps::TextToSingle(txtFocalLength->text());
        const float PixelSize = StringOps::TextToSingle(txtPixelSize->text());
        // The position angle is read in single precision and then widened to double, so it carries
        // only float accuracy.
        const double PositionAngle = StringOps::TextToSingle(txtPositionAngle->text());
        const float ZeroMagFlux = StringOps::TextToSingle(txtZerothMagnitude->text());
        const float Exposure = StringOps::TextToSingle(txtExposureTime->text());
        const float StarSigma = StringOps::TextToSingle(txtStarSigma->text());
        const float Noise = StringOps::TextToSingle(txtAddGaussianNoise->text());
        // The box texts as typed, with no blank after the colon.
        const QString history =
            QStringLiteral("Real starfield centered on:") + txtCenterRA->text() + ' ' + txtCenterDec->text();
        // Twelve values are captured by copy and passed in the order the generator takes them.
        // Swapping two floats here would still compile but would exchange their meanings.
        runAddGenerator(QStringLiteral(" Real starfield added to: "), history, [=](VBArray<float>& plane) {
            SyntheticImages::Synthetic_AddRealStarfield(plane, CenterRA, CenterDec, CatalogEpoch, ImageEpoch, Aperture,
                                                        FocalLength, PixelSize, PositionAngle, ZeroMagFlux, Exposure,
                                                        StarSigma, Noise);
        });
    });
}
