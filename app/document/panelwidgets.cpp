/*
 * Builds the panel's up-down pair from two stacked arrow buttons that only relay their clicks as
 * signals. It also builds the view histogram, which stores each bar it is given and redraws them
 * all, scaled to its current size, on every paint.
 */
#include "panelwidgets.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) b->setFixedSize(18, 11);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(up_);
    lay->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, &UpDown::UpClick);
    connect(down_, &QToolButton::clicked, this, &UpDown::DownClick);
}

ViewHistogramBox::ViewHistogramBox(QWidget* parent) : QWidget(parent) {}

void ViewHistogramBox::Clear(float Top) {
    bars_.clear();
    top_ = Top;
    update();
}

// Each bar asks for a repaint, and Qt merges pending update requests into one paint.
void ViewHistogramBox::Line(int bin, float height) {
    bars_.push_back({bin, height});
    update();
}

void ViewHistogramBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 64, 0));
    p.setPen(QPen(QColor(160, 255, 128), 1));
    // Scale: left edge -1, 260 units across; bottom 0, top_ + 0.5 at the top.
    const double sx = width() / 260.0;
    const double sy = height() / (double(top_) + 0.5);
    for (const Bar& b : bars_) {
        // bin + 1 puts bin -1 on the left edge, so at width 260 bin 0 lands at x 1.
        const double x = (b.bin + 1) * sx;
        p.drawLine(QPointF(x, height()), QPointF(x, height() - b.height * sy));
    }
}
