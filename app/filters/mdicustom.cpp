/*
 * Edits a 3 x 3 or 5 x 5 convolution kernel held in the Filters module values (CustomKernel,
 * CustomSize, CustomMultiplier, CustomAdder), and runs, loads and saves it. Each matrix box, the
 * multiplier box and the adder box write their clamped value back to those module values when they
 * lose focus, routed through eventFilter. The Multiplier/Divisor label is itself the mode flag: a
 * left click toggles it, and Apply and Save read it. The Filters commands at the end find the
 * window through ifLoaded and return at once when it is not open.
 */
#include "filters/mdicustom.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMouseEvent>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/savefitsas.h"
#include "filters/customfilter.h"
#include "filters/kernelfilters.h"
#include "settings/startup.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {
// Help context passed to the error report when Apply throws.
constexpr int kCustomHelp = 600;

// Reads a box and clamps it to ±limit, rewriting the box when clamped; the
// value of the box's text.
float clampedBox(QLineEdit* box, float limit) {
    const float v = StringOps::TextToSingle(box->text());
    if (v < -limit)
        box->setText(NumberFormat::General(-limit));
    else if (v > limit)
        box->setText(NumberFormat::General(limit));
    // The box is read again, so a clamped value comes back as exactly the limit that was written:
    // with limit 50, "72" becomes "50" and returns 50, while an in-range value returns as typed.
    return StringOps::TextToSingle(box->text());
}
}  // namespace

mdiCustom::mdiCustom() {
    setupUi(this);
    // Index i of txtF is element i of CustomKernel; elements 0..8 form the 3 x 3 kernel and 9..24
    // are used only at 5 x 5.
    txtF = {txtF_0,  txtF_1,  txtF_2,  txtF_3,  txtF_4,  txtF_5,  txtF_6,  txtF_7,  txtF_8,
            txtF_9,  txtF_10, txtF_11, txtF_12, txtF_13, txtF_14, txtF_15, txtF_16, txtF_17,
            txtF_18, txtF_19, txtF_20, txtF_21, txtF_22, txtF_23, txtF_24};
    // A focus-out on any of these boxes reaches eventFilter, which writes the value back; lblMult
    // is watched for its clicks.
    for (QLineEdit* box : txtF) box->installEventFilter(this);
    txtMult->installEventFilter(this);
    txtAdd->installEventFilter(this);
    lblMult->installEventFilter(this);
    connect(opt3x3, &QRadioButton::clicked, this, &mdiCustom::opt3x3_Click);
    connect(opt5x5, &QRadioButton::clicked, this, &mdiCustom::opt5x5_Click);
    connect(cmdApply, &QPushButton::clicked, this, &mdiCustom::cmdApply_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &mdiCustom::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiCustom::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiCustom::cmdClose_Click);
}

void mdiCustom::Form_Load() {
    adjustSize();  // the layout's size is the designed client size
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Custom"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiCustom"), this);
    Initform();
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiCustom::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttCustom; }

void mdiCustom::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiCustom")); }

void mdiCustom::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiCustom::Initform() {
    using namespace Filters;
    // Only the first nine boxes are filled from the module kernel; clearRing then zeroes elements
    // 9..24 in both the boxes and CustomKernel.
    for (size_t i = 0; i < 9; ++i) txtF[i]->setText(NumberFormat::General(CustomKernel[i]));
    CustomSize = 3;
    clearRing(false);
    txtAdd->setText(NumberFormat::General(CustomAdder));
    txtMult->setText(NumberFormat::General(CustomMultiplier));
}

void mdiCustom::clearRing(bool shown) {
    // The 16 outer elements are zeroed whether they are shown or hidden, so switching to 5 x 5
    // starts with a zero ring and switching to 3 x 3 leaves none of the ring's values in
    // CustomKernel.
    for (size_t i = 9; i < 25; ++i) {
        txtF[i]->setVisible(shown);
        txtF[i]->setText(QStringLiteral("0"));
        Filters::CustomKernel[i] = 0;
    }
}

void mdiCustom::SelectSize(int size) {
    // Any size other than 3 selects 5 x 5.
    if (size == 3) {
        opt3x3->setChecked(true);
        opt3x3_Click();
    } else {
        opt5x5->setChecked(true);
        opt5x5_Click();
    }
}

void mdiCustom::txtF_LostFocus(int Index) {
    // An index outside the 25 boxes is ignored.
    if (Index < 0 || Index > 24) return;
    // Each element is limited to ±50.
    Filters::CustomKernel[size_t(Index)] = clampedBox(txtF[size_t(Index)], 50);
}

void mdiCustom::txtMult_LostFocus() {
    // If reading the box throws, the multiplier falls back to 1; in range it is limited to ±25.
    try {
        Filters::CustomMultiplier = clampedBox(txtMult, 25);
    } catch (...) {
        txtMult->setText(QStringLiteral("1"));
        Filters::CustomMultiplier = 1;
    }
}

void mdiCustom::txtAdd_LostFocus() { Filters::CustomAdder = clampedBox(txtAdd, 65535); }

void mdiCustom::lblMult_Click() {
    // The label's text is the mode: any text other than "Multiplier" makes Apply divide, and makes
    // Save write mode 0.
    lblMult->setText(lblMult->text() == QLatin1String("Multiplier") ? QStringLiteral("Divisor")
                                                                     : QStringLiteral("Multiplier"));
}

void mdiCustom::opt3x3_Click() {
    // Going through the option clicks zeroes the ring, so typed 5 x 5 ring values are lost by
    // switching to 3 x 3 and back.
    Filters::CustomSize = 3;
    clearRing(false);
}

void mdiCustom::opt5x5_Click() {
    Filters::CustomSize = 5;
    clearRing(true);
}

void mdiCustom::cmdApply_Click() {
    // Errors are reported with help context 600, and the window stays open whether or not the
    // filter ran.
    try {
        Filters::ApplyCustomFilter();
    } catch (...) {
        KOR::ReportCurrentError(kCustomHelp);
    }
}

void mdiCustom::cmdLoad_Click() { Filters::LoadCustomFilter(); }

void mdiCustom::cmdSave_Click() { Filters::SaveCustomFilter(); }

void mdiCustom::cmdClose_Click() { unload(); }

bool mdiCustom::eventFilter(QObject* watched, QEvent* event) {
    // Each event takes only one branch, so a focus-out is written back once; the event always goes
    // on to the base filter afterwards.
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtMult)
            txtMult_LostFocus();
        else if (watched == txtAdd)
            txtAdd_LostFocus();
        else
            for (size_t i = 0; i < txtF.size(); ++i)
                if (watched == txtF[i]) txtF_LostFocus(int(i));
    } else if (watched == lblMult && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblMult_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void mdiCustom::closeEvent(QCloseEvent* event) {
    // The close is accepted first, and unload then runs the window's unload path.
    event->accept();
    unload();
}

namespace Filters {

namespace {
// A description and a pattern separated by "|"; both file dialogs use it.
const QString kFilterFiles = QStringLiteral("Filter Files (*.flt)|*.flt");
}  // namespace

void ApplyCustomFilter() {
    mdiCustom* w = mdiCustom::ifLoaded();
    if (!w) return;
    const BusyCursor busy;
    // The handle is taken before filtering, and the result is shown against this source.
    mdiDoc& src = DocManagement::Docs(DocManagement::CurrentDoc);
    const DocHandle srcDoc = DocHandle::ofSlot(src.Tag);
    VBArray<float> source;
    src.CopyFromFPDImage(source);
    // The result has the source's extent, 0..Xmax by 0..Ymax.
    VBArray<float> result(0, src.Xmax, 0, src.Ymax);
    // The same label test as Save: anything but "Multiplier" divides.
    const bool divisor = w->lblMult->text() != QLatin1String("Multiplier");
    // When the library call fails, no new document is shown and nothing is thrown here.
    if (!LibraryCallSucceeded(CustomConvolve(source, result, CustomFactor(divisor)), "ApplyCustomFilter")) return;
    const QString history = CustomSize == 3 ? QStringLiteral("3x3 Custom filter applied")
                                            : QStringLiteral("5x5 Custom filter applied");
    ShowFilteredDocument(srcDoc, result, QStringLiteral("Filtered"), history);
}

void LoadCustomFilter() {
    mdiCustom* w = mdiCustom::ifLoaded();
    if (!w) return;
    QString path;
    {
        // The pause covers only the dialog and ends at the closing brace.
        const FileIO::ToolTimerPause pause;
        Ui::OpenRequest r;
        r.title = QStringLiteral("Load Filter");
        r.filter = kFilterFiles;
        r.initialFolder = KOR::FilterPath;
        r.initialName = QStringLiteral("*.FLT");
        const Ui::OpenResult chosen = Ui::get().openFiles(r);
        if (chosen.cancelled()) return;
        path = chosen.paths.front();
        // The folder kept is the dialog's folder, or the chosen file's folder when the dialog
        // gives none.
        KOR::FilterPath = chosen.folder.isEmpty() ? QFileInfo(path).absolutePath() : chosen.folder;
    }
    const BusyCursor busy;
    // The whole file is read before anything changes, so a short or
    // unreadable file leaves the kernel and the boxes as they were.
    const std::optional<FilterFile> f = ReadFilterFile(path);
    if (!f) {
        Ui::get().msgBox(QStringLiteral("Error encountered while trying to open file, please retry."), Ui::Exclamation,
                         QStringLiteral("KOR for Windows"));
        return;
    }
    CustomSize = f->Size;
    CustomMultiplier = f->Multiplier;
    CustomAdder = f->Adder;
    // SelectSize resets CustomSize and runs clearRing, which zeroes elements 9..24, so the kernel
    // must be copied after it or the loaded ring would be wiped.
    w->SelectSize(f->Size == 3 ? 3 : 5);
    for (int i = 0; i < f->Count(); ++i) {
        CustomKernel[size_t(i)] = f->Kernel[size_t(i)];
        // Loaded values show with the picture "0.0#", for example 2 as "2.0" and 1.25 as "1.25".
        w->txtF[size_t(i)]->setText(NumberFormat::Format(CustomKernel[size_t(i)], QStringLiteral("0.0#")));
    }
    w->txtMult->setText(NumberFormat::Format(CustomMultiplier, QStringLiteral("0.0#")));
    w->txtAdd->setText(NumberFormat::Format(CustomAdder, QStringLiteral("0.0#")));
    // Mode 1 loads as a multiplier; any other mode loads as a divisor.
    w->lblMult->setText(f->Mode == 1 ? QStringLiteral("Multiplier") : QStringLiteral("Divisor"));
    for (size_t i = 9; i < 25; ++i) {
        // A 3 x 3 file gets its ring zeroed again and hidden; any other size shows the ring.
        if (f->Size == 3) {
            CustomKernel[i] = 0;
            w->txtF[i]->setText(NumberFormat::BoxText(QStringLiteral("0.0")));
        }
        w->txtF[i]->setVisible(f->Size != 3);
    }
}

void SaveCustomFilter() {
    mdiCustom* w = mdiCustom::ifLoaded();
    if (!w) return;
    QString path;
    {
        const FileIO::ToolTimerPause pause;
        Ui::SaveRequest r;
        r.title = QStringLiteral("Save Filter As");
        r.filter = kFilterFiles;
        r.initialFolder = KOR::FilterPath;
        r.initialName = QStringLiteral("CUSTOM.FLT");
        r.overwritePrompt = false;  // asked below, with the program's own words
        const Ui::SaveResult chosen = Ui::get().saveFile(r);
        if (chosen.cancelled()) return;
        path = chosen.path;
        // The folder is kept as soon as a path is chosen, even if the overwrite question is then
        // declined.
        KOR::FilterPath = QFileInfo(path).absolutePath();
    }
    FilterFile f;
    f.Size = CustomSize;
    f.Multiplier = CustomMultiplier;
    f.Adder = CustomAdder;
    // 1 for "Multiplier" and 0 otherwise, matching the way Load reads the mode back.
    f.Mode = w->lblMult->text() == QLatin1String("Multiplier") ? 1 : 0;
    f.Kernel = CustomKernel;
    if (QFileInfo::exists(path)) {
        Ui::Message ask;
        ask.text = QStringLiteral("Overwrite existing file?");
        ask.buttons = Ui::YesNo;
        ask.defaultButton = 2;
        // Any answer other than Yes leaves the file as it was.
        if (Ui::get().message(ask) != Ui::Yes) return;
    }
    const BusyCursor busy;
    // A failed write is reported here, not thrown.
    if (!WriteFilterFile(path, f))
        Ui::get().msgBox(QStringLiteral("Error occurred trying to save file, please retry."), Ui::Exclamation);
}

}  // namespace Filters
