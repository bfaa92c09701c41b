// mdiAutoFilter, "Butterworth FFT Filter" (ttAutoFilter): filters the current
// image in one step through a Butterworth low-pass, high-pass, band-pass or
// band-stop mask on the magnitude of its spectrum, into a new document, and
// closes itself. The working size and the radius limits follow the current
// image; activating the window for another image starts it afresh.
#pragma once
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <vector>

#include "multiscale/paramrow.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiautofilter.h"

class mdiAutoFilter : public QWidget,
                      public FormInstance<mdiAutoFilter>,
                      public ToolManagement::ToolWindow,
                      public Forms::Ui_mdiAutoFilter {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 49;

    std::array<ParamRow, 5> Params{};  // order, radius, bandwidth, Base, Contrast

    int32_t FilterType = 1;  // Butterworth::Shape
    int16_t FilterExponent = 2;
    int16_t FFTSize = 128;
    int16_t RadiusMax = 40, RadiusDefault = 16;
    VBArray<float> FilterMask;
    bool Initializing = false;
    int16_t LastDoc = 0;
    bool Busy = false;
    bool CloseAsked = false;
    // The gains of the last plot, steps 0..91.
    std::vector<double> PlotGains;

    mdiAutoFilter();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void ShowShape();
    bool Generate();
    void Initform() override {}
    void myInitForm();

    // While a filter runs, a close or unload asks the run to stop and closes
    // the window once it has.
    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

public slots:
    void optShape_Click(int Index);
    void hsbParam_Change(int Index);
    void txtParam_KeyPress(int Index, int KeyAscii);
    void txtParam_LostFocus(int Index);
    void cmdApply_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holdClose();
    // Range, default and value of a row, with its text and scroll bar.
    void setRow(int row, float min, float max, float def);
    // False when the run ended without a result but with the window kept.
    bool apply();
    std::array<QRadioButton*, 4> optShape{};
    std::array<QScrollBar*, 5> hsbParam{};
    std::array<QLineEdit*, 5> txtParam{};
    std::array<QGroupBox*, 5> fraParam{};
};
