// frmSelectImage ("Select Image"): a modal picker of one open greyscale
// document. It answers in DocManagement::SelectedImage: the chosen slot, 0
// when cancelled (Cancel, the close box, Escape, or OK with nothing to pick).
#pragma once
#include <QDialog>

#include "ui_frmselectimage.h"

class frmSelectImage : public QDialog, public Forms::Ui_frmSelectImage {
    Q_OBJECT
public:
    frmSelectImage();
    void Form_Load();

    // Loads the dialog fresh, shows it modally and returns SelectedImage.
    static int16_t Pick();

public slots:
    void cboSelIm_Click();
    void cmdOK_Click();
    void cmdClose_Click();
    // The close box and Escape answer as Cancel does.
    void reject() override;

private:
    bool picked_ = false;
};
