// Mouse events on a document's picture at image pixels, as the window system
// delivers them: a press, a move and a release of one button. Test programs
// that include this link the document library.
#pragma once
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include "document/mdidoc.h"
#include "document/picturebox.h"

// A press at image pixel from, a drag to to and a release there of button;
// during, when given, takes the picture as it is before the release.
inline void dragOnPicture(mdiDoc& d, QPointF from, QPointF to, QImage* during = nullptr,
                          Qt::MouseButton button = Qt::LeftButton) {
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
    send(QEvent::MouseButtonPress, from, button, button);
    send(QEvent::MouseMove, to, Qt::NoButton, button);
    if (during) *during = pic->picture();
    send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

inline void clickOnPicture(mdiDoc& d, QPointF at) { dragOnPicture(d, at, at); }
