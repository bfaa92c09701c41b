/*
 * The Astrometry Tool window's overlay controls. Each control's signal is forwarded to
 * AstroOverlay, and the panel writes back any text it answers. A held shift button repeats through
 * a 50 ms timer until it is released. Entering a rotation box value sets the scroll bar, and the
 * scroll bar's change runs the rotation. ShowState copies the overlay's state into the controls
 * without firing their handlers.
 */
#include "overlaypanel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "astrometry/overlay/astrooverlay.h"
#include "base/numberformat.h"
#include "ui/textfit.h"

OverlayPanel::OverlayPanel(Astrometry::AstroOverlay& overlay, QWidget* parent) : QWidget(parent), overlay_(overlay) {
    setupUi(this);
    // Room for the widest values written into the boxes: a focal length of
    // five digits and two decimals, an angle of three digits, four decimals
    // and a sign.
    TextFit::WidenToHold(txtFL, QStringLiteral("00000.00"));
    TextFit::WidenToHold(txtRotate, QStringLiteral("-000.0000"));
    // The repeat rate of a held shift button.
    tmrShift.setInterval(Astrometry::AstroOverlay::kShiftIntervalMs);
    connect(&tmrShift, &QTimer::timeout, this, &OverlayPanel::tmrShift_Timer);
    connect(cmdOverlay, &QPushButton::clicked, this, &OverlayPanel::cmdOverlay_Click);
    QPushButton* shifts[] = {cmdShift_0, cmdShift_1, cmdShift_2, cmdShift_3};
    for (int i = 0; i < 4; ++i) {
        // The buttons use pressed and released rather than clicked, so a hold can start and stop
        // the repeat.
        connect(shifts[i], &QPushButton::pressed, this, [this, i] { cmdShift_MouseDown(i); });
        connect(shifts[i], &QPushButton::released, this, &OverlayPanel::cmdShift_MouseUp);
    }
    connect(cmdFast, &QPushButton::clicked, this, &OverlayPanel::cmdFast_Click);
    connect(hsbRotate, &QScrollBar::valueChanged, this, &OverlayPanel::hsbRotate_Change);
    connect(txtRotate, &QLineEdit::returnPressed, this, [this] { txtRotate_Entered(true); });
    connect(txtFL, &QLineEdit::returnPressed, this, &OverlayPanel::txtFL_Entered);
    // The filter catches focus loss on both boxes, so leaving them applies their text.
    txtRotate->installEventFilter(this);
    txtFL->installEventFilter(this);
    connect(updFL, &UpDown::UpClick, this, [this] { updFL_Change(1); });
    connect(updFL, &UpDown::DownClick, this, [this] { updFL_Change(-1); });
    connect(txtMagLimit, &QLineEdit::textChanged, this, &OverlayPanel::txtMagLimit_Change);
    connect(updMagLimit, &UpDown::UpClick, this, [this] { updMagLimit_Change(1); });
    connect(updMagLimit, &UpDown::DownClick, this, [this] { updMagLimit_Change(-1); });
    connect(cmdMirror_0, &QPushButton::clicked, this, [this] { cmdMirror_Click(0); });
    connect(cmdMirror_1, &QPushButton::clicked, this, [this] { cmdMirror_Click(1); });
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box checks it as Enter does.
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtRotate) txtRotate_Entered(false);
        if (watched == txtFL) txtFL_Entered();
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayPanel::ShowState() {
    using NumberFormat::Format;
    // Blocking these signals stops the copies below from running Rotate or MagLimitChanged again.
    const QSignalBlocker b1(hsbRotate), b2(txtMagLimit);
    // The scroll bar counts hundredths of a degree: an angle of 12.34 gives 1234.
    hsbRotate->setValue(int(overlay_.Angle * 100));
    txtRotate->setText(Format(overlay_.Angle, QStringLiteral("##0.00")));
    txtFL->setText(Format(overlay_.focal, QStringLiteral("0.0#")));
    txtMagLimit->setText(QString::number(overlay_.DisplayLimit / 100));
    cmdFast->setText(overlay_.Fast ? QStringLiteral("x10") : QStringLiteral("X1"));  // the designed caption
}

void OverlayPanel::cmdOverlay_Click() { overlay_.ToggleOverlay(); }

void OverlayPanel::cmdShift_MouseDown(int index) {
    shiftHeld_ = true;
    // The redraw may handle the release already: repeat only while still held.
    if (overlay_.ShiftPress(index) && shiftHeld_) tmrShift.start();
}

void OverlayPanel::cmdShift_MouseUp() {
    shiftHeld_ = false;
    // Stopping the timer here also ends any repeat started after the press.
    tmrShift.stop();
}

void OverlayPanel::tmrShift_Timer() {
    try {
        overlay_.ShiftTick();
    } catch (...) {
        // Each further tick would only raise the same error again.
        tmrShift.stop();
        // After the timer stops, the error is rethrown so the caller can report it.
        throw;
    }
}

void OverlayPanel::cmdFast_Click() { cmdFast->setText(overlay_.ToggleFast()); }

void OverlayPanel::hsbRotate_Change(int value) {
    // Rotate passes the rotation box's new text through this callback before it turns and redraws
    // the list.
    overlay_.Rotate(value, [this](const QString& box) { txtRotate->setText(box); });
}

void OverlayPanel::txtRotate_Entered(bool enterKey) {
    const auto entry = overlay_.RotateBoxEntered(txtRotate->text(), enterKey);
    txtRotate->setText(entry.box);
    // Moving the bar runs the rotation (when the value differs).
    hsbRotate->setValue(entry.scroll);
}

void OverlayPanel::txtFL_Entered() { txtFL->setText(overlay_.FocalBoxEntered(txtFL->text())); }

// The up-downs step their buddy box's number within their range.
void OverlayPanel::updFL_Change(int step) {
    // int() truncates before the step: "123.45" goes up to 124. The result is kept within 0 …
    // 32767.
    const int v = std::clamp(int(NumberFormat::Val(txtFL->text())) + step, 0, 32767);
    txtFL->setText(QString::number(v));
    // The stepped text is what FocalUpDown reads. Its answer then replaces the text.
    txtFL->setText(overlay_.FocalUpDown(txtFL->text()));
}

void OverlayPanel::txtMagLimit_Change(const QString& text) { overlay_.MagLimitChanged(text); }

void OverlayPanel::updMagLimit_Change(int step) {
    // The setText fires textChanged, so the new limit reaches MagLimitChanged through
    // txtMagLimit_Change.
    txtMagLimit->setText(QString::number(std::clamp(int(NumberFormat::Val(txtMagLimit->text())) + step, 0, 25)));
}

void OverlayPanel::cmdMirror_Click(int index) { overlay_.Mirror(index); }
