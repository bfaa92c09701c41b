/*
 * Adds a number of random objects to a copy of the current image. Execute reads the four boxes and
 * builds the HISTORY line from their texts. It then hands the work to runAddGenerator, whose
 * refuse step checks the size against the image before the new document exists. The generator runs
 * with a status progress that lives only for that call.
 */
#include "synthetic/mdicreateobjects.h"

#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/statusprogress.h"
#include "synthetic/syntheticimages.h"

mdiCreateObjects::mdiCreateObjects()
    : GeneratorWindow(
          {"mdiCreateObjects", "CreateObjects", ToolManagement::ttCreateObjects, 52020, Errors::ReportError}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
}

void mdiCreateObjects::Form_Load() {
    loadGenerator();
    int16_t Xmax = 0, Ymax = 0;
    SyntheticImages::CurrentBounds(Xmax, Ymax);
    txtNumber->setText(QStringLiteral("8"));
    // The default size is a tenth of Xmax, so an image with Xmax 511 gets 51.1, and with no image
    // open the size is 0.
    txtSize->setText(StringOps::SingleToText(float(double(Xmax) * 0.1)));
    txtPeak->setText(QStringLiteral("400"));
    txtSeed->setText(QStringLiteral("12345"));
}

void mdiCreateObjects::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateObjects::cmdExecute_Click() {
    execute([this] {
        const int32_t Number = NumberFormat::CInt(txtNumber->text());
        const float Size = StringOps::TextToSingle(txtSize->text());
        const float Peak = StringOps::TextToSingle(txtPeak->text());
        const int32_t Seed = SyntheticImages::SeedFromText(txtSeed->text());
        // The history quotes the box texts as typed, not the numbers read from them.
        const QString history = QStringLiteral("Add Objects. Numb:") + txtNumber->text() + QStringLiteral(" Size:") +
                                txtSize->text() + QStringLiteral(" Peak:") + txtPeak->text() +
                                QStringLiteral(" Seed:") + txtSeed->text();
        runAddGenerator(
            QStringLiteral(" Objects added to: "), history,
            [=](VBArray<float>& plane) {
                StatusProgress progress;
                SyntheticImages::Synthetic_AddManyObjects(plane, Number, Size, Peak, Seed, &progress);
            },
            [=](int32_t Xmax, int32_t Ymax) { SyntheticImages::CheckManyObjects(Xmax, Ymax, Size); });
    });
}
