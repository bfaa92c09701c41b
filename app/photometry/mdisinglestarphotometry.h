// mdiSingleStarPhotometry, "Single Star Photometry" (ttSingleStarPhotometry):
// measures the star under each release on the current image: centroid,
// aperture and annulus sums, raw instrumental magnitude and its sigma from
// the CCD noise model, the circles on the image, an optional photometric
// analysis, and a report line in the data log under a header block.
#pragma once
#include <QWidget>

#include "photometry/singlestar.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdisinglestarphotometry.h"

class ConstantBoxes;
class RadiiGroup;
class QLineEdit;

class mdiSingleStarPhotometry : public QWidget,
                                public FormInstance<mdiSingleStarPhotometry>,
                                public ToolManagement::ToolWindow,
                                public Forms::Ui_mdiSingleStarPhotometry {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 8201;

    mdiSingleStarPhotometry();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu command: shows the window, or brings an open one to the front.
    static void Open();

    // Measures the star at the current document's last release position.
    void PerformStarImageAnalysis();
    // The report of the last measurement, with the header block when the
    // header flag is clear.
    void SendReportToDataLog();

    // The radii (pixels) and the instrument constants.
    float StarD = 6, inner = 9, outer = 15;
    float Zconstant = 25, Gain = 1, DarkCurrent = 1, IntegrationTime = 60, ReadoutNoise = 10;
    // The report's header block has been written since it was last cleared.
    bool HeaderWritten = false;

    RadiiGroup* Radii() const { return radii_; }

public slots:
    void chkCurves_Click();
    void cmdSave_Click();
    void cmdDefaults_Click();
    void cmdRecall_Click();
    void cmdCancel_Click();
    // An instrument box left, or Enter typed in it.
    void txtInstrument_LostFocus(QLineEdit* box);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showFailure(const QString& value, const QString& conditions, const QString& detail);
    void showMeasurement();

    RadiiGroup* radii_;
    ConstantBoxes* constants_;
    // The last measurement: the position and its photometry.
    float x_ = 0, y_ = 0;
    SingleStar::Result last_;
};
