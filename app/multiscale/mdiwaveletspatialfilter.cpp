/*
 * Builds a tool window that turns per-scale weights and include flags from its controls into a
 * wavelet spatial filter of the current image, written into a new document, and that saves or
 * recalls those control settings as 46-byte little-endian files. The constructor gathers the
 * generated widgets into index arrays and routes each control's signal to an indexed handler.
 * Form_Load places and registers the window, then sets Jmax to 7 before SetDefaults lays out the
 * rows. applyFilter reads rows 0..Jmax, row 8 (the residual) and row 9 (the constant) into inc and
 * Wc. SaveWaveletFilter writes the fields in the same order that applyFields reads them, so the
 * two must change together.
 */
#include "mdiwaveletspatialfilter.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/displaypanel.h"
#include "filterfolder.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/startup.h"
#include "base/littleendian.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace {

// Window key passed to both ToolLoaded and ToolUnloaded; the two calls must use the same string.
const QString kSpatialWindow = QStringLiteral("mdiWaveletSpatialFilter");
const QString kFilteringTitle = QStringLiteral("Wavelet Filtering");
const QString kSpatialFilterFiles = QStringLiteral("Wavelet Filter Files (*.wlt)|*.wlt");
// Slider position -10, which weightOf turns into a weight of 1.0.
constexpr int kDefaultPosition = -10;

// The weight a slider stands for: its position -40..0 gives 4.0..0.0.
float weightOf(const QSlider* s) { return float(-s->value() / 10.0); }

// A stored 1 checks the box, a 2 checks it partially, and anything else clears it; applyFields has
// already limited the value to 0..2.
void setState(QCheckBox* c, int16_t s) {
    c->setCheckState(s == 1 ? Qt::Checked : s == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

using namespace LittleEndian;

}  // namespace

mdiWaveletSpatialFilter::mdiWaveletSpatialFilter() {
    setupUi(this);
    // Only entries 4..7 hold buttons. Jmax is kept within 4..7 so that SetDefaults and applyFields
    // always index a real button.
    opbSetMaxJ = {nullptr, nullptr, nullptr, nullptr, opbSetMaxJ_4, opbSetMaxJ_5, opbSetMaxJ_6, opbSetMaxJ_7};
    // Entries 0..7 are scales 1..8, entry 8 is the residual "B" and entry 9 is the add-constant
    // box. chkW has one more entry than lblW and sldW because the constant has a text box instead
    // of a slider.
    chkW = {chkW_0, chkW_1, chkW_2, chkW_3, chkW_4, chkW_5, chkW_6, chkW_7, chkW_8, chkW_9};
    lblW = {lblW_0, lblW_1, lblW_2, lblW_3, lblW_4, lblW_5, lblW_6, lblW_7, lblW_8};
    sldW = {sldW_0, sldW_1, sldW_2, sldW_3, sldW_4, sldW_5, sldW_6, sldW_7, sldW_8};
    // Each lambda captures its index, so one handler serves the whole control array.
    for (int j = 4; j <= 7; ++j) connect(opbSetMaxJ[j], &QRadioButton::clicked, this, [this, j] { opbSetMaxJ_Click(j); });
    // A check box's handler runs also when code sets its state (the Recall relies on it).
    for (int i = 0; i < 10; ++i) connect(chkW[i], &QCheckBox::stateChanged, this, [this, i] { chkW_Click(i); });
    // Every slider move shows that slider's weight in the shared txtSlider box.
    for (int i = 0; i < 9; ++i) connect(sldW[i], &QSlider::valueChanged, this, [this, i] { sldW_Change(i); });
    connect(cmdCheckWavelets_0, &QPushButton::clicked, this, [this] { cmdCheckWavelets_Click(0); });
    connect(cmdCheckWavelets_1, &QPushButton::clicked, this, [this] { cmdCheckWavelets_Click(1); });
    connect(cmdSettings_0, &QPushButton::clicked, this, [this] { cmdSettings_Click(0); });
    connect(cmdSettings_1, &QPushButton::clicked, this, [this] { cmdSettings_Click(1); });
    connect(cmdSettings_2, &QPushButton::clicked, this, [this] { cmdSettings_Click(2); });
    connect(cmdFilterImage, &QPushButton::clicked, this, &mdiWaveletSpatialFilter::cmdFilterImage_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiWaveletSpatialFilter::cmdClose_Click);
}

void mdiWaveletSpatialFilter::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("WaveletSpatialFilter"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kSpatialWindow, this);
    Form_Activate();
    // Jmax must be valid before SetDefaults, which checks opbSetMaxJ[Jmax].
    Jmax = 7;
    SetDefaults();
}

void mdiWaveletSpatialFilter::Form_Activate() { ToolManagement::ToolActivated(ToolManagement::ttWaveletSpatialFilter); }

void mdiWaveletSpatialFilter::Form_Unload() { ToolManagement::ToolUnloaded(kSpatialWindow); }

void mdiWaveletSpatialFilter::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiWaveletSpatialFilter::cmdClose_Click() { unload(); }

// Closing through the frame and through cmdClose both end in unload, so the tool is unregistered
// either way.
void mdiWaveletSpatialFilter::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// Resets all eight scale rows to checked at weight 1.0 and enables only rows 0..Jmax. setChecked
// does not emit clicked, so it does not re-enter opbSetMaxJ_Click.
void mdiWaveletSpatialFilter::SetDefaults() {
    opbSetMaxJ[size_t(Jmax)]->setChecked(true);
    for (int i = 0; i < 8; ++i) {
        lblW[i]->setText(QString::number(i + 1));
        chkW[i]->setCheckState(Qt::Checked);
        sldW[i]->setValue(kDefaultPosition);
        // With Jmax 5, rows 0..5 stay enabled and rows 6 and 7 are disabled, although they are
        // still reset.
        const bool on = i <= Jmax;
        chkW[i]->setEnabled(on);
        lblW[i]->setEnabled(on);
        sldW[i]->setEnabled(on);
    }
    chkW[8]->setCheckState(Qt::Checked);
    lblW[8]->setText(QStringLiteral("B"));
    sldW[8]->setValue(kDefaultPosition);
    // Clearing the box can run chkW_Click(9) through stateChanged. The explicit disable below
    // covers the case where the box was already clear and no signal fires.
    chkW[9]->setCheckState(Qt::Unchecked);
    chkW[9]->setText(QStringLiteral("Add constant"));
    txtW9->setText(QStringLiteral("10000"));
    txtW9->setEnabled(false);
}

// Changing the number of scales discards every other setting, because SetDefaults resets all rows.
void mdiWaveletSpatialFilter::opbSetMaxJ_Click(int Index) {
    Jmax = int16_t(Index);
    SetDefaults();
}

// Only the add-constant box has work to do. It enables txtW9 only when fully checked, so a partial
// check leaves the box disabled.
void mdiWaveletSpatialFilter::chkW_Click(int Index) {
    if (Index == 9) txtW9->setEnabled(chkW[9]->checkState() == Qt::Checked);
}

// Index 0 checks and any other index clears rows 0..Jmax and the residual. Rows beyond Jmax and
// the constant box are left as they are.
void mdiWaveletSpatialFilter::cmdCheckWavelets_Click(int Index) {
    const Qt::CheckState s = Index == 0 ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i <= Jmax; ++i) chkW[i]->setCheckState(s);
    chkW[8]->setCheckState(s);
}

void mdiWaveletSpatialFilter::sldW_Change(int Index) {
    // A slider at -25 shows "2.5".
    txtSlider->setText(NumberFormat::Format(weightOf(sldW[Index]), QStringLiteral("#0.0")));
}

// Index 0 saves, 1 restores seven-scale defaults, and 2 or any other index loads.
void mdiWaveletSpatialFilter::cmdSettings_Click(int Index) {
    switch (Index) {
    case 0: SaveWaveletFilter(); break;
    case 1:
        Jmax = 7;
        SetDefaults();
        break;
    default: LoadWaveletFilter(); break;
    }
}

void mdiWaveletSpatialFilter::cmdFilterImage_Click() {
    // Any exception from filtering is reported under HelpContextID instead of escaping the slot.
    try {
        applyFilter();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiWaveletSpatialFilter::applyFilter() {
    if (DocManagement::FirstOpenDoc() == 0) {
        Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, kFilteringTitle);
        return;
    }
    // The smallest image side accepted is 2^(Jmax+1): Jmax 7 needs 256 pixels and Jmax 4 needs 32.
    const int m = 1 << (Jmax + 1);
    const DocHandle source = DocHandle::current();
    const mdiDoc& src = source.require();
    if (src.ImageHeight < m || src.ImageWidth < m) {
        Ui::get().msgBox(QStringLiteral("Image dimensions must be ") + NumberFormat::Str(m) +
                             QStringLiteral(" pixels or larger."),
                         Ui::OKOnly, kFilteringTitle);
        return;
    }
    // inc and Wc run 0..last+1. Indexes 0..Jmax are the scale rows, last is row 8 (the residual)
    // and last+1 is the constant. For Jmax 4 that is scales 0..4, residual 5 and constant 6, and
    // rows 5..7 are not read.
    const int last = Jmax + 1;
    VBArray<float> inc(0, last + 1), Wc(0, last + 1);
    for (int k = 0; k <= Jmax; ++k) {
        Wc(k) = weightOf(sldW[k]);
        // Only a stored state of 1 includes the scale; any other state gives a flag of 0, which
        // zeroes that weight in the filter and in the history line.
        inc(k) = Multiscale::StoredCheckState(chkW[k]) == 1 ? 1.0f : 0.0f;
    }
    Wc(last) = weightOf(sldW[8]);
    inc(last) = Multiscale::StoredCheckState(chkW[8]) == 1 ? 1.0f : 0.0f;
    // The constant is read the plain way in the user's locale: under C "1,5"
    // applies 1.
    Wc(last + 1) = float(NumberFormat::UserVal(txtW9->text()));
    inc(last + 1) = Multiscale::StoredCheckState(chkW[9]) == 1 ? 1.0f : 0.0f;
    const bool NoRings = chkSuppressDarkRings->checkState() == Qt::Checked;

    // The busy cursor and the run lock are held until the function returns, covering the copy, the
    // filter and the history lines.
    BusyCursor hourglass;
    KOR::RunLock lock({this});
    // The source's number is kept for the final caption.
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
    // The new document starts as a copy of the source document.
    DocManagement::CopyDocument(source.slot(), slot);
    const DocHandle made = DocHandle::ofSlot(slot);
    // Caption prefix such as "[12] ", built from the new document's number.
    const QString number = QStringLiteral("[") + QString::number(made.require().Number) + QStringLiteral("] ");
    // The copy is shown with an interim caption before the filter runs.
    made.require().DisplayImage(false, false, false, 0, 0);
    made.require().SetCaption(number + QStringLiteral("New image under construction..."));
    made.require().Wavelet_SpatialFilter(Jmax, inc, Wc, NoRings);
    mdiDoc& d = made.require();
    // If the final display fails, the function returns without the final caption, the list update
    // and the history lines.
    if (!d.DisplayImage(true, false, false, 0, 0)) return;
    d.SetCaption(number + QStringLiteral("Wavelet Spatial Filter: [") + QString::number(sourceNumber) +
                 QStringLiteral("]"));
    DisplayPanel::get().UpdateDocList();
    // The history line reports Jmax+1, so Jmax 7 is written as 8.
    d.AddFITSHistory(QStringLiteral("Wavelet Filtered, Max wavelet scale =") + NumberFormat::Str(Jmax + 1));
    d.AddFITSHistory(QStringLiteral("Wavelet Scale:   1    2    3    4    5    6    7    8    B    C"));
    QString coeff = QStringLiteral("Wavelet Coeff:");
    // Each column is a weight times its include flag, so an excluded scale shows 0.0. Scales
    // 0..Jmax come first and the residual last, then the constant; a dot decimal point is used
    // whatever the user's locale.
    for (int k = 0; k <= last; ++k)
        coeff += NumberFormat::Format(Wc(k) * inc(k), QStringLiteral("  0.0"), NumberFormat::DecimalPoint::Dot);
    coeff += NumberFormat::Format(Wc(last + 1) * inc(last + 1), QStringLiteral(" #####"),
                                  NumberFormat::DecimalPoint::Dot);
    d.AddFITSHistory(coeff);
}

void mdiWaveletSpatialFilter::SaveWaveletFilter() {
    Ui::SaveRequest r;
    r.title = QStringLiteral("Save Wavelet Filter Settings As");
    r.filter = kSpatialFilterFiles;
    r.initialFolder = Multiscale::FilterStartFolder();
    r.initialName = QStringLiteral("custom.wlt");
    // The chosen folder is remembered in FilterPath even if the overwrite is declined below.
    r.overwritePrompt = false;  // asked below, in the program's own words
    const Ui::SaveResult chosen = Ui::get().saveFile(r);
    if (chosen.cancelled()) return;
    KOR::FilterPath = QFileInfo(chosen.path).absolutePath();
    if (QFileInfo::exists(chosen.path) &&
        Ui::get().msgBox(QStringLiteral("Overwrite existing file?"), Ui::YesNo | 256) != Ui::Yes)
        return;

    // Layout: Jmax at offset 0, then nine 4-byte pairs of state and position at offsets 2..37, the
    // constant's state at 38, the Single constant at 40 and the rings state at 44, giving
    // 2+36+2+4+2 = 46 bytes, which is FileSize.
    QByteArray bytes;
    putInt16(bytes, Jmax);
    for (int i = 0; i < 9; ++i) {
        putInt16(bytes, Multiscale::StoredCheckState(chkW[i]));
        // Slider positions are stored raw in -40..0, not as weights.
        putInt16(bytes, int16_t(sldW[i]->value()));
    }
    putInt16(bytes, Multiscale::StoredCheckState(chkW[9]));
    // The constant is stored from the box's text even when the box is disabled.
    putSingle(bytes, StringOps::TextToSingle(txtW9->text()));
    putInt16(bytes, Multiscale::StoredCheckState(chkSuppressDarkRings));

    BusyCursor hourglass;
    // Written beside the target and renamed over it only when complete.
    if (!WriteWholeFile(chosen.path, bytes))
        Ui::get().msgBox(QStringLiteral("Error occurred trying to save file, please retry."), Ui::Exclamation);
}

void mdiWaveletSpatialFilter::LoadWaveletFilter() {
    Ui::OpenRequest r;
    r.title = QStringLiteral("Load Wavelet Filter Settings");
    r.filter = kSpatialFilterFiles;
    r.initialFolder = Multiscale::FilterStartFolder();
    const Ui::OpenResult chosen = Ui::get().openFiles(r);
    if (chosen.cancelled()) return;
    // Only the first chosen path is used.
    KOR::FilterPath = QFileInfo(chosen.paths.front()).absolutePath();

    BusyCursor hourglass;
    QFile file(chosen.paths.front());
    QByteArray bytes;
    // At most FileSize bytes are read, so any extra bytes in a longer file are ignored. A file
    // that is short or cannot be opened fails the size check below.
    if (file.open(QIODevice::ReadOnly)) bytes = file.read(FileSize);
    // applyFields can fail partway, and fields applied before the failing one stay in the
    // controls.
    if (bytes.size() < FileSize || !applyFields(bytes))
        Ui::get().msgBox(QStringLiteral("Error encountered while trying to open file, please retry."),
                         Ui::Exclamation, QStringLiteral("KOR for Windows"));
}

// Pair i sits at offsets 2+4i (state) and 4+4i (position); for i = 8, the residual, those are 34
// and 36.
bool mdiWaveletSpatialFilter::applyFields(const QByteArray& b) {
    auto isState = [](int16_t s) { return s >= 0 && s <= 2; };
    const int16_t j = int16At(b, 0);
    if (j < 4 || j > 7) return false;
    // Selecting another option runs its handler, which puts back the defaults.
    if (!opbSetMaxJ[size_t(j)]->isChecked()) {
        opbSetMaxJ[size_t(j)]->setChecked(true);
        opbSetMaxJ_Click(j);
    }
    for (int i = 0; i < 9; ++i) {
        const int16_t s = int16At(b, 2 + 4 * i), p = int16At(b, 4 + 4 * i);
        if (!isState(s)) return false;
        setState(chkW[i], s);
        // The position is checked after the state is set, so a bad position leaves that row's new
        // check state in place.
        if (p < -40 || p > 0) return false;
        // setValue also runs sldW_Change, so txtSlider ends up showing the last row's weight.
        sldW[i]->setValue(p);
    }
    const int16_t constantOn = int16At(b, 38);
    if (!isState(constantOn)) return false;
    // Setting this state runs chkW_Click(9) through stateChanged, which enables or disables txtW9
    // to match.
    setState(chkW[9], constantOn);
    // The constant itself is not range-checked.
    txtW9->setText(StringOps::SingleToText(singleAt(b, 40)));
    const int16_t rings = int16At(b, 44);
    if (!isState(rings)) return false;
    setState(chkSuppressDarkRings, rings);
    return true;
}
