// mdiFFTMask, "Mask FFT" (ttFFTMask): multiplies the spectrum of a chosen
// Fourier document by a chosen mask image, gain Mask x Contrast + Base, into
// a new Fourier document (FFT::MaskFourierDocument), and closes itself when
// that succeeds. Both choices are kept as DocHandles; "Apply" is enabled once
// both lists have been clicked since the last Initform.
#pragma once
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <vector>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdifftmask.h"

class mdiFFTMask : public QWidget,
                   public FormInstance<mdiFFTMask>,
                   public ToolManagement::ToolWindow,
                   public Forms::Ui_mdiFFTMask {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 800;

    // A parameter row: scroll position = value x factor.
    struct Param {
        float factor, min, max, value;
    };
    std::array<Param, 2> Params{};  // 0 Base, 1 Contrast

    DocHandle FourierDoc, MaskDoc;
    bool FourierChosen = false, MaskChosen = false;

    mdiFFTMask();
    void Form_Load();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

public slots:
    void cboSelIm_Click();
    void cboMask_Click();
    void hsbParam_Change(int Index);
    void txtParam_KeyPress(int Index, int KeyAscii);
    void txtParam_LostFocus(int Index);
    void cmdOK_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QScrollBar*, 2> hsbParam{};
    std::array<QLineEdit*, 2> txtParam{};
    // The documents each list offers, by entry.
    std::vector<DocHandle> fourierEntries_, maskEntries_;
};
