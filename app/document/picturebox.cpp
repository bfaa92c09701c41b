#include "picturebox.h"

#include <QPainter>
#include <QResizeEvent>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), target_(0, 0) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage PictureBox::picture() const {
    drawtarget::Pixels px(target_.handle());
    if (!px || px.width() == 0 || px.height() == 0) return {};
    return QImage(reinterpret_cast<const uchar*>(px.data()), px.width(), px.height(), px.width() * 4,
                  QImage::Format_RGB32)
        .copy();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    drawtarget::Pixels px(target_.handle());
    if (!px || px.width() == 0 || px.height() == 0) return;
    const QImage image(reinterpret_cast<const uchar*>(px.data()), px.width(), px.height(), px.width() * 4,
                       QImage::Format_RGB32);
    p.drawImage(event->rect(), image, event->rect());
}

// The picture grows and shrinks with the client area; new parts are white.
void PictureBox::resizeEvent(QResizeEvent* event) {
    target_.resize(std::min(event->size().width(), 32768), std::min(event->size().height(), 32768));
    QWidget::resizeEvent(event);
}
