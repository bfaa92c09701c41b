// mdiWaveletSpatialFilter ("Wavelet Spatial Filter"): a tool window
// (ttWaveletSpatialFilter) that weighs the wavelet scales, the residual and an
// added constant of the current image and puts the recombination into a new
// document. Its settings live only in ".wlt" files (46 bytes, little-endian):
// Jmax; nine pairs of check state and slider position (scales 1..8, "B");
// the add-constant state; the constant (Single); the no-dark-rings state.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "base/forminstance.h"
#include "ui_mdiwaveletspatialfilter.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;

class mdiWaveletSpatialFilter : public QWidget,
                                public FormInstance<mdiWaveletSpatialFilter>,
                                public ToolManagement::ToolWindow,
                                public Forms::Ui_mdiWaveletSpatialFilter {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 51000;
    static constexpr int FileSize = 46;

    // Index of the coarsest scale: 4..7 (5 to 8 scales).
    int16_t Jmax = 7;

    mdiWaveletSpatialFilter();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Recall and Save of a ".wlt" file through the file dialogs.
    void LoadWaveletFilter();
    void SaveWaveletFilter();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    std::array<QRadioButton*, 8> opbSetMaxJ{};  // 4..7 used
    std::array<QCheckBox*, 10> chkW{};
    std::array<QLabel*, 9> lblW{};
    std::array<QSlider*, 9> sldW{};

public slots:
    void opbSetMaxJ_Click(int Index);
    void chkW_Click(int Index);
    void cmdCheckWavelets_Click(int Index);
    void sldW_Change(int Index);
    void cmdSettings_Click(int Index);
    void cmdFilterImage_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetDefaults();
    void applyFilter();
    // The file's fields into the controls, in file order; false at the first
    // field a control does not accept.
    bool applyFields(const QByteArray& bytes);
};
