// ReticleLine: a one-pixel line over a PictureBox, drawn in invert mode (each
// picture pixel under it shown as its complement) so it stays visible on any
// grey level. It is a child widget of the picture, placed by its owner.
#pragma once
#include <QWidget>

class ReticleLine : public QWidget {
    Q_OBJECT
public:
    explicit ReticleLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
