/*
 * Adds a seeded random field of stars to a copy of the current image. The load writes fixed
 * defaults. Execute reads the count through CInt, sigma and photons as single-precision numbers
 * and the seed through SeedFromText. It then hands the work to runAddGenerator with no refuse
 * step.
 */
#include "synthetic/mdicreatestars.h"

#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/statusprogress.h"
#include "synthetic/syntheticimages.h"

mdiCreateStars::mdiCreateStars()
    : GeneratorWindow({"mdiCreateStars", "CreateStars", ToolManagement::ttCreateStars, 52010, Errors::ReportError}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
}

void mdiCreateStars::Form_Load() {
    loadGenerator();
    txtNumber->setText(QStringLiteral("1000"));
    txtSigma->setText(NumberFormat::BoxText(QStringLiteral("1.6")));
    txtPhotons->setText(QStringLiteral("100"));
    txtSeed->setText(QStringLiteral("12345"));
}

void mdiCreateStars::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateStars::cmdExecute_Click() {
    execute([this] {
        const int32_t Number = NumberFormat::CInt(txtNumber->text());
        const float Sigma = StringOps::TextToSingle(txtSigma->text());
        const float Photons = StringOps::TextToSingle(txtPhotons->text());
        const int32_t Seed = SyntheticImages::SeedFromText(txtSeed->text());
        // The box texts, so the seed reads as typed.
        const QString history = QStringLiteral("Add Stars. Numb:") + txtNumber->text() + QStringLiteral(" Sigm:") +
                                txtSigma->text() + QStringLiteral(" Phot:") + txtPhotons->text() +
                                QStringLiteral(" Seed:") + txtSeed->text();
        runAddGenerator(QStringLiteral(" Stars added to: "), history, [=](VBArray<float>& plane) {
            // A new status progress is made for each run and ends when the generator returns,
            // before the new document is displayed.
            StatusProgress progress;
            SyntheticImages::Synthetic_AddManyStars(plane, Number, Sigma, Photons, Seed, &progress);
        });
    });
}
