/*
 * Implements the wavelet filtering tool window, with three commands on the current image. Each
 * command first refuses when no image is open. Apply Filter and Multiresolution Support also
 * refuse when either side is below 2^(Jmax+1) pixels, and they run under a RunLock. Both copy the
 * source into a new displayed document through copyOf and compute on the copy. They then retitle
 * it "[new] what: [source]" and append FITS history. The Scales box is read through scalesText,
 * but Apply keeps Jmax in 1..7 while the other two commands allow 0..7.
 */
#include "mdiwaveletiterativefilter.h"

#include <QCloseEvent>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "waveletiterative.h"

namespace {

const QString kIterativeWindow = QStringLiteral("mdiWaveletIterativeFilter");
const QString kTitle = QStringLiteral("Wavelet Filtering");

// A new document of the source's type holding a copy of it, displayed, under
// the caption "[n] " + what; an empty handle when the table is full.
DocHandle copyOf(const DocHandle& source, const QString& what) {
    // CreateNewInstance leaves slot at 0 when no document could be made.
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, source.require().ImageType);
    if (slot == 0) return {};  // the table has said why
    // The new window's show lets events run.
    if (!source.alive()) {
        DocManagement::DiscardHalfMade(slot);
        source.stillOpen();
        return {};
    }
    DocManagement::CopyDocument(source.slot(), slot);
    const DocHandle made = DocHandle::ofSlot(slot);
    mdiDoc& d = made.require();
    // A failed display returns an empty handle, so callers stop before setting a final caption.
    if (!d.DisplayImage(true, false, false, 0, 0)) return {};
    // This placeholder caption stands until the command retitles the document with numbered.
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("] ") + what);
    return made;
}

// For a made document numbered 5, what "X" and source 2, the result is "[5] X: [2]".
QString numbered(const DocHandle& made, const QString& what, int32_t sourceNumber) {
    return QStringLiteral("[") + QString::number(made.number()) + QStringLiteral("] ") + what +
           QStringLiteral(": [") + QString::number(sourceNumber) + QStringLiteral("]");
}

}  // namespace

mdiWaveletIterativeFilter::mdiWaveletIterativeFilter() {
    setupUi(this);
    connect(cmdExecute, &QPushButton::clicked, this, &mdiWaveletIterativeFilter::cmdExecute_Click);
    connect(cmdNoiseEstimate, &QPushButton::clicked, this, &mdiWaveletIterativeFilter::cmdNoiseEstimate_Click);
    connect(cmdMultiResolutionSupport, &QPushButton::clicked, this,
            &mdiWaveletIterativeFilter::cmdMultiResolutionSupport_Click);
    connect(updJmax, &UpDown::UpClick, this, &mdiWaveletIterativeFilter::updJmax_UpClick);
    connect(updJmax, &UpDown::DownClick, this, &mdiWaveletIterativeFilter::updJmax_DownClick);
    connect(UpDown1, &UpDown::UpClick, this, &mdiWaveletIterativeFilter::UpDown1_UpClick);
    connect(UpDown1, &UpDown::DownClick, this, &mdiWaveletIterativeFilter::UpDown1_DownClick);
    connect(cmdClose, &QPushButton::clicked, this, &mdiWaveletIterativeFilter::cmdClose_Click);
}

void mdiWaveletIterativeFilter::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("WaveletIterativeFilter"));
    // Form_Activate runs on each window-state notification and once directly below.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kIterativeWindow, this);
    Form_Activate();
    Initform();
}

void mdiWaveletIterativeFilter::Initform() {
    // Resets the tool to the first tab, 8 scales (Jmax 7) and K 3.
    sstWINF->setCurrentIndex(0);
    Jmax = 7;
    txtScales->setText(QStringLiteral("8"));
    txtK->setText(StringOps::SingleToText(3.0f));
    lblMsg->setText(QStringLiteral(
        "The multi-resolution support image is a strange-looking logical construct used internally by this tool."));
}

void mdiWaveletIterativeFilter::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttWaveletIterativeFilter);
}

void mdiWaveletIterativeFilter::Form_Unload() { ToolManagement::ToolUnloaded(kIterativeWindow); }

void mdiWaveletIterativeFilter::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiWaveletIterativeFilter::cmdClose_Click() { unload(); }

void mdiWaveletIterativeFilter::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

int mdiWaveletIterativeFilter::scalesText() const {
    // The text is floored and then held to the int16 range. "3.7" gives 3, and text that gives a
    // non-finite value gives 0.
    const double v = std::floor(NumberFormat::Val(txtScales->text()));
    return std::isfinite(v) ? int(std::clamp(v, -32768.0, 32767.0)) : 0;
}

// Scales 8 gives Jmax 7. Scales 0, or text that is no number, is raised to 1 and gives Jmax 0.
void mdiWaveletIterativeFilter::readScales() { Jmax = int16_t(std::clamp(scalesText(), 1, 8) - 1); }

bool mdiWaveletIterativeFilter::refuseWithoutImage() {
    if (DocManagement::FirstOpenDoc() != 0) return false;
    Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, kTitle);
    return true;
}

// Both sides must reach side. For side 256, a 300x200 image is refused.
bool mdiWaveletIterativeFilter::refuseBelow(int side) {
    const mdiDoc& d = DocHandle::current().require();
    if (d.ImageHeight >= side && d.ImageWidth >= side) return false;
    Ui::get().msgBox(QStringLiteral("Image dimensions must be ") + NumberFormat::Str(side) +
                         QStringLiteral(" pixels or larger."),
                     Ui::OKOnly, kTitle);
    return true;
}

void mdiWaveletIterativeFilter::cmdExecute_Click() {
    // Here Scales 8 gives Jmax 7, but Scales 1 or 2 both give Jmax 1, so the size floor never
    // drops below 4 pixels.
    Jmax = int16_t(std::clamp(scalesText() - 1, 1, 7));
    Noise = StringOps::TextToSingle(txtGaussianNoise->text());
    // The K box takes the place of the support's fixed factor 3.
    const float k = std::clamp(StringOps::TextToSingle(txtK->text()), 1.0f, 5.0f);
    BusyCursor hourglass;
    if (refuseWithoutImage() || refuseBelow(1 << (Jmax + 1))) return;

    // The lock is taken only after every refusal, so a refused command never holds it.
    KOR::RunLock lock({this});
    const DocHandle source = DocHandle::current();
    // The source number is captured before the copy is made, for the final caption.
    const int32_t sourceNumber = source.number();
    const DocHandle made = copyOf(source, QStringLiteral("Computing new image..."));
    // An empty handle from copyOf ends the command, and copyOf has already dealt with any
    // half-made slot.
    if (!made.alive()) return;
    // Run returns the iteration count, which is written into the FITS history.
    const int16_t n = WaveletIterative::Run(made, Jmax, Noise, k, chkSquareRoot->checkState() == Qt::Checked);

    mdiDoc& d = made.require();
    d.SetCaption(numbered(made, QStringLiteral("Wavelet Iterative Filter"), sourceNumber));
    // Noise is written with a dot decimal point, so the history text does not depend on the user's
    // locale.
    d.AddFITSHistory(QStringLiteral("Wavelet Iterative Filter; Iterations=") + QString::number(n) +
                     QStringLiteral(" Noise=") + StringOps::SingleToText(Noise, NumberFormat::DecimalPoint::Dot));
    // The document list is refreshed because the new document's caption changed.
    DisplayPanel::get().UpdateDocList();
    d.DisplayImage(true, false, false, 0, 0);
}

void mdiWaveletIterativeFilter::cmdNoiseEstimate_Click() {
    BusyCursor hourglass;
    if (refuseWithoutImage()) return;
    readScales();
    bool ok = false;
    // Unlike the other commands, this one parses the noise box strictly in the user's locale. Text
    // that is no number throws error 13 before any lock is taken.
    const float guess = QLocale().toFloat(txtGaussianNoise->text().trimmed(), &ok);
    if (!ok) throw KorError::standard(13, "cmdNoiseEstimate_Click");
    KOR::RunLock lock({this});
    const DocHandle source = DocHandle::current();
    float estimate = guess;
    // The typed value is the starting guess, and the returned estimate replaces Noise and the box
    // text.
    Noise = source.require().Wavelet_GaussianNoiseEstimate(Jmax, estimate);
    txtGaussianNoise->setText(StringOps::SingleToText(Noise));
}

void mdiWaveletIterativeFilter::cmdMultiResolutionSupport_Click() {
    BusyCursor hourglass;
    if (refuseWithoutImage()) return;
    readScales();
    Noise = StringOps::TextToSingle(txtGaussianNoise->text());
    // Through readScales, Scales 1 gives Jmax 0 and a size floor of 2 pixels.
    if (refuseBelow(1 << (Jmax + 1))) return;

    KOR::RunLock lock({this});
    const DocHandle source = DocHandle::current();
    const int32_t sourceNumber = source.number();
    const DocHandle made = copyOf(source, QStringLiteral("New image under construction..."));
    if (!made.alive()) return;
    made.require().Wavelet_MultiResolutionSupportImage(Jmax, Noise);
    // The box is rewritten from Noise in the program's own number format.
    txtGaussianNoise->setText(StringOps::SingleToText(Noise));

    mdiDoc& d = made.require();
    d.SetCaption(numbered(made, QStringLiteral("MultiResolution Support"), sourceNumber));
    d.AddFITSHistory(QStringLiteral("MultiResolution Support; Noise Estimate =") +
                     StringOps::SingleToText(Noise, NumberFormat::DecimalPoint::Dot));
    d.DisplayImage(true, false, false, 0, 0);
}

void mdiWaveletIterativeFilter::updJmax_UpClick() {
    // Each step starts from the box text. Up at 8 stays 8, text that is no number steps to 1, and
    // Scales and Jmax stay in step.
    Scales = int16_t(std::min(scalesText() + 1, 8));
    txtScales->setText(QString::number(Scales));
    Jmax = int16_t(Scales - 1);
}

void mdiWaveletIterativeFilter::updJmax_DownClick() {
    Scales = int16_t(std::max(scalesText() - 1, 1));
    txtScales->setText(QString::number(Scales));
    Jmax = int16_t(Scales - 1);
}

void mdiWaveletIterativeFilter::UpDown1_DownClick() {
    // K steps by 0.1 within 1..5 and shows one decimal. Down from 1.0 gives 0.9, which is raised
    // back to 1.0.
    K = StringOps::TextToSingle(txtK->text()) - 0.1f;
    if (1.0f > K) K = 1.0f;
    txtK->setText(NumberFormat::Format(K, QStringLiteral("0.0")));
}

void mdiWaveletIterativeFilter::UpDown1_UpClick() {
    K = StringOps::TextToSingle(txtK->text()) + 0.1f;
    if (K > 5.0f) K = 5.0f;
    txtK->setText(NumberFormat::Format(K, QStringLiteral("0.0")));
}
