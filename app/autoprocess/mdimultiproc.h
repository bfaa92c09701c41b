// mdiMultiProc, "AutoProcess Multiple Images" (ttMultiProc): the deep-sky
// auto-process window. Its controls collect the parameters of a run into the
// public variables (MultiProcVariables) and MultiProc::Param, which the
// stages and the stacking pipelines read while the run goes on. The rows'
// arithmetic is parameterrows.h, the option tables processoptions.h, the run
// state and the close box runcontrol.h.
#pragma once
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "autoprocess/multiprocstate.h"
#include "autoprocess/parameterrows.h"
#include "autoprocess/runcontrol.h"
#include "autoprocess/stages.h"
#include "base/procerror.h"
#include "fileio/frmsetsave.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdimultiproc.h"

class QCheckBox;
class mdiDoc;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class mdiDoc;

class mdiMultiProc : public QWidget,
                     public FormInstance<mdiMultiProc>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiMultiProc,
                     public MultiProcVariables {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 0;

    mdiMultiProc();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // The starting state of controls and variables.
    void Initform() override;
    // Copies the controls into the variables before a run.
    void EvaluateProcessParameters();
    // The BayerType of the chosen pattern option: 1 RGGB, 2 BGGR, 3 GRBG, else 4.
    int32_t SetBayerType() const;
    // The controls the per-frame stages read directly.
    MultiProc::StageControls stageControls() const;

    // ---- Runs ----
    // Runs a pipeline (the OK handler's call): the controls that change the
    // run's inputs are off until it returns, the menus are locked, and a close
    // asked for meanwhile stops the run and unloads the window afterwards.
    void RunPipeline(const std::function<void()>& pipeline);
    // A manual run shows a frame for picks / has finished; endRun ends it
    // (temporary files deleted) when the window closes while it waits.
    void BeginManualWait(std::function<void()> endRun);
    void EndManualWait();
    const MultiProc::RunControl& runControl() const { return run_; }

    // ---- File selection and master ----
    // (0) the folder of the selection, (1 .. Files) the names as chosen.
    QStringList SelectedFiles;
    bool MasterCreated = false;        // a master window was made since the window loaded
    std::array<bool, 2> StarSet{};     // master star 1 / star 2 picked
    std::array<bool, 2> ManStarSet{};  // manual star 1 / star 2 picked on the frame shown
    // Loads FileName (a name of the selection) as the master: prepared like
    // every frame of the run and shown in the master window. An unreadable
    // file ends the load with MasterLoaded false and MasterDoc unchanged.
    // Replaceable, so tests of the run can put a stub in its place.
    std::function<void(const QString&)> LoadMasterFile = [this](const QString& FileName) { loadMaster(FileName); };
    // The default background region on the master, with its rectangle when
    // the master has at least 101 x 101 pixels.
    void DefaultBackgroundRegion();

    // ---- Alignment stars, manual tracking and run control ----
    // True when a run may start; otherwise shows why and gives false.
    bool EvaluateGoConditions();
    // The manual-tracking pipelines show a frame for picks / end the run.
    void InitManTracking();
    void CloseManTracking();
    // Star 1's elongation at the manual position, in "Star 1 Elongation".
    void DisplayElongation();
    // The modal save-folder dialog of the Directory button (tests replace it).
    static std::function<void(SaveFolderRecord&)>& SaveFolderDialog();

    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // Control arrays (index as in the Parts).
    std::array<QGroupBox*, 6> fraParam{};
    std::array<QLineEdit*, 6> txtParam{};
    std::array<QScrollBar*, 6> hsbParam{};
    std::array<QRadioButton*, 6> optScaling{};
    std::array<QRadioButton*, 4> optBayerType{};
    std::array<QRadioButton*, 3> optAlign{};
    std::array<QRadioButton*, 2> optStarSelect{};
    std::array<QRadioButton*, 3> optRotation{};
    std::array<QPushButton*, 3> cmdStar{};
    std::array<QPushButton*, 2> cmdROI{};
    std::array<QPushButton*, 2> cmdRegion{};  // "Region...", beside each Bkgnd
    std::array<QPushButton*, 3> cmdManStar{};
    std::array<QPushButton*, 4> cmdHp{};  // steps -10, -1, +1, +10
    std::array<QPushButton*, 4> cmdLp{};
    QTimer tmrHp, tmrLp;

public slots:
    void cmdSelectFiles_Click();
    void cboMaster_Click();
    void cboMaster_Change();
    void chkNormalize_Click();
    void cmdROI_Click(int Index);
    void cmdRegion_Click();
    void cboProcessType_Click(int Index);
    void cboFileType_Click(int Index);
    void cboHistShape_Click(int Index);
    void chkSquare_Click();
    void chkResample_Click();
    void chkFlipV_Click();
    void chkFlipH_Click();
    void chkPreScale_Click();
    void chkNoiseFilter_Click();
    void chkCalibrate_Click();
    void chkRotate_Click();
    void optScaling_Click(int Index);
    // Generic rows.
    void hsbParam_Change(int Index);
    void txtParam_Validate(int Index);  // Enter or leaving the box
    void hsbGamma_Change();
    void txtGamma_Validate();
    void hsbGammaLog_Change();
    void txtGammaLog_Validate();
    void hsbHp_Change();
    void txtHp_Validate();
    void hsbLp_Change();
    void txtLp_Validate();
    void cmdHp_MouseDown(int Index);
    void cmdHp_MouseUp();
    void cmdLp_MouseDown(int Index);
    void cmdLp_MouseUp();
    void tmrHp_Timer();
    void tmrLp_Timer();
    void hsbRadius_Change();
    void txtRadius_Enter();
    void txtRadius_LostFocus();
    void cmdStar_Click(int Index);
    void optAlign_Click(int Index);
    void chkElongation_Click();
    void optRotation_Click(int Index);
    void cmdManStar_Click(int Index);
    void cmdManOK_Click();
    void cmdSkip_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDirectory_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configureRow(int i);
    void showRunState(MultiProc::RunControl::State s);
    void pointChanged(QScrollBar* bar, QLineEdit* box, int index);
    void pointTyped(QScrollBar* bar, QLineEdit* box, int index);
    void curveChanged(const MultiProc::GammaCurve& c, QScrollBar* bar, QLineEdit* box, bool syncing);
    void curveTyped(const MultiProc::GammaCurve& c, QScrollBar* bar, QLineEdit* box, bool& syncing);
    void radiusTyped(float value);
    void radiusToMaster();
    static void greyBox(QLineEdit* box, bool on);
    void connectStarAndRunControls();
    mdiDoc& master() const;
    void log(const QString& text) const;
    void logCleared(const std::array<bool, 2>& picked) const;
    void enableStarButtons(std::array<QPushButton*, 3>& buttons);
    void continueManualRun(bool Skip);
    QStringList selectedPaths() const;

    // Row descriptions (divisor and typed limits), from the row table.
    std::array<float, 6> ParamScale{}, ParamMin{}, ParamMax{};
    int HpStep = 0, LpStep = 0;
    bool SyncingGamma = false, SyncingGammaLog = false;
    MultiProc::RunControl run_;
    // The window's size before the manual frame made it taller, given back
    // when manual tracking closes.
    QSize sizeBeforeManual_;

    // File selection and master (mdimultiproc_files.cpp).
    void connectFileSelection();
    void loadMaster(const QString& FileName);
    void resetOptionsForKind(int32_t Kind);
    bool loadGreyMaster(const QString& FileName);
    bool loadColourMaster(const QString& FileName);
    void masterLoaded();
    void lockPreparation();
    std::vector<QWidget*> enhancementRows() const;
    void enableRegionButtons(bool on);
    void drawRegionBox(mdiDoc& d);
    int16_t regionBox();
    // Runs an action on the master; a master window the user closed ends it
    // with the handle's message.
    void onMaster(const std::function<void(mdiDoc&)>& action);
};

namespace MultiProc {
// The running star positions as yellow circles labelled "1" and "2" (owner
// 36) on the loaded window's master; star 2 with "2 Star" alignment only.
void MarkTrackedStars();
}  // namespace MultiProc
