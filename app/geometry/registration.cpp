/*
 * Aligns a slave frame onto the master's stars and finds where the slave's stars start.
 * FindSlaveStars fills the Track positions by centroiding near each click or near the master's
 * positions. AlignSlave then passes those positions to the one- or two-star aligner. It runs the
 * aligner on a copy of the slave in a record and writes the plane back only while the slave is
 * still open.
 */
#include "geometry/registration.h"

#include <cmath>

#include "autoprocess/alignment.h"
#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"

namespace Registration {

bool TooClose(float x1, float y1, float x2, float y2, float Radius) {
    // Euclidean distance in double; stars exactly Radius apart are not too close, so (0,0) and
    // (3,4) with radius 5 give a distance of 5, which is not below 5, and the result is false.
    return std::hypot(double(x1) - double(x2), double(y1) - double(y2)) < double(Radius);
}

QString TooCloseMessage() {
    return QStringLiteral("Star 1 and star 2 are the same star or too close together; choose another star.");
}

bool AlignSlave(const DocHandle& slave, int16_t AlignMode, float Radius, StarPair& s) {
    CCDImageRecord record;
    slave.require().CopyDocToRecord(record);
    // Any mode other than 2 takes the one-star path.
    if (AlignMode == 2)
        MultiProc::AlignTwoStarsMono(record, Radius, s.Ref1X, s.Ref1Y, s.Ref2X, s.Ref2Y, s.Track1X, s.Track1Y,
                                     s.Track2X, s.Track2Y);
    else
        MultiProc::AlignOneStarMono(record, Radius, s.Ref1X, s.Ref1Y, s.Track1X, s.Track1Y);
    // get rather than require: the slave may have been closed while the aligner ran, and then
    // nothing is written back.
    mdiDoc* d = slave.get();
    if (!d) return false;
    d->CopyToFPDImage(record.FPDImage);
    // The frame moved by a fraction of a pixel: no solution describes it now.
    d->AstrometrySet = false;
    d->DropWorldCoordinates();
    d->DisplayImage(true, false, false, 0, 0);
    return true;
}

QString FindSlaveStars(mdiDoc& slave, int16_t AlignMode, float Radius, const std::array<bool, 2>& picked,
                       float pick1X, float pick1Y, float pick2X, float pick2Y, StarPair& s) {
    // The centroid refines these positions in place, so a failed search leaves them partly moved.
    s.Track1X = picked[0] ? pick1X : s.Ref1X;
    s.Track1Y = picked[0] ? pick1Y : s.Ref1Y;
    if (!slave.Photometry_Centroid(Radius, s.Track1X, s.Track1Y)) return QStringLiteral("Star 1 not found!, Try again");
    if (AlignMode != 2) return {};
    s.Track2X = picked[1] ? pick2X : s.Ref2X;
    s.Track2Y = picked[1] ? pick2Y : s.Ref2Y;
    if (!slave.Photometry_Centroid(Radius, s.Track2X, s.Track2Y)) return QStringLiteral("Star 2 not found!, Try again");
    // Closeness is checked only after both centroids have settled.
    if (TooClose(s.Track1X, s.Track1Y, s.Track2X, s.Track2Y, Radius)) return TooCloseMessage();
    return {};
}

}  // namespace Registration
