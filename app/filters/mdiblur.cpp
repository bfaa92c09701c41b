/*
 * Runs the Blur tool window, which edits the mask type and radius in UMask's shared settings and
 * blurs a copy of the current image with them. Choosing a type loads that type's row of kRows:
 * radius 2, contrast 0, threshold -1, and the row's box and bar ranges. The bar writes the box and
 * UMask::Params[0]; the box is read back on Enter or focus loss. Apply passes the shared values as
 * they stand to ApplyUnsharpMask through RankTools::ApplyToCurrent.
 */
#include "filters/mdiblur.h"

#include <QCloseEvent>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/ranktools.h"
#include "filters/umask.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kBlurHelp = 43080;
const QString kHundredths = QStringLiteral("0.0##");

// Each row holds a mask type's list name, its UMask type, the radius range the box accepts, and
// the bar's range in scroll units, 100 to a radius unit.
struct MaskRow {
    const char* name;
    UMask::MaskType type;
    float smallest, largest;
    int scrollMin, scrollMax;
};
// In the list's order. The box range is wider than the scroll range for
// Triangular, Power Law and Cosine: a typed radius the bar cannot show falls
// back to 2.
const MaskRow kRows[] = {
    {"Gaussian", UMask::umGaussian, 0.2f, 32, 20, 3200},   {"Parabolic", UMask::umParabolic, 0.2f, 32, 20, 3200},
    {"Triangular", UMask::umTriangular, 1, 40, 100, 2000}, {"Power Law", UMask::umPowerLaw, 1, 40, 10, 320},
    {"Boxcar", UMask::umBoxcar, 1, 32, 100, 3200},         {"Cosine", UMask::umCosine, 1, 40, 100, 2000},
};
}  // namespace

mdiBlur::mdiBlur() {
    setupUi(this);
    txtParam_0->installEventFilter(this);
    connect(hsbParam_0, &QScrollBar::valueChanged, this, &mdiBlur::hsbParam_Change);
    connect(cboMaskType, &QComboBox::currentIndexChanged, this, &mdiBlur::cboMaskType_Click);
    connect(cmdExec, &QPushButton::clicked, this, &mdiBlur::cmdExec_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiBlur::cmdCancel_Click);
}

void mdiBlur::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Blur"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiBlur"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    fraMaskType->raise();
    Initform();
}

void mdiBlur::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttBlur; }

void mdiBlur::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiBlur")); }

void mdiBlur::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiBlur::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiBlur"), [] { showForm(); });
}

void mdiBlur::Initform() {
    UMask::CurrentMaskType = UMask::umGaussian;
    UMask::Params = {2, 0, -1};
    ParamScale = 100;
    ParamMin = 0.2f;
    ParamMax = 40;
    hsbParam_0->setMinimum(20);
    hsbParam_0->setMaximum(4000);
    hsbParam_0->setValue(200);
    UMask::BlurUMType = QStringLiteral("Gaussian");
    // setCurrentIndex(0) sends no signal when the list is already at 0, so the handler is called
    // directly in that case. Either way, the handler replaces the range set above with the
    // Gaussian row's: bar 20 to 3200 and box maximum 32.
    if (cboMaskType->currentIndex() == 0)
        cboMaskType_Click();
    else
        cboMaskType->setCurrentIndex(0);
}

void mdiBlur::cboMaskType_Click() {
    const int index = cboMaskType->currentIndex();
    // This covers the six rows of kRows and -1, the index of an empty list.
    if (index < 0 || index > 5) return;
    const MaskRow& row = kRows[index];
    UMask::Params[2] = -1;
    UMask::CurrentMaskType = row.type;
    UMask::BlurUMType = QString::fromLatin1(row.name);
    // Radius 2 goes into Params directly because setValue below signals only if the position
    // changes.
    UMask::Params[0] = 2;
    UMask::Params[1] = 0;
    ParamScale = 100;
    ParamMin = row.smallest;
    ParamMax = row.largest;
    hsbParam_0->setMinimum(row.scrollMin);
    hsbParam_0->setMaximum(row.scrollMax);
    hsbParam_0->setValue(200);
}

void mdiBlur::hsbParam_Change() {
    // Position over scale: 250 gives radius 2.5 and 20 gives 0.2.
    const float radius = float(hsbParam_0->value()) / ParamScale;
    txtParam_0->setText(NumberFormat::Format(radius, kHundredths));
    UMask::Params[0] = radius;
}

void mdiBlur::readParam(bool enter) {
    auto limitText = [&](float limit) {
        // On Enter, a clamped value is written with the picture; on focus loss, in general format.
        txtParam_0->setText(enter ? NumberFormat::Format(limit, kHundredths) : NumberFormat::General(limit));
    };
    try {
        if (StringOps::TextToSingle(txtParam_0->text()) > ParamMax)
            limitText(ParamMax);
        else if (StringOps::TextToSingle(txtParam_0->text()) < ParamMin)
            limitText(ParamMin);
        UMask::Params[0] = StringOps::TextToSingle(txtParam_0->text());
        // For Triangular, a typed 30 passes the box range of 1 to 40 but gives position 3000, past
        // the bar's 2000, so the catch restores 2. When the position does change, the bar rewrites
        // the box from it, so 2.344 shows as 2.34.
        const int16_t position = NumberFormat::RoundToInt16(double(ParamScale * UMask::Params[0]));
        // The bar refuses a value outside its range rather than clamping it.
        if (position < hsbParam_0->minimum() || position > hsbParam_0->maximum()) throw KorError::standard(380);
        hsbParam_0->setValue(position);
    } catch (...) {
        // Any throw while reading or placing resets radius, box and bar to 2.
        txtParam_0->setText(StringOps::SingleToText(2));
        UMask::Params[0] = 2;
        hsbParam_0->setValue(200);
    }
}

void mdiBlur::txtParam_Enter() { readParam(true); }
void mdiBlur::txtParam_LostFocus() { readParam(false); }

// The shared set as it stands: the unsharp mask tool may have written it
// since this window did.
void mdiBlur::cmdExec_Click() {
    try {
        const bool made = RankTools::ApplyToCurrent(
            this,
            [](VBArray<float>& work, const mdiDoc& source) {
                UMask::ApplyUnsharpMask(work, source.AspectRatio, UMask::CurrentMaskType, UMask::Params[0],
                                        UMask::Params[1], UMask::Params[2]);
                return true;
            },
            QStringLiteral("Blurred"),
            UMask::BlurUMType + QStringLiteral(" blur applied, radius = ") + txtParam_0->text());
        // Unloads only when the new image was made; CloseAsked below can still unload after a
        // failure.
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kBlurHelp);
    }
    if (RankTools::CloseAsked(this)) unload();
}

void mdiBlur::cmdCancel_Click() { unload(); }

bool mdiBlur::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtParam_0) {
        if (event->type() == QEvent::FocusOut) txtParam_LostFocus();
        // Enter is checked separately from focus loss and is always swallowed.
        if (RankTools::EnterKey(event)) {
            txtParam_Enter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mdiBlur::closeEvent(QCloseEvent* event) {
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
