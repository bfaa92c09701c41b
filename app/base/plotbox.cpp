/*
 * Every drawing call adds a Mark in user coordinates to marks_, makes sure the cached image still
 * matches the widget's size, paints only the new mark onto the image and schedules a repaint.
 * paintEvent just copies that image to the screen. render rebuilds the image from BackColor and
 * every recorded mark, which happens on construction, resize, SetLogY and Cls. Scale only stores
 * the corners, so marks already drawn move to the new scale at the next full render. toPixel and
 * toUser convert between the two coordinate systems, and both go through axisY for the logarithmic
 * axis.
 */
#include "plotbox.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Red is in the low byte, so RGB(255, 0, 0) is 0xFF and gives pure red.
QColor colorOf(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

PlotBox::PlotBox(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    render();
}

void PlotBox::Scale(double X1, double Y1, double X2, double Y2) {
    left_ = X1;
    top_ = Y1;
    right_ = X2;
    bottom_ = Y2;
}

void PlotBox::SetLogY(bool on) {
    if (logY_ == on) return;
    logY_ = on;
    render();
}

double PlotBox::axisY(double Y) const {
    if (!logY_) return Y;
    const double low = std::min(top_, bottom_);
    // The low end is the smaller of the two scale ends. With top 1000 and bottom 1, a value of 0
    // gets log10(1) = 0 and sits at the bottom edge.
    return std::log10(Y > 0 ? Y : low);
}

void PlotBox::Cls() {
    marks_.clear();
    render();
}

void PlotBox::Line(double X1, double Y1, double X2, double Y2, int32_t Color) {
    marks_.push_back({false, X1, Y1, X2, Y2, Color == -1 ? ForeColor : Color, DrawWidth});
    fit();
    draw(marks_.back());
    update();
}

void PlotBox::PSet(double X, double Y, int32_t Color) {
    marks_.push_back({true, X, Y, X, Y, Color == -1 ? ForeColor : Color, DrawWidth});
    fit();
    draw(marks_.back());
    update();
}

void PlotBox::Marker(double X, double Y, int16_t Size, int32_t FillColor, int32_t Color) {
    marks_.push_back({true, X, Y, X, Y, Color == -1 ? ForeColor : Color, DrawWidth, Size, FillColor});
    fit();
    draw(marks_.back());
    update();
}

QPointF PlotBox::toPixel(double X, double Y) const {
    const double w = right_ - left_;
    const double top = axisY(top_), h = axisY(bottom_) - top;
    // A zero extent, or a non-finite log extent (a scale end of 0 or below on the log axis), maps
    // to pixel 0. With left 0, right 10 and a width of 200 px, X = 2.5 maps to 50 px.
    return {w == 0 ? 0 : (X - left_) / w * width(), h == 0 || !std::isfinite(h) ? 0 : (axisY(Y) - top) / h * height()};
}

QPointF PlotBox::toUser(QPointF pixel) const {
    const double top = axisY(top_);
    // max(1, ...) keeps a widget of zero size from dividing by zero; on the log axis the
    // interpolated log is turned back into a value with 10^y.
    const double y = top + pixel.y() / std::max(1, height()) * (axisY(bottom_) - top);
    return {left_ + pixel.x() / std::max(1, width()) * (right_ - left_), logY_ ? std::pow(10.0, y) : y};
}

QImage PlotBox::picture() const {
    fit();
    return picture_;
}

void PlotBox::fit() const {
    if (picture_.size() != QSize(std::max(1, width()), std::max(1, height()))) render();
}

void PlotBox::render() const {
    picture_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    picture_.fill(colorOf(BackColor));
    for (const Mark& m : marks_) draw(m);
    // render is const so that fit can call it from const methods, but update needs a non-const
    // widget.
    const_cast<PlotBox*>(this)->update();
}

void PlotBox::draw(const Mark& m) const {
    QPainter p(&picture_);
    p.setPen(QPen(colorOf(m.Color), std::max<int>(1, m.Width)));
    if (m.Size > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colorOf(m.FillColor));
        p.drawEllipse(toPixel(m.X1, m.Y1), m.Size / 2.0, m.Size / 2.0);
    } else if (m.point)
        p.drawPoint(toPixel(m.X1, m.Y1));
    else
        p.drawLine(toPixel(m.X1, m.Y1), toPixel(m.X2, m.Y2));
}

void PlotBox::paintEvent(QPaintEvent*) {
    fit();
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void PlotBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    render();
}

void PlotBox::mouseMoveEvent(QMouseEvent* event) {
    if (!MouseMove) return;
    const QPointF u = toUser(event->position());
    MouseMove(u.x(), u.y());
}
