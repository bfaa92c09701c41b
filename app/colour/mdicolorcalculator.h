// mdiColorCalculator, "Color Calculator" (ttColorCalculator): channel weights
// of a filter set from one G2V reference star measured in each filter's
// image, corrected for atmospheric extinction at the star's altitude. The
// weights go to the program-wide KOR::RedWeight … YellowWeight and, on "Save
// Weights", to the settings; the window also edits the program-wide
// extinction coefficients. Its photometer circles are owned by tool 70.
#pragma once
#include <QWidget>
#include <array>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdicolorcalculator.h"

class QLineEdit;
class QLabel;
class QPushButton;
class UpDown;

class mdiColorCalculator : public QWidget,
                           public FormInstance<mdiColorCalculator>,
                           public ToolManagement::ToolWindow,
                           public Forms::Ui_mdiColorCalculator {
    Q_OBJECT
public:
    // Help context number of the window's error reports.
    static constexpr int HelpContextID = 11010;

    mdiColorCalculator();

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void Initform() override {}
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();

    // Control arrays by filter index (0 red … 5 yellow) and by radius index.
    std::array<QLabel*, 6> lblColor{};
    std::array<QLineEdit*, 6> txtPV{}, txtWt{};
    std::array<QPushButton*, 6> cmdColor{};
    std::array<QLineEdit*, 3> txtExtinct{};
    std::array<QLineEdit*, 2> txtRad{};
    std::array<UpDown*, 2> updRad{};

    // Reference star position and photometer radii (pixels).
    float StarX = 0, StarY = 0;
    int16_t InsideRadius = 6, OutsideRadius = 12;
    int32_t FilterSet = 0;
    // The document measured last (the current one when the window opened).
    DocHandle DocIndex;

public slots:
    void cboFilter_Click();
    void cmdColor_Click(int Index);
    void cmdCalc_Click();
    void cmdSave_Click();
    void cmdSetCoeff_Click();
    void cmdSaveCoeff_Click();
    void cmdDefault_Click();
    // Enter, leaving the box and the arrows run the same validation.
    void txtRad_Validate(int Index);
    void updRad_Click(int Index, bool up);
    void txtAltitude_Validate();
    void updAltitude_Click(bool up);
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBoxLook(QLineEdit* box, bool enabled, bool grey);
    void drawCircles(mdiDoc& d);
};
