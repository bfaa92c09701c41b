// XYChart: an X-Y scatter chart of one data series on the shared plot widget,
// with its axis titles and the values at the axes' ends beside the plot. The
// axes start at 0 (or below, for negative data) and end at a round value
// above the largest point.
#pragma once
#include <QLabel>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/plotbox.h"

class XYChart : public QWidget {
    Q_OBJECT
public:
    explicit XYChart(QWidget* parent = nullptr);

    // The series' markers. With AutoMarkers the chart draws small dots of the
    // foreground colour; otherwise each point gets a marker when
    // MarkerVisible: a circle MarkerSize twips across, filled with
    // MarkerFillColor (red in the low byte), outlined MarkerPenWidth twips
    // wide (at least one pixel).
    bool AutoMarkers = true;
    bool MarkerVisible = false;
    int16_t MarkerSize = 0;
    int32_t MarkerFillColor = 0;
    int16_t MarkerPenWidth = 0;

    void SetAxisTitles(const QString& x, const QString& y);
    // The series: X and Y of each point, in order; the chart is redrawn.
    void SetData(const std::vector<double>& X, const std::vector<double>& Y);
    const std::vector<QPointF>& points() const { return points_; }
    // The axes' ranges as drawn.
    double XLow() const { return xLow_; }
    double XHigh() const { return xHigh_; }
    double YLow() const { return yLow_; }
    double YHigh() const { return yHigh_; }

    PlotBox* picPlot;
    QLabel *lblXTitle, *lblYTitle, *lblXLow, *lblXHigh, *lblYLow, *lblYHigh;

private:
    void redraw();
    std::vector<QPointF> points_;
    double xLow_ = 0, xHigh_ = 1, yLow_ = 0, yHigh_ = 1;
};
