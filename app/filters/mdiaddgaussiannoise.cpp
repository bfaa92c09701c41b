/*
 * Adds Gaussian noise to the current document in place and runs the tool window that drives it.
 * The slider maps positions 0 to 120 onto sigma 1e-6 to 1e6 and writes the box. The box is read
 * back on Enter or focus loss, which moves the slider. Apply reads sigma from the box, replaces
 * the document's whole image with a noisy copy, and gives the clean image to Undo along with that
 * document's handle.
 */
#include "filters/mdiaddgaussiannoise.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {
constexpr int kGaussianNoiseHelp = 50050;

void advise(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, QStringLiteral("Korvane Advisory")); }
}  // namespace

// The deviates are drawn x outer, y inner: the generator's sequence decides
// which pixel gets which value, so the loop stays serial.
void Filters::AddGaussianNoise(const VBArray<float>& Before, VBArray<float>& Noisy, float Sigma) {
    const int32_t x0 = Before.lbound(1), x1 = Before.ubound(1), y0 = Before.lbound(2), y1 = Before.ubound(2);
    // Assigning a fresh array with Before's bounds discards whatever Noisy held, so the caller
    // need not size it.
    Noisy = VBArray<float>(x0, x1, y0, y1);
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y) Noisy(x, y) = Math::GaussianDeviate() * Sigma + Before(x, y);
}

mdiAddGaussianNoise::mdiAddGaussianNoise() {
    setupUi(this);
    txtSigma->installEventFilter(this);
    connect(hsbSigma, &QScrollBar::valueChanged, this, &mdiAddGaussianNoise::hsbSigma_Change);
    connect(cmdApply, &QPushButton::clicked, this, &mdiAddGaussianNoise::cmdApply_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiAddGaussianNoise::cmdUndo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiAddGaussianNoise::cmdClose_Click);
}

void mdiAddGaussianNoise::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("AddGaussianNoise"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiAddGaussianNoise"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiAddGaussianNoise::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttAddGaussianNoise; }

void mdiAddGaussianNoise::Form_Unload() {
    // The kept copy is released when the window unloads.
    Undo.Clear();
    ToolManagement::ToolUnloaded(QStringLiteral("mdiAddGaussianNoise"));
}

void mdiAddGaussianNoise::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiAddGaussianNoise::Open() { showForm(); }

void mdiAddGaussianNoise::Initform() {
    Sigma = 1.0f;
    txtSigma->setText(StringOps::SingleToText(1.0f));
    // Position 60 is sigma 10^0 = 1.
    hsbSigma->setValue(60);
    cmdUndo->setEnabled(false);
}

void mdiAddGaussianNoise::hsbSigma_Change() {
    hsbSigma->setMinimum(0);
    hsbSigma->setMaximum(120);
    // Every ten steps is a decade: 80 gives 100, 45 gives 10^-1.5 ≈ 0.0316, 0 gives 1e-6 and 120
    // gives 1e6. Sigma itself is not set here; Apply reads the box.
    float exponent = float(int16_t(hsbSigma->value() - 60)) / 10.0f;
    txtSigma->setText(StringOps::SingleToText(float(Math::Pow10Clamped(exponent))));
}

void mdiAddGaussianNoise::readSigma() {
    Sigma = StringOps::TextToSingle(txtSigma->text());
    if (Sigma < 1e-6f)
        hsbSigma->setValue(0);
    else if (Sigma > 1e6f)
        hsbSigma->setValue(120);
    else
        hsbSigma->setValue(int(std::nearbyint(60 + 10 * Math::Log10Clamped(Sigma))));
}

void mdiAddGaussianNoise::txtSigma_Enter() { readSigma(); }

void mdiAddGaussianNoise::txtSigma_LostFocus() {
    try {
        readSigma();
    } catch (...) {
        // A read that throws resets the box to 1 and the slider to 60.
        txtSigma->setText(StringOps::SingleToText(1.0f));
        hsbSigma->setValue(60);
    }
}

void mdiAddGaussianNoise::cmdApply_Click() {
    Ui::get().setBusy(true);
    try {
        // Undo is disabled first, so it stays off if any later step returns early or throws.
        cmdUndo->setEnabled(false);
        Sigma = StringOps::TextToSingle(txtSigma->text());
        // Sigma is held within 1e-32 to 1e32, a wider range than the slider covers.
        if (Sigma < 1e-32f) Sigma = 1e-32f;
        if (Sigma > 1e32f) Sigma = 1e32f;
        const DocHandle handle = DocHandle::current();
        mdiDoc& doc = handle.require();
        VBArray<float> before(0, doc.Xmax, 0, doc.Ymax);
        if (!doc.GetWholeImage(before)) {
            Ui::get().setBusy(false);
            advise(QStringLiteral("AddGaussianNoise/GetWholeImage error"));
            return;
        }
        VBArray<float> noisy;
        Filters::AddGaussianNoise(before, noisy, Sigma);
        if (!doc.PutWholeImage(noisy)) {
            Ui::get().setBusy(false);
            advise(QStringLiteral("AddGaussianNoise/PutWholeImage error"));
            return;
        }
        // The clean copy is handed to Undo only after the noisy image is in place.
        Undo.Take(handle, std::move(before));
        doc.AddFITSHistory(QStringLiteral("Add Gaussian Noise: rms = ") +
                           NumberFormat::General(Sigma, NumberFormat::DecimalPoint::Dot));
        doc.DisplayImage(false, false, false, 0, 0);
        Ui::get().setBusy(false);
        cmdUndo->setEnabled(true);
    } catch (...) {
        KOR::ReportCurrentError(kGaussianNoiseHelp);
    }
}

// The copy goes back into the document it was taken from, whichever is current.
void mdiAddGaussianNoise::cmdUndo_Click() {
    Ui::get().setBusy(true);
    mdiDoc* doc = nullptr;
    try {
        // A KorError from Restore is shown and disables Undo. A null result reports a put failure
        // and leaves Undo enabled.
        doc = Undo.Restore();
    } catch (const KorError& e) {
        Ui::get().setBusy(false);
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
        cmdUndo->setEnabled(false);
        return;
    }
    if (!doc) {
        Ui::get().setBusy(false);
        advise(QStringLiteral("AddGaussianNoise/PutWholeImage error"));
        return;
    }
    // Clearing the copy after a successful restore allows only one level of undo.
    Undo.Clear();
    doc->AddFITSHistory(QStringLiteral("Add Gaussian Noise: Undone"));
    doc->DisplayImage(false, false, false, 0, 0);
    Ui::get().setBusy(false);
    cmdUndo->setEnabled(false);
}

void mdiAddGaussianNoise::cmdClose_Click() { unload(); }

bool mdiAddGaussianNoise::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSigma) {
        if (event->type() == QEvent::FocusOut) txtSigma_LostFocus();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter reads the box without the fallback and is swallowed. Focus loss goes through
            // txtSigma_LostFocus, which falls back to sigma 1.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                txtSigma_Enter();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mdiAddGaussianNoise::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
