/*
 * Paints the lamp as an antialiased circle with a black outline, filled in its state's colour;
 * setState repaints only when the state actually changes.
 */
#include "calibration/statuslamp.h"

#include <QPainter>

StatusLamp::StatusLamp(QWidget* parent) : QWidget(parent) {}

void StatusLamp::setState(State s) {
    if (s == state_) return;
    state_ = s;
    update();
}

QColor StatusLamp::color() const {
    switch (state_) {
    case Present: return QColor(0, 255, 0);
    case Missing: return QColor(255, 0, 0);
    default: return QColor(192, 192, 192);
    }
}

void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(color());
    // The diameter is the shorter side less one pixel, centred in the widget: e.g. 20 x 14 gives d
    // 13 at offsets 3.5 and 0.5.
    const int d = std::min(width(), height()) - 1;
    p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
}
