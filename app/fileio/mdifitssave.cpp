#include "fileio/mdifitssave.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include "fileio/documenttypes.h"
#include "fileio/batchparams.h"
#include "fileio/ccdimage.h"
#include "fileio/fitscoerce.h"
#include "fileio/savefitsas.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "base/hooks.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "ui_mdifitssave.h"

namespace {

constexpr int kBitpix[6] = {8, 16, 32, 64, -32, -64};
const char* const kMin[6] = {"0", "0", "0", "", "", ""};
const char* const kMax[6] = {"255", "65535", "65535", "", "", ""};

int formatIndex(int bitpix) {
    for (int i = 0; i < 6; ++i)
        if (kBitpix[i] == bitpix) return i;
    return 4;
}

}  // namespace

mdiFITSsave::mdiFITSsave(QWidget* parent, std::function<void()> onWritten)
    : QWidget(parent), Staged(KOR::CCDImage), ui(new Forms::Ui_mdiFITSsave), onWritten_(std::move(onWritten)) {
    ui->setupUi(this);
    optFormat = {ui->optFormat_0, ui->optFormat_1, ui->optFormat_2, ui->optFormat_3, ui->optFormat_4, ui->optFormat_5};
    optCoerce = {ui->optCoerce_0, ui->optCoerce_1, ui->optCoerce_2, ui->optCoerce_3};
    // Mode options are unselected while a format offers no coercion.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(false);
    for (int i = 0; i < 4; ++i) {
        modes->addButton(optCoerce[size_t(i)], i);
        connect(optCoerce[size_t(i)], &QRadioButton::clicked, this, [this, i] { optCoerce_Click(i); });
    }
    for (int i = 0; i < 6; ++i)
        connect(optFormat[size_t(i)], &QRadioButton::clicked, this, [this, i] { optFormat_Click(i); });
    connect(ui->cmdSaveFile, &QPushButton::clicked, this, &mdiFITSsave::cmdSaveFile_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &mdiFITSsave::cmdCancel_Click);
    connect(ui->cmdFITSEdit, &QPushButton::clicked, this, &mdiFITSsave::cmdFITSEdit_Click);

    CCDImageRecord& r = Staged;
    r.FITSSaveBScale = 1.0;
    r.FITSSaveBZero = 0;
    const bool flat = r.ImageType == itFlatFrame;
    // A master must read back as the same master: the other masters start on
    // floats too, but the user may still choose another format for them.
    const bool master = flat || r.ImageType == itBiasFrame || r.ImageType == itDarkFrame ||
                        r.ImageType == itColorDark || r.ImageType == itDefectMap;
    const int bitpix = master ? -32 : KOR::FITSSaveFormat;
    const int mode = master ? 0 : KOR::FITSCoersion;
    // Opening also makes these the batch FITS parameters.
    MultiProc::FITSSaveBitpix = bitpix;
    MultiProc::FITSSaveCoersion = mode;
    optFormat_Click(formatIndex(bitpix));
    const bool colour = r.ImageType == itColor || r.ImageType == itColorDark;
    const int b = r.FITSSaveBitpix;
    if (!colour && (b == 8 || b == 16 || b == 32)) {
        setCoercionEnabled(true);
        selectMode(mode >= 0 && mode <= 3 ? mode : 0);
    } else {
        if (flat)
            for (int i = 0; i < 6; ++i) optFormat[size_t(i)]->setEnabled(i == 4);
        selectMode(0);
        optCoerce[0]->setChecked(false);
        setCoercionEnabled(false);
    }
}

// The window area focuses a new window through its first control, which the
// flat's window disables. A window left without focus lets the main window
// hand the focus back to the opener when it is active again, and the opener
// then comes back in front of this window.
void mdiFITSsave::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusWidget()) return;
    for (QRadioButton* o : optFormat)
        if (o->isChecked() && o->isEnabled()) {
            o->setFocus();
            return;
        }
}

FITSRecordEditor& fitsRecordEditor() {
    static FITSRecordEditor e;
    return e;
}

mdiFITSsave::~mdiFITSsave() {
    // The editor never outlives the image it edits: it closes unwritten.
    if (fitsRecordEditor().CloseFor) fitsRecordEditor().CloseFor(Staged);
    delete ui;
}

void mdiFITSsave::cmdFITSEdit_Click() {
    FITSRecordEditor& editor = fitsRecordEditor();
    KOR::RequireHook(editor.Show, "FITSRecordEditor::Show");
    if (KOR::RequireHook(editor.InUse, "FITSRecordEditor::InUse")()) {
        Ui::get().msgBox(QStringLiteral("The FITS Header Editor is already in use, you need to close it first"),
                         Ui::OKOnly, QStringLiteral("KORVANE"));
        return;
    }
    ui->fraFormat->setEnabled(false);
    ui->fraCoerce->setEnabled(false);
    ui->cmdFITSEdit->setEnabled(false);
    editor.Show(Staged, [this] {
        ui->fraFormat->setEnabled(true);
        ui->fraCoerce->setEnabled(true);
        ui->cmdFITSEdit->setEnabled(true);
    });
}

void mdiFITSsave::setCoercionEnabled(bool on) {
    ui->fraCoerce->setEnabled(on);
    ui->fraMin->setEnabled(on);
    ui->fraMax->setEnabled(on);
}

void mdiFITSsave::selectMode(int mode) {
    for (int i = 0; i < 4; ++i) optCoerce[size_t(i)]->setChecked(i == mode);
    optCoerce_Click(mode);
}

void mdiFITSsave::optFormat_Click(int index) {
    CCDImageRecord& r = Staged;
    for (int i = 0; i < 6; ++i) optFormat[size_t(i)]->setChecked(i == index);
    r.FITSSaveBitpix = kBitpix[index];
    ui->txtMin->setText(QString::fromLatin1(kMin[index]));
    ui->txtMax->setText(QString::fromLatin1(kMax[index]));
    if (index <= 2 && r.ImageType != itColor) {
        setCoercionEnabled(true);
        selectMode(0);
        return;
    }
    r.FITSSaveCoerce = 0;
    for (auto* o : optCoerce) o->setChecked(false);
    setCoercionEnabled(false);
}

void mdiFITSsave::optCoerce_Click(int index) {
    for (int i = 0; i < 4; ++i) optCoerce[size_t(i)]->setChecked(i == index);
    Staged.FITSSaveCoerce = index;
}

void mdiFITSsave::cmdSaveFile_Click() {
    // The boxes are empty for the formats that take no coercion: only the
    // user-range stretch reads them.
    const int b = Staged.FITSSaveBitpix;
    if ((b == 8 || b == 16 || b == 32) && Staged.FITSSaveCoerce == FileIO::fcStretchUserRange) {
        FileIO::FITSSaveUserRange.Min = StringOps::TextToSingle(ui->txtMin->text());
        FileIO::FITSSaveUserRange.Max = StringOps::TextToSingle(ui->txtMax->text());
    }
    KOR::CCDImage = Staged;
    const bool written = FileIO::SaveStagedFITS();
    // The opener's work may run the event loop, which deletes this closed
    // window: the call it asked for is taken out of the window first.
    const std::function<void()> onWritten = std::move(onWritten_);
    KOR::CloseChildWindow(this);
    if (written && onWritten) onWritten();
}

void mdiFITSsave::cmdCancel_Click() { KOR::CloseChildWindow(this); }
