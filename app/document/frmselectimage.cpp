/*
 * Lists the open greyscale documents in a combo box, preselects the last one and answers through
 * DocManagement::SelectedImage: the slot of the entry chosen or showing at OK, or 0 on cancel.
 * Pick runs Form_Load before exec so that the list is filled and picked_ is reset.
 */
#include "frmselectimage.h"

#include <QSignalBlocker>

#include "document/docmanagement.h"
#include "document/mdidoc.h"

frmSelectImage::frmSelectImage() {
    setupUi(this);
    connect(cboSelIm, &QComboBox::activated, this, &frmSelectImage::cboSelIm_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectImage::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSelectImage::cmdClose_Click);
}

void frmSelectImage::Form_Load() {
    {
        // Signals stay blocked while the list is rebuilt; the preselection is applied by the
        // direct call below.
        QSignalBlocker quiet(cboSelIm);
        cboSelIm->clear();
        for (int16_t slot : DocManagement::GreyscaleSlots())
            cboSelIm->addItem(DocManagement::Docs(slot).Caption(), int(slot));
        cboSelIm->setCurrentIndex(cboSelIm->count() - 1);
    }
    // Selecting the last entry is a pick, but not one the user made.
    if (cboSelIm->count() > 0) cboSelIm_Click();
    // Cleared after that call so that only a user's choice counts as picked.
    picked_ = false;
}

void frmSelectImage::cboSelIm_Click() {
    DocManagement::SelectedImage = int16_t(cboSelIm->currentData().toInt());
    picked_ = true;
}

void frmSelectImage::cmdOK_Click() {
    // An empty list answers 0, which every caller reads as cancelled.
    if (!picked_) DocManagement::SelectedImage = int16_t(cboSelIm->currentData().toInt());
    done(Accepted);
}

void frmSelectImage::cmdClose_Click() {
    DocManagement::SelectedImage = 0;
    done(Rejected);
}

void frmSelectImage::reject() { cmdClose_Click(); }

int16_t frmSelectImage::Pick() {
    frmSelectImage dialog;
    dialog.Form_Load();
    dialog.exec();
    return DocManagement::SelectedImage;
}
