/*
 * Draws the row chart in two stages: Refresh scans the stored values for the axis range, rescales
 * the plot widget and draws the grid and curve on it, then asks for a repaint. paintEvent then
 * writes the row labels and axis numbers on this widget around the plot, using low_, high_ and
 * drawnLog_ as the last Refresh left them. placePlot widens the left margin to fit the wider end
 * label; it runs on construction, on resize and on each Refresh.
 */
#include "pixeltools/rowchart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/numberformat.h"
#include "base/plotbox.h"

namespace {
constexpr int BottomMargin = 20, TopMargin = 8, RightMargin = 8;

// A value of the axis as its label shows it: whole from 100 on or when whole,
// else with three decimals at most.
QString tickText(double v) {
    // From 100 up the decimals are dropped: 150.7 takes format "0", while 2.5 takes "0.###".
    const bool whole = std::abs(v) >= 100 || v == std::floor(v);
    return NumberFormat::Format(v, whole ? QStringLiteral("0") : QStringLiteral("0.###"));
}
constexpr int32_t Curve = PlotBox::RGB(0, 0, 160);
constexpr int32_t Grid = PlotBox::RGB(210, 210, 210);
}  // namespace

RowChart::RowChart(QWidget* parent) : QWidget(parent), picPlot(new PlotBox(this)) {
    setMinimumSize(240, 140);
    placePlot();
}

void RowChart::SetRowCount(int32_t n) {
    n = std::max(0, n);
    values_.assign(size_t(n), 0.0);
    labels_.assign(size_t(n), QString());
    // The position goes back to row 1, so the next StoreNext writes the first row.
    row_ = 1;
}

void RowChart::SetRowLabel(int32_t row, const QString& text) {
    if (row >= 1 && row <= RowCount()) labels_[size_t(row - 1)] = text;
}

QString RowChart::RowLabel(int32_t row) const {
    return row >= 1 && row <= RowCount() ? labels_[size_t(row - 1)] : QString();
}

void RowChart::StoreNext(double v) {
    // A value for a row outside 1 .. RowCount is dropped, but the position still advances.
    if (row_ >= 1 && row_ <= RowCount()) values_[size_t(row_ - 1)] = v;
    ++row_;
}

double RowChart::Value(int32_t row) const { return row >= 1 && row <= RowCount() ? values_[size_t(row - 1)] : 0.0; }

void RowChart::SetLogarithmic(bool on) { log_ = on; }

void RowChart::Refresh() {
    PlotBox& p = *picPlot;
    const int32_t n = RowCount();
    double lo = 0, hi = 0, lowestPositive = 0;
    for (double v : values_) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // A lowestPositive of 0 means no positive value has been seen yet; zero and negative
        // values never count.
        if (v > 0 && (lowestPositive == 0 || v < lowestPositive)) lowestPositive = v;
    }
    if (log_) {
        // Whole decades around the positive values; 0 and below sit at the bottom.
        low_ = lowestPositive > 0 ? std::pow(10.0, std::floor(std::log10(lowestPositive))) : 1.0;
        // At least one decade is shown: a lone value 5 gives low 1 and high 10, while values 3 ..
        // 450 give 1 .. 1000.
        high_ = std::pow(10.0, std::ceil(std::log10(std::max(hi, low_ * 10))));
        if (high_ <= low_) high_ = low_ * 10;
    } else {
        low_ = lo;
        // lo and hi start at 0, so the linear axis always includes 0: values 3 .. 7 give 0 .. 7,
        // and all zeros give 0 .. 1.
        high_ = hi > lo ? hi : lo + 1;
    }
    placePlot();
    p.SetLogY(false);
    p.BackColor = PlotBox::RGB(255, 255, 255);
    p.Cls();
    // Rows sit at whole x positions with half a row of room at each side; high_ is the top edge.
    p.Scale(0.5, high_, std::max(n, 1) + 0.5, low_);
    p.SetLogY(log_);
    drawnLog_ = log_;
    p.DrawWidth = 1;
    if (log_)
        for (double d = low_; d <= high_ * 1.0001; d *= 10) p.Line(0.5, d, n + 0.5, d, Grid);
    for (int32_t r = 1; r <= n; ++r)
        if (!labels_[size_t(r - 1)].isEmpty()) p.Line(r, low_, r, high_, Grid);
    for (int32_t r = 1; r < n; ++r) p.Line(r, values_[size_t(r - 1)], r + 1, values_[size_t(r)], Curve);
    // A single row has no segment to draw, so it is marked as a point.
    if (n == 1) p.PSet(1, values_[0], Curve);
    update();
}

void RowChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePlot();
}

void RowChart::placePlot() {
    const QFontMetrics fm = fontMetrics();
    // Before the first Refresh this measures the defaults 0 and 1.
    const int left = 8 + std::max(fm.horizontalAdvance(tickText(low_)), fm.horizontalAdvance(tickText(high_)));
    picPlot->setGeometry(left, TopMargin, std::max(1, width() - left - RightMargin),
                         std::max(1, height() - TopMargin - BottomMargin));
}

void RowChart::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), palette().window());
    const QRect plot = picPlot->geometry();
    const QFontMetrics fm = g.fontMetrics();
    // Row labels under their rows, skipping one that would overlap the last drawn.
    int lastRight = -1;
    for (int32_t r = 1; r <= RowCount(); ++r) {
        const QString& text = labels_[size_t(r - 1)];
        if (text.isEmpty()) continue;
        const int x = plot.left() + int(picPlot->toPixel(r, low_).x());
        const int w = fm.horizontalAdvance(text);
        // lastRight leaves a 4-pixel gap, so a label that would touch the previous one is skipped.
        if (x - w / 2 <= lastRight) continue;
        g.drawText(x - w / 2, plot.bottom() + fm.ascent() + 3, text);
        lastRight = x + w / 2 + 4;
    }
    // The value axis: its ends, and each decade of a logarithmic axis.
    std::vector<double> ticks = {low_, high_};
    if (drawnLog_ && low_ > 0)
        for (double d = low_ * 10; d < high_ * 0.9999; d *= 10) ticks.push_back(d);
    for (double t : ticks) {
        const int y = plot.top() + int(picPlot->toPixel(0.5, t).y());
        const QString text = tickText(t);
        g.drawText(plot.left() - 4 - fm.horizontalAdvance(text), y + fm.ascent() / 2, text);
    }
}
