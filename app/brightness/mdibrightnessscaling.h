// mdiBrightnessScaling: the brightness scaling tool (ttBrightnessScaling).
// Stretches the current image with a transfer function of the brightness
// kernel into a new image window; shows the function's curve over the image's
// histogram and a preview of a reduced copy.
#pragma once
#include "brightness/stretchwindow.h"
#include "base/forminstance.h"
#include "ui_mdibrightnessscaling.h"

class mdiBrightnessScaling : public StretchWindow<Forms::Ui_mdiBrightnessScaling>,
                             public FormInstance<mdiBrightnessScaling> {
public:
    static constexpr int HelpContextID = 3230;

    mdiBrightnessScaling();
    void Form_Load();
    void Form_Unload();
    void Initform() override;
    void UnloadTool() override { unload(); }

    int32_t BrightnessScalingMode = 1;

    void txtInput_Enter(QLineEdit* box) override;
    void optScaling_Click(int Index) override;
    void optPreviewStretch_Click(int Index) override;
    void Redraw() override;
    void cmdAutoMinMax_Click();
    void txtP1_Validate();
    void updP1_Click(bool up);

protected:
    ToolManagement::ToolType toolId() const override { return ToolManagement::ttBrightnessScaling; }
    int helpContext() const override { return HelpContextID; }
    bool limitsFractions() const override { return true; }
    void readParameters() override;
    void processPreview(VBArray<float>& plane) override;
    void previewBlackWhite(float& black, float& white) override;
    void drawPlot() override;
    void checkEngine(const VBArray<float>& plane) override;
    void runEngine(mdiDoc& d) override;
    QString historyText() const override;

private:
    void showParameter(bool shown);
};
