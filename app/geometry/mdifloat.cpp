/*
 * Sets the canvas size and border value for floating the current image into a new document. Width
 * and height each have a slider and a box that feed NewWidth and NewHeight. The five background
 * options fill the value box, and only option 2 leaves it open for typing. Initform takes its
 * starting values from the current document, and OK passes the three values to
 * Geometry::FloatCurrentDocument. A box commits when Return is pressed or when the event filter
 * sees focus leave it.
 */
#include "geometry/mdifloat.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "geometry/boxfocus.h"
#include "geometry/floatcanvas.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

using ToolManagement::ttFloat;

namespace {
// The same key is used by ShowTool, ToolLoaded and ToolUnloaded, so all three must match for the
// tool to be found again.
const QString kFloatWindow = QStringLiteral("mdiFloat");
constexpr int kSliderTop = 4096;
}  // namespace

mdiFloat::mdiFloat() {
    setupUi(this);
    for (QLineEdit* box : {txtWidth, txtHeight}) box->installEventFilter(this);
    connect(txtWidth, &QLineEdit::returnPressed, this, &mdiFloat::txtWidth_LostFocus);
    connect(txtHeight, &QLineEdit::returnPressed, this, &mdiFloat::txtHeight_LostFocus);
    connect(hsbWidth, &QScrollBar::valueChanged, this, &mdiFloat::hsbWidth_Change);
    connect(hsbHeight, &QScrollBar::valueChanged, this, &mdiFloat::hsbHeight_Change);
    // Each option's index is captured so that optBkgnd_Click can use it to look up the value
    // table.
    for (int i = 0; i < 5; ++i) connect(optBkgnd(i), &QRadioButton::clicked, this, [this, i] { optBkgnd_Click(i); });
    connect(cmdOK, &QPushButton::clicked, this, &mdiFloat::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiFloat::cmdCancel_Click);
}

// The order here must match the values table in optBkgnd_Click; i is expected to be in 0..4.
QRadioButton* mdiFloat::optBkgnd(int i) const {
    QRadioButton* const options[] = {optBkgnd_0, optBkgnd_1, optBkgnd_2, optBkgnd_3, optBkgnd_4};
    return options[i];
}

// The window is sized and made a child before it is registered, and Initform runs last so that the
// controls show the current document.
void mdiFloat::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::CentreInMainClient(this);
    ToolManagement::ToolLoaded(kFloatWindow, this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiFloat::Form_Activate() { ToolManagement::ToolActivated(ttFloat); }

void mdiFloat::Form_Unload() { ToolManagement::ToolUnloaded(kFloatWindow); }

void mdiFloat::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiFloat::Open() {
    ToolManagement::ShowTool(kFloatWindow, [] { showForm(); });
}

// A slider runs from the image's size to the larger of 4096 and that size.
void mdiFloat::setUpSlider(QScrollBar* slider, int32_t size) {
    // Setting the minimum to 0 first means an earlier, larger minimum can't clamp the new maximum
    // or value. With size 1000 the range becomes 1000..4096; with size 5000 it becomes 5000..5000,
    // so the slider can't move.
    slider->setMinimum(0);
    slider->setMaximum(std::max(kSliderTop, size));
    slider->setValue(size);
    slider->setMinimum(size);
}

void mdiFloat::Initform() {
    // NewPV starts at the document's MinFPD, which is the value option 0 would show.
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    NewPV = d.MinFPD;
    txtPV->setText(StringOps::SingleToText(NewPV));
    NewWidth = d.ImageWidth;
    NewHeight = d.ImageHeight;
    setUpSlider(hsbWidth, NewWidth);
    setUpSlider(hsbHeight, NewHeight);
    txtWidth->setText(QString::number(NewWidth));
    txtHeight->setText(QString::number(NewHeight));
}

void mdiFloat::hsbWidth_Change() {
    NewWidth = hsbWidth->value();
    txtWidth->setText(QString::number(NewWidth));
}

void mdiFloat::hsbHeight_Change() {
    NewHeight = hsbHeight->value();
    txtHeight->setText(QString::number(NewHeight));
}

// A side beyond the slider's range leaves the slider at its nearer end; the
// box keeps the side.
void mdiFloat::showSide(QScrollBar* slider, QLineEdit* box, int32_t side) {
    {
        // Blocking the slider's signals stops its clamped position from returning through
        // hsbWidth_Change and replacing the typed side. For example, 5000 typed against a range of
        // 1000..4096 leaves the slider at 4096 while NewWidth stays 5000.
        const QSignalBlocker quiet(slider);
        slider->setValue(side);
    }
    box->setText(QString::number(side));
}

void mdiFloat::txtWidth_LostFocus() {
    // The typed side is kept even when the slider can't show it.
    NewWidth = Geometry::CanvasSideFromText(txtWidth->text());
    showSide(hsbWidth, txtWidth, NewWidth);
}

void mdiFloat::txtHeight_LostFocus() {
    NewHeight = Geometry::CanvasSideFromText(txtHeight->text());
    showSide(hsbHeight, txtHeight, NewHeight);
}

void mdiFloat::optBkgnd_Click(int Index) {
    // Index 2 is the user's own value: its box is editable and its text is left alone. The 0 in
    // the table at that index is never read.
    txtPV->setEnabled(Index == 2);
    if (Index == 2) return;
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    const float values[] = {d.MinFPD, d.MaxFPD, 0, d.Mean, d.Median};
    txtPV->setText(StringOps::SingleToText(values[Index]));
}

void mdiFloat::cmdOK_Click() {
    try {
        // A canvas that fails the limit check returns here and leaves the window open.
        if (!Geometry::CanvasWithinLimit(NewWidth, NewHeight)) return;
        // The box is the value's only carrier: a statistic is used as shown.
        NewPV = StringOps::TextToSingle(txtPV->text());
        txtPV->setText(StringOps::SingleToText(NewPV));
        // The window closes only when the float succeeds; otherwise it stays open with the same
        // values.
        if (Geometry::FloatCurrentDocument(NewWidth, NewHeight, NewPV)) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiFloat::cmdCancel_Click() { unload(); }

bool mdiFloat::eventFilter(QObject* watched, QEvent* event) {
    if (LeavesBox(event)) {
        if (watched == txtWidth) txtWidth_LostFocus();
        if (watched == txtHeight) txtHeight_LostFocus();
    }
    // The event is always passed on to the base class, so leaving a box is never swallowed here.
    return QWidget::eventFilter(watched, event);
}

void mdiFloat::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
