/*
 * Implements the K-sigma wavelet noise filter tool, whose ten boxes hold eight per-scale K values,
 * the background factor and a constant. ReadArguments turns the controls into Arguments. Apply
 * then checks the image against the highest used scale and copies the current document into a new
 * slot. It runs Wavelet_NoiseFilter on that copy and records the K values in the FITS history.
 * Save and Recall move the same controls to and from a 50-byte little-endian .wnf file, and Recall
 * checks the file before changing any control.
 */
#include "mdiwaveletmedianfilter.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "filterfolder.h"
#include "settings/startup.h"
#include "base/littleendian.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace {

const QString kMedianWindow = QStringLiteral("mdiWaveletMedianFilter");
const QString kMedianAdvisory = QStringLiteral("Korvane advisory.");
const QString kMedianFilterFiles = QStringLiteral("Wavelet Noise Filter Files (*.wnf)|*.wnf");
const char* const kNotes[8] = {"Pixel-scale",   "Small detail", "Mid-detail",    "Large detail",
                               "Small feature", "Mid-feature",  "Large feature", "Huge feature"};
// Indexes of the BG and Con boxes and labels, placed after the eight K boxes.
constexpr int kBG = 8, kCon = 9;
// Enhancement of scales 0..3 under "Enhance Fine Details".
constexpr float kEnhance[4] = {1.2f, 1.4f, 1.4f, 1.2f};

// Switches go to the filter and to files as -1 for set and 0 for not.
int16_t truth(bool b) { return b ? int16_t(-1) : int16_t(0); }

// A stored 1 means checked, 2 means partially checked, and any other value means unchecked.
Qt::CheckState checkStateOf(int16_t s) {
    return s == 1 ? Qt::Checked : s == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

using namespace LittleEndian;

}  // namespace

mdiWaveletMedianFilter::mdiWaveletMedianFilter() {
    setupUi(this);
    optStrength = {optStrength_0, optStrength_1, optStrength_2, optStrength_3};
    optNoiseCharacter = {optNoiseCharacter_0, optNoiseCharacter_1};
    txtS = {txtS_0, txtS_1, txtS_2, txtS_3, txtS_4, txtS_5, txtS_6, txtS_7, txtS_8, txtS_9};
    lblS = {lblS_0, lblS_1, lblS_2, lblS_3, lblS_4, lblS_5, lblS_6, lblS_7, lblS_8, lblS_9};
    lblS0 = {lblS0_0, lblS0_1, lblS0_2, lblS0_3, lblS0_4, lblS0_5, lblS0_6, lblS0_7, lblS0_8, lblS0_9};
    for (int i = 0; i < 4; ++i)
        connect(optStrength[i], &QRadioButton::clicked, this, [this, i] { optStrength_Click(i); });
    // Enter and the loss of focus both commit a box.
    for (int i = 0; i < 10; ++i)
        connect(txtS[i], &QLineEdit::editingFinished, this, [this, i] { txtS_LostFocus(i); });
    connect(cmdReset, &QPushButton::clicked, this, &mdiWaveletMedianFilter::cmdReset_Click);
    connect(CmdRecall, &QPushButton::clicked, this, &mdiWaveletMedianFilter::cmdRecall_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiWaveletMedianFilter::cmdSave_Click);
    connect(cmdApplyFilter, &QPushButton::clicked, this, &mdiWaveletMedianFilter::cmdApplyFilter_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiWaveletMedianFilter::cmdClose_Click);
}

void mdiWaveletMedianFilter::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("WaveletMedianFilter"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kMedianWindow, this);
    Form_Activate();
    SSTab1->setCurrentIndex(0);
    InitControls();
}

void mdiWaveletMedianFilter::Form_Activate() { ToolManagement::ToolActivated(ToolManagement::ttWaveletMedianFilter); }

void mdiWaveletMedianFilter::Form_Unload() { ToolManagement::ToolUnloaded(kMedianWindow); }

void mdiWaveletMedianFilter::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiWaveletMedianFilter::cmdClose_Click() { unload(); }

void mdiWaveletMedianFilter::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiWaveletMedianFilter::InitControls() {
    for (int i = 0; i < 8; ++i) {
        lblS0[i]->setText(QString::fromLatin1(kNotes[i]));
        lblS[i]->setText(QStringLiteral("K(") + QString::number(i + 1) + QStringLiteral(")"));
    }
    // All eight K boxes start at 0, and the strength preset below fills them.
    setK({0, 0, 0, 0, 0, 0, 0, 0});
    lblS[kBG]->setText(QStringLiteral("BG"));
    txtS[kBG]->setText(StringOps::SingleToText(1));
    lblS0[kBG]->setText(QStringLiteral("Background"));
    lblS[kCon]->setText(QStringLiteral("Con"));
    txtS[kCon]->setText(StringOps::SingleToText(0));
    lblS0[kCon]->setText(QStringLiteral("Constant"));
    setNoiseOption(1, true);
    clearSwitches();
    // setChecked does not emit clicked, so the preset handler is called directly. Preset 1 gives K
    // = 4, 3, 2, 1.
    optStrength[1]->setChecked(true);
    optStrength_Click(1);
}

void mdiWaveletMedianFilter::setK(std::initializer_list<float> values) {
    int i = 0;
    // Only as many boxes as there are values are written, starting at box 0. The rest keep their
    // text, so callers zero all eight first.
    for (float v : values) txtS[size_t(i++)]->setText(StringOps::SingleToText(v));
}

// Option buttons of one frame exclude each other; a file may also leave both
// cleared, which an exclusive group would not allow.
void mdiWaveletMedianFilter::setNoiseOption(int Index, bool selected) {
    QRadioButton* b = optNoiseCharacter[size_t(Index)];
    if (selected) {
        b->setChecked(true);
        return;
    }
    // An exclusive radio button cannot be unchecked directly, so exclusivity is lifted for the
    // change and then restored.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

void mdiWaveletMedianFilter::clearSwitches() {
    chkDeltas->setCheckState(Qt::Unchecked);
    chkEnhance->setCheckState(Qt::Unchecked);
    chkContour->setCheckState(Qt::Unchecked);
}

void mdiWaveletMedianFilter::txtS_LostFocus(int Index) {
    // Any box, BG and Con included, is held to 0..99 and rewritten in the program's number format.
    const float value = std::clamp(StringOps::TextToSingle(txtS[size_t(Index)]->text()), 0.0f, 99.0f);
    txtS[size_t(Index)]->setText(StringOps::SingleToText(value));
}

void mdiWaveletMedianFilter::optStrength_Click(int Index) {
    setK({0, 0, 0, 0, 0, 0, 0, 0});
    switch (Index) {
    // Presets fill K from the finest scale down: preset 0 fills 3 scales, preset 1 fills 4 and
    // preset 2 fills 5.
    case 0: setK({3, 2, 1}); break;
    case 1: setK({4, 3, 2, 1}); break;
    case 2: setK({5, 4, 3, 2, 1}); break;
    // Option 3 leaves every K at 0 and shows the second tab. It returns before the noise option
    // and switches are touched.
    default: SSTab1->setCurrentIndex(1); return;
    }
    setNoiseOption(1, true);
    clearSwitches();
}

void mdiWaveletMedianFilter::cmdReset_Click() {
    // Option 3 zeroes the K boxes and shows the second tab. K is then set to 5, 4, 3, 2, 1, BG to
    // 1 and Con to 0, with noise option 0.
    optStrength[3]->setChecked(true);
    optStrength_Click(3);
    setK({5, 4, 3, 2, 1, 0, 0, 0});
    txtS[kBG]->setText(StringOps::SingleToText(1));
    txtS[kCon]->setText(StringOps::SingleToText(0));
    setNoiseOption(0, true);
    clearSwitches();
}

bool mdiWaveletMedianFilter::ReadArguments(Arguments& a) {
    // Jmax is the highest box with a non-zero K, scanning down from 7. For K = 4, 3, 0, 1, 0, 0,
    // 0, 0, Jmax is 3, and the zero at scale 2 is still passed on.
    int Jmax = -1;
    for (int i = 7; i >= 0 && Jmax < 0; --i)
        if (StringOps::TextToSingle(txtS[size_t(i)]->text()) != 0) Jmax = i;
    if (Jmax < 0) {
        Ui::get().msgBox(QStringLiteral("Cannot continue: All K-Sigma values are zero."), Ui::OKOnly, kMedianAdvisory);
        return false;
    }
    a.Jmax = int16_t(Jmax);
    // Wc runs from 0 to Jmax+2: the K values at 0..Jmax, then BG and then Con.
    a.Wc = VBArray<float>(0, Jmax + 2);
    a.inc = VBArray<float>(0, Jmax);
    a.enh = VBArray<float>(0, Jmax);
    // The plain leading-number reading in the user's locale: under C "2,5"
    // gives 2.
    for (int j = 0; j <= Jmax; ++j) a.Wc(j) = float(NumberFormat::UserVal(txtS[size_t(j)]->text()));
    a.Wc(Jmax + 1) = float(NumberFormat::UserVal(txtS[kBG]->text()));
    a.Wc(Jmax + 2) = float(NumberFormat::UserVal(txtS[kCon]->text()));
    // inc stays at 1 for every scale, and enh stays at 1 unless Enhance is checked.
    a.inc.fill(1.0f);
    a.enh.fill(1.0f);
    // Only the scales that exist take their factor.
    if (chkEnhance->checkState() == Qt::Checked)
        for (int j = 0; j <= std::min(Jmax, 3); ++j) a.enh(j) = kEnhance[j];
    // NoiseType is -1 when the second noise option is selected.
    a.NoiseType = truth(optNoiseCharacter[1]->isChecked());
    a.ZapDeltas = truth(chkDeltas->checkState() == Qt::Checked);
    a.Enhance = truth(chkEnhance->checkState() == Qt::Checked);
    a.AddNoise = truth(chkContour->checkState() == Qt::Checked);
    return true;
}

// Errors inside the filter are not trapped: they reach the program's
// reporter, and the new document keeps its under-construction caption.
void mdiWaveletMedianFilter::cmdApplyFilter_Click() {
    if (DocManagement::FirstOpenDoc() == 0) {
        Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, kMedianAdvisory);
        return;
    }
    Arguments a;
    if (!ReadArguments(a)) return;
    const DocHandle source = DocHandle::current();
    const mdiDoc& src = source.require();
    // For Jmax 3, both sides must be at least 16 pixels.
    const int n = 1 << (a.Jmax + 1);
    if (src.ImageWidth < n || src.ImageHeight < n) {
        Ui::get().msgBox(QStringLiteral("Image dimensions must be ") + QString::number(n) +
                             QStringLiteral(" pixels or larger."),
                         Ui::OKOnly, kMedianAdvisory);
        return;
    }

    BusyCursor hourglass;
    KOR::RunLock lock({this});
    // The source number is captured before the copy is made, for the final caption.
    const int32_t sourceNumber = src.Number;
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, src.ImageType);
    if (slot == 0) return;  // the table has said why
    // The new window's show lets events run.
    if (!source.alive()) {
        DocManagement::DiscardHalfMade(slot);
        source.stillOpen();
        return;
    }
    DocManagement::CopyDocument(source.slot(), slot);
    const DocHandle made = DocHandle::ofSlot(slot);
    const QString number = QStringLiteral("[") + QString::number(made.require().Number) + QStringLiteral("] ");
    // The copy is shown and captioned as under construction before the filter runs.
    made.require().DisplayImage(false, false, false, 0, 0);
    made.require().SetCaption(number + QStringLiteral("New image under construction..."));
    made.require().Wavelet_NoiseFilter(a.Jmax, a.inc, a.Wc, a.enh, a.NoiseType, a.ZapDeltas, a.Enhance,
                                       a.AddNoise);
    mdiDoc& d = made.require();
    // If the final display fails, the document keeps its under-construction caption and gets no
    // history.
    if (!d.DisplayImage(true, false, false, 0, 0)) return;
    d.SetCaption(number + QStringLiteral("K-Sigma Filter: [") + QString::number(sourceNumber) + QStringLiteral("]"));
    d.AddFITSHistory(QStringLiteral("Wavelet K-Sigma Filter, Max scale =") + QString::number(a.Jmax + 1));
    // This header line aligns the scale numbers with the " 0000" fields of the K line below.
    d.AddFITSHistory(QStringLiteral("      Scale:   1    2    3    4    5    6    7    8    B    C"));
    QString k = QStringLiteral("Multi-K*Sig: ");
    for (int j = 0; j <= a.Jmax; ++j)
        k += NumberFormat::Format(a.Wc(j), QStringLiteral(" 0000"), NumberFormat::DecimalPoint::Dot);
    d.AddFITSHistory(k);
}

void mdiWaveletMedianFilter::cmdSave_Click() { SaveWaveletFilter(); }

void mdiWaveletMedianFilter::cmdRecall_Click() { LoadWaveletFilter(); }

void mdiWaveletMedianFilter::SaveWaveletFilter() {
    Ui::SaveRequest r;
    r.title = QStringLiteral("Save Wavelet Noise Filter Settings As");
    r.filter = kMedianFilterFiles;
    r.initialFolder = Multiscale::FilterStartFolder();
    r.initialName = QStringLiteral("custom.wnf");
    r.overwritePrompt = false;  // asked below, in the program's own words
    const Ui::SaveResult chosen = Ui::get().saveFile(r);
    if (chosen.cancelled()) return;
    // The folder is remembered even if the user then declines to overwrite.
    KOR::FilterPath = QFileInfo(chosen.path).absolutePath();
    if (QFileInfo::exists(chosen.path) &&
        Ui::get().msgBox(QStringLiteral("Overwrite existing file?"), Ui::YesNo | 256) != Ui::Yes)
        return;

    QByteArray bytes;
    // Bytes 0..39 hold the ten Singles in box order. Bytes 40 and 42 hold the noise option words,
    // and bytes 44, 46 and 48 hold the check states.
    for (QLineEdit* box : txtS) putSingle(bytes, StringOps::TextToSingle(box->text()));
    putInt16(bytes, truth(optNoiseCharacter[0]->isChecked()));
    putInt16(bytes, truth(optNoiseCharacter[1]->isChecked()));
    putInt16(bytes, Multiscale::StoredCheckState(chkDeltas));
    putInt16(bytes, Multiscale::StoredCheckState(chkEnhance));
    putInt16(bytes, Multiscale::StoredCheckState(chkContour));

    BusyCursor hourglass;
    // Written beside the target and renamed over it only when complete.
    if (!WriteWholeFile(chosen.path, bytes))
        Ui::get().msgBox(QStringLiteral("Error occurred trying to save file, please retry."), Ui::Exclamation);
}

void mdiWaveletMedianFilter::LoadWaveletFilter() {
    Ui::OpenRequest r;
    r.title = QStringLiteral("Load Wavelet Noise Filter Settings");
    r.filter = kMedianFilterFiles;
    r.initialFolder = Multiscale::FilterStartFolder();
    const Ui::OpenResult chosen = Ui::get().openFiles(r);
    if (chosen.cancelled()) return;
    // Only the first chosen path is used.
    KOR::FilterPath = QFileInfo(chosen.paths.front()).absolutePath();

    BusyCursor hourglass;
    QFile file(chosen.paths.front());
    QByteArray b;
    // At most FileSize bytes are read, so only a file that is shorter or cannot be opened fails
    // the length test.
    if (file.open(QIODevice::ReadOnly)) b = file.read(FileSize);
    // The whole file is checked before any control changes.
    bool sound = b.size() == FileSize;
    // Only the check-state words at 44, 46 and 48 are tested, and each must be 0..2. Any non-zero
    // noise word counts as selected.
    for (int at = 44; sound && at < FileSize; at += 2) sound = int16At(b, at) >= 0 && int16At(b, at) <= 2;
    if (!sound) {
        Ui::get().msgBox(QStringLiteral("Error encountered while trying to open file, please retry."),
                         Ui::Exclamation, QStringLiteral("KOR for Windows"));
        return;
    }
    for (int i = 0; i < 10; ++i) txtS[size_t(i)]->setText(StringOps::SingleToText(singleAt(b, 4 * i)));
    // Both options can end up cleared. If both words are non-zero, selecting option 1 clears
    // option 0 through exclusivity.
    setNoiseOption(0, int16At(b, 40) != 0);
    setNoiseOption(1, int16At(b, 42) != 0);
    chkDeltas->setCheckState(checkStateOf(int16At(b, 44)));
    chkEnhance->setCheckState(checkStateOf(int16At(b, 46)));
    chkContour->setCheckState(checkStateOf(int16At(b, 48)));
}
