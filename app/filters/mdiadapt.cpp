/*
 * Runs the Local Adaptive Sharpening tool window and sharpens a copy of the current image. A
 * radius bar and box and a contrast bar and box feed the Radius and Contrast fields. Each bar's
 * change handler writes its box. Each box is read back through the event filter on focus loss or
 * Enter, which then moves its bar. Updating stops the contrast bar's handler from overwriting a
 * typed contrast while placeContrastBar moves the bar. OK passes both values to
 * RankProc::LocalAdaptiveSharpen through RankTools::ApplyToCurrent.
 */
#include "filters/mdiadapt.h"

#include <QCloseEvent>
#include <cmath>

#include "document/mdidoc.h"
#include "filters/rankproc.h"
#include "filters/ranktools.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kAdaptHelp = 9520;
const QString kContrastPicture = QStringLiteral("0.0##");
}  // namespace

mdiAdapt::mdiAdapt() {
    setupUi(this);
    txtRadius->installEventFilter(this);
    txtContrast->installEventFilter(this);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiAdapt::hsbRadius_Change);
    connect(hsbContrast, &QScrollBar::valueChanged, this, &mdiAdapt::hsbContrast_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiAdapt::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiAdapt::cmdCancel_Click);
}

void mdiAdapt::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Adapt"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiAdapt"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiAdapt::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttAdapt; }

void mdiAdapt::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiAdapt")); }

void mdiAdapt::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiAdapt::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiAdapt"), [] { showForm(); });
}

void mdiAdapt::Initform() {
    Radius = 2;
    Contrast = 1.0f;
    Updating = false;
}

double mdiAdapt::ContrastOfPosition(int p) {
    // The scale is linear on each side of 500 with different slopes. Position 250 gives 0.5 and 50
    // gives 0.1, while 600 gives 3 and 950 gives 10.
    if (p < 500) return 1 - (500.0 - p) / 500;
    if (p == 500) return 1;
    return 1 + (p - 500.0) / 50;
}

void mdiAdapt::hsbRadius_Change() {
    txtRadius->setText(QString::number(hsbRadius->value()));
    Radius = int16_t(hsbRadius->value());
}

void mdiAdapt::txtRadius_LostFocus() {
    // ReadRadiusBox gets 25 as its second argument. If the bar's position then changes,
    // hsbRadius_Change rewrites the box and Radius from the bar.
    Radius = RankTools::ReadRadiusBox(txtRadius, 25);
    hsbRadius->setValue(Radius);
}

void mdiAdapt::hsbContrast_Change() {
    // While set, a typed contrast keeps its text: 2.345 puts the bar at 567, whose own contrast
    // would show as 2.34.
    if (Updating) return;
    txtContrast->setText(NumberFormat::Format(ContrastOfPosition(hsbContrast->value()), kContrastPicture));
    // Contrast is parsed back from the formatted text, so it holds the value as shown in the box.
    Contrast = StringOps::TextToSingle(txtContrast->text());
}

// The bar follows the typed contrast without rewriting the text; any
// contrast above 9 puts it at its right end.
void mdiAdapt::placeContrastBar() {
    Updating = true;
    const float c = StringOps::TextToSingle(txtContrast->text());
    if (c < 1) {
        // This inverts ContrastOfPosition below 1 to the nearest step, so 0.5 gives 250. Anything
        // under 0.1 would land below 50 and is raised to 50.
        hsbContrast->setValue(int(std::nearbyint(500 - (1 - double(c)) * 500)));
        if (hsbContrast->value() < 50) hsbContrast->setValue(50);
    } else if (c == 1) {
        hsbContrast->setValue(500);
    } else {
        // Above 1, each unit of contrast is 50 steps: 2.345 gives 567 and 9 gives 900. A value of
        // 9.1 gives 905, which is sent to 950.
        hsbContrast->setValue(int(std::nearbyint((double(c) - 1) * 50 + 500)));
        if (hsbContrast->value() > 900) hsbContrast->setValue(950);
    }
    Updating = false;
    Contrast = StringOps::TextToSingle(txtContrast->text());
}

void mdiAdapt::txtContrast_LostFocus() {
    try {
        const float c = StringOps::TextToSingle(txtContrast->text());
        // Typed values are held to 0.1 through 10, the contrasts of positions 50 through 950;
        // inside that range the text stays as typed.
        if (c > 10)
            txtContrast->setText(NumberFormat::Format(10.0, kContrastPicture));
        else if (c < 0.1f)
            txtContrast->setText(NumberFormat::Format(0.1, kContrastPicture));
        placeContrastBar();
    } catch (...) {
        txtContrast->setText(NumberFormat::BoxText(QStringLiteral("1.0")));
        placeContrastBar();
    }
}

void mdiAdapt::cmdOK_Click() {
    try {
        // The lambda captures these locals by reference, so the sharpening and the history line
        // use the same values.
        int16_t radius = Radius;
        const float contrast = Contrast;
        const QString history = QStringLiteral("Local Adaptive Sharpening applied, radius = ") +
                                QString::number(radius) + QStringLiteral(", contrast = ") +
                                NumberFormat::General(contrast, NumberFormat::DecimalPoint::Dot);
        const bool made = RankTools::ApplyToCurrent(
            this,
            [&](VBArray<float>& work, const mdiDoc& source) {
                RankProc::LocalAdaptiveSharpen(work, radius, contrast, source.AspectRatio);
                return true;
            },
            QStringLiteral("Local Adaptive Sharpening"), history);
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kAdaptHelp);
    }
    // Whenever CloseAsked reports a close request, the window unloads here, whether the command
    // succeeded, failed or threw.
    if (RankTools::CloseAsked(this)) unload();
}

void mdiAdapt::cmdCancel_Click() { unload(); }

bool mdiAdapt::eventFilter(QObject* watched, QEvent* event) {
    const bool radius = watched == txtRadius, contrast = watched == txtContrast;
    if ((radius || contrast) && (event->type() == QEvent::FocusOut || RankTools::EnterKey(event))) {
        radius ? txtRadius_LostFocus() : txtContrast_LostFocus();
        // Only an Enter key press is swallowed; a focus-out event still goes on to the base
        // filter.
        if (event->type() == QEvent::KeyPress) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void mdiAdapt::closeEvent(QCloseEvent* event) {
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
