// Star finder and extraction tool tests: documents of synthetic star planes
// in an offscreen MDI area, a scripted Ui and a settings store of their own.
#pragma once
#include <QCoreApplication>
#include <QMouseEvent>
#include <cmath>

#include "../photometry/starwindowfixture.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "extraction/stardataextractor.h"

namespace extfix {

using StarDataExtractor::CandidateList;

// A candidate at (x, y) with the finder's fields.
inline StarCandidate Peak(float x, float y, float adu) {
    StarCandidate c;
    c.X = x;
    c.Y = y;
    c.ADUmax = adu;
    c.Okay = true;
    return c;
}

// A list of element 0 and the given candidates.
inline CandidateList ListOf(std::initializer_list<StarCandidate> stars) {
    CandidateList l(1);
    l.insert(l.end(), stars.begin(), stars.end());
    return l;
}

// A left-button press at image pixel from, a drag to to and the release
// there, delivered to d's picture as the window system delivers them.
inline void DragOnPicture(mdiDoc& d, QPointF from, QPointF to) {
    PictureBox* pic = d.Picture();
    auto at = [&d](QPointF p) {
        float x = 0, y = 0;
        d.XYPixelsToXYTwips(float(p.x()), float(p.y()), x, y);
        return QPointF(x / 15, y / 15);
    };
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at(p), pic->mapToGlobal(at(p)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
inline void ClickOnPicture(mdiDoc& d, QPointF at) { DragOnPicture(d, at, at); }

}  // namespace extfix
