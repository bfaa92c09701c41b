/*
 * Runs the FITS header editor and its modal line editor. Initform fills the fixed text and the
 * user list either from the current document, held through a DocHandle taken at that moment, or
 * from a staging record. The list buttons change only the list, through editLine, which shows
 * ShowLineEditor and then reads back current_ and CancelLine, both set by frmFITSLineEdit through
 * the loaded editor. OK checks every user line, writes the list to the source and unloads. While
 * the editor is loaded, the main window's header menu item stays disabled.
 */
#include "mdifitsedit.h"

#include <QAction>
#include <QCloseEvent>
#include <QTimer>
#include <algorithm>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/fitscardcheck.h"
#include "base/host.h"
#include "fileio/mdifitssave.h"
#include "document/fitsheaderview.h"
#include "settings/placement.h"
#include "ui/ui.h"

namespace {

// Does nothing when there is no host or when the host has no item by that name.
void setHeaderMenu(bool on) {
    if (KOR::Host* main = KOR::host())
        if (QAction* a = main->item(QStringLiteral("mnuEditFITSHeader"))) a->setEnabled(on);
}

}  // namespace

// Insert passes a null text, so the text box keeps its designed contents; Modify passes the line
// being changed.
std::function<void(const QString&, const QString&)> mdiFITSEdit::ShowLineEditor = [](const QString& caption,
                                                                                    const QString& text) {
    frmFITSLineEdit d;
    d.setWindowTitle(caption);
    if (!text.isNull()) d.txtFITSLine->setText(text);
    d.exec();
};

mdiFITSEdit::mdiFITSEdit() {
    setupUi(this);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    txtFixed->setFont(fixed);
    lstUser->setFont(fixed);
    // With a fixed-pitch font, room for 82 widest characters holds a full 80-column line with a
    // little to spare.
    const int width = QFontMetrics(fixed).horizontalAdvance(QString(82, 'M'));
    txtFixed->setMinimumWidth(width);
    lstUser->setMinimumWidth(width);
    connect(lstUser, &QListWidget::itemClicked, this, &mdiFITSEdit::lstUser_Click);
    connect(cmdModify, &QPushButton::clicked, this, &mdiFITSEdit::cmdModify_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &mdiFITSEdit::cmdInsert_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &mdiFITSEdit::cmdDelete_Click);
    connect(cmdOK, &QPushButton::clicked, this, &mdiFITSEdit::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiFITSEdit::cmdClose_Click);
    setEditButtons(false);
}

void mdiFITSEdit::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::OuterWindow(this)->setFixedSize(KOR::OuterWindow(this)->size());
    KOR::PlaceToolWindow(this, QStringLiteral("FITSEdit"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiFITSEdit"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    // Form_Unload turns the item back on, but only when a document is open.
    setHeaderMenu(false);
}

void mdiFITSEdit::Form_Activate() {
    ToolManagement::ActiveTool = ToolManagement::ttFITSEdit;
    // Coming back from the line editor keeps the edits in progress.
    if (!lineEditing_) Initform();
}

void mdiFITSEdit::Form_Unload() {
    ToolManagement::ToolUnloaded(QStringLiteral("mdiFITSEdit"));
    if (DocManagement::FirstOpenDoc() > 0) setHeaderMenu(true);
    // The opener's callback runs last, after the tool has been unregistered.
    if (OnUnload) OnUnload();
}

float mdiFITSEdit::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiFITSEdit::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiFITSEdit::BringToFront() { KOR::BringChildToFront(this); }

void mdiFITSEdit::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiFITSEdit::Initform() {
    txtFixed->clear();
    lstUser->clear();
    setEditButtons(false);
    // A record source without a record leaves both boxes empty.
    if (!SourceIsDoc) {
        if (!SourceRecord) return;
        txtFixed->setPlainText(FileIO::FITSFixedLines(*SourceRecord));
        lstUser->addItems(FileIO::FITSUserLines(*SourceRecord));
        return;
    }
    // The handle is taken at every rebuild, so OK writes to the document that was current when the
    // list was filled, even if another document has since become current.
    doc_ = DocHandle::current();
    const mdiDoc* d = doc_.get();
    if (!d) return;
    txtFixed->setPlainText(FileIO::FITSFixedLines(*d));
    lstUser->addItems(FileIO::FITSUserLines(*d));
}

void mdiFITSEdit::LoadFITSLine(const QString& Data) {
    // Text past column 80 stays, so that OK refuses the line instead of
    // cutting what the user typed.
    QString text = Data;
    while (text.size() > 80 && text.endsWith(QLatin1Char(' '))) text.chop(1);
    // Trailing blanks are cut only down to 80 characters. "SIMPLE" followed by 90 blanks stops at
    // 80 and goes through Card80; an 85-character line ending in a letter is kept at 85 characters
    // and OK refuses it.
    current_ = text.size() > 80 ? text : FileIO::Card80(text);
}

void mdiFITSEdit::setEditButtons(bool on) {
    cmdModify->setEnabled(on);
    cmdInsert->setEnabled(on);
    cmdDelete->setEnabled(on);
}

void mdiFITSEdit::lstUser_Click() {
    if (lstUser->currentRow() < 0) return;
    current_ = lstUser->currentItem()->text();
    setEditButtons(true);
}

bool mdiFITSEdit::editLine(const QString& caption, const QString& text) {
    // This is reset before each showing; the line editor's Cancel sets it, and its OK clears it.
    CancelLine = false;
    lineEditing_ = true;
    ShowLineEditor(caption, text);
    // The window system activates the editor again a moment after the modal
    // line editor closes; that activation must not rebuild the list.
    QTimer::singleShot(300, this, [this] { lineEditing_ = false; });
    return !CancelLine;
}

void mdiFITSEdit::cmdInsert_Click() {
    if (!editLine(QStringLiteral("Insert FITS Line"), QString())) return;
    QList<int> rows;
    for (QListWidgetItem* i : lstUser->selectedItems()) rows << lstUser->row(i);
    // The new line goes above the first selected row; with no row selected, nothing is inserted.
    if (!rows.isEmpty()) lstUser->insertItem(*std::min_element(rows.begin(), rows.end()), current_);
    lstUser->clearSelection();
    setEditButtons(false);
}

void mdiFITSEdit::cmdModify_Click() {
    // Selected rows are edited top to bottom. A Cancel on one row stops the loop, so earlier rows
    // keep their changes and the later ones stay selected with the buttons enabled.
    for (int row = 0; row < lstUser->count(); ++row) {
        QListWidgetItem* item = lstUser->item(row);
        if (!item->isSelected()) continue;
        if (!editLine(QStringLiteral("Modify FITS Line"), item->text())) return;
        item->setText(current_);
        item->setSelected(false);
    }
    setEditButtons(false);
}

void mdiFITSEdit::cmdDelete_Click() {
    // Going backwards keeps takeItem from moving the rows that have not been visited yet.
    for (int row = lstUser->count() - 1; row >= 0; --row)
        if (lstUser->item(row)->isSelected()) delete lstUser->takeItem(row);
    lstUser->setCurrentRow(-1);
    setEditButtons(false);
}

// The first line the FITS writer could not write as it stands is shown,
// selected, with the reason; the list is kept for the user to mend.
bool mdiFITSEdit::refuseUnwritableLine(const QStringList& lines) {
    for (int row = 0; row < lines.size(); ++row) {
        const QString fault = FileIO::FITSCardFault(lines[row]);
        if (fault.isEmpty()) continue;
        lstUser->clearSelection();
        lstUser->setCurrentRow(row);
        lstUser->scrollToItem(lstUser->item(row));
        lstUser_Click();
        QString shown = lines[row];
        while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
        Ui::get().msgBox(QStringLiteral("Line %1 cannot be written to a FITS file: %2.\n\n%3").arg(row + 1).arg(fault, shown),
                         Ui::Exclamation, windowTitle());
        return true;
    }
    return false;
}

void mdiFITSEdit::cmdOK_Click() {
    QStringList lines;
    for (int row = 0; row < lstUser->count(); ++row) lines << lstUser->item(row)->text();
    // When a line is refused, nothing is written and the window stays open.
    if (refuseUnwritableLine(lines)) return;
    if (!SourceIsDoc) {
        if (SourceRecord) FileIO::WriteFITSUserLines(*SourceRecord, lines);
        unload();
        return;
    }
    try {
        // The window unloads after the message as well, whether or not the write succeeded.
        FileIO::WriteFITSUserLines(doc_.require(), lines);
    } catch (const KorError& e) {
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
    }
    unload();
}

void mdiFITSEdit::cmdClose_Click() { unload(); }

void mdiFITSEdit::ShowForDocument() {
    mdiFITSEdit& e = get();
    // The source is set before showForm, so an activation rebuild reads the new source; the
    // explicit Initform rebuilds in any case.
    e.SourceIsDoc = true;
    e.SourceRecord = nullptr;
    // This clears a callback left by an earlier opener that used a record.
    e.OnUnload = nullptr;
    showForm();
    ToolManagement::ActiveTool = ToolManagement::ttFITSEdit;
    e.Initform();
}

void mdiFITSEdit::ShowForRecord(CCDImageRecord& record, std::function<void()> onUnload) {
    mdiFITSEdit& e = get();
    e.SourceIsDoc = false;
    e.SourceRecord = &record;
    e.OnUnload = std::move(onUnload);
    showForm();
    ToolManagement::ActiveTool = ToolManagement::ttFITSEdit;
    e.Initform();
}

void mdiFITSEdit::InstallRecordEditor() {
    FITSRecordEditor& r = fitsRecordEditor();
    r.InUse = [] { return ToolManagement::FITSEditLoaded; };
    r.Show = [](CCDImageRecord& record, std::function<void()> onUnload) {
        ShowForRecord(record, std::move(onUnload));
    };
    r.CloseFor = [](const CCDImageRecord& record) {
        // Acts only when the editor is open on this same record. OnUnload is cleared first, so the
        // opener's callback does not run when the opener closes the editor itself.
        if (mdiFITSEdit* e = ifLoaded(); e && !e->SourceIsDoc && e->SourceRecord == &record) {
            e->OnUnload = nullptr;
            e->SourceRecord = nullptr;
            unload();
        }
    };
}

frmFITSLineEdit::frmFITSLineEdit() {
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmFITSLineEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFITSLineEdit::cmdCancel_Click);
    adjustSize();
    KOR::CentreOnMainWindow(this);
}

void frmFITSLineEdit::cmdOK_Click() {
    // With no editor loaded, the text is not used, but the dialog still closes.
    if (mdiFITSEdit* e = mdiFITSEdit::ifLoaded()) {
        e->LoadFITSLine(txtFITSLine->text());
        e->CancelLine = false;
    }
    accept();
}

void frmFITSLineEdit::cmdCancel_Click() {
    if (mdiFITSEdit* e = mdiFITSEdit::ifLoaded()) e->CancelLine = true;
    reject();
}
