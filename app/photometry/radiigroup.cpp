/*
 * Keeps three radius text boxes and their spin boxes in step, with each spin box holding its
 * radius in tenths. When a box is left or Enter is pressed in it, the text is parsed and clamped
 * against the neighbouring radii and the spin box's own range. The result goes to the spin box and
 * is written back to the box with one decimal. A spin-box change rewrites its box and pulls the
 * value back when it crosses a neighbour. Because setValue emits valueChanged only when the value
 * changes, a pulled-back value re-enters the same handler, which rewrites the text again.
 */
#include "photometry/radiigroup.h"

#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "base/numberformat.h"
#include "base/stringops.h"

namespace {

// The picture every box is written with, by Show directly and by Tenths.
const QString kRadius = QStringLiteral("#0.0");

// Turns a spin-box value back into radius text, e.g. 65 tenths becomes 6.5, formatted with
// kRadius.
QString Tenths(int value) { return NumberFormat::Format(float(value) / 10, kRadius); }

}  // namespace

RadiiGroup::RadiiGroup(QObject* parent, QLineEdit* txtStarD, QSpinBox* updStarD, QLineEdit* txtInner,
                       QSpinBox* updInner, QLineEdit* txtOuter, QSpinBox* updOuter)
    : QObject(parent), txtStarD_(txtStarD), txtInner_(txtInner), txtOuter_(txtOuter), updStarD_(updStarD),
      updInner_(updInner), updOuter_(updOuter) {
    // Focus loss on the three boxes is caught by eventFilter below.
    for (QLineEdit* box : {txtStarD_, txtInner_, txtOuter_}) box->installEventFilter(this);
    connect(txtStarD_, &QLineEdit::returnPressed, this, &RadiiGroup::txtStarD_LostFocus);
    connect(txtInner_, &QLineEdit::returnPressed, this, &RadiiGroup::txtInner_LostFocus);
    connect(txtOuter_, &QLineEdit::returnPressed, this, &RadiiGroup::txtOuter_LostFocus);
    // Every spin-box change runs its cross-limit handler, whether the user made it or this class's
    // own setValue calls did.
    connect(updStarD_, &QSpinBox::valueChanged, this, &RadiiGroup::updStarD_Change);
    connect(updInner_, &QSpinBox::valueChanged, this, &RadiiGroup::updInner_Change);
    connect(updOuter_, &QSpinBox::valueChanged, this, &RadiiGroup::updOuter_Change);
}

void RadiiGroup::SetRanges() {
    updStarD_->setRange(10, 1000);
    updInner_->setRange(10, 1000);
    updOuter_->setRange(20, 1000);
}

void RadiiGroup::Show(float StarD, float inner, float outer) {
    updStarD_->setValue(NumberFormat::RoundToInt32(double(StarD) * 10));
    updInner_->setValue(NumberFormat::RoundToInt32(double(inner) * 10));
    updOuter_->setValue(NumberFormat::RoundToInt32(double(outer) * 10));
    // The boxes are written after the spin boxes, so they end up showing the radii as passed in,
    // replacing whatever limited texts the change handlers wrote.
    txtStarD_->setText(NumberFormat::Format(StarD, kRadius));
    txtInner_->setText(NumberFormat::Format(inner, kRadius));
    txtOuter_->setText(NumberFormat::Format(outer, kRadius));
}

float RadiiGroup::StarD() const { return StringOps::TextToSingle(txtStarD_->text()); }
float RadiiGroup::Inner() const { return StringOps::TextToSingle(txtInner_->text()); }
float RadiiGroup::Outer() const { return StringOps::TextToSingle(txtOuter_->text()); }

// A radius beyond the 16-bit range of tenths is clamped like any other out
// of range.
int RadiiGroup::typedTenths(const QLineEdit* box) const {
    // E.g. "12.34" gives 123.4, which rounds to 123; clamping first keeps the rounding within 16
    // bits.
    const double tenths = double(StringOps::TextToSingle(box->text())) * 10;
    return NumberFormat::RoundToInt16(std::clamp(tenths, -32768.0, 32767.0));
}

void RadiiGroup::txtStarD_LostFocus() {
    int v = typedTenths(txtStarD_);
    // The aperture may not exceed the inner radius. The spin box's own range is applied last, so
    // it wins over the inner limit.
    v = std::min(v, updInner_->value());
    v = std::max(std::min(v, updStarD_->maximum()), updStarD_->minimum());
    // setValue re-runs updStarD_Change only when the value actually changes, so the text is also
    // written explicitly on the next line.
    updStarD_->setValue(v);
    txtStarD_->setText(Tenths(v));
}

void RadiiGroup::txtInner_LostFocus() {
    int v = typedTenths(txtInner_);
    // Inner stays at least 1.0 below outer and no smaller than the aperture; the aperture bound
    // comes second, so it wins when the two conflict. E.g. outer 150, aperture 60, typed 20.0: 200
    // becomes 140, stays 140, and is written as "14.0".
    v = std::min(v, updOuter_->value() - 10);
    v = std::max(v, updStarD_->value());
    v = std::max(std::min(v, updInner_->maximum()), updInner_->minimum());
    updInner_->setValue(v);
    txtInner_->setText(Tenths(v));
}

void RadiiGroup::txtOuter_LostFocus() {
    int v = typedTenths(txtOuter_);
    v = std::max(v, updInner_->value() + 10);
    v = std::max(std::min(v, updOuter_->maximum()), updOuter_->minimum());
    updOuter_->setValue(v);
    txtOuter_->setText(Tenths(v));
}

void RadiiGroup::updStarD_Change() {
    txtStarD_->setText(Tenths(updStarD_->value()));
    // Pulling the value back re-enters this handler through valueChanged, which then rewrites the
    // text with the limited value.
    if (updInner_->value() < updStarD_->value()) updStarD_->setValue(updInner_->value());
}

void RadiiGroup::updInner_Change() {
    txtInner_->setText(Tenths(updInner_->value()));
    // Inner is held at least 10 tenths (1.0) below outer, then no lower than the aperture.
    if (updOuter_->value() - 10 < updInner_->value()) updInner_->setValue(updOuter_->value() - 10);
    if (updInner_->value() < updStarD_->value()) updInner_->setValue(updStarD_->value());
}

void RadiiGroup::updOuter_Change() {
    txtOuter_->setText(Tenths(updOuter_->value()));
    // Outer is pushed up to 10 tenths above inner, and the re-entered handler then rewrites the
    // text.
    if (updOuter_->value() < updInner_->value() + 10) updOuter_->setValue(updInner_->value() + 10);
}

bool RadiiGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtStarD_) txtStarD_LostFocus();
        else if (watched == txtInner_) txtInner_LostFocus();
        else if (watched == txtOuter_) txtOuter_LostFocus();
    }
    // The base filter passes the event on, so the box still loses focus normally.
    return QObject::eventFilter(watched, event);
}
