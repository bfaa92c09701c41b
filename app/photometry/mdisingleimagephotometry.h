// mdiSingleImagePhotometry, "Single Image Photometry" (ttSingleImagePhotometry):
// each left release on the current image measures the star there and adds it
// to the star list (first the variable star, then comparison stars), removes
// a listed comparison star, or empties the list when it hits the variable.
// "Get Magnitude" gives the variable against the ensemble of the comparison
// stars and appends the report to the data log.
#pragma once
#include <QWidget>

#include "photometry/singleimage.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdisingleimagephotometry.h"

class ConstantBoxes;
class RadiiGroup;
class QLineEdit;
class QRadioButton;

class mdiSingleImagePhotometry : public QWidget,
                                 public FormInstance<mdiSingleImagePhotometry>,
                                 public ToolManagement::ToolWindow,
                                 public Forms::Ui_mdiSingleImagePhotometry {
    Q_OBJECT
public:
    mdiSingleImagePhotometry();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu command: shows the window, or brings an open one to the front.
    static void Open();

    // The radii (pixels), the last click's position and the instrument constants.
    float StarD = 6, inner = 9, outer = 15;
    float TempStarX = -1, TempStarY = -1;
    float Zconstant = 25, Gain = 1, DarkCurrent = 1, IntegrationTime = 60, ReadoutNoise = 10;

    // One click on the current image.
    void BuildListOfStars();
    void VariableStarCalculation();
    void CompStarCalculation();
    void DifferentialMagnitudeCalculation();
    void SendReportToDataLog();
    // Empties the star list and resets the labels.
    void Initform() override;
    void InitOptions();
    void SaveOptions();

    SingleImage::StarList& Stars() { return stars_; }
    RadiiGroup* Radii() const { return radii_; }

    // The differential result of the last Get Magnitude.
    float DifferentialMag = 0, DifferentialSigma = 0;

public slots:
    void cmdGetMag_Click();
    void cmdClear_Click();
    void chkCurves_Click();
    void opbColSep_Click(int index);
    void cboTZ_Click();
    void cmdSave_Click();
    void cmdDefaults_Click();
    void cmdRecall_Click();
    void cmdCancel_Click();
    // An instrument box left, or Enter typed in it.
    void txtInstrument_LostFocus(QLineEdit* box);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QRadioButton* colSepButton(int index) const;
    void showFailure(const QString& message);
    void drawMarks(mdiDoc& d);
    void showEntry(int32_t n, const QString& magnitudeLine);
    SingleImage::ReportInputs reportInputs() const;

    RadiiGroup* radii_;
    ConstantBoxes* constants_;
    SingleImage::StarList stars_;
    int16_t ColSepOption = 0;
    QString ColSep = QStringLiteral(" ");
    int16_t TimeZone = 0;
    double ClockError = 0, HelioCorr = 0;
};
