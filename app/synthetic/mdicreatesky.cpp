/*
 * Makes a new image filled with one sky value and needs no open image. Execute runs createSky
 * under the window's own error box. createSky makes the document first and then checks the size.
 * It fills a plane through the generator, copies it in, sets the pixel size and history, displays
 * the image and unloads the window.
 */
#include "synthetic/mdicreatesky.h"

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/statusprogress.h"
#include "synthetic/syntheticimages.h"

mdiCreateSky::mdiCreateSky()
    : GeneratorWindow({"mdiCreateSky", "CreateSky", ToolManagement::ttCreateSky, 52000, Errors::OwnBox, "NewImage"}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
}

void mdiCreateSky::Form_Load() {
    loadGenerator();
    txtWidth->setText(QStringLiteral("512"));
    txtheight->setText(QStringLiteral("512"));
    txtSkyValue->setText(QStringLiteral("100"));
}

void mdiCreateSky::Open() { KOR::ActivateChild(&showForm()); }

void mdiCreateSky::cmdExecute_Click() {
    execute([this] { createSky(); });
}

void mdiCreateSky::createSky() {
    const int16_t Width = NumberFormat::CInt(txtWidth->text());
    const int16_t Height = NumberFormat::CInt(txtheight->text());
    const float SkyValue = StringOps::TextToSingle(txtSkyValue->text());
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    if (slot == 0) return;  // the table has shown why
    // A side below 1 is refused while the new document is still empty; it
    // stays open, as the user already sees it.
    if (Width < 1 || Height < 1) throw KorError::standard(9, "NewImage");
    DocManagement::InitNewDocument(slot, Width, Height, 0);
    mdiDoc& doc = DocManagement::Docs(slot);
    // The caption uses the number the new document was given, e.g. [3] Synthetic Sky.
    doc.SetCaption(QStringLiteral("[%1] Synthetic Sky").arg(doc.Number));
    DisplayPanel::get().UpdateDocList();
    VBArray<float> sky;
    {
        // The progress is scoped to the generator call, so it closes before the image is copied
        // and shown.
        StatusProgress progress;
        SyntheticImages::Synthetic_CreateSky(sky, Width, Height, SkyValue, &progress);
    }
    doc.CopyToFPDImage(sky);
    // Every created sky has 10 by 10 pixels and aspect ratio 1, whatever size was typed.
    doc.PixelHeight = 10;
    doc.PixelWidth = 10;
    doc.AspectRatio = 1;
    doc.AddFITSHistory(QStringLiteral("Create Synthetic Sky. Wide:") + txtWidth->text() + QStringLiteral(" High:") +
                       txtheight->text() + QStringLiteral(" PV:") + txtSkyValue->text());
    doc.DisplayImage(true, true, false, 0, 0);
    unload();
}
