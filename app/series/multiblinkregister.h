// The arithmetic of the multi-blink registration without the window: the pair
// angle, the offsets that carry the slave star pair (second image) onto the
// master pair (first image), their data-log text, and the two half
// transforms that move each image half-way towards the other.
#pragma once
#include <QString>

class mdiDoc;

namespace MultiBlink {

struct StarPair {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct Offsets {
    float Xtrans = 0, Ytrans = 0, Rotate = 0, ScaleFactor = 1;
};

// One image's transform in the terms of MultiProc::TransformImage.
struct HalfTransform {
    float CentreX = 0, CentreY = 0, dX = 0, dY = 0, Angle = 0, Scale = 1;
};

// Degrees: the direction of (dx, dy) less 90, in 0..360 and on the axes
// too, as the aligners take it (MultiProc::PairAngle). So (1, 1) gives 315,
// (-1, 1) 45, (-1, -1) 135, (1, -1) 225, (1, 0) 270, (-1, 0) 90, (0, 1) 0,
// (0, -1) 180.
float PairAngle(float dx, float dy);

// Shift of the midpoints (master - slave), Rotate = slave angle - master
// angle as the smaller turn in -180..180 (so each image turns by at most
// half of that) and ScaleFactor = master distance / slave distance, y
// differences divided by AspectRatio. False when they are
// undefined: an AspectRatio of 0 or not a number, or a slave pair of
// distance 0.
bool PairOffsets(const StarPair& master, const StarPair& slave, float AspectRatio, Offsets& out);

// "dX = <x>, dY = <y>Rotate = <r> DegScale = <s>" and CR LF, each number
// with the picture "#.##".
QString OffsetsLogText(const Offsets& o);

// Centroids the slave stars once each on doc (in place) and gives the offsets
// from them to the master pair, with the data-log line written. False, with
// nothing logged, when a slave star is not found or the offsets are undefined.
bool GetOffsets(mdiDoc& doc, float Radius, const StarPair& master, StarPair& slave, Offsets& out);

// Each image turns and scales about its own star midpoint: the first image
// (master) gets -shift / 2, -Rotate / 2 and 1 + (1 - ScaleFactor) / 2, the
// second (slave) shift / 2, Rotate / 2 and 1 - (1 - ScaleFactor) / 2, so the
// two midpoints meet half-way whatever the rotation.
HalfTransform MasterHalf(const StarPair& master, const Offsets& o);
HalfTransform SlaveHalf(const StarPair& slave, const Offsets& o);

}  // namespace MultiBlink
