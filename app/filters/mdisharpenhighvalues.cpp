/*
 * Applies a Gaussian unsharp mask to the current image, keeping the sharpened value only where the
 * original pixel reaches the upper threshold. The radius and contrast bars count in tenths and
 * mirror their text boxes: moving a bar clamps its value into 0.1..4, stores it and rewrites the
 * box, and leaving a box clamps the typed value and moves the bar. Apply reads all four boxes
 * again and checks them. It then hands the pixel loop to RankTools::ApplyToCurrent, which calls
 * the closure with a float plane and the source document, and the window unloads when a new image
 * was made. Form_Load registers the tool and fills the boxes through Initform.
 */
#include "filters/mdisharpenhighvalues.h"

#include <QCloseEvent>
#include <cmath>
#include <limits>

#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "filters/ranktools.h"
#include "filters/umask.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {
constexpr int kSharpenHelp = 50085;
const QString kTenths = QStringLiteral("#0.0");

// Clamps into 0.1..4. For example, a bar position of 45 gives 4.5, which becomes 4, and a position
// of 0 gives 0.1.
float limited(float v) { return std::min(4.0f, std::max(0.1f, v)); }

// A threshold text rounded halves to even; a value beyond 32 bits reads as
// one beyond them, which the range check refuses.
int64_t readThreshold(const QString& text) {
    const double v = std::nearbyint(double(StringOps::TextToSingle(text)));
    // The test is negated so that a NaN also fails it, because every comparison with NaN is false.
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return int64_t(1) << 40;
    return int64_t(v);
}

// Returns void, so callers can write `return refuse(...)` to end a handler after the message.
void refuse(const char* text) { Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QStringLiteral("KORVANE")); }
}  // namespace

// Only the radius and contrast boxes get the event filter. The threshold boxes are read only when
// Apply is pressed.
mdiSharpenHighValues::mdiSharpenHighValues() {
    setupUi(this);
    txtRadius->installEventFilter(this);
    txtContrast->installEventFilter(this);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiSharpenHighValues::hsbRadius_Change);
    connect(hsbContrast, &QScrollBar::valueChanged, this, &mdiSharpenHighValues::hsbContrast_Change);
    connect(cmdExec, &QPushButton::clicked, this, &mdiSharpenHighValues::cmdExec_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiSharpenHighValues::cmdClose_Click);
}

void mdiSharpenHighValues::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("SharpenHighValues"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiSharpenHighValues"), this);
    // The first callback marks this tool as the active one, and the second clears the active tool.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiSharpenHighValues::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttSharpenHighValues; }

void mdiSharpenHighValues::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiSharpenHighValues")); }

void mdiSharpenHighValues::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiSharpenHighValues::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiSharpenHighValues"), [] { showForm(); });
}

void mdiSharpenHighValues::Initform() {
    const DocHandle doc = DocHandle::current();
    const double median = doc.alive() ? double(doc.require().Median) : 0.0;
    // Both thresholds are floored multiples of the median. A median of 1000 gives 1600 and 4000.
    // With no live document both are 0, and Apply then raises the high threshold to 1.
    txtThreshold(0)->setText(NumberFormat::General(std::floor(median * 1.6)));
    txtThreshold(1)->setText(NumberFormat::General(std::floor(median * 4)));
    txtContrast->setText(StringOps::SingleToText(2));
    txtRadius->setText(StringOps::SingleToText(1.6f));
    // Setting a bar fires its change handler only if the position actually moves, and that handler
    // rewrites the box in tenths, so 2 becomes position 20 and the text "2.0".
    hsbContrast->setValue(NumberFormat::RoundToInt16(10.0 * StringOps::TextToSingle(txtContrast->text())));
    hsbRadius->setValue(NumberFormat::RoundToInt16(10.0 * StringOps::TextToSingle(txtRadius->text())));
}

void mdiSharpenHighValues::hsbRadius_Change() {
    // Bar units are tenths, so position 16 gives a radius of 1.6.
    Radius = limited(float(hsbRadius->value()) / 10);
    txtRadius->setText(NumberFormat::Format(Radius, kTenths));
}

void mdiSharpenHighValues::hsbContrast_Change() {
    Contrast = limited(float(hsbContrast->value()) / 10);
    txtContrast->setText(NumberFormat::Format(Contrast, kTenths));
}

// The text is rewritten only when the bar moves.
void mdiSharpenHighValues::txtRadius_LostFocus() {
    // A typed "7" is clamped to 4 and moves the bar to 40.
    Radius = limited(StringOps::TextToSingle(txtRadius->text()));
    hsbRadius->setValue(NumberFormat::RoundToInt16(10.0 * Radius));
}

void mdiSharpenHighValues::txtContrast_LostFocus() {
    Contrast = limited(StringOps::TextToSingle(txtContrast->text()));
    hsbContrast->setValue(NumberFormat::RoundToInt16(10.0 * Contrast));
}

void mdiSharpenHighValues::cmdExec_Click() {
    const int64_t low = readThreshold(txtThreshold(0)->text());
    int64_t high = readThreshold(txtThreshold(1)->text());
    // Apply rereads the boxes instead of trusting the fields, so a value typed in a box that still
    // has focus is also used.
    Contrast = StringOps::TextToSingle(txtContrast->text());
    Radius = StringOps::TextToSingle(txtRadius->text());
    // An upper threshold at or below the lower one is pushed one above it, so 500/500 becomes
    // 500/501. A low of 65535 becomes a high of 65536, which the next check refuses.
    if (high <= low) high = low + 1;
    if (low < 0 || low > 65535 || high < 0 || high > 65535) return refuse("One or more thresholds is out of range");
    LowThreshold = int32_t(low);
    HighThreshold = int32_t(high);
    // The thresholds are stored before these checks, so a refused contrast or radius still leaves
    // the new thresholds in the fields.
    if (Contrast < 0.1f || Contrast > 4) return refuse("Contrast parameter is out of range");
    if (Radius < 0.1f || Radius > 4) return refuse("Radius is out of range");

    try {
        // Local copies let the closure use exactly the values checked above.
        const float radius = Radius, contrast = Contrast;
        const double threshold = HighThreshold;
        // Pixels below the upper threshold keep their value, those strictly
        // between the thresholds included.
        const bool made = RankTools::ApplyToCurrent(
            this,
            [&](VBArray<float>& original, const mdiDoc& source) {
                // The mask works on a copy, so the threshold test still compares against the
                // unsharpened values.
                VBArray<float> sharpened = original;
                // The contrast is passed plus one, so a contrast of 2 becomes 3.
                UMask::ApplyUnsharpMask(sharpened, source.AspectRatio, UMask::umGaussian, radius, contrast + 1, -1.0f);
                float* o = original.data();
                const float* s = sharpened.data();
                for (size_t i = 0, n = original.size(); i < n; ++i)
                    if (double(o[i]) >= threshold) o[i] = s[i];
                return true;
            },
            QStringLiteral("Highlight Sharpened"),
            QStringLiteral("Highlight Sharpened: Gaussian UM Radius:") + txtRadius->text() +
                QStringLiteral(", Contrast:") + txtContrast->text() + QStringLiteral(", Low:") +
                txtThreshold(0)->text() + QStringLiteral(", High:") + txtThreshold(1)->text());
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kSharpenHelp);
    }
    // This check sits outside the try block, so it runs whether the run made an image, made none
    // or threw.
    if (RankTools::CloseAsked(this)) unload();
}

void mdiSharpenHighValues::cmdClose_Click() { unload(); }

bool mdiSharpenHighValues::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtRadius) txtRadius_LostFocus();
        if (watched == txtContrast) txtContrast_LostFocus();
    }
    // The event is passed on, so the box still handles its own focus-out.
    return QWidget::eventFilter(watched, event);
}

void mdiSharpenHighValues::closeEvent(QCloseEvent* event) {
    // When HoldClose returns true, the event is left as HoldClose set it and the window stays
    // loaded.
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
