/*
 * Text and origin helpers for shift, rotate and scale, and the transform of a copy of the current
 * document. TransformCurrentDocument copies the current document and captions it "[n] T-R-S: [m]".
 * It writes the TRSHistory lines into the copy's FITS history and resolves the origin through
 * OriginOn. It then transforms the copy about that origin, drops its astrometric solution and
 * redisplays it.
 */
#include "geometry/trs.h"

#include <algorithm>

#include "document/mdidoc.h"
#include "geometry/newdocument.h"
#include "base/stringops.h"

namespace Geometry {

QString OriginText(Origin o) {
    switch (o) {
    case Origin::Center: return QStringLiteral("Center");
    case Origin::TopLeft: return QStringLiteral("Top Left");
    case Origin::BottomLeft: return QStringLiteral("Bottom Left");
    case Origin::TopRight: return QStringLiteral("Top right");
    case Origin::BottomRight: return QStringLiteral("Bottom Right");
    case Origin::Arbitrary: return QStringLiteral("Arbitrary");
    }
    // A value outside the listed ones gives an empty text.
    return {};
}

void OriginOn(const mdiDoc& doc, Origin o, float X, float Y, float& OriginX, float& OriginY) {
    const float xmax = doc.Xmax, ymax = doc.Ymax;
    switch (o) {
    case Origin::Center:
        // Integer halves of width and height, so a width of 641 gives 320; the corners use Xmax
        // and Ymax instead.
        OriginX = float(doc.ImageWidth / 2);
        OriginY = float(doc.ImageHeight / 2);
        break;
    case Origin::TopLeft: OriginX = OriginY = 0; break;
    case Origin::BottomLeft: OriginX = 0, OriginY = ymax; break;
    case Origin::TopRight: OriginX = xmax, OriginY = 0; break;
    case Origin::BottomRight: OriginX = xmax, OriginY = ymax; break;
    case Origin::Arbitrary:
        // A typed origin is limited to the frame; a value outside the listed ones leaves both
        // outputs as they were.
        OriginX = std::clamp(X, 0.0f, xmax);
        OriginY = std::clamp(Y, 0.0f, ymax);
        break;
    }
}

QStringList TRSHistory(const TRSValues& v) {
    auto SingleToText = [](float v) { return StringOps::SingleToText(v, NumberFormat::DecimalPoint::Dot); };
    QStringList lines;
    // The shift line is written only when a shift is set and the scale line only when the scale is
    // not 1; the rotate line is always written, even for 0 degrees.
    if (v.ShiftX != 0 || v.ShiftY != 0)
        lines << QStringLiteral("Shift:  ") + SingleToText(v.ShiftX) + QStringLiteral(" pixels in X, ") +
                     SingleToText(v.ShiftY) + QStringLiteral(" pixels in Y");
    lines << QStringLiteral("Rotate: ") + SingleToText(v.Angle) +
                 (v.CW ? QStringLiteral(" degrees CW") : QStringLiteral(" degrees CCW"));
    if (v.ScaleFactor != 1)
        lines << QStringLiteral("Scale   ") + SingleToText(v.ScaleFactor) + QStringLiteral(" times");
    return lines;
}

void TransformCurrentDocument(const TRSValues& v) {
    int32_t sourceNumber = 0;
    mdiDoc* copy = CopyOfCurrentDocument(sourceNumber);
    if (!copy) return;
    mdiDoc& made = *copy;
    made.SetCaption(QStringLiteral("[%1] T-R-S: [%2]").arg(made.Number).arg(sourceNumber));
    for (const QString& line : TRSHistory(v)) made.AddFITSHistory(line);
    float x0 = 0, y0 = 0;
    OriginOn(made, v.Centre, v.OriginX, v.OriginY, x0, y0);
    // Rows run downward, so a clockwise turn on the screen is a negative angle.
    const float angle = v.CW ? -v.Angle : v.Angle;
    // ShiftY is negated for the same downward rows as the angle; one factor serves both axes.
    made.Geometry_Transform(x0, y0, v.ShiftX, -v.ShiftY, angle, v.ScaleFactor, v.ScaleFactor);
    // Shifted, turned or scaled pixels no longer match any stored solution.
    made.AstrometrySet = false;
    made.DisplayImage(true, true, false, 0, 0);
}

}  // namespace Geometry
