// mdiCharacterize, "Characterize CCD Camera": chooses two bias frames, two
// flats and a long-exposure dark and computes the camera's gain, readout
// noise and dark current (Characterize::MeasureFrames); Generate reads a
// folder's 16-level flat set into the transfer and linearity data, logs them
// and charts them in mdiCCDTransferCurve and mdiCCDLinearityCurve. Results
// live only in the labels, the data log and the charts. While the transfer
// run lets events through, this window, the main window's menus and toolbar
// take no command and the close box is refused.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "calibration/characterize.h"
#include "base/forminstance.h"
#include "ui_mdicharacterize.h"

class mdiCharacterize : public QWidget, public FormInstance<mdiCharacterize>, public Forms::Ui_mdiCharacterize {
    Q_OBJECT
public:
    mdiCharacterize();
    void Form_Load();

    QLineEdit* txtBiasFlat(int index) const;
    QPushButton* cmdSelect(int index) const;

    // The slots' state: full path, chosen, file name shown.
    Characterize::FramePathList FramePaths;
    bool FrameChosen[Characterize::FrameSlots] = {};
    QString FrameNames[Characterize::FrameSlots];

    // True while the transfer run is in progress.
    bool running() const { return running_; }

public slots:
    void cmdSelect_Click(int Index);
    void cmdCalculate_Click();
    void cmdXferCurve_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool running_ = false;
};
