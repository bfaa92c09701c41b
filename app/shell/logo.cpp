/*
 * Draws the logo at run time into a 96-pixel square pixmap: a dark fill, a radial gradient glow
 * centred in it, and a thin cross through the centre that stops 6 pixels short of each edge.
 */
#include "logo.h"

#include <QPainter>
#include <QRadialGradient>

namespace KOR {

// A star on a dark sky: a soft radial glow with a bright core.
QPixmap LogoPixmap() {
    constexpr int side = 96;
    QPixmap pm(side, side);
    pm.fill(QColor(8, 10, 24));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(side / 2.0, side / 2.0, side / 2.0);
    glow.setColorAt(0.0, QColor(255, 255, 240));
    glow.setColorAt(0.12, QColor(255, 236, 190));
    glow.setColorAt(0.45, QColor(90, 110, 200, 120));
    // The last stop is the background colour at alpha 0, so the glow fades into the sky with no
    // visible rim.
    glow.setColorAt(1.0, QColor(8, 10, 24, 0));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, side, side));
    p.setPen(QPen(QColor(255, 255, 230, 180), 1.2));
    p.drawLine(QPointF(side / 2.0, 6), QPointF(side / 2.0, side - 6));
    p.drawLine(QPointF(6, side / 2.0), QPointF(side - 6, side / 2.0));
    return pm;
}

}  // namespace KOR
