/*
 * Multiplies a Fourier-transform document by a mask document, with two numeric parameters set by
 * paired scroll bars and text boxes. Initform lists every open document as a possible mask and
 * only Fourier documents as sources. OK stays disabled until one of each has been chosen. Each
 * scroll bar holds its row's value times the row's factor, and the text box and scroll bar update
 * each other through the Params entries. OK passes both chosen handles and both values to
 * FFT::MaskFourierDocument and closes the window only when that succeeds.
 */
#include "multiscale/mdifftmask.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "multiscale/fftcommands.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"

mdiFFTMask::mdiFFTMask() {
    setupUi(this);
    hsbParam = {hsbParam_0, hsbParam_1};
    txtParam = {txtParam_0, txtParam_1};
    connect(cboSelIm, &QComboBox::activated, this, &mdiFFTMask::cboSelIm_Click);
    connect(cboMask, &QComboBox::activated, this, &mdiFFTMask::cboMask_Click);
    for (int i = 0; i < 2; ++i) {
        connect(hsbParam[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { hsbParam_Change(i); });
        connect(txtParam[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { txtParam_KeyPress(i, 13); });
        txtParam[size_t(i)]->installEventFilter(this);
    }
    connect(cmdOK, &QPushButton::clicked, this, &mdiFFTMask::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiFFTMask::cmdClose_Click);
}

void mdiFFTMask::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::CentreOnMainWindow(this);
    KOR::WatchWindowState(this, [] { ToolManagement::ToolActivated(ToolManagement::ttFFTMask); }, {});
    ToolManagement::ToolLoaded(QStringLiteral("mdiFFTMask"), this);
    // Each scroll range below is the row's limits times its factor of 100: row 0 spans 0..1 and
    // row 1 spans 1..8, starting at 0 and 1.
    Params[0] = {100, 0, 1, 0};
    Params[1] = {100, 1, 8, 1};
    const int range[2][3] = {{0, 100, 0}, {100, 800, 100}};
    for (size_t i = 0; i < 2; ++i) {
        // Blocking signals keeps these setup values from running hsbParam_Change while the rows
        // are being built.
        QSignalBlocker quiet(hsbParam[i]);
        hsbParam[i]->setRange(range[i][0], range[i][1]);
        hsbParam[i]->setValue(range[i][2]);
        hsbParam[i]->setSingleStep(1);
        hsbParam[i]->setPageStep(10);
    }
    MaskDoc = DocHandle();
    Initform();
}

void mdiFFTMask::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiFFTMask")); }

void mdiFFTMask::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiFFTMask::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// Losing focus commits a typed value; the event is still passed on to the base class.
bool mdiFFTMask::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < 2; ++i)
            if (watched == txtParam[size_t(i)]) txtParam_LostFocus(i);
    return QWidget::eventFilter(watched, event);
}

// Both lists from the document table in slot order; the Fourier list only
// Fourier documents. The choices must be made again.
void mdiFFTMask::Initform() {
    cboMask->clear();
    cboSelIm->clear();
    maskEntries_.clear();
    fourierEntries_.clear();
    // Slots start at 1; free slots and slots without a document are skipped, so list positions map
    // through the entry vectors, not through slot numbers.
    for (int16_t slot = 1; slot <= DocManagement::UBoundDocs(); ++slot) {
        if (DocManagement::DocSlots[size_t(slot)].Free) continue;
        mdiDoc* d = DocManagement::DocOrNull(slot);
        if (!d) continue;
        cboMask->addItem(d->Caption());
        maskEntries_.push_back(DocHandle::ofSlot(slot));
        if (d->ImageType == itFFT) {
            cboSelIm->addItem(d->Caption());
            fourierEntries_.push_back(DocHandle::ofSlot(slot));
        }
    }
    cboMask->setCurrentIndex(-1);
    cboSelIm->setCurrentIndex(-1);
    FourierChosen = false;
    MaskChosen = false;
    cmdOK->setEnabled(false);
}

void mdiFFTMask::cboSelIm_Click() {
    const int i = cboSelIm->currentIndex();
    // A position outside the entries, such as -1 from a cleared list, leaves the choice unchanged.
    if (i < 0 || size_t(i) >= fourierEntries_.size()) return;
    FourierDoc = fourierEntries_[size_t(i)];
    FourierChosen = true;
    if (MaskChosen) cmdOK->setEnabled(true);
}

void mdiFFTMask::cboMask_Click() {
    const int i = cboMask->currentIndex();
    if (i < 0 || size_t(i) >= maskEntries_.size()) return;
    MaskDoc = maskEntries_[size_t(i)];
    MaskChosen = true;
    if (FourierChosen) cmdOK->setEnabled(true);
}

void mdiFFTMask::hsbParam_Change(int Index) {
    Param& p = Params[size_t(Index)];
    // For example, a scroll value of 250 with a factor of 100 gives 2.5.
    p.value = float(hsbParam[size_t(Index)]->value()) / p.factor;
    txtParam[size_t(Index)]->setText(NumberFormat::General(p.value));
}

void mdiFFTMask::txtParam_KeyPress(int Index, int KeyAscii) {
    if (KeyAscii == 13) txtParam_LostFocus(Index);
}

// The leading number of the box, clamped to the row's range; the scroll bar
// follows, so a typed value keeps two decimals.
void mdiFFTMask::txtParam_LostFocus(int Index) {
    Param& p = Params[size_t(Index)];
    QLineEdit* box = txtParam[size_t(Index)];
    const float v = float(NumberFormat::UserVal(box->text()));
    // For example, 9 typed into row 1 is replaced by 8, giving a scroll value of 800. A typed
    // 2.345 sets the scroll bar to 235, whose change then makes the value 2.35.
    if (v > p.max)
        box->setText(NumberFormat::General(p.max));
    else if (v < p.min)
        box->setText(NumberFormat::General(p.min));
    p.value = float(NumberFormat::UserVal(box->text()));
    hsbParam[size_t(Index)]->setValue(int(std::nearbyint(p.factor * p.value)));
}

void mdiFFTMask::cmdOK_Click() {
    try {
        // A false result keeps the window open, so the choices can be changed and tried again.
        if (FFT::MaskFourierDocument(FourierDoc, MaskDoc, Params[0].value, Params[1].value)) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiFFTMask::cmdClose_Click() { unload(); }
