// mdiPlanetary, "Planetary AutoProcess" (ttPlanetary 60, "PlanetaryTop"/
// "PlanetaryLeft", help context 41000; Multi-Image > Auto-Process >
// "&Planetary..."): the frames, the output folder and format, the stages and
// their parameters; OK runs Planetary::RunBatch over the selection. During a
// run OK is off and Close asks the run to stop after the current frame.
#pragma once
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

#include "geometry/frmplanetthreshold.h"
#include "geometry/planetary.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiplanetary.h"

class QLineEdit;
class QScrollBar;
class QGroupBox;

class mdiPlanetary : public QWidget,
                     public FormInstance<mdiPlanetary>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiPlanetary {
    Q_OBJECT
public:
    mdiPlanetary();
    // Placed at "PlanetaryTop"/"PlanetaryLeft", registered as open, the
    // save folder the current folder, the settings reset, OK off.
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Close; during a run, a stop after the current frame.
    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The menu item's command: loads the window or brings it forward.
    static void Open();

    // The Keep/Skip prompt of a run; tests put their own answerer here.
    static std::function<void(Planetary::Answers&)>& PromptDialog();

    // The stage check boxes and texts as they stand.
    Planetary::Stages CurrentStages() const;

    QStringList Fnames;  // full paths of the selection
    int Fcount = 0;
    int FileType = 0;
    float Threshold = 0.2f;
    QString SaveDrive, SaveDir;
    bool PromptOverWrite = true;
    Planetary::Answers Answers;  // Keep, KeepAll, SkipAll
    bool Running = false;

    std::array<QLineEdit*, 2> txtParam{};
    std::array<QScrollBar*, 2> hsbParam{};
    std::array<QGroupBox*, 2> fraParam{};

public slots:
    void cmdSelect_Click();
    void cmdDir_Click();
    void cboFileType_Click();
    void chkCalibrate_Click();
    void chkUmask_Click();
    void hsbParam_Change(int i);
    void txtParam_Commit(int i);
    void hsbThreshold_Change();
    void txtThreshold_Commit();
    void cmdOK_Click();
    // Unloads the window; during a run, once the current frame is done.
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitSettings();
    Planetary::ThresholdRow threshold_;
    bool closeAfterRun_ = false;
};
