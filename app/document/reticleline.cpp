/*
 * Paints the line by copying the parent picture's pixels under this widget's rectangle and
 * inverting them; with no picture beneath, inverted white (black) is drawn.
 */
#include "reticleline.h"

#include <QPainter>
#include <QPaintEvent>

#include "picturebox.h"

// Mouse events pass through to the picture beneath.
ReticleLine::ReticleLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ReticleLine::paintEvent(QPaintEvent* event) {
    auto* pic = qobject_cast<PictureBox*>(parentWidget());
    QImage under = pic ? pic->picture().copy(geometry()) : QImage();
    if (under.isNull()) {
        under = QImage(size(), QImage::Format_RGB32);
        under.fill(Qt::white);
    }
    under.invertPixels();
    QPainter p(this);
    p.drawImage(event->rect(), under, event->rect());
}
