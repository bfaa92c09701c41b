// mdiCalSetup, "Calibration Setup": the calibration protocol, the bias and
// dark-method options, the frames chosen for the master bias, dark, flat and
// flat-dark, their builds and saves, the defect map and the four step boxes.
// The window holds only its chosen file lists: the masters and the step
// settings live in the master frame store and outlast the window. Tool
// ttCalSetup, no open flag; one instance.
#pragma once
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdicalsetup.h"

class QRadioButton;

class mdiCalSetup : public QWidget,
                    public FormInstance<mdiCalSetup>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiCalSetup {
    Q_OBJECT
public:
    // No help topic of its own.
    static constexpr int HelpContextID = 0;

    mdiCalSetup();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The frames chosen since the window opened (element 0 the folder).
    QStringList BiasFiles, DarkFiles, FlatFiles, FlatDarkFiles;
    int BiasCount = 0, DarkCount = 0, FlatCount = 0, FlatDarkCount = 0;
    bool FlatDarkSelected = false;
    bool Loading = false;

    std::array<QRadioButton*, 3> optNumBias{}, optDarkProcess{}, optFlatCombine{};
    std::array<QRadioButton*, 2> optBiasCombine{}, optDarkCombine{}, optFlatDarkCombine{};
    std::array<QFrame*, 2> liDark{};

public slots:
    void cmdClose_Click() { unload(); }
    void cboProtocol_Click();
    void tabCalSetup_Click();
    void chkDarkSub_Click();
    void chkFlatten_Click();
    void chkSubBias_Click();
    void chkCorrectDefects_Click();
    void chkFlatDark_Click();
    void optNumBias_Click(int Index);
    void txtBias_LostFocus();
    void optDarkProcess_Click(int Index);
    void txtDarkScaleConst_LostFocus();
    void cmdSelectBias_Click();
    void cmdSelectDarks_Click();
    void cmdSelectFlats_Click();
    void cmdSelectFlatDarks_Click();
    void cmdCreateMasterBias_Click();
    void cmdCreateMasterDark_Click();
    void cmdCreateMasterFlat_Click();
    void cmdSaveMasterBias_Click();
    void cmdSaveMasterDark_Click();
    void cmdSaveMasterFlat_Click();
    void cmdSelectDefectMap_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bringFrameToFront(QGroupBox* frame);
    void setTabs(const QStringList& captions);
    void showDarkMethods(bool on);
    void applyDarkBlock();
    void applyFlatBlock();
    void applyDefectBlock();
    void restoreBiasOption();
    void showDivisor();
    bool runBuild(QPushButton* process, StatusLamp* lamp, const std::function<bool()>& build, QPushButton* save,
                  QCheckBox* step);
};
