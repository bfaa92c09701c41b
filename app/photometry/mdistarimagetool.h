// mdiStarImageTool, "Star Image Tool" (ttStarImageTool): characterises the
// star under each release on the current image (centroid, Gaussian sigma and
// FWHM, brightness, sky, peak, shape), plots its radial profile and writes a
// data-log line under a header written once per program run.
#pragma once
#include <QWidget>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdistarimagetool.h"

class RadiiGroup;

class mdiStarImageTool : public QWidget,
                         public FormInstance<mdiStarImageTool>,
                         public ToolManagement::ToolWindow,
                         public Forms::Ui_mdiStarImageTool {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 8203;

    mdiStarImageTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    static void Open();

    // Measures the star at the current document's last release position.
    void PerformStarImageAnalysis();
    // The header (once per program run) and the data line of the labels.
    void SendReportToDataLog();
    // The profile of the last measurement over the last successful
    // brightness measurement's sky and peak.
    void PlotStarProfile();

    float StarD = 6, inner = 9, outer = 15;
    // Set by the first report of the program run; closing the window keeps it.
    static inline bool HeaderWritten = false;

    RadiiGroup* Radii() const { return radii_; }

public slots:
    void cmdSave_Click();
    void cmdDefaults_Click();
    void cmdRecall_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showNoCentroid();

    RadiiGroup* radii_;
    float x_ = 0, y_ = 0;
    // The last successful brightness measurement: nothing is plotted before one.
    bool brightness_ = false;
    float sky_ = 0, starMinusSky_ = 0, starMax_ = 0;
    VBArray<float> profileRad_{0, 0}, profilePV_{0, 0};
};
