// A press, a drag and a release on a document's picture at image pixels, as
// the window system delivers them.
#pragma once
#include <QCoreApplication>
#include <QMouseEvent>

#include "document/mdidoc.h"
#include "document/picturebox.h"

inline void dragOnImage(mdiDoc& d, QPointF from, QPointF to) {
    PictureBox* pic = d.Picture();
    auto at = [&](QPointF p) {
        float x = 0, y = 0;
        d.XYPixelsToXYTwips(float(p.x()), float(p.y()), x, y);
        return QPointF(x / 15, y / 15);
    };
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, at(p), pic->mapToGlobal(at(p)), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
