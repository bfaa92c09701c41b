// mdiWaveletMedianFilter (" Wavelet K-Sigma Filter"): a tool window
// (ttWaveletMedianFilter) that runs the wavelet K-sigma noise filter on a
// copy of the current image, with strength presets or one K value per scale,
// the residual's factor and constant, the noise type and three auxiliary
// switches. Its settings live only in ".wnf" files (50 bytes, little-endian):
// ten Singles (K(1)..K(8), BG, Con), the two noise-type option words (-1
// selected, 0 not) and the three check-box states.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiwaveletmedianfilter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class mdiWaveletMedianFilter : public QWidget,
                               public FormInstance<mdiWaveletMedianFilter>,
                               public ToolManagement::ToolWindow,
                               public Forms::Ui_mdiWaveletMedianFilter {
    Q_OBJECT
public:
    static constexpr int FileSize = 50;

    // What Apply hands the filter: Jmax from the highest non-zero K, the K
    // values with BG and Con, the switches as truth values (-1 set, 0 not).
    struct Arguments {
        int16_t Jmax = 0;
        VBArray<float> inc, Wc, enh;
        int16_t NoiseType = 0, ZapDeltas = 0, Enhance = 0, AddNoise = 0;
    };

    mdiWaveletMedianFilter();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Recall and Save of a ".wnf" file through the file dialogs.
    void LoadWaveletFilter();
    void SaveWaveletFilter();

    // The controls as Apply reads them; false (after the advisory) when every
    // K value is 0.
    bool ReadArguments(Arguments& a);

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    std::array<QRadioButton*, 4> optStrength{};
    std::array<QRadioButton*, 2> optNoiseCharacter{};
    std::array<QLineEdit*, 10> txtS{};
    std::array<QLabel*, 10> lblS{};
    std::array<QLabel*, 10> lblS0{};

public slots:
    void optStrength_Click(int Index);
    void txtS_LostFocus(int Index);
    void cmdReset_Click();
    void cmdRecall_Click();
    void cmdSave_Click();
    void cmdApplyFilter_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void InitControls();
    void setK(std::initializer_list<float> values);
    void setNoiseOption(int Index, bool selected);
    void clearSwitches();
};
