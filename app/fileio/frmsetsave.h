// frmSetSave, "Save Files In:": the output folder and overwrite prompt of a
// batch tool (auto-process, planetary processing). Its opener passes the
// tool's record; only OK writes into it. There is no drive list: Dir1 is a
// folder tree from "/" and the drive is kept as given.
#pragma once
#include <QDialog>
#include <QPersistentModelIndex>
#include <QTimer>

#include "ui_frmsetsave.h"

class QFileSystemModel;

// The save folder a batch tool keeps (SaveDrive, SaveDir, PromptOverWrite).
struct SaveFolderRecord {
    QString SaveDrive;
    QString SaveDir;
    bool PromptOverWrite = false;
};

class frmSetSave : public QDialog, public Forms::Ui_frmSetSave {
    Q_OBJECT
public:
    explicit frmSetSave(SaveFolderRecord& tool);

    // The folder highlighted in the tree (the tool's folder until the user
    // moves to another); OK gives it to the tool.
    QString CurrentFolder() const;
    void SelectFolder(const QString& path);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the tool's folder into view while the user has not yet acted
    // on the tree.
    void showOpenedFolder();

    SaveFolderRecord& tool_;
    QFileSystemModel* model_;
    QString folder_;                  // the folder the window was given
    QPersistentModelIndex opened_;    // its entry in the tree
    QTimer scrollTimer_;
    bool followOpened_ = true;
};
