// RowChart: the chart control of the spectroscopy tool. One series of rows,
// each with a value and an optional label, drawn as a line over the rows on
// the shared plot widget with a linear or base-10 logarithmic value axis;
// the labels stand under the plot at their rows and the value axis' ends and
// decades beside it. Values are stored as the chart control takes them: from
// a position (row, counted from 1) onward, the position advancing one row
// after each value. Nothing is drawn until Refresh.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class PlotBox;

class RowChart : public QWidget {
    Q_OBJECT
public:
    explicit RowChart(QWidget* parent = nullptr);

    // n rows, every value 0 and every label empty; the position back to row 1.
    void SetRowCount(int32_t n);
    int32_t RowCount() const { return int32_t(values_.size()); }
    void SetRowLabel(int32_t row, const QString& text);
    QString RowLabel(int32_t row) const;
    // The row the next value goes to (from 1).
    void SetRow(int32_t row) { row_ = row; }
    int32_t Row() const { return row_; }
    // Stores v in the current row and moves to the next; past the last row
    // the value is dropped.
    void StoreNext(double v);
    double Value(int32_t row) const;

    void SetLogarithmic(bool on);
    bool Logarithmic() const { return log_; }
    // The value axis' ends as the last Refresh drew them.
    double AxisLow() const { return low_; }
    double AxisHigh() const { return high_; }

    // Draws the series and its axis.
    void Refresh();

    PlotBox* picPlot;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePlot();
    std::vector<double> values_;
    std::vector<QString> labels_;
    int32_t row_ = 1;
    bool log_ = false;
    // The axis as the last Refresh drew it; painting follows it, not settings made since.
    bool drawnLog_ = false;
    double low_ = 0, high_ = 1;
};
