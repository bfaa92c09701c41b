// mdiMagnitudeExtractionTool, "Magnitude Extraction Tool" (tool 113): six
// pages from the master image through the candidate list and its limits to
// the image list and the run. A left release on an image acts by the page in
// front; the tool's state is MagExtract::State, which outlives the window.
#pragma once
#include <QString>
#include <QWidget>

#include "extraction/magextractstate.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdimagnitudeextraction.h"

class DocHandle;
class mdiDoc;
class QLineEdit;
class QRadioButton;

class mdiMagnitudeExtractionTool : public QWidget,
                                   public FormInstance<mdiMagnitudeExtractionTool>,
                                   public ToolManagement::ToolWindow,
                                   public Forms::Ui_mdiMagnitudeExtractionTool {
    Q_OBJECT
public:
    mdiMagnitudeExtractionTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Shows the window, or brings an open one to the front.
    static void Open();

    // A left release on an image, by the page in front.
    void MouseClick();
    void InitImage();
    void GetImageCharacteristics();
    // The mouse mode the tool gives an image: the line of the master page's
    // drags (the master keeps its search-box circle); 0 while a run sets its
    // images' own.
    static int32_t MouseModeFor(const mdiDoc& d);

    void Initform() override;
    void InitOptions();
    void SaveOptions();

    // A parameter box left, or Enter typed in it.
    void ParameterBox_LostFocus(QLineEdit* box);
    QRadioButton* option(const char* name, int index) const;

public slots:
    void cmdGetMasterImage_Click();
    void cmdExtract_Click();
    void cmdDefaults_Click();
    void cmdRecall_Click();
    void cmdSave_Click();
    void opbColSep_Click(int index);
    void sldThreshold_Change();
    void sldThreshold_LostFocus();
    // The handlers of the later pages.
    void cmdSendCandidatesToDataLog_Click();
    void cmdApplyPhotometricLimits_Click();
    void cmdApplyGeometricLimits_Click();
    void cmdAllTrue_Click();
    void cmdQualifiedCandidatesToDataLog_Click();
    void chkExcludeInside_Click();
    void chkExcludeOutside_Click();
    void cmdSelectImages_Click();
    void cmdRunExtraction_Click();
    void cmdGenerateReport_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The master image, or nullptr after prompting for one.
    mdiDoc* master();
    void MeasureTestStar();
    void LocateCandidates();
    void AddCandidate();
    void RemoveCandidate();
    void SelectGuideStar();
    void showLimits();
    void readRadii();

    bool locating_ = false;  // clicks wait while the location rebuilds the list
};
