// mdiSNRCalc, "SNR Calculator": the signal-to-noise ratios of a stack of raw
// exposures, the master dark, the master flat and the calibrated stack for an
// imager of the camera table and an exposure plan (snrcalc.h). It has no tool
// id, no open flag and no stored position.
#pragma once
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdisnrcalc.h"

class mdiSNRCalc : public QWidget, public FormInstance<mdiSNRCalc>, public Forms::Ui_mdiSNRCalc {
    Q_OBJECT
public:
    mdiSNRCalc();
    ~mdiSNRCalc() override;
    void Form_Load();
    // Utilities > "SNR Calculator...".
    static void Open();
    // The built-in values of every input box but the full well.
    void InitializeTextBoxes();

public slots:
    void cboCamera_Click(int index);
    void txtCCDTemp_Changed();
    void cmdEvaluateSNR_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};
