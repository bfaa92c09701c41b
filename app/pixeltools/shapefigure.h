// ShapeFigure: a diagram shape of a tool window, a filled rectangle or a
// circle (the largest that fits its box, centred), drawn with QPainter.
// Colours are red-green-blue values, red in the low byte.
#pragma once
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdint>

class ShapeFigure : public QWidget {
public:
    enum Shapes { Rectangle, Circle };
    explicit ShapeFigure(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    Shapes shape() const { return shape_; }
    int32_t fillColor() const { return fill_; }
    void setShape(Shapes s) {
        shape_ = s;
        update();
    }
    void setFillColor(int32_t colour) {
        fill_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, shape_ == Circle);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(fill_ & 0xFF, (fill_ >> 8) & 0xFF, (fill_ >> 16) & 0xFF));
        if (shape_ == Rectangle) {
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        }
        const int d = std::min(width(), height()) - 1;
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }

private:
    Shapes shape_ = Rectangle;
    int32_t fill_ = 0xC0C0C0;
};
