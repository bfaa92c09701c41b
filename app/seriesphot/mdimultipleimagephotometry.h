// mdiMultipleImagePhotometry, "Multi-Image Photometry" (ttMultipleImagePhotometry):
// the files to measure, the stars chosen on the first of them, the tracking
// mode, the report options, the Julian-day corrections and the instrument
// parameters; Execute runs the series (SeriesPhot::Execute), Accept Stars,
// Skip Image and Stop steer it. The parameters and the run state live in
// State(), which outlives the window as the tool's values do.
#pragma once
#include <QWidget>

#include "seriesphot/multiimagerun.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdimultipleimagephotometry.h"

class ConstantBoxes;
class RadiiGroup;
class QLineEdit;
class QRadioButton;

class mdiMultipleImagePhotometry : public QWidget,
                                   public FormInstance<mdiMultipleImagePhotometry>,
                                   public ToolManagement::ToolWindow,
                                   public Forms::Ui_mdiMultipleImagePhotometry {
    Q_OBJECT
public:
    mdiMultipleImagePhotometry();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // A run in progress ends first, as after Stop; the window closes after it.
    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The tool's parameters and run state, for the program's lifetime.
    static SeriesPhot::MultiImageRun& State();

    // A left release on the clicked image while tool 10 is active.
    void AddStar(const DocHandle& clicked);
    // The window's reset: no star, Execute and Stop off, the Julian-day
    // values shown. Left alone while a run is in progress.
    void Initform() override;
    void InitOptions();
    void SaveOptions();

    // The window's outer height in twips: 5000, or 6600 while a manual
    // identification waits (fraManual shows only then).
    int HeightTwips() const { return heightTwips_; }
    void SetHeightTwips(int twips);

    QRadioButton* option(const char* name, int index) const;

public slots:
    void cmdSelectFiles_Click();
    void cmdExecute_Click();
    void cmdAccept_Click();
    void cmdSkip_Click();
    void cmdStop_Click();
    void cmdClear_Click();
    void cmdCancel_Click();
    void cmdDefaults_Click();
    void cmdRecall_Click();
    void cmdSave_Click();
    void chkCurves_Click();
    void cboTZ_Click();
    void opbColSep_Click(int index);
    void txtSrchRad_LostFocus();
    void updSrchRad_Change();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reset();
    void clearMyMarks(bool resetPointer);
    void setRunning(bool running);
    SeriesPhot::BoxTexts boxTexts() const;
    SeriesPhot::ExecuteInputs inputs() const;
    SeriesPhot::RunView view();
    int checkedIndex(const char* name, int count) const;

    RadiiGroup* radii_;
    ConstantBoxes* constants_;
    int heightTwips_ = 5000;
    bool closeButton_ = false;  // Close was pressed while the run went on
};
