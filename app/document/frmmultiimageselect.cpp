/*
 * A modal dialog for choosing greyscale documents from two lists. Each entry shows a document's
 * caption and carries its slot number in Qt::UserRole. A click on an entry remembers its row and
 * slot and turns on Add or Remove. The move buttons then carry that remembered entry, or every
 * entry, across. OK copies the slots of the Selected list, in list order, into KOR::SelectedDocs,
 * and KOR::DialogOK records OK or Cancel. Pick runs Form_Load before exec, so the list is filled
 * before the dialog shows.
 */
#include "frmmultiimageselect.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

namespace {

// Reads back the slot that append stored as an int.
int16_t slotOf(const QListWidgetItem* item) { return int16_t(item->data(Qt::UserRole).toInt()); }

void append(QListWidget* list, const QString& caption, int16_t slot) {
    auto* item = new QListWidgetItem(caption);
    item->setData(Qt::UserRole, int(slot));
    list->addItem(item);
}

// Moves every entry of from, in order, to the end of to.
void moveAll(QListWidget* from, QListWidget* to) {
    // Blocked so that emptying and refilling fire no currentRowChanged, which would count as a
    // click and turn Add or Remove back on.
    QSignalBlocker quietFrom(from), quietTo(to);
    while (from->count() > 0) to->addItem(from->takeItem(0));
    from->setCurrentRow(-1);
    to->setCurrentRow(-1);
}

// Moves the remembered entry (row, slot) of from to the end of to; after a
// move nothing counts as chosen. False when row names no entry.
bool moveOne(QListWidget* from, QListWidget* to, int row, int16_t slot) {
    if (row < 0 || row >= from->count()) return false;
    QSignalBlocker quietFrom(from), quietTo(to);
    // The entry is rebuilt with the remembered slot; takeItem hands the old item over, so it is
    // deleted here.
    append(to, from->item(row)->text(), slot);
    delete from->takeItem(row);
    from->setCurrentRow(-1);
    to->setCurrentRow(-1);
    return true;
}

}  // namespace

frmMultiImageSelect::frmMultiImageSelect() {
    setupUi(this);
    // A selection made by code is a click too, as the load relies on.
    connect(lstAvailable, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, as after a move clears the current entry, is not taken as a click.
        if (row >= 0) lstAvailable_Click();
    });
    connect(lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) lstSelected_Click();
    });
    // Re-clicking the entry that is already current changes no row, so itemClicked catches that
    // case.
    connect(lstAvailable, &QListWidget::itemClicked, this, &frmMultiImageSelect::lstAvailable_Click);
    connect(lstSelected, &QListWidget::itemClicked, this, &frmMultiImageSelect::lstSelected_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmMultiImageSelect::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmMultiImageSelect::cmdRemove_Click);
    connect(cmdAddAll, &QPushButton::clicked, this, &frmMultiImageSelect::cmdAddAll_Click);
    connect(cmdRemoveAll, &QPushButton::clicked, this, &frmMultiImageSelect::cmdRemoveAll_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMultiImageSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMultiImageSelect::cmdCancel_Click);
}

void frmMultiImageSelect::Form_Load() {
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    KOR::CentreOnMainWindow(this);
    setWindowTitle(KOR::DialogMessage);
    {
        // Filling the list must not fire clicks; entries are only the greyscale slots.
        QSignalBlocker quiet(lstAvailable);
        lstAvailable->clear();
        for (int16_t slot : DocManagement::GreyscaleSlots())
            append(lstAvailable, DocManagement::Docs(slot).Caption(), slot);
        lstAvailable->setCurrentRow(-1);
    }
    // Each selection acts as a click when it changes the chosen entry: with
    // one entry the second changes nothing and Add stays off.
    lstAvailable->setCurrentRow(lstAvailable->count() - 1);
    // Trace with three entries: row 2 clicks Add on, it is turned off here, and row 0 clicks it on
    // again, remembering row 0. With no entries, neither selection clicks.
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    lstAvailable->setCurrentRow(0);
}

void frmMultiImageSelect::lstAvailable_Click() {
    QListWidgetItem* item = lstAvailable->currentItem();
    if (!item) return;
    // Add moves this remembered row, not whatever is current when it is pressed.
    availableRow_ = lstAvailable->currentRow();
    availableSlot_ = slotOf(item);
    cmdAdd->setEnabled(true);
    cmdRemove->setEnabled(false);
}

void frmMultiImageSelect::lstSelected_Click() {
    QListWidgetItem* item = lstSelected->currentItem();
    if (!item) return;
    selectedRow_ = lstSelected->currentRow();
    selectedSlot_ = slotOf(item);
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(true);
}

void frmMultiImageSelect::cmdAdd_Click() {
    // After a move the row is -1, so pressing Add again without a new choice does nothing.
    if (!moveOne(lstAvailable, lstSelected, availableRow_, availableSlot_)) return;
    availableRow_ = -1;
    cmdAdd->setEnabled(false);
}

void frmMultiImageSelect::cmdRemove_Click() {
    if (!moveOne(lstSelected, lstAvailable, selectedRow_, selectedSlot_)) return;
    selectedRow_ = -1;
    cmdRemove->setEnabled(false);
}

void frmMultiImageSelect::cmdAddAll_Click() {
    moveAll(lstAvailable, lstSelected);
    availableRow_ = selectedRow_ = -1;
    cmdAdd->setEnabled(false);
}

void frmMultiImageSelect::cmdRemoveAll_Click() {
    // With Selected already empty nothing moves, and Add keeps its state.
    const bool moved = lstSelected->count() > 0;
    moveAll(lstSelected, lstAvailable);
    availableRow_ = selectedRow_ = -1;
    cmdRemove->setEnabled(false);
    if (moved) cmdAdd->setEnabled(false);
}

void frmMultiImageSelect::cmdOK_Click() {
    if (lstSelected->count() == 0) {
        Ui::get().msgBox(QStringLiteral("No images were selected."), Ui::OKOnly, QStringLiteral("KOR for Windows"));
        return;
    }
    // One element per selected entry, in the list's order.
    KOR::SelectedDocs.assign(size_t(lstSelected->count()), 0);
    for (int i = 0; i < lstSelected->count(); ++i) KOR::SelectedDocs[size_t(i)] = slotOf(lstSelected->item(i));
    KOR::DialogOK = true;
    done(Accepted);
}

void frmMultiImageSelect::cmdCancel_Click() {
    KOR::DialogOK = false;
    done(Rejected);
}

// Escape or closing the window goes through Cancel, so DialogOK is false.
void frmMultiImageSelect::reject() { cmdCancel_Click(); }

// Returns DialogOK as OK or Cancel left it once the modal loop ends.
bool frmMultiImageSelect::Pick() {
    frmMultiImageSelect dialog;
    dialog.Form_Load();
    dialog.exec();
    return KOR::DialogOK;
}
