// mdiHistogramShaping: the histogram shaping tool (ttHistogramShaping), the
// twin of the brightness scaling tool. Reshapes the current image's histogram
// to one of ten target shapes into a new image window; its plot shows the
// histograms before (red) and after (blue) shaping the reduced preview copy.
#pragma once
#include "brightness/stretchwindow.h"
#include "base/forminstance.h"
#include "ui_mdihistogramshaping.h"

class mdiHistogramShaping : public StretchWindow<Forms::Ui_mdiHistogramShaping>,
                            public FormInstance<mdiHistogramShaping> {
public:
    static constexpr int HelpContextID = 3226;

    mdiHistogramShaping();
    void Form_Load();
    void Form_Unload();
    void Initform() override;
    void UnloadTool() override { unload(); }

    int32_t HistogramShapingMode = 4;

    // The plot when "Show Transfer Function" is ticked (it reshapes the
    // preview too), else the preview alone; under the hourglass.
    void Update();

    void txtInput_Enter(QLineEdit* box) override;
    void optScaling_Click(int Index) override;
    void optPreviewStretch_Click(int Index) override;
    void Redraw() override { Update(); }

protected:
    ToolManagement::ToolType toolId() const override { return ToolManagement::ttHistogramShaping; }
    int helpContext() const override { return HelpContextID; }
    bool limitsFractions() const override { return false; }
    bool frontPreview() const override { return true; }
    void readParameters() override;
    void processPreview(VBArray<float>& plane) override;
    void previewBlackWhite(float& black, float& white) override;
    void drawPlot() override;
    void checkEngine(const VBArray<float>& plane) override;
    void runEngine(mdiDoc& d) override;
    QString historyText() const override;

private:
    void plotHistogram(VBArray<float>& plane, float windowLo, float windowHi, bool useWindow, int32_t colour);
};
