// mdiConstantSigmaScaling, "Constant Sigma Scaling": the camera's bias, gain
// and readout noise, the scaled image's bias and sigma and the number of
// frames stacked; Apply maps a copy of the current image so that its noise
// has the chosen sigma at every brightness into a new image and closes
// (ttConstantSigmaScaling). Recall, Save and Defaults work the settings
// section "ConstantSigmaScaling".
#pragma once
#include <QWidget>

#include "filters/ranktools.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiconstantsigmascaling.h"

class mdiConstantSigmaScaling : public QWidget,
                                public FormInstance<mdiConstantSigmaScaling>,
                                public ToolManagement::ToolWindow,
                                public Forms::Ui_mdiConstantSigmaScaling {
    Q_OBJECT
public:
    mdiConstantSigmaScaling();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // The camera's gain and readout noise from the current image, biases 0,
    // sigma 10, one frame; the boxes show them.
    void Initform() override;

    // The menu item's command.
    static void Open();

    float CCDBias = 0, CCDGain = 1, CCDNoise = 10, ImageBias = 0, ImageNoise = 10;
    int16_t NumberStacked = 1;

public slots:
    void cmdScale_Click();
    void cmdSettings_Click(int index);
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The six boxes into the variables; a bias or count text that is not a
    // number in range raises 13 or 6 and changes none of them.
    void readBoxes();
};
