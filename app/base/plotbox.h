// PlotBox: a picture box for plots in user coordinates. Scale sets the
// coordinates of the top-left and bottom-right corners (either axis may grow
// either way); Line and PSet draw in them with DrawWidth and a colour (red in
// the low byte, -1 for ForeColor); Marker puts a filled circle of a fixed
// size in pixels on a point; Cls clears to BackColor. The value (y) axis is
// linear or base-10 logarithmic (LogY): on the logarithmic axis a value is
// placed by its log10 between the logs of the scale's two y ends, and a value
// of 0 or below sits at the axis' low end. Everything drawn
// is kept in a record, so the persistent picture is redrawn at the new size
// after a resize and tests read what was drawn.
#pragma once
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class PlotBox : public QWidget {
    Q_OBJECT
public:
    explicit PlotBox(QWidget* parent = nullptr);

    // A colour as the drawing calls take it: red in the low byte.
    static constexpr int32_t RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

    int32_t BackColor = RGB(255, 255, 255);
    int32_t ForeColor = 0;
    int16_t DrawWidth = 1;

    void Scale(double X1, double Y1, double X2, double Y2);
    // The value axis: linear (false) or base-10 logarithmic (true). The
    // scale's two y ends must then be above 0; what was drawn is redrawn on
    // the new axis.
    void SetLogY(bool on);
    bool LogY() const { return logY_; }
    // The scale as Scale set it: the top-left corner and the signed extents.
    double ScaleLeft() const { return left_; }
    double ScaleTop() const { return top_; }
    double ScaleWidth() const { return right_ - left_; }
    double ScaleHeight() const { return bottom_ - top_; }
    void Cls();
    void Line(double X1, double Y1, double X2, double Y2, int32_t Color = -1);
    void PSet(double X, double Y, int32_t Color = -1);
    // A filled circle Size pixels across centred on (X, Y), FillColor inside
    // and outlined in Color with DrawWidth; it keeps its size in pixels when
    // the box is resized (chart markers).
    void Marker(double X, double Y, int16_t Size, int32_t FillColor, int32_t Color = -1);

    // One drawn figure, in user coordinates; a point has X2 = X1, Y2 = Y1.
    // A marker is a point with its Size (pixels) and FillColor.
    struct Mark {
        bool point = false;
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        int32_t Color = 0;
        int16_t Width = 1;
        int16_t Size = 0;
        int32_t FillColor = 0;
    };
    const std::vector<Mark>& marks() const { return marks_; }
    QImage picture() const;

    // User coordinates of a widget position, and the reverse.
    QPointF toUser(QPointF pixel) const;
    QPointF toPixel(double X, double Y) const;

    // The mouse moving over the plot, at user coordinates.
    std::function<void(double X, double Y)> MouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void render() const;
    // The picture at the widget's size (a hidden widget gets no resize event).
    void fit() const;
    void draw(const Mark& m) const;

    // A y value as the axis places it: itself, or its log10 (values of 0 or
    // below at the axis' low end).
    double axisY(double Y) const;

    double left_ = 0, top_ = 0, right_ = 1, bottom_ = 1;
    bool logY_ = false;
    std::vector<Mark> marks_;
    mutable QImage picture_;
};
