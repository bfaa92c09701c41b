// frmFITSPref, "Setup FITS Preferences": the default FITS format and
// coercion mode, which are also the parameters of batch saving. Shown
// modally before a batch run that writes FITS; only "Set FITS File Save
// Parameters" changes anything.
#pragma once
#include <QDialog>
#include <array>

#include "ui_frmfitspref.h"

class frmFITSPref : public QDialog, public Forms::Ui_frmFITSPref {
    Q_OBJECT
public:
    frmFITSPref();

    int32_t WorkingFormat = -32;
    int32_t WorkingMode = 0;

public slots:
    void optFormat_Click(int index);
    void optCoerce_Click(int index);
    void cmdSetPref_Click();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setCoercion(bool on, int mode);
    std::array<QRadioButton*, 6> optFormat{};
    std::array<QRadioButton*, 4> optCoerce{};
};
