#include "frmsetsave.h"

#include <QEvent>
#include <QFileSystemModel>

#include "settings/placement.h"

frmSetSave::frmSetSave(SaveFolderRecord& tool) : tool_(tool), model_(new QFileSystemModel(this)) {
    setupUi(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    Dir1->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) Dir1->hideColumn(c);
    // The folders beside those on the way to the tool's folder fill in after
    // the window opens and push it out of sight: it is brought back into view
    // until the user first acts on the tree.
    scrollTimer_.setSingleShot(true);
    scrollTimer_.setInterval(0);
    connect(&scrollTimer_, &QTimer::timeout, this, &frmSetSave::showOpenedFolder);
    connect(model_, &QAbstractItemModel::rowsInserted, &scrollTimer_, qOverload<>(&QTimer::start));
    connect(model_, &QAbstractItemModel::layoutChanged, &scrollTimer_, qOverload<>(&QTimer::start));
    Dir1->viewport()->installEventFilter(this);
    Dir1->installEventFilter(this);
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

void frmSetSave::showOpenedFolder() {
    if (followOpened_ && opened_.isValid() && Dir1->currentIndex() == opened_)
        Dir1->scrollTo(opened_, QAbstractItemView::PositionAtCenter);
}

// The tree has its size only once the window is shown.
void frmSetSave::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    scrollTimer_.start();
}

bool frmSetSave::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress: followOpened_ = false; break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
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
