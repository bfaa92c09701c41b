#include "frmsetsave.h"

#include <QFileSystemModel>

#include "settings/placement.h"

frmSetSave::frmSetSave(SaveFolderRecord& tool) : tool_(tool), model_(new QFileSystemModel(this)) {
    setupUi(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    Dir1->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) Dir1->hideColumn(c);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetSave::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetSave::cmdCancel_Click);
    KOR::CentreOnMainWindow(this);
    SelectFolder(tool.SaveDir);
    chkOverwritePrompt->setChecked(tool.PromptOverWrite);
}

void frmSetSave::SelectFolder(const QString& path) {
    folder_ = path;
    const QModelIndex i = model_->index(path);
    opened_ = i;
    if (!i.isValid()) {
        Dir1->clearSelection();  // nothing else may stand highlighted
        return;
    }
    Dir1->setCurrentIndex(i);
    Dir1->scrollTo(i);
}

// The folder highlighted in the tree, however the user reached it (a click,
// the arrow keys, typing its name); the folder the window opened on while
// none is.
QString frmSetSave::CurrentFolder() const {
    const QModelIndexList chosen = Dir1->selectionModel()->selectedRows();
    // The folder as given while the tree still shows it.
    if (chosen.isEmpty() || chosen.front() == opened_) return folder_;
    return model_->filePath(chosen.front());
}

void frmSetSave::cmdOK_Click() {
    tool_.SaveDir = CurrentFolder();
    tool_.PromptOverWrite = chkOverwritePrompt->isChecked();
    accept();
}

void frmSetSave::cmdCancel_Click() { reject(); }
