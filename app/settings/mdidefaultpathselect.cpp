/*
 * Edits the thirteen PathInfo folders through boxes found by index: txtPath_i, cmdBrowse_i and
 * Frame1_i belong to kFolders[i]. Form_Load fills the boxes from the globals and sets KOR::Busy
 * after remembering its old value; Form_Unload puts that value back. Only "Set Directories" copies
 * the boxes into the globals and the store; Close and the close box keep neither.
 */
#include "mdidefaultpathselect.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>

#include "pathselect.h"
#include "settings/settingsstore.h"
#include "base/busy.h"
#include "settings/placement.h"
#include "startup.h"

namespace {

struct Folder {
    const char* key;
    QString* global;
};

// Index order: the order "Set Directories" writes them.
const Folder kFolders[mdiDefaultPathSelect::FolderCount] = {
    {"ImagePath", &KOR::ImagePath},   {"DarkPath", &KOR::DarkPath},       {"FlatPath", &KOR::FlatPath},
    {"FlatDarkPath", &KOR::FlatDarkPath}, {"BiasPath", &KOR::BiasPath},   {"DefectPath", &KOR::DefectPath},
    {"FilterPath", &KOR::FilterPath}, {"HubblePath", &KOR::HubblePath},   {"USNOPath", &KOR::USNOPath},
    {"USNOSAPath", &KOR::USNOSAPath}, {"QuorrelPath", &KOR::QuorrelPath}, {"PhotoPath", &KOR::PhotoPath},
    {"UCAC2Path", &KOR::UCAC2Path},
};

}  // namespace

// Callers pass 0 to FolderCount - 1; kFolders has no other entries.
QString mdiDefaultPathSelect::FolderKey(int index) { return QLatin1String(kFolders[index].key); }

QString& mdiDefaultPathSelect::FolderGlobal(int index) { return *kFolders[index].global; }

mdiDefaultPathSelect::mdiDefaultPathSelect() {
    setupUi(this);
    for (int i = 0; i < FolderCount; ++i) {
        auto* browse = findChild<QPushButton*>(QStringLiteral("cmdBrowse_%1").arg(i));
        // The index is captured by value, so each button browses for its own box.
        connect(browse, &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
    }
    connect(cmdSetDirectories, &QPushButton::clicked, this, &mdiDefaultPathSelect::cmdSetDirectories_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiDefaultPathSelect::cmdClose_Click);
}

QLineEdit* mdiDefaultPathSelect::txtPath(int index) const {
    return findChild<QLineEdit*>(QStringLiteral("txtPath_%1").arg(index));
}

void mdiDefaultPathSelect::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::OuterWindow(this)->setFixedSize(KOR::OuterWindow(this)->size());
    KOR::CentreInMainClient(this);
    for (int i = 0; i < FolderCount; ++i) txtPath(i)->setText(FolderGlobal(i));
    // Remembering the old flag lets the window leave Busy set when it was already set on opening.
    wasBusy_ = KOR::Busy;
    KOR::Busy = true;
}

// Every way out, the close box included, puts the busy flag back.
void mdiDefaultPathSelect::Form_Unload() { KOR::Busy = wasBusy_; }

void mdiDefaultPathSelect::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiDefaultPathSelect::cmdBrowse_Click(int index) {
    // The frame's title becomes the dialog caption; a cancelled dialog leaves the box as it was.
    auto* frame = findChild<QGroupBox*>(QStringLiteral("Frame1_%1").arg(index));
    KOR::ShowPathSelect(frame->title());
    if (!KOR::PathSelectCancelled) txtPath(index)->setText(KOR::PathSelectFolder);
}

void mdiDefaultPathSelect::cmdSetDirectories_Click() {
    // All globals take their boxes' text before any store write, then each folder is saved under
    // its own PathInfo key.
    for (int i = 0; i < FolderCount; ++i) FolderGlobal(i) = txtPath(i)->text();
    for (int i = 0; i < FolderCount; ++i) Settings::SaveSetting(QStringLiteral("PathInfo"), FolderKey(i), FolderGlobal(i));
    unload();
}

void mdiDefaultPathSelect::cmdClose_Click() { unload(); }
