/*
 * Drives two operand-picking windows. Both fill their combo boxes from
 * DocManagement::GreyscaleSlots with each document's slot as item data, turn a pick into a
 * DocHandle plus a chosen flag, and check every flag in cmdOK_Click before calling
 * ImageMath::Apply or ImageMask::Apply. A window unloads only when Apply returns nonzero, and an
 * exception from the checks or Apply is reported under the window's help context while it stays
 * open. Initform refills the image pickers and clears the image picks, so after a refill every
 * image must be chosen again.
 */
#include "mdiimagemath.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "brightness/imagemath.h"
#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {

// The open grey images, each by its caption with its slot as data; none chosen.
void fillPicker(QComboBox* box) {
    // Blocked so that neither the clear nor the refill sends change signals to connected slots.
    QSignalBlocker quiet(box);
    box->clear();
    // chosenDoc reads the slot back from this data.
    for (int16_t slot : DocManagement::GreyscaleSlots()) box->addItem(DocManagement::Docs(slot).Caption(), int(slot));
    // Index -1 shows no choice, so a box counts only after the user activates an item.
    box->setCurrentIndex(-1);
}

// Callers test currentIndex first; with no current item the invalid data would give slot 0.
DocHandle chosenDoc(const QComboBox* box) { return DocHandle::ofSlot(int16_t(box->currentData().toInt())); }

}  // namespace

// ---- mdiImageMath ----

mdiImageMath::mdiImageMath() {
    setupUi(this);
    cboSelIm = {cboSelIm_0, cboSelIm_1};
    // The list index goes to Apply as the operation and is compared with ImageMath::Merge, so this
    // order has to follow ImageMath's numbering.
    for (const char* item : {"Plus            A + B", "Minus          A - B", "Multiply       A x B",
                             "Divide          A / B", "Merge         aA + bB + c", "Average      (A + B) / 2",
                             "Abs Diff       ABS(A - B)", "Convolve       A (X) B"})
        cboOp->addItem(QString::fromLatin1(item));
    // No operation is shown; opChosen_ stays false until one is activated.
    cboOp->setCurrentIndex(-1);
    for (int i = 0; i < 2; ++i)
        connect(cboSelIm[size_t(i)], &QComboBox::activated, this, [this, i] { cboSelIm_Click(i); });
    connect(cboOp, &QComboBox::activated, this, &mdiImageMath::cboOp_Click);
    connect(cmdOK, &QPushButton::clicked, this, &mdiImageMath::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiImageMath::cmdClose_Click);
}

void mdiImageMath::Form_Load() {
    LoadToolWindow(this, "mdiImageMath", "ImageMath", ToolManagement::ttImageMath);
    // The pickers are filled as soon as the form loads.
    Initform();
}

void mdiImageMath::Form_Activate() {
    // A minimised window reports ttNone.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttImageMath);
}

void mdiImageMath::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiImageMath")); }

void mdiImageMath::BringToFront() { KOR::BringChildToFront(this); }

void mdiImageMath::Initform() {
    for (QComboBox* box : cboSelIm) fillPicker(box);
    chosenA_ = chosenB_ = false;
}

void mdiImageMath::cboSelIm_Click(int Index) {
    QComboBox* box = cboSelIm[size_t(Index)];
    // An activation that leaves no item selected changes neither the operand nor its flag.
    if (box->currentIndex() < 0) return;
    (Index == 0 ? OperandA : OperandB) = chosenDoc(box);
    (Index == 0 ? chosenA_ : chosenB_) = true;
}

void mdiImageMath::cboOp_Click() {
    if (cboOp->currentIndex() < 0) return;
    opChosen_ = true;
    const bool merge = cboOp->currentIndex() == ImageMath::Merge;
    // The three coefficient boxes are enabled only for Merge, and cmdOK_Click reads them only
    // then.
    for (QLineEdit* t : {txtOpA, txtOpB, txtOpC}) t->setEnabled(merge);
}

void mdiImageMath::cmdOK_Click() {
    try {
        // Images are checked before the operation; each failing check shows its advisory and
        // returns.
        if (!chosenA_ || !chosenB_) {
            ImageMath::Advise(QStringLiteral("You must select two images..."));
            return;
        }
        if (!opChosen_) {
            ImageMath::Advise(QStringLiteral("You must select an operation..."));
            return;
        }
        const auto op = int16_t(cboOp->currentIndex());
        // For any other operation k stays default-constructed.
        ImageMath::MergeCoefficients k;
        if (op == ImageMath::Merge)
            k = {StringOps::TextToSingle(txtOpA->text()), StringOps::TextToSingle(txtOpB->text()),
                 StringOps::TextToSingle(txtOpC->text())};
        // A zero result keeps the window open with its picks intact.
        if (ImageMath::Apply(OperandA, OperandB, op, k) != 0) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiImageMath::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// ---- mdiImageMask ----

mdiImageMask::mdiImageMask() {
    setupUi(this);
    // Boxes run A, mask, B, the same order as the operand table in cboSelIm_Click.
    cboSelIm = {cboSelIm_0, cboSelIm_1, cboSelIm_2};
    for (int i = 0; i < 3; ++i)
        connect(cboSelIm[size_t(i)], &QComboBox::activated, this, [this, i] { cboSelIm_Click(i); });
    connect(cmdOK, &QPushButton::clicked, this, &mdiImageMask::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiImageMask::cmdClose_Click);
}

void mdiImageMask::Form_Load() {
    LoadToolWindow(this, "mdiImageMask", "ImageMask", ToolManagement::ttImageMask);
    Initform();
}

void mdiImageMask::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttImageMask);
}

void mdiImageMask::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiImageMask")); }

void mdiImageMask::BringToFront() { KOR::BringChildToFront(this); }

void mdiImageMask::Initform() {
    for (QComboBox* box : cboSelIm) fillPicker(box);
    // All three picks cleared.
    chosen_ = {};
    lblInstructions->setText(QStringLiteral("The Mask determines the mix of A and B.\r\n"
                                            "Values in Mask must lie between 0 and 1.\r\n"
                                            "NewImage = (A * Mask) + (B * (1 - Mask))"));
}

void mdiImageMask::cboSelIm_Click(int Index) {
    QComboBox* box = cboSelIm[size_t(Index)];
    if (box->currentIndex() < 0) return;
    // Maps the box index to its operand; an Index above 2 would run past this table.
    DocHandle* operand[] = {&OperandA, &OperandM, &OperandB};
    *operand[Index] = chosenDoc(box);
    chosen_[size_t(Index)] = true;
}

void mdiImageMask::cmdOK_Click() {
    try {
        if (!chosen_[0] || !chosen_[1] || !chosen_[2]) {
            ImageMath::Advise(QStringLiteral("You must select three images..."));
            return;
        }
        // Apply takes A, B and then the mask, unlike the box order.
        if (ImageMask::Apply(OperandA, OperandB, OperandM) != 0) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiImageMask::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
