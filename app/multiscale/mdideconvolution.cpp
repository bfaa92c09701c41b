/*
 * Deconvolves the current image into a new document, taking its point-spread function either from
 * a Gaussian of the typed sigma or from star patches clicked in the image. Form_Load hooks mouse
 * release in images to GetPSFofStarImage, and Form_Unload removes that hook again. Each picked
 * star adds its sigma to StarSigmas and StarCount, whose mean becomes StarSigma. Under the
 * star-kernel option, each star's centred and normalised patch is also added into PSFKernalArray.
 * Execute reads the controls into RunSettings and checks that the chosen PSF can be used. It then
 * copies the source into a new slot and runs the engine there with the flipped kernel.
 */
#include "mdideconvolution.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/doevents.h"
#include "base/greypalette.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/runlock.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace DeconvolutionPSF;

namespace {

const QString kDeconvolutionWindow = QStringLiteral("mdiDeconvolution");
const QString kDeconvolutionAdvisory = QStringLiteral("Korvane advisory.");
// Initform and cmdClearStars_Click both reset StarSigma to this value.
constexpr float kStartSigma = 1.6f;
// Enter clamps the typed sigma to this range; each arrow button applies only the limit in its own
// direction.
constexpr float kLowestSigma = 0.5f, kHighestSigma = 10.0f;
constexpr int32_t kYellow = 65535;
// Star measurements: centroid search and aperture radius, sky annulus.
constexpr float kAperture = 6, kInner = 9, kOuter = 15;

binder::Export<int32_t(int32_t, SAFEARRAY**, float, float, int16_t)> saDrawCCD{"libkor32fp.so", "saDrawCCD"};

void adviseDeconvolution(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kDeconvolutionAdvisory); }

QString sigmaText(float v) { return NumberFormat::Format(v, QStringLiteral("#0.00")); }

// Gives the index of the first checked button, or 0 when none is checked, so an unset group reads
// as its first option.
template <size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& group) {
    for (size_t i = 0; i < N; ++i)
        if (group[i]->isChecked()) return int(i);
    return 0;
}

}  // namespace

mdiDeconvolution::mdiDeconvolution() {
    setupUi(this);
    // The arrays follow the buttons' suffixes, so an index from checkedIndex matches the numbered
    // option.
    opbPSFMethod = {opbPSFMethod_0, opbPSFMethod_1, opbPSFMethod_2};
    opbPercentage = {opbPercentage_0, opbPercentage_1, opbPercentage_2, opbPercentage_3};
    opbProcess = {opbProcess_0, opbProcess_1, opbProcess_2};
    // Each option group is exclusive on its own, whatever else shares its parent.
    const auto group = [this](auto& buttons) {
        auto* g = new QButtonGroup(this);
        for (QRadioButton* b : buttons) g->addButton(b);
    };
    group(opbPSFMethod);
    group(opbPercentage);
    group(opbProcess);
    // A zoom change redraws whichever picture the PSF option shows.
    for (QRadioButton* b : opbPercentage) connect(b, &QRadioButton::clicked, this, &mdiDeconvolution::opbPercentage_Click);
    connect(txtStarSigma, &QLineEdit::returnPressed, this, &mdiDeconvolution::txtStarSigma_Enter);
    connect(updStarSigma, &UpDown::UpClick, this, [this] { updStarSigma_Click(true); });
    connect(updStarSigma, &UpDown::DownClick, this, [this] { updStarSigma_Click(false); });
    connect(sldIterations, &QSlider::valueChanged, this,
            [this](int v) { lblIterations->setText(NumberFormat::Format(v, QStringLiteral("##0"))); });
    connect(sldRelaxation, &QSlider::valueChanged, this,
            [this](int v) { lblRelaxation->setText(NumberFormat::Format(float(v) / 1000.0f, QStringLiteral("0.00"))); });
    connect(cmdClearStars, &QPushButton::clicked, this, &mdiDeconvolution::cmdClearStars_Click);
    connect(cmdExecute, &QPushButton::clicked, this, &mdiDeconvolution::cmdExecute_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiDeconvolution::cmdCancel_Click);
    connect(cmdSelectFiles, &QPushButton::clicked, this, &mdiDeconvolution::cmdSelectFiles_Click);
    connect(cmdFolder, &QPushButton::clicked, this, &mdiDeconvolution::cmdFolder_Click);
    connect(cmdBatch, &QPushButton::clicked, this, &mdiDeconvolution::cmdBatch_Click);
    // activated fires only on a user choice, so the setCurrentIndex(-1) in Form_Load leaves
    // FileType at 0.
    connect(cboFileType, &QComboBox::activated, this, [this](int index) { FileType = index; });
    connect(chkOverwritePrompt, &QCheckBox::toggled, this, [this](bool on) { PromptOverWrite = on; });
    cboFileType->addItems({QStringLiteral("FITS (.fts)"), QStringLiteral("FITS (.fit)"), QStringLiteral("TIFF (.tif)"),
                           QStringLiteral("JPEG (.jpg)"), QStringLiteral("BMP (.bmp)")});
    QPalette dark = fraPic->palette();
    dark.setColor(QPalette::Window, QColor(31, 31, 31));
    fraPic->setPalette(dark);
}

void mdiDeconvolution::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Deconvolution"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kDeconvolutionWindow, this);
    // The handler finds the loaded window at each release and does nothing when there is none, so
    // it never refers to a window that is gone.
    ToolManagement::SetMouseEntry(ToolManagement::ttDeconvolution, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t, int16_t) {
                                      if (mdiDeconvolution* w = ifLoaded()) w->GetPSFofStarImage();
                                  });
    // An image brought to the front while the tool is open takes its mouse mode.
    ToolManagement::SetMouseMode(ToolManagement::ttDeconvolution, [] { return int32_t(cgCrossPointer); });
    chkOverwritePrompt->setChecked(true);
    PromptOverWrite = true;
    FileType = 0;
    // No type is shown as chosen, even though FileType starts at 0.
    cboFileType->setCurrentIndex(-1);
    txtFolder->setText(QDir::toNativeSeparators(QDir::currentPath()));
    Form_Activate();
    SSTab1->setCurrentIndex(0);
    Initform();
}

void mdiDeconvolution::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttDeconvolution);
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) d->CurrentGlyph = cgCrossPointer;
}

// Undoes the hooks Form_Load set, so releases in images stop reaching this tool.
void mdiDeconvolution::Form_Unload() {
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        d->Draw_ClearMyGlyphs(ToolManagement::ttDeconvolution);
        d->CurrentGlyph = 0;
    }
    ToolManagement::SetMouseEntry(ToolManagement::ttDeconvolution, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::SetMouseMode(ToolManagement::ttDeconvolution, nullptr);
    ToolManagement::ToolUnloaded(kDeconvolutionWindow);
}

void mdiDeconvolution::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiDeconvolution::cmdCancel_Click() { unload(); }

void mdiDeconvolution::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiDeconvolution::Initform() {
    StarSigma = kStartSigma;
    txtStarSigma->setText(StringOps::SingleToText(StarSigma));
    DrawGaussianPSF();
    sldRelaxation->setValue(50);
    sldIterations->setValue(16);
    lblIterations->setText(NumberFormat::Format(sldIterations->value(), QStringLiteral("##0")));
    // The relaxation slider is in thousandths: 50 shows as "0.05".
    lblRelaxation->setText(NumberFormat::Format(float(sldRelaxation->value()) / 1000.0f, QStringLiteral("0.00")));
    chkHFOnly->setChecked(true);
    chkDispIter->setChecked(true);
    SSTab1->setCurrentIndex(0);
    lblNumberofStars->setText(QStringLiteral("No stars selected."));
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc))
        d->Draw_ClearMyGlyphs(ToolManagement::ttDeconvolution);
    // The star kernel is emptied here, so any star patches summed earlier are dropped.
    PSFHalfWidth = HalfWidth;
    PSFKernalArray = EmptyKernel();
}

int mdiDeconvolution::psfMethod() const { return checkedIndex(opbPSFMethod); }

// ---- Sigma ----

void mdiDeconvolution::txtStarSigma_Enter() {
    // For example, a typed 12 becomes 10.00 and a typed 0.2 becomes 0.50.
    StarSigma = std::clamp(StringOps::TextToSingle(txtStarSigma->text()), kLowestSigma, kHighestSigma);
    txtStarSigma->setText(sigmaText(StarSigma));
    DrawGaussianPSF();
}

// Up applies no lower limit and Down no upper one: only Enter limits both ways.
void mdiDeconvolution::updStarSigma_Click(bool up) {
    const float typed = StringOps::TextToSingle(txtStarSigma->text());
    // The step starts from the box's text, not from StarSigma. For example, 0.3 with Up gives 0.4,
    // still under kLowestSigma, while 9.95 with Up is held at 10.
    StarSigma = up ? std::min(typed + 0.1f, kHighestSigma) : std::max(typed - 0.1f, kLowestSigma);
    txtStarSigma->setText(sigmaText(StarSigma));
    DrawGaussianPSF();
}

// ---- Pictures ----

void mdiDeconvolution::drawPicture(const VBArray<uint8_t>& V) {
    if (V.empty()) {
        picPSF->resize(0, 0);
        picPSF->hide();
        return;
    }
    static const int zooms[] = {1, 2, 4, 8};
    // The picture's side is the first dimension's count times the zoom; for example, 15 elements
    // at zoom 4 give 60 pixels. A picture larger than fraPic gets negative offsets and is cut at
    // both sides.
    const int z = zooms[checkedIndex(opbPercentage)];
    const int side = int(V.count(1)) * z;
    picPSF->setGeometry((fraPic->width() - side) / 2, (fraPic->height() - side) / 2, side, side);
    picPSF->show();
    // A hidden window's picture gets its size only when shown: give it now.
    if (picPSF->testAttribute(Qt::WA_PendingResizeEvent) || picPSF->hDC() == 0) {
        QResizeEvent e(picPSF->size(), QSize());
        QApplication::sendEvent(picPSF, &e);
    }
    // With no device context nothing is drawn, but the label is still updated and shown.
    if (const int32_t hdc = picPSF->hDC()) {
        Win32_Declarations::SelectGreyPalette(hdc);
        // The export takes a non-const array pointer, so it is given a local VBArray made from V.
        VBArray<uint8_t> view = V;
        saDrawCCD(hdc, view.ppsa(), float(z), float(z), KOR::PaletteEntries);
    }
    picPSF->update();
    // Lets the picture paint at once, before a long step that may follow.
    KOR::DoEvents();
}

void mdiDeconvolution::DrawGaussianPSF() {
    VBArray<uint8_t> V;
    GaussianPicture(StarSigma, V);
    drawPicture(V);
}

void mdiDeconvolution::DrawRealStarPSF() {
    // With no stars picked, the previous picture stays as it was.
    if (StarCount == 0) return;
    VBArray<uint8_t> V;
    KernelPicture(PSFKernalArray, StarCount, V);
    drawPicture(V);
}

void mdiDeconvolution::opbPercentage_Click() {
    // Index 2 is the star-kernel option; the other two show the Gaussian of StarSigma.
    if (psfMethod() == 2)
        DrawRealStarPSF();
    else
        DrawGaussianPSF();
}

// Fills the kernel with exp(-r²/2σ²) around (HalfWidth, HalfWidth), with a peak of 1 at the
// centre. At σ = 1.6, 2σ² = 5.12, so a pixel one step off centre gets exp(-1/5.12) ≈ 0.82.
void mdiDeconvolution::MakeTestPSFKernalArray() {
    PSFKernalArray = EmptyKernel();
    const double twoS2 = 2.0 * double(StarSigma) * double(StarSigma);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            PSFKernalArray(x, y) = float(std::exp(-double((x - HalfWidth) * (x - HalfWidth) + (y - HalfWidth) * (y - HalfWidth)) / twoS2));
}

void mdiDeconvolution::FlipPSFKernalArray() { PSFKernalArray = Flipped(PSFKernalArray); }

// ---- Stars ----

void mdiDeconvolution::GetPSFofStarImage() {
    const int method = psfMethod();
    // Option 0 is the typed Gaussian, which takes nothing from picked stars.
    if (method == 0) {
        adviseDeconvolution(QStringLiteral("Select PSF option #2 or #3."));
        return;
    }
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d) return;
    float x = d->XPixelUp, y = d->YPixelUp;
    // The circle is drawn where the search ended even when centring fails; only then does the pick
    // stop.
    const bool centred = d->Photometry_Centroid(kAperture, x, y);
    d->Draw_Circle(x, y, kAperture, kYellow, ToolManagement::ttDeconvolution);
    if (!centred) return;
    float sigma = 0;
    if (!d->Photometry_Sigma(x, y, kAperture, kInner, kOuter, sigma)) {
        adviseDeconvolution(QStringLiteral("Couldn't determine sigma for this star."));
        return;
    }
    // The patch is measured before the star counts: a star without a
    // positive peak cannot be normalised and is not taken.
    float Sky = 0, StarMax = 0;
    if (method == 2) {
        float StSum = 0, SkSum = 0;
        int32_t StPix = 0, SkPix = 0;
        if (d->Photometry_StarBrightness(x, y, kAperture, kInner, kOuter, StSum, StPix, SkSum, SkPix, StarMax))
            Sky = SkSum / float(SkPix);
        // The negated test also rejects a NaN peak, not only zero or negative ones.
        if (!(StarMax > 0)) {
            adviseDeconvolution(QStringLiteral("Couldn't measure the peak of this star."));
            return;
        }
    }
    ++StarCount;
    StarSigmas.push_back(sigma);
    lblNumberofStars->setText(QStringLiteral("Star #") + QString::number(StarCount) + QStringLiteral(" sigma=") +
                              NumberFormat::General(sigma));
    double sum = 0;
    for (const float s : StarSigmas) sum += s;
    // StarSigma is the plain mean of all picked sigmas: 1.8 and 2.2 give 2.00.
    StarSigma = float(sum / double(StarCount));
    txtStarSigma->setText(sigmaText(StarSigma));
    // Only the star-kernel option adds a patch; option 1 keeps just the sigma.
    if (method == 2) DrawRealStarImage(x, y, StarMax, Sky);
}

void mdiDeconvolution::DrawRealStarImage(float Xstar, float Ystar, float Max, float Sky) {
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d) return;
    const int32_t ix = int32_t(std::nearbyint(Xstar)), iy = int32_t(std::nearbyint(Ystar));
    // The patch is indexed in image coordinates, HalfWidth on each side of the rounded star
    // centre.
    VBArray<float> P(ix - HalfWidth, ix + HalfWidth, iy - HalfWidth, iy + HalfWidth);
    d->GetPatch(P);
    // The centring shift is the centroid's fraction: a star at x = 100.3 gives ix = 100 and an
    // offset of 0.3.
    CenterStarInPatch(P, Xstar - float(ix), Ystar - float(iy));
    NormalizeStarInPatch(P, Max, Sky);
    VBArray<float> S = EmptyKernel();
    // The patch is copied to zero-based kernel indices so it lines up with PSFKernalArray.
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) S(i, j) = P(ix - HalfWidth + i, iy - HalfWidth + j);
    VBArray<uint8_t> V;
    // The picture shows this star alone, with a count of 1, before the patch joins the running
    // sum.
    KernelPicture(S, 1, V);
    drawPicture(V);
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) PSFKernalArray(i, j) += S(i, j);
}

// Drops every picked star, the summed kernel and the circles, and restores the start sigma; the
// picture is not redrawn.
void mdiDeconvolution::cmdClearStars_Click() {
    StarCount = 0;
    StarSigmas.clear();
    StarSigma = kStartSigma;
    txtStarSigma->setText(StringOps::SingleToText(StarSigma));
    lblNumberofStars->setText(QStringLiteral("No stars selected."));
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc))
        d->Draw_ClearMyGlyphs(ToolManagement::ttDeconvolution);
    PSFKernalArray = EmptyKernel();
}

// ---- Execute ----

RunSettings mdiDeconvolution::runSettings() {
    RunSettings s;
    // Raising the slider means every run has at least one iteration.
    if (sldIterations->value() < 1) sldIterations->setValue(1);
    s.MaxIter = int16_t(sldIterations->value());
    // Sigma is read from the box's text, so a value not yet entered is used without the clamp;
    // psfUsable then requires it to be above 0.
    s.PSFSigma = StringOps::TextToSingle(txtStarSigma->text());
    s.NoiseReduction = float(sldRelaxation->value()) / 1000.0f;
    s.HFOnly = chkHFOnly->isChecked();
    s.ShowIter = chkDispIter->isChecked();
    s.Process = checkedIndex(opbProcess);
    s.UseKernel = psfMethod() == 2;
    return s;
}

bool mdiDeconvolution::psfUsable(const RunSettings& s) {
    if (s.UseKernel && StarCount == 0) {
        adviseDeconvolution(QStringLiteral("No stars have been selected for the PSF."));
        return false;
    }
    if (!s.UseKernel && !(s.PSFSigma > 0)) {
        adviseDeconvolution(QStringLiteral("Sigma must be greater than 0."));
        return false;
    }
    return true;
}

void mdiDeconvolution::cmdExecute_Click() {
    try {
        execute();
    } catch (...) {
        // Engine errors are reported as the program reports any untrapped error.
        KOR::ReportCurrentError(0);
    }
}

void mdiDeconvolution::execute() {
    const RunSettings s = runSettings();
    // Both an open document and a valid current one are required before anything is created.
    if (DocManagement::FirstOpenDoc() == 0 || !DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        adviseDeconvolution(QStringLiteral("No images loaded."));
        return;
    }
    if (!psfUsable(s)) return;
    BusyCursor hourglass;
    // Menus and toolbars are off while the engine yields: a command that
    // resized the document would have the run write back its old size.
    KOR::RunLock lock({this});
    // The source is captured before CreateNewInstance, which can change the current document.
    const DocHandle source = DocHandle::current();
    const int32_t sourceNumber = source.require().Number;
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, source.require().ImageType);
    if (slot == 0) return;  // the table has said why
    // The new window's show lets events run.
    if (!source.alive()) {
        DocManagement::DiscardHalfMade(slot);
        source.stillOpen();
        return;
    }
    DocManagement::CopyDocument(source.slot(), slot);
    const DocHandle made = DocHandle::ofSlot(slot);
    made.require().DisplayImage(true, false, false, 0, 0);
    // The run gets a flipped copy; PSFKernalArray keeps its picking orientation for further stars.
    VBArray<float> K = Flipped(PSFKernalArray);
    const QString name = RunEngine(made.require(), s, K);
    mdiDoc& d = made.require();
    // If the result can't be displayed, it gets no caption, no list update and no history entry.
    if (!d.DisplayImage(true, false, false, 0, 0)) return;
    // For example, result 5 made from document 2 is captioned "[5] Deconvolved from [2]".
    d.SetCaption(QStringLiteral("[%1] Deconvolved from [%2]").arg(d.Number).arg(sourceNumber));
    DisplayPanel::get().UpdateDocList();
    d.AddFITSHistory(name + QStringLiteral(" deconvolution performed"));
    // The star circles are cleared from the source only if it is still open.
    if (mdiDoc* src = source.get()) src->Draw_ClearMyGlyphs(ToolManagement::ttDeconvolution);
}
