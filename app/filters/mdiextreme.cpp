/*
 * Takes an operator choice and a radius for the extreme-value filter, and applies it to the
 * current image through RankTools::ApplyToCurrent, which hands the lambda a work array and the
 * source document. The radius slider and box keep each other in step: moving the slider rewrites
 * the box, and leaving the box reads it with a limit of 25 and moves the slider. Apply closes the
 * window when a new image is made, or when a close was asked for while it ran.
 */
#include "filters/mdiextreme.h"

#include <QCloseEvent>

#include "document/mdidoc.h"
#include "filters/rankproc.h"
#include "filters/ranktools.h"
#include "settings/placement.h"
#include "base/reporterror.h"

namespace {
constexpr int kExtremeHelp = 9510;
}  // namespace

mdiExtreme::mdiExtreme() {
    setupUi(this);
    txtRadius->installEventFilter(this);
    connect(optOp_0, &QRadioButton::clicked, this, [this] { optOp_Click(0); });
    connect(optOp_1, &QRadioButton::clicked, this, [this] { optOp_Click(1); });
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiExtreme::hsbRadius_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiExtreme::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiExtreme::cmdCancel_Click);
}

void mdiExtreme::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Extreme"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiExtreme"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiExtreme::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttExtreme; }

void mdiExtreme::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiExtreme")); }

void mdiExtreme::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiExtreme::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiExtreme"), [] { showForm(); });
}

void mdiExtreme::Initform() {
    Op = 1;
    Radius = 1;
}

// The first option is operator 1 ("min|max"), the second operator 2.
void mdiExtreme::optOp_Click(int index) { Op = index == 0 ? 1 : 2; }

void mdiExtreme::hsbRadius_Change() {
    txtRadius->setText(QString::number(hsbRadius->value()));
    Radius = int16_t(hsbRadius->value());
}

void mdiExtreme::txtRadius_LostFocus() {
    // The box is limited to 25; if setValue moves the slider, hsbRadius_Change then rewrites the
    // box with the slider's number.
    Radius = RankTools::ReadRadiusBox(txtRadius, 25);
    hsbRadius->setValue(Radius);
}

void mdiExtreme::cmdOK_Click() {
    try {
        // The lambda reads these copies, captured by reference, for the whole run.
        int16_t radius = Radius;
        const int16_t op = Op;
        const bool made = RankTools::ApplyToCurrent(
            this,
            [&](VBArray<float>& work, const mdiDoc& source) {
                RankProc::ExtremeValue(work, op, radius, source.AspectRatio);
                return true;
            },
            QStringLiteral("Extreme Value"),
            QStringLiteral("Extreme Value Operator applied, radius = ") + QString::number(radius));
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kExtremeHelp);
    }
    // A close that HoldClose held back during the run is carried out here, after an error as well.
    if (RankTools::CloseAsked(this)) unload();
}

void mdiExtreme::cmdCancel_Click() { unload(); }

bool mdiExtreme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtRadius && (event->type() == QEvent::FocusOut || RankTools::EnterKey(event))) {
        txtRadius_LostFocus();
        // An Enter key is consumed once it has been read, so it goes no further.
        if (event->type() == QEvent::KeyPress) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void mdiExtreme::closeEvent(QCloseEvent* event) {
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
