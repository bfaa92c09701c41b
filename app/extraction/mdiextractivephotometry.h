// mdiExtractivePhotometry, "Extractive Photometry Tool" (ttExtractivePhotometry):
// a left release on an image measures the clicked star's width or the sky's
// level and noise; Extract finds, measures and reports every qualified star
// of the current image, to the data log or a text file.
#pragma once
#include <QString>
#include <QWidget>

#include "extraction/stardataextractor.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiextractivephotometry.h"

class ConstantBoxes;
class DocHandle;
class mdiDoc;
class QLineEdit;
class QRadioButton;
class RadiiGroup;

class mdiExtractivePhotometry : public QWidget,
                                public FormInstance<mdiExtractivePhotometry>,
                                public ToolManagement::ToolWindow,
                                public Forms::Ui_mdiExtractivePhotometry {
    Q_OBJECT
public:
    mdiExtractivePhotometry();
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

    // The parameters the settings store keeps under tool id 11.
    float StarD = 6, inner = 9, outer = 15;
    float Gain = 1, Zconstant = 25, DarkCurrent = 1, IntegrationTime = 60, ReadoutNoise = 10;
    float StarSigma = 2, MinimumStarADUs = 1, MaximumStarMag = 25, MaximumSigmaMag = 1, MinimumStarDistance = 6;
    // The last sky click (or the sky boxes), the sensitivity and the separator.
    float SkyNoise = 0, SkyBackground = 0, ThresholdFactor = 1.2f;
    int16_t SeparatorIndex = 0;
    QString ColumnSeparator = QStringLiteral(" ");

    // A left release on the clicked image: a star's sigma or the sky's statistics.
    void GetImageCharacteristics(const DocHandle& clicked);
    // Pixel to sky on the current image's plate solution.
    void ConvertXYtoRADEC(float X, float Y, double& AA, double& DD) const;
    QString BuildReportHeader(const mdiDoc& doc, const StarDataExtractor::CandidateList& list) const;
    QString FormatLocationLine(const StarDataExtractor::CandidateList& list, int32_t i) const;
    QString FormatAstrometryLine(const mdiDoc& doc, const StarDataExtractor::CandidateList& list, int32_t i) const;

    void Initform() override;
    void InitOptions();
    void SaveOptions();

    // A numeric box left, or Enter typed in it.
    void NumericBox_LostFocus(QLineEdit* box);

public slots:
    void cmdClose_Click();
    void cmdExtract_Click();
    void cmdDefaults_Click();
    void cmdSave_Click();
    void cmdRecall_Click();
    void opbColSep_Click(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* option(const char* name, int index) const;
    // The report's path after the save dialog and its questions; empty to stop.
    QString chooseReportFile(const mdiDoc& doc);
    void extract(const DocHandle& doc, const QString& path);
    void showLimits();
    // The current image takes the tool's mouse mode (the circle of a drag).
    static void takeMouseMode();

    RadiiGroup* radii_;
    ConstantBoxes* constants_;
};
