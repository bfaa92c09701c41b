/*
 * Adds one Gaussian star to a copy of the current image. The four boxes are re-formatted when they
 * lose the focus, and Initialize centres the star on the current image at load. Execute reads the
 * boxes, writes a HISTORY line and runs the star through runAddGenerator with no refuse step, so
 * no check is made here before the new document is created.
 */
#include "synthetic/mdicreateonestar.h"

#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/syntheticimages.h"

mdiCreateOneStar::mdiCreateOneStar()
    : GeneratorWindow({"mdiCreateOneStar", "CreateOneStar", ToolManagement::ttCreateOneStar, 52040, Errors::Untrapped}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
    reformatOnLostFocus(txtStarX, QStringLiteral("###0.00"));
    reformatOnLostFocus(txtStarY, QStringLiteral("###0.00"));
    reformatOnLostFocus(txtStarSigma, QStringLiteral("###0.00"));
    reformatOnLostFocus(txtStarPhotons, QStringLiteral("####0.0"));
}

void mdiCreateOneStar::Form_Load() {
    loadGenerator();
    Initialize();
}

void mdiCreateOneStar::Initialize() {
    int16_t Xmax = 0, Ymax = 0;
    SyntheticImages::CurrentBounds(Xmax, Ymax);
    // The star starts at half of Xmax and Ymax, so Xmax 511 gives 255.5. With no image open both
    // are 0.
    txtStarX->setText(StringOps::SingleToText(float(Xmax) * 0.5f));
    txtStarY->setText(StringOps::SingleToText(float(Ymax) * 0.5f));
    txtStarSigma->setText(NumberFormat::BoxText(QStringLiteral("1.6")));
    txtStarPhotons->setText(QStringLiteral("1000"));
}

void mdiCreateOneStar::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateOneStar::cmdExecute_Click() {
    execute([this] {
        const float X = StringOps::TextToSingle(txtStarX->text());
        const float Y = StringOps::TextToSingle(txtStarY->text());
        const float Sigma = StringOps::TextToSingle(txtStarSigma->text());
        const float Photons = StringOps::TextToSingle(txtStarPhotons->text());
        // X as the box shows it, the others as the numbers read.
        const QString history = QStringLiteral("Add Star at") + txtStarX->text() + QStringLiteral(",") +
                                NumberFormat::General(Y, NumberFormat::DecimalPoint::Dot) +
                                SyntheticImages::StarPropertiesText(Sigma, Photons);
        // The lambda captures the four values by copy, so the boxes are not read again while the
        // image is made.
        runAddGenerator(QStringLiteral(" Star added to: "), history, [=](VBArray<float>& plane) {
            SyntheticImages::Synthetic_AddOneStar(plane, X, Y, Sigma, Photons);
        });
    });
}
