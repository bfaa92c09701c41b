/*
 * Collects one folder and two or more file names through the file chooser and keeps the names
 * sorted ignoring case. On OK it passes the folder, the names, the text box and the append choice
 * to BatchRename::RenameAll. A non-empty answer is shown and the dialog stays open.
 */
#include "frmrename.h"

#include <QMainWindow>

#include "fileio/openimages.h"
#include "series/batchrename.h"
#include "base/host.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/textfit.h"
#include "ui/ui.h"

namespace {
const QString kRenameTitle = QStringLiteral("KOR: Batch Rename");
}

frmRename::frmRename() {
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(cmdSelectFiles, &QPushButton::clicked, this, &frmRename::cmdSelectFiles_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmRename::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmRename::cmdClose_Click);
    // The design width cuts the title and the box's initial text in the
    // desktop font.
    TextFit::WidenToHold(txtFileString, txtFileString->text());
    TextFit::WidenForTitle(this);
}

void frmRename::Open() {
    frmRename dialog;
    dialog.adjustSize();
    // Reparented with its own flags kept, since setParent with only a parent would turn the dialog
    // into a child widget; it stays a separate modal window over the main one.
    dialog.setParent(KOR::MainWindow(), dialog.windowFlags());
    KOR::CentreOnMainWindow(&dialog);
    dialog.exec();
}

void frmRename::cmdSelectFiles_Click() {
    QStringList list;
    int count = 0;
    // Cancel keeps the earlier choice.
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files for Batch Rename"), list, count,
                                  QStringLiteral("All Files (*.*)|*.*"), 1))
        return;
    // The choice is stored even with fewer than two files, so OK then does nothing until a new
    // choice is made.
    FileList = list;
    Files = count;
    if (Files < 2) {
        Ui::get().msgBox(QStringLiteral("You must select 2 or more files."), Ui::OKOnly, kRenameTitle);
        return;
    }
    StringOps::SortTextIgnoreCase(FileList);
}

void frmRename::cmdOK_Click() {
    if (Files < 2) return;
    // Example: {"/pics", "a.jpg", "B.jpg"} with Files 2 gives the folder /pics and the names a.jpg
    // and B.jpg; optAppend_1 chooses append over prepend.
    const QString message = BatchRename::RenameAll(FileList.front(), FileList.mid(1, Files), txtFileString->text(),
                                                    optAppend_1->isChecked());
    if (!message.isEmpty()) {
        Ui::get().msgBox(message, Ui::OKOnly, kRenameTitle);
        return;
    }
    accept();
}
