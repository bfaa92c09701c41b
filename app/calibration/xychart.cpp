/*
 * Lays out the plot box in a grid with the axis titles and the axis-end labels, and redraws the
 * whole chart from points_ whenever the series changes. redraw finds the data's extent with 0
 * included and rounds each axis to a step of 1, 2 or 5 times a power of ten. It then draws grid
 * lines at every step, the two axes and the markers, and writes the axis ends into the labels.
 */
#include "calibration/xychart.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>

#include "base/numberformat.h"
#include "settings/placement.h"

namespace {

constexpr int32_t kGrid = PlotBox::RGB(224, 224, 224);
constexpr int32_t kAxis = PlotBox::RGB(0, 0, 0);
constexpr int kDivisions = 5;

// A round step (1, 2 or 5 times a power of ten) that cuts span into about
// kDivisions parts.
double roundStep(double span) {
    // E.g. span 12 gives raw 2.4 and p 1, and 5 is the first multiple at least 2.4, so the step is
    // 5; span 37 gives raw 7.4 and falls through to 10.
    const double raw = span / kDivisions;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw) return m * p;
    return 10 * p;
}

// The axis from 0 (or the rounded-down lowest value) to the rounded-up highest.
void axisRange(double lo, double hi, double& low, double& high, double& step) {
    // Both ends are pulled to include 0, so hi equals lo only when both are 0 (an empty or
    // all-zero series), which then gets a span of 1.
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!(hi > lo)) hi = lo + 1;
    step = roundStep(hi - lo);
    // The ends snap outward to whole steps: data 0 to 12 gives step 5, low 0 and high 15.
    low = std::floor(lo / step) * step;
    high = std::ceil(hi / step) * step;
}

}  // namespace

XYChart::XYChart(QWidget* parent) : QWidget(parent) {
    picPlot = new PlotBox(this);
    picPlot->setObjectName(QStringLiteral("picPlot"));
    picPlot->setMinimumSize(200, 150);
    auto label = [this](const char* name, Qt::Alignment align) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(align);
        return l;
    };
    lblYTitle = label("lblYTitle", Qt::AlignLeft | Qt::AlignBottom);
    lblYHigh = label("lblYHigh", Qt::AlignRight | Qt::AlignTop);
    lblYLow = label("lblYLow", Qt::AlignRight | Qt::AlignBottom);
    lblXLow = label("lblXLow", Qt::AlignLeft | Qt::AlignTop);
    lblXHigh = label("lblXHigh", Qt::AlignRight | Qt::AlignTop);
    lblXTitle = label("lblXTitle", Qt::AlignHCenter | Qt::AlignTop);
    auto* grid = new QGridLayout(this);
    // The Y title spans the top row, the Y end labels sit left of the plot (which spans rows 1 to
    // 2 and columns 1 to 2), and the X end labels and X title lie below it.
    grid->addWidget(lblYTitle, 0, 0, 1, 3);
    grid->addWidget(lblYHigh, 1, 0);
    grid->addWidget(lblYLow, 2, 0);
    grid->addWidget(picPlot, 1, 1, 2, 2);
    grid->addWidget(lblXLow, 3, 1);
    grid->addWidget(lblXHigh, 3, 2);
    grid->addWidget(lblXTitle, 4, 1, 1, 2);
    // Equal stretch on rows 1 to 2 and columns 1 to 2 gives the plot the spare room and keeps each
    // end label level with its end of the plot.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // With no points this draws empty axes, so the chart shows a frame before any data arrive.
    redraw();
}

void XYChart::SetAxisTitles(const QString& x, const QString& y) {
    lblXTitle->setText(x);
    lblYTitle->setText(y);
}

void XYChart::SetData(const std::vector<double>& X, const std::vector<double>& Y) {
    points_.clear();
    // X[i] pairs with Y[i]; values beyond the shorter vector's length are dropped.
    for (size_t i = 0; i < std::min(X.size(), Y.size()); ++i) points_.emplace_back(X[i], Y[i]);
    redraw();
}

void XYChart::redraw() {
    // The extents start at 0, so the origin is always inside the axes, even when every point is
    // positive.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (const QPointF& p : points_) {
        xMin = std::min(xMin, p.x()), xMax = std::max(xMax, p.x());
        yMin = std::min(yMin, p.y()), yMax = std::max(yMax, p.y());
    }
    double xStep = 1, yStep = 1;
    axisRange(xMin, xMax, xLow_, xHigh_, xStep);
    axisRange(yMin, yMax, yLow_, yHigh_, yStep);
    // A small margin keeps the markers at the ends whole.
    const double mx = (xHigh_ - xLow_) * 0.03, my = (yHigh_ - yLow_) * 0.03;
    PlotBox& p = *picPlot;
    p.Cls();
    // The Y high value is given with the first corner, so larger Y values are drawn higher up.
    p.Scale(xLow_ - mx, yHigh_ + my, xHigh_ + mx, yLow_ - my);
    p.DrawWidth = 1;
    // Half a step of slack keeps the last grid line, which repeated addition may push slightly
    // past the high end.
    for (double x = xLow_; x <= xHigh_ + xStep / 2; x += xStep) p.Line(x, yLow_, x, yHigh_, kGrid);
    for (double y = yLow_; y <= yHigh_ + yStep / 2; y += yStep) p.Line(xLow_, y, xHigh_, y, kGrid);
    p.Line(xLow_, yLow_, xHigh_, yLow_, kAxis);
    p.Line(xLow_, yLow_, xLow_, yHigh_, kAxis);
    if (AutoMarkers) {
        p.DrawWidth = 3;
        for (const QPointF& pt : points_) p.PSet(pt.x(), pt.y(), kAxis);
    } else if (MarkerVisible) {
        p.DrawWidth = int16_t(std::max(1, KOR::TwipsToPixels(MarkerPenWidth)));
        const auto size = int16_t(KOR::TwipsToPixels(MarkerSize));
        for (const QPointF& pt : points_) p.Marker(pt.x(), pt.y(), size, MarkerFillColor, kAxis);
    }
    // The width is reset so later drawing starts from a one-pixel pen.
    p.DrawWidth = 1;
    lblXLow->setText(NumberFormat::General(xLow_));
    lblXHigh->setText(NumberFormat::General(xHigh_));
    lblYLow->setText(NumberFormat::General(yLow_));
    lblYHigh->setText(NumberFormat::General(yHigh_));
}
