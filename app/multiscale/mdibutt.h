// mdiButt, "Butterworth Filter Generator" (ttButt): a square mask image of a
// chosen power-of-two size whose pixels hold the gain of a Butterworth
// low-pass, high-pass, band-pass or band-stop filter at their distance from
// (N/2, N/2). The window plots the shape, generates the mask (Cancel polled
// between column blocks) into a new image window and closes itself.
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
#include "ui_mdibutt.h"

class mdiButt : public QWidget,
                public FormInstance<mdiButt>,
                public ToolManagement::ToolWindow,
                public Forms::Ui_mdiButt {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 210;

    std::array<ParamRow, 3> Params{};  // 0 order, 1 radius, 2 bandwidth

    int32_t Shape = 1;  // Butterworth::Shape
    int16_t N = 128;
    int16_t RadiusLimit = 40, RadiusDefault = 16;
    int16_t Exponent = 2;  // twice the order, set by every plot redraw
    bool Updating = false;
    VBArray<float> MaskPlane;
    // The gains of the last plot, steps 0..91.
    std::vector<double> PlotGains;

    mdiButt();
    void Form_Load();
    void Form_Unload();

    void ShowShape();
    // Draws the gain of `shape` over plot steps 0..91 into pic (radius b and
    // bandwidth d in plot steps, exponent e) and keeps the gains.
    static void DrawShape(QLabel* pic, int shape, double b, double d, int e, std::vector<double>& gains);
    bool Generate();
    void Initform() override {}
    void myInitForm();

    // While the mask is made, a close or unload asks the run to stop and
    // closes the window once it has.
    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

public slots:
    void optShape_Click(int Index);
    void cboSize_Click();
    void hsbParam_Change(int Index);
    void txtParam_KeyPress(int Index, int KeyAscii);
    void txtParam_LostFocus(int Index);
    void cmdGenerate_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holdClose();
    bool generating_ = false;
    bool closeAsked_ = false;

private:
    void resetRow(int row, const QString& caption, float max, float def);
    std::array<QRadioButton*, 4> optShape{};
    std::array<QScrollBar*, 3> hsbParam{};
    std::array<QLineEdit*, 3> txtParam{};
    std::array<QGroupBox*, 3> fraParam{};
};
