/*
 * Sets the deviation for the noise filter, either from a slider counted in tenths or from a typed
 * value, and applies it to the current document through Filters::ApplyNoiseFilter. Deviation is
 * the only state. The slider writes both Deviation and the box; leaving the box writes Deviation
 * and moves the slider, whose change handler may then round the value again. Apply closes the
 * window only when the filter reports that it ran.
 */
#include "filters/mdinoise.h"

#include <QCloseEvent>
#include <cmath>

#include "error/korerror.h"
#include "filters/kernelfilters.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kNoiseHelp = 2100;
// Picture for the deviation box; for example, 1.5 shows as "1.5".
const QString kDeviationPicture = QStringLiteral("0.0##");
}  // namespace

mdiNoise::mdiNoise() {
    setupUi(this);
    txtDeviation->installEventFilter(this);
    connect(hsbDeviation, &QScrollBar::valueChanged, this, &mdiNoise::hsbDeviation_Change);
    connect(cmdApply, &QPushButton::clicked, this, &mdiNoise::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiNoise::cmdClose_Click);
}

void mdiNoise::Form_Load() {
    adjustSize();  // the layout's size is the designed client size
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Noise"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiNoise"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiNoise::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttNoise; }

void mdiNoise::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiNoise")); }

void mdiNoise::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiNoise::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiNoise"), [] {
        mdiNoise& w = showForm();
        w.txtDeviation->setText(QStringLiteral("1"));
        // The starting value is set here, because the window has no Initform.
        w.Deviation = 1.0f;
    });
}

void mdiNoise::hsbDeviation_Change() {
    // Position 15 gives 1.5, in the box and in Deviation.
    const float v = float(hsbDeviation->value()) / 10;
    txtDeviation->setText(NumberFormat::Format(v, kDeviationPicture));
    Deviation = v;
}

// A typed value in range stays in force while the slider does not move; a
// change of position rounds the deviation to the slider's tenth.
void mdiNoise::txtDeviation_LostFocus() {
    try {
        const float typed = StringOps::TextToSingle(txtDeviation->text());
        if (typed < 0.1f)
            txtDeviation->setText(NumberFormat::Format(0.1, kDeviationPicture));
        else if (typed > 3)
            txtDeviation->setText(NumberFormat::Format(3.0, kDeviationPicture));
        Deviation = StringOps::TextToSingle(txtDeviation->text());
        // For example, "2.34" sets Deviation 2.34 and position 23; if the slider was elsewhere,
        // its handler then sets Deviation to 2.3 and the box to "2.3".
        const double position = std::nearbyint(NumberFormat::CDbl(txtDeviation->text()) * 10);
        if (position < hsbDeviation->minimum() || position > hsbDeviation->maximum())
            throw KorError::standard(380);
        hsbDeviation->setValue(int(position));
    } catch (...) {
        Deviation = 1.0f;
        hsbDeviation->setValue(10);
        txtDeviation->setText(NumberFormat::BoxText(QStringLiteral("1.0")));
    }
}

void mdiNoise::cmdApply_Click() {
    try {
        // The window stays open when the filter returns false or throws; errors use help context
        // 2100.
        if (Filters::ApplyNoiseFilter(Deviation)) unload();
    } catch (...) {
        KOR::ReportCurrentError(kNoiseHelp);
    }
}

void mdiNoise::cmdClose_Click() { unload(); }

bool mdiNoise::eventFilter(QObject* watched, QEvent* event) {
    // Only focus-out is handled; Enter is not read here, unlike the radius boxes of the rank
    // tools.
    if (watched == txtDeviation && event->type() == QEvent::FocusOut) txtDeviation_LostFocus();
    return QWidget::eventFilter(watched, event);
}

void mdiNoise::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
