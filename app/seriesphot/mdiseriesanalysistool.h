// mdiSeriesAnalysisTool, "Series Analysis Tool" (ttSeriesAnalysisTool): the
// series chosen on disk, the output (data log or a text file) and its column
// separator, the process picker with its five parameter boxes and Perform
// Analysis, which runs the picked process over the series
// (SeriesAnalysis::Run) and sends its report. Nothing is kept in the settings
// but the window's place; clicks on images are routed to nothing.
#pragma once
#include <QWidget>
#include <array>

#include "seriesphot/seriesanalysis.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiseriesanalysistool.h"

class QLabel;
class QLineEdit;

class mdiSeriesAnalysisTool : public QWidget,
                              public FormInstance<mdiSeriesAnalysisTool>,
                              public ToolManagement::ToolWindow,
                              public Forms::Ui_mdiSeriesAnalysisTool {
    Q_OBJECT
public:
    mdiSeriesAnalysisTool();
    // Placed at "SeriesAnalysisTop"/"SeriesAnalysisLeft", active tool 105,
    // open flag set, then Initform.
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Tab 0, the picker refilled at its first entry, "," as the separator.
    void Initform() override;
    // A run in progress stops first; the window closes after it.
    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The menu item's command: loads the window or brings it forward.
    static void Open();

    const SeriesAnalysis::Selection& Series() const { return series_; }
    QString ColSep() const { return colSep_; }
    bool Running() const { return running_; }

    std::array<QLabel*, 5> lblParameter{};
    std::array<QLineEdit*, 5> txtParameter{};

public slots:
    void cboProcessPicker_Click();
    void opbColSep_Click(int index);
    void cmdSelectFiles_Click();
    void cmdExecute_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillProcessPicker();
    void setRunning(bool running);

    SeriesAnalysis::Selection series_;
    QString colSep_ = QStringLiteral(",");
    bool running_ = false;
    bool stopRequested_ = false;
    bool closeRequested_ = false;
};
