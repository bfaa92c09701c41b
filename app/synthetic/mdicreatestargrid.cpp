/*
 * Adds a regular grid of equal stars to a copy of the current image. Sigma and photons are
 * re-formatted when they lose the focus, and the load writes fixed defaults through Initialize.
 * Execute reads the counts as floats, writes a HISTORY line and runs the grid through
 * runAddGenerator with no refuse step.
 */
#include "synthetic/mdicreatestargrid.h"

#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/syntheticimages.h"

mdiCreateStarGrid::mdiCreateStarGrid()
    : GeneratorWindow({"mdiCreateStarGrid", "CreateStarGrid", ToolManagement::ttCreateStarGrid, 52040, Errors::Untrapped}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
    reformatOnLostFocus(txtStarSigma, QStringLiteral("###0.00"));
    reformatOnLostFocus(txtStarPhotons, QStringLiteral("####0.0"));
}

void mdiCreateStarGrid::Form_Load() {
    loadGenerator();
    Initialize();
}

void mdiCreateStarGrid::Initialize() {
    txtCountInX->setText(QStringLiteral("10"));
    txtCountInY->setText(QStringLiteral("10"));
    txtStarSigma->setText(NumberFormat::BoxText(QStringLiteral("1.6")));
    txtStarPhotons->setText(QStringLiteral("1000"));
}

void mdiCreateStarGrid::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateStarGrid::cmdExecute_Click() {
    execute([this] {
        // The counts are read as floats, not whole numbers. The history prints them through
        // General as read, not as typed.
        const float CountX = StringOps::TextToSingle(txtCountInX->text());
        const float CountY = StringOps::TextToSingle(txtCountInY->text());
        const float Sigma = StringOps::TextToSingle(txtStarSigma->text());
        const float Photons = StringOps::TextToSingle(txtStarPhotons->text());
        const QString history = QStringLiteral("Add Star Grid") +
                                NumberFormat::General(CountX, NumberFormat::DecimalPoint::Dot) + QStringLiteral("x") +
                                NumberFormat::General(CountY, NumberFormat::DecimalPoint::Dot) +
                                SyntheticImages::StarPropertiesText(Sigma, Photons);
        runAddGenerator(QStringLiteral(" Star Grid added to: "), history, [=](VBArray<float>& plane) {
            SyntheticImages::Synthetic_AddStarGrid(plane, CountX, CountY, Sigma, Photons);
        });
    });
}
