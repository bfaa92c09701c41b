#include "frmsetsave.h"

#include <QFileSystemModel>

#include "settings/placement.h"

frmSetSave::frmSetSave(SaveFolderRecord& tool) : tool_(tool), model_(new QFileSystemModel(this)) {
    setupUi(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    Dir1->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) Dir1->hideColumn(c);
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& i) { folder_ = model_->filePath(i); });
    connect(cmdOK, &QPushButton::clicked, this, &frmSetSave::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetSave::cmdCancel_Click);
    KOR::CentreOnMainWindow(this);
    SelectFolder(tool.SaveDir);
    chkOverwritePrompt->setChecked(tool.PromptOverWrite);
}

void frmSetSave::SelectFolder(const QString& path) {
    folder_ = path;
    const QModelIndex i = model_->index(path);
    if (!i.isValid()) return;
    Dir1->setCurrentIndex(i);
    Dir1->scrollTo(i);
}

void frmSetSave::cmdOK_Click() {
    tool_.SaveDir = folder_;
    tool_.PromptOverWrite = chkOverwritePrompt->isChecked();
    accept();
}

void frmSetSave::cmdCancel_Click() { reject(); }
