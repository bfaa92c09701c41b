/*
 * Smooths the faint parts of the current image and keeps the bright ones. A copy of the plane is
 * smoothed, either by RankProc::RankFilter or by a Gaussian through UMask, and
 * Filters::BlendBackground then mixes that copy into the original according to the two thresholds.
 * The radius bar counts in hundredths (ParamScale) and mirrors its box. Enter or leaving the box
 * clamps a typed radius into ParamMin..ParamMax and moves the bar. Apply reads the thresholds and
 * radius from the boxes and unloads the window once ApplyToCurrent reports a new image.
 */
#include "filters/mdismoothbackground.h"

#include <QCloseEvent>
#include <cmath>

#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/rankproc.h"
#include "filters/ranktools.h"
#include "filters/umask.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kSmoothBackgroundHelp = 50080;
const QString kParamPicture = QStringLiteral("0.0##");
// The list's entries, as the HISTORY line names them.
const char* const kFilterNames[] = {"Mean of Median Half", "Median", "Gaussian"};
}  // namespace

namespace Filters {

// Take Low 100, High 200, a pixel of 150 and a smoothed value of 80: t is 0.5, so the result is
// 0.5*80 + 0.5*150 = 115. When High <= Low no value lies strictly between them, so the division by
// span is never reached. Smoothed must be at least as long as Plane.
void BlendBackground(VBArray<float>& Plane, const VBArray<float>& Smoothed, float Low, float High) {
    float* p = Plane.data();
    const float* s = Smoothed.data();
    const float span = High - Low;
    for (size_t i = 0, n = Plane.size(); i < n; ++i) {
        const float v = p[i];
        if (v <= Low) {
            p[i] = s[i];
        } else if (v < High) {
            const float t = (v - Low) / span;
            p[i] = (1 - t) * s[i] + t * v;
        }
    }
}

}  // namespace Filters

mdiSmoothBackground::mdiSmoothBackground() {
    setupUi(this);
    txtParam_0->installEventFilter(this);
    connect(hsbParam_0, &QScrollBar::valueChanged, this, &mdiSmoothBackground::hsbParam_Change);
    connect(cmdExec, &QPushButton::clicked, this, &mdiSmoothBackground::cmdExec_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiSmoothBackground::cmdCancel_Click);
}

void mdiSmoothBackground::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("SmoothBackground"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiSmoothBackground"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    // Initform sets the list index again and also rebuilds the thresholds and the bar.
    cboMaskType->setCurrentIndex(0);
    Initform();
}

void mdiSmoothBackground::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttSmoothBackground; }

void mdiSmoothBackground::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiSmoothBackground")); }

void mdiSmoothBackground::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiSmoothBackground::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiSmoothBackground"), [] { showForm(); });
}

void mdiSmoothBackground::Initform() {
    const DocHandle doc = DocHandle::current();
    const double median = doc.alive() ? double(doc.require().Median) : 0.0;
    // A median of 1000 gives thresholds of 1010 and 1500. With no live document both are 0.
    txtThreshold(0)->setText(NumberFormat::General(std::floor(median * 1.01)));
    txtThreshold(1)->setText(NumberFormat::General(std::floor(median * 1.5)));
    ParamScale = 100;
    ParamMin = 0.2f;
    ParamMax = 40;
    // At 100 units per radius unit, 20..4000 spans 0.2..40, which matches ParamMin..ParamMax.
    // Position 400 is a radius of 4.
    hsbParam_0->setMinimum(20);
    hsbParam_0->setMaximum(4000);
    hsbParam_0->setValue(400);
    UMask::SmoothBackgroundUMType = QStringLiteral("Gaussian");
    cboMaskType->setCurrentIndex(0);
}

void mdiSmoothBackground::hsbParam_Change() {
    // Position 400 becomes 4, written with the box's picture.
    txtParam_0->setText(NumberFormat::Format(float(hsbParam_0->value()) / ParamScale, kParamPicture));
}

// An out-of-range text is replaced by the limit's text and then read again. Enter writes the limit
// with the picture and leaving the box writes it in general format, so a typed "55" becomes 40 and
// moves the bar to 4000. If the conversion throws, the box falls back to 2 and the bar to 200.
void mdiSmoothBackground::readParam(bool enter) {
    auto limitText = [&](float limit) {
        txtParam_0->setText(enter ? NumberFormat::Format(limit, kParamPicture) : NumberFormat::General(limit));
    };
    try {
        const float typed = StringOps::TextToSingle(txtParam_0->text());
        if (typed > ParamMax)
            limitText(ParamMax);
        else if (typed < ParamMin)
            limitText(ParamMin);
        hsbParam_0->setValue(
            NumberFormat::RoundToInt16(double(ParamScale) * StringOps::TextToSingle(txtParam_0->text())));
    } catch (...) {
        txtParam_0->setText(StringOps::SingleToText(2));
        hsbParam_0->setValue(NumberFormat::RoundToInt16(double(ParamScale) * StringOps::TextToSingle(txtParam_0->text())));
    }
}

void mdiSmoothBackground::txtParam_Enter() { readParam(true); }
void mdiSmoothBackground::txtParam_LostFocus() { readParam(false); }

// The smoothing runs before the new image is made, so a refused, failed or
// cancelled run leaves no half-made result behind.
void mdiSmoothBackground::cmdExec_Click() {
    const float low = StringOps::TextToSingle(txtThreshold(0)->text());
    float high = StringOps::TextToSingle(txtThreshold(1)->text());
    // Negated so that a NaN also takes the fallback. Low 1010 with high 1000 gives high 1011.
    if (!(high > low)) high = low + 1;
    try {
        // An empty list gives -1, and Apply then does nothing.
        const int filter = cboMaskType->currentIndex();
        if (filter < 0 || filter > 2) return;
        // The radius is rounded to a whole number, so "4.4" becomes 4 and "0.4" becomes 0.
        int16_t radius = NumberFormat::RoundToInt16(StringOps::TextToSingle(txtParam_0->text()));
        // The blur engine would refuse a radius of 0 as an invalid argument:
        // it is a division by zero of the kernel's width.
        if (filter == 2 && radius == 0) throw KorError::standard(11, "mdiSmoothBackground");
        const bool made = RankTools::ApplyToCurrent(
            this,
            [&](VBArray<float>& plane, const mdiDoc& source) {
                VBArray<float> smoothed = plane;
                if (filter == 2) {
                    // The Gaussian uses an aspect ratio of 1.0, while the rank filters get the
                    // document's own aspect ratio.
                    UMask::ApplyUnsharpMask(smoothed, 1.0f, UMask::umGaussian, float(radius), 0, -1.0f);
                } else if (!RankProc::RankFilter(smoothed, filter == 0 ? 5 : 3, radius, 0.5f, source.AspectRatio,
                                                 QStringLiteral("Smoothing Background..."))) {
                    // List entries 0 and 1 select rank modes 5 and 3. A false result from
                    // RankFilter makes the closure return false, so no new image is made.
                    return false;
                }
                Filters::BlendBackground(plane, smoothed, low, high);
                return true;
            },
            QStringLiteral("Background Smoothed"),
            QStringLiteral("Background Smooth: ") + QString::fromLatin1(kFilterNames[filter]) + QStringLiteral(", Rad:") +
                txtParam_0->text() + QStringLiteral(", Low:") + txtThreshold(0)->text() + QStringLiteral(", Hi:") +
                txtThreshold(1)->text());
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kSmoothBackgroundHelp);
    }
    // Checked after the try block, so it runs on success, refusal and failure alike.
    if (RankTools::CloseAsked(this)) unload();
}

void mdiSmoothBackground::cmdCancel_Click() { unload(); }

bool mdiSmoothBackground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtParam_0) {
        if (event->type() == QEvent::FocusOut) txtParam_LostFocus();
        // Enter is consumed after it is handled, so the box does not act on it again.
        if (RankTools::EnterKey(event)) {
            txtParam_Enter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mdiSmoothBackground::closeEvent(QCloseEvent* event) {
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
