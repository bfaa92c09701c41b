/*
 * Runs the Set to Bayer dialog on the current document, if there is one. Form_Load changes the
 * captions for a colour document and preselects a pattern, and the pattern options set BayerType
 * to 1 to 4. The action button then either marks the document in place or calls
 * DSLR::ConvertColorToBayer.
 */
#include "cameraraw/frmsetasbayer.h"

#include "cameraraw/dslr.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/startup.h"
#include "settings/placement.h"

namespace {
// Null when no document is open or when CurrentDoc names none.
mdiDoc* currentDoc() {
    return DocManagement::FirstOpenDoc() == 0 ? nullptr : DocManagement::DocOrNull(DocManagement::CurrentDoc);
}
}  // namespace

frmSetAsBayer::frmSetAsBayer() {
    setupUi(this);
    optBayerType = {optBayerType_0, optBayerType_1, optBayerType_2, optBayerType_3};
    BayerPatternOptions::Paint({picBayerType_0, picBayerType_1, picBayerType_2, picBayerType_3});
    for (int i = 0; i < 4; ++i)
        connect(optBayerType[size_t(i)], &QRadioButton::clicked, this, [this, i] { optBayerType_Click(i); });
    connect(cmdSetAsBayer, &QPushButton::clicked, this, &frmSetAsBayer::cmdSetAsBayer_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSetAsBayer::cmdClose_Click);
}

void frmSetAsBayer::ShowModal() {
    frmSetAsBayer dialog;
    dialog.Form_Load();
    dialog.exec();
}

void frmSetAsBayer::Form_Load() {
    adjustSize();
    KOR::CentreOnMainWindow(this);
    const mdiDoc* d = currentDoc();
    if (d && d->ImageType == itColor) {
        setWindowTitle(QStringLiteral("Create Bayer Array Image"));
        cmdSetAsBayer->setText(QStringLiteral("Create Bayer Image"));
    }
    // KOR::DefaultBayerType is the preselection only when a document is open.
    BayerType = BayerPatternOptions::SelectDefault(optBayerType, d ? KOR::DefaultBayerType : 0);
}

void frmSetAsBayer::cmdSetAsBayer_Click() {
    if (mdiDoc* d = currentDoc()) {
        if (d->ImageType != itColor) {
            // Marked in place: no pixel, history line or redraw changes.
            d->ImageType = itBayer;
            d->BayerType = BayerType;
            d->DSLR_Height = d->ImageHeight;
            d->DSLR_Width = d->ImageWidth;
            // Only marking in place records the pattern as the default.
            KOR::DefaultBayerType = BayerType;
        } else {
            DSLR::ConvertColorToBayer(BayerType);
        }
    }
    // The dialog closes even when there was no document.
    close();
}
