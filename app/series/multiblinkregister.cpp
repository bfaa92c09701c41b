/*
 * Finds how the slave star pair must shift, turn and scale to land on the master pair, from each
 * pair's midpoint, length and angle. GetOffsets first centroids the slave stars on the document
 * and logs the result. MasterHalf and SlaveHalf then split the offsets so that each image moves
 * half-way.
 */
#include "series/multiblinkregister.h"

#include <cmath>

#include "autoprocess/alignment.h"
#include "document/mdidoc.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"

namespace MultiBlink {

namespace {

struct PairGeometry {
    float midX, midY, dist, angle;
};

PairGeometry geometry(const StarPair& p, float AspectRatio) {
    const float dx = p.X1 - p.X2;
    // Dividing dy by AspectRatio puts y into x's units for the distance and the angle; the
    // midpoint stays in raw pixel coordinates.
    const float dy = (p.Y1 - p.Y2) / AspectRatio;
    return {(p.X2 + p.X1) / 2, (p.Y1 + p.Y2) / 2, float(std::sqrt(double(dx * dx + dy * dy))), PairAngle(dx, dy)};
}

QString twoPlaces(float v) { return NumberFormat::Format(v, QStringLiteral("#.##")); }

}  // namespace

float PairAngle(float dx, float dy) { return MultiProc::PairAngle(dx, dy); }

bool PairOffsets(const StarPair& master, const StarPair& slave, float AspectRatio, Offsets& out) {
    // The negated comparison rejects 0. NaN needs its own test, because NaN != 0 is true and would
    // pass the first check.
    if (!(AspectRatio != 0.0f) || std::isnan(AspectRatio)) return false;
    const PairGeometry m = geometry(master, AspectRatio);
    const PairGeometry s = geometry(slave, AspectRatio);
    if (s.dist == 0.0f) return false;
    out.Xtrans = m.midX - s.midX;
    out.Ytrans = m.midY - s.midY;
    out.Rotate = MultiProc::NearestTurn(s.angle - m.angle);
    // Example: master stars 10 apart and slave stars 8 apart give ScaleFactor 10 / 8 = 1.25.
    out.ScaleFactor = m.dist / s.dist;
    return true;
}

QString OffsetsLogText(const Offsets& o) {
    return QStringLiteral("dX = ") + twoPlaces(o.Xtrans) + QStringLiteral(", dY = ") + twoPlaces(o.Ytrans) +
           QStringLiteral("Rotate = ") + twoPlaces(o.Rotate) + QStringLiteral(" Deg") + QStringLiteral("Scale = ") +
           twoPlaces(o.ScaleFactor) + QStringLiteral("\r\n");
}

bool GetOffsets(mdiDoc& doc, float Radius, const StarPair& master, StarPair& slave, Offsets& out) {
    if (!doc.Photometry_Centroid(Radius, slave.X1, slave.Y1)) return false;
    if (!doc.Photometry_Centroid(Radius, slave.X2, slave.Y2)) return false;
    if (!PairOffsets(master, slave, doc.AspectRatio, out)) return false;
    DataLogger::DataLog(OffsetsLogText(out));
    return true;
}

HalfTransform MasterHalf(const StarPair& master, const Offsets& o) {
    // Example: ScaleFactor 1.2 gives the master a scale of 1 + (1 - 1.2) / 2 = 0.9 and the slave 1
    // - (1 - 1.2) / 2 = 1.1.
    return {(master.X2 + master.X1) / 2, (master.Y1 + master.Y2) / 2, -o.Xtrans / 2, -o.Ytrans / 2, -o.Rotate / 2,
            1 + (1 - o.ScaleFactor) / 2};
}

HalfTransform SlaveHalf(const StarPair& slave, const Offsets& o) {
    return {(slave.X1 + slave.X2) / 2, (slave.Y1 + slave.Y2) / 2, o.Xtrans / 2, o.Ytrans / 2, o.Rotate / 2,
            1 - (1 - o.ScaleFactor) / 2};
}

}  // namespace MultiBlink
