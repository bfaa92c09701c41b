// mdiWaveletIterativeFilter ("Wavelet Iterative Noise Filter"): a tool window
// (ttWaveletIterativeFilter) with three commands on the current image: the
// iterative noise filter into a new document ("Apply Filter"), the Gaussian
// noise estimate into the noise box, and the multiresolution support image
// into a new document. It keeps nothing in the settings store.
#pragma once
#include <QWidget>
#include <cstdint>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiwaveletiterativefilter.h"

class mdiWaveletIterativeFilter : public QWidget,
                                  public FormInstance<mdiWaveletIterativeFilter>,
                                  public ToolManagement::ToolWindow,
                                  public Forms::Ui_mdiWaveletIterativeFilter {
    Q_OBJECT
public:
    int16_t Jmax = 7;
    int16_t Scales = 0;
    float K = 0;
    float Noise = 0;

    mdiWaveletIterativeFilter();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

public slots:
    // Errors inside the three commands are not trapped: they reach the
    // program's reporter.
    void cmdExecute_Click();
    void cmdNoiseEstimate_Click();
    void cmdMultiResolutionSupport_Click();
    void updJmax_UpClick();
    void updJmax_DownClick();
    void UpDown1_UpClick();
    void UpDown1_DownClick();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The Scales box's whole number (0 for a text that is no number).
    int scalesText() const;
    // The Scales box limited to 1..8 for the commands that read it as it is.
    void readScales();
    bool refuseWithoutImage();
    bool refuseBelow(int side);
};
