// Two small controls of the display control panel: up-down buttons that
// carry no value of their own, and the view histogram's picture.
#pragma once
#include <QWidget>
#include <vector>

class QToolButton;

// Two arrow buttons; each click is one up or down step of the panel.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    QToolButton* up() const { return up_; }
    QToolButton* down() const { return down_; }

signals:
    void UpClick();
    void DownClick();

private:
    QToolButton* up_;
    QToolButton* down_;
};

// The view histogram: x runs from -1 to 259, y upwards from 0 to the top;
// one vertical line per bin above 0 on a dark green ground. It keeps what it
// drew so that it can be painted again at any size.
class ViewHistogramBox : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        int bin;
        float height;
    };
    explicit ViewHistogramBox(QWidget* parent = nullptr);

    // Clears the picture and sets its vertical scale (0 to Top).
    void Clear(float Top = 2);
    void Line(int bin, float height);
    const std::vector<Bar>& bars() const { return bars_; }
    float top() const { return top_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Bar> bars_;
    float top_ = 2;
};
