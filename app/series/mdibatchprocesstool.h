// mdiBatchProcessTool, "Batch Process Tool" (ttBatchProcessTool, stems
// "BatchProcessTool"): a list of image files of one folder, each loaded into
// a work window, deconvolved into a second one with the picked process, and
// written into the output folder in the chosen type under its own file title.
// The work windows are closed when the list is done; no source is replaced.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <array>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdibatchprocesstool.h"

class mdiBatchProcessTool : public QWidget,
                            public FormInstance<mdiBatchProcessTool>,
                            public ToolManagement::ToolWindow,
                            public Forms::Ui_mdiBatchProcessTool {
    Q_OBJECT
public:
    mdiBatchProcessTool();
    // Placed at "BatchProcessToolTop"/"BatchProcessToolLeft", registered as
    // open and active, the window reset.
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override {}
    void UnloadTool() override { cmdClose_Click(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The menu item's command: loads the window or brings it forward.
    static void Open();

    // Writes the result window NewDoc into SaveDir under SourceFilename's
    // file title with the extension of FileType; never over a file of the run.
    void SaveImage(const QString& SourceFilename);

    QStringList SelectedFiles;  // element 0 the source folder, 1..n the names
    int FileCount = 0;
    int FirstFile = 0, LastFile = 0, CurrentFile = 0;
    QString SourceFolder;
    QString SaveDir;
    int FileType = 0;
    QString FileTypeName;
    int16_t NewDoc = 0;
    bool PromptOverWrite = true;
    bool Running = false;

public slots:
    void cmdSelectFiles_Click();
    void cmdFolder_Click();
    void cboFileType_Click();
    void chkOverwritePrompt_Click();
    void cboProcessPicker_Click();
    void cmdBatchProcess_Click();
    // Unloads the window; during a batch, once the current file is done.
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ResetWindow();
    void ResetProcessPicker();
    void runBatch();

    std::array<QLabel*, 5> lblParameter{};
    std::array<QLineEdit*, 5> txtParameter{};
    QString folderList_;        // the folder the chooser stands in
    bool closeAfterRun_ = false;
};
