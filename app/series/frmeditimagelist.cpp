/*
 * Dialog that moves image names between an available list and a selected list. EditList is the
 * entry point. It places the entries in KOR::EditFileList behind a leading empty element, and
 * Form_Load fills the available list from index 1 onward. On OK the selected names replace
 * EditFileList, again behind an empty element, and DialogOK is set. Each click records an entry's
 * text and row for the Add or Remove button that follows.
 */
#include "frmeditimagelist.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "settings/placement.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace {

const QString kEditListTitle = QStringLiteral("KOR for Windows");

// Text appended to the end of to, entry Row of from removed; nothing stays
// chosen, so the next move needs a new click. False when Row names no entry.
bool moveEntry(QListWidget* from, QListWidget* to, int Row, const QString& Text) {
    // A row of -1 left by a previous move makes the button do nothing.
    if (Row < 0 || Row >= from->count()) return false;
    // Blocking signals stops the add, removal and cleared selection from firing the click handlers
    // again.
    QSignalBlocker quietFrom(from), quietTo(to);
    to->addItem(Text);
    delete from->takeItem(Row);
    from->setCurrentRow(-1);
    to->setCurrentRow(-1);
    return true;
}

}  // namespace

frmEditImageList::frmEditImageList() {
    setupUi(this);
    // A selection made by code or the keyboard counts as a click, as the load relies on.
    connect(lstAvailable, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1, meaning nothing chosen, is ignored.
        if (row >= 0) lstAvailable_Click();
    });
    connect(lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) lstSelected_Click();
    });
    // Clicking a row that is already current does not change the row, so itemClicked also records
    // it.
    connect(lstAvailable, &QListWidget::itemClicked, this, &frmEditImageList::lstAvailable_Click);
    connect(lstSelected, &QListWidget::itemClicked, this, &frmEditImageList::lstSelected_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmEditImageList::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmEditImageList::cmdRemove_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmEditImageList::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditImageList::cmdCancel_Click);
}

void frmEditImageList::Form_Load() {
    adjustSize();
    KOR::CentreOnMainWindow(this);
    setWindowTitle(KOR::DialogMessage);
    {
        QSignalBlocker quiet(lstAvailable);
        lstAvailable->clear();
        for (qsizetype i = 1; i < KOR::EditFileList.size(); ++i) lstAvailable->addItem(KOR::EditFileList[i]);
    }
    // Selecting the last row fires lstAvailable_Click, which records its text and row; Add is then
    // disabled below until a real click.
    lstAvailable->setCurrentRow(lstAvailable->count() - 1);
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
}

void frmEditImageList::lstAvailable_Click() {
    QListWidgetItem* item = lstAvailable->currentItem();
    if (!item) return;
    AvailableText = item->text();
    AvailableIndex = lstAvailable->currentRow();
    cmdAdd->setEnabled(true);
    cmdRemove->setEnabled(false);
}

void frmEditImageList::lstSelected_Click() {
    QListWidgetItem* item = lstSelected->currentItem();
    if (!item) return;
    SelectedText = item->text();
    SelectedIndex = lstSelected->currentRow();
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(true);
}

void frmEditImageList::cmdAdd_Click() {
    // The index is reset so that a second Add without a new click moves nothing.
    if (moveEntry(lstAvailable, lstSelected, AvailableIndex, AvailableText)) AvailableIndex = -1;
    cmdAdd->setEnabled(false);
}

void frmEditImageList::cmdRemove_Click() {
    if (moveEntry(lstSelected, lstAvailable, SelectedIndex, SelectedText)) SelectedIndex = -1;
    cmdRemove->setEnabled(false);
}

void frmEditImageList::cmdOK_Click() {
    if (lstSelected->count() == 0) {
        Ui::get().msgBox(QStringLiteral("No images were selected."), Ui::OKOnly, kEditListTitle);
        return;
    }
    // The leading empty element keeps the list's convention that real names start at index 1.
    QStringList list{QString()};
    for (int i = 0; i < lstSelected->count(); ++i) list.append(lstSelected->item(i)->text());
    KOR::EditFileList = list;
    KOR::DialogOK = true;
    done(Accepted);
}

void frmEditImageList::cmdCancel_Click() {
    KOR::DialogOK = false;
    done(Rejected);
}

// Escape or closing the window goes through Cancel, so DialogOK reads false.
void frmEditImageList::reject() { cmdCancel_Click(); }

bool frmEditImageList::ShowModal() {
    frmEditImageList dialog;
    dialog.Form_Load();
    dialog.exec();
    return KOR::DialogOK;
}

void frmEditImageList::EditList(QStringList& Entries, const QString& Caption) {
    if (Entries.isEmpty()) {
        Ui::get().msgBox(QStringLiteral("List is empty"), Ui::OKOnly, kEditListTitle);
        return;
    }
    KOR::EditFileList = QStringList{QString()} + Entries;
    KOR::DialogMessage = Caption;
    ShowModal();
    // mid(1) drops the leading empty element; after Cancel the list still holds the input, so
    // Entries comes back unchanged.
    Entries = KOR::EditFileList.mid(1);
}
