// Mouse events on a document's picture at image pixels, as the window system
// delivers them: a press, a move and a release of one button. Test programs
// that include this link the document library.
#pragma once
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <cmath>

#include "document/mdidoc.h"
#include "document/picturebox.h"

// The event Qt gives widget w for the pointer on the screen pixel under point
// p (logical pixels of w): the scene position of that screen pixel's corner,
// and the position rounded to whole logical pixels as Qt Widgets rounds it.
inline QMouseEvent eventAt(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const qreal s = w->devicePixelRatioF();
    QWidget* top = w->window();
    const QPointF inTop = w->mapTo(top, p);
    const QPointF scene(std::floor(inTop.x() * s) / s, std::floor(inTop.y() * s) / s);
    const QPointF local = w->mapFrom(top, QPointF(scene.toPoint()));
    return QMouseEvent(type, local, scene, top->mapToGlobal(scene), button, held, modifiers);
}

// The picture point (logical pixels) of the centre of image pixel p.
inline QPointF pictureAt(const mdiDoc& d, QPointF p) {
    float x = 0, y = 0;
    d.XYPixelsToXYTwips(float(p.x()), float(p.y()), x, y);
    return QPointF(x / 15, y / 15);
}

// A press at image pixel from, a drag to to and a release there of button;
// during, when given, takes the picture as it is before the release.
inline void dragOnPicture(mdiDoc& d, QPointF from, QPointF to, QImage* during = nullptr,
                          Qt::MouseButton button = Qt::LeftButton) {
    PictureBox* pic = d.Picture();
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e = eventAt(pic, type, pictureAt(d, p), b, held);
        QCoreApplication::sendEvent(pic, &e);
    };
    send(QEvent::MouseButtonPress, from, button, button);
    send(QEvent::MouseMove, to, Qt::NoButton, button);
    if (during) *during = pic->picture();
    send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

inline void clickOnPicture(mdiDoc& d, QPointF at) { dragOnPicture(d, at, at); }
