/*
 * Runs the Bayer-to-colour tool window. Form_Load restores it under kName and preselects
 * KOR::DefaultBayerType, and the pattern options set BayerType to 1 to 4. Convert passes the
 * current document index and BayerType to DSLR::ConvertBayerToColor. Form_Unload writes BayerType
 * back to KOR::DefaultBayerType before the tool settings are saved.
 */
#include "cameraraw/mdicreatecolorfrombayer.h"

#include <QCloseEvent>

#include "settings/toolwindowload.h"
#include "cameraraw/dslr.h"
#include "cameraraw/frmsetasbayer.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "base/reporterror.h"
#include "ui/ui.h"

namespace {
// The same name is given when the window is loaded and when it reports itself unloaded.
const char* const kName = "mdiCreateColorfromBayer";
}

mdiCreateColorfromBayer::mdiCreateColorfromBayer() {
    setupUi(this);
    optBayerType = {optBayerType_0, optBayerType_1, optBayerType_2, optBayerType_3};
    BayerPatternOptions::Paint({picBayerType_0, picBayerType_1, picBayerType_2, picBayerType_3});
    for (int i = 0; i < 4; ++i)
        connect(optBayerType[size_t(i)], &QRadioButton::clicked, this, [this, i] { optBayerType_Click(i); });
    connect(cmdConvert, &QPushButton::clicked, this, [this] {
        // Nothing in the conversion traps; what escapes is reported as from the event loop.
        try {
            cmdConvert_Click();
        } catch (...) {
            KOR::ReportCurrentError(0);
        }
    });
    connect(cmdConvertToBayer, &QPushButton::clicked, this, &mdiCreateColorfromBayer::cmdConvertToBayer_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiCreateColorfromBayer::cmdClose_Click);
}

void mdiCreateColorfromBayer::Form_Load() {
    LoadToolWindow(this, kName, "CreateColorFromBayer", ToolManagement::ttCreateColorfromBayer);
    BayerType = BayerPatternOptions::SelectDefault(optBayerType, KOR::DefaultBayerType);
}

void mdiCreateColorfromBayer::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttCreateColorfromBayer);
}

void mdiCreateColorfromBayer::Form_Unload() {
    // Set before the save, so the stored tool settings carry the last pattern chosen.
    KOR::DefaultBayerType = BayerType;
    ToolManagement::SaveSettingToolParameters(ToolManagement::ttCreateColorfromBayer);
    ToolManagement::ToolUnloaded(QString::fromLatin1(kName));
}

void mdiCreateColorfromBayer::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiCreateColorfromBayer::cmdConvert_Click() {
    const QString title = QStringLiteral("Korvane advisory.");
    // The window outlives the last image.
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (DocManagement::FirstOpenDoc() == 0 || !d) {
        Ui::get().msgBox(QStringLiteral("No images are open."), Ui::OKOnly, title);
        return;
    }
    // Grey and Bayer-marked documents both pass; only a colour document is refused.
    if (d->ImageType == itColor) {
        Ui::get().msgBox(QStringLiteral("This image is already a color image."), Ui::OKOnly, title);
        return;
    }
    DSLR::ConvertBayerToColor(DocManagement::CurrentDoc, BayerType);
}

// frmSetAsBayer preselects from KOR::DefaultBayerType, which this window updates only on unload,
// so it may not show the pattern chosen here.
void mdiCreateColorfromBayer::cmdConvertToBayer_Click() { frmSetAsBayer::ShowModal(); }
