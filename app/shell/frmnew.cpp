/*
 * Runs the blank-image dialog. cmdOK_Click checks the boxes through readInputs, asks the document
 * table for a new grey frame slot and fills and captions it. It then redraws the current document
 * and closes the dialog. Form_Load resets the fields to a 256 x 256 image of value 0. Form_Unload
 * puts ToolManagement::ActiveTool back after the registry's unload.
 */
#include "frmnew.h"

#include <QCloseEvent>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// Trims spaces and accepts only a whole number from 1 to MaxSide, so " 300 " gives 300. "0", "2.5"
// or "40000" return false and leave side untouched.
bool readSide(const QString& text, int16_t& side) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 1 || v > frmNew::MaxSide) return false;
    side = static_cast<int16_t>(v);
    return true;
}

}  // namespace

frmNew::frmNew() {
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmNew::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNew::cmdCancel_Click);
}

void frmNew::Form_Load() {
    adjustSize();
    KOR::PlaceToolWindow(this, QStringLiteral("New"));
    ToolManagement::ToolLoaded(QStringLiteral("frmNew"), this);
    NewPV = 0;
    NewHeight = 256;
    NewWidth = 256;
}

void frmNew::Form_Unload() {
    // Closing the dialog leaves the active tool as it was.
    const int32_t active = ToolManagement::ActiveTool;
    ToolManagement::ToolUnloaded(QStringLiteral("frmNew"));
    ToolManagement::ActiveTool = active;
}

float frmNew::OuterTopTwips() const { return KOR::OuterTopTwips(this); }

float frmNew::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void frmNew::BringToFront() {
    raise();
    activateWindow();
}

void frmNew::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

bool frmNew::readInputs() {
    int16_t w = 0, h = 0;
    // Both sides are checked before any field is written, so a refusal leaves NewWidth, NewHeight
    // and NewPV as they were.
    if (!readSide(txtWidth->text(), w) || !readSide(txtHeight->text(), h)) {
        Ui::get().msgBox(QStringLiteral("Width and height must be whole numbers from 1 to %1 pixels.").arg(MaxSide),
                         Ui::Exclamation, QStringLiteral("Korvane"));
        return false;
    }
    NewPV = StringOps::TextToSingle(txtPV->text());
    NewHeight = h;
    NewWidth = w;
    return true;
}

void frmNew::cmdOK_Click() {
    if (!readInputs()) return;
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    if (slot == 0) return;  // the table has shown why
    DocManagement::InitNewDocument(slot, NewWidth, NewHeight, NewPV);
    mdiDoc& doc = DocManagement::Docs(slot);
    doc.SetCaption(QStringLiteral("[%1] New Image").arg(doc.Number));
    mdiDoc& current = DocManagement::Docs(DocManagement::CurrentDoc);
    current.UpdateDisplaySettings();
    current.DisplayImage(true, true, false, 0, 0);
    unload();
}

void frmNew::cmdCancel_Click() { unload(); }
