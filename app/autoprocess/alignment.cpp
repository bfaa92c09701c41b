/*
 * Implements the twelve public aligners as thin wrappers over two helpers, alignOne and alignTwo.
 * Each wrapper hands its helper the plane transform as a Transform, with the image and, in the
 * coverage variants, the coverage plane already bound. The helpers track the frame's stars with
 * TrackStar and derive a shift; for two stars they also derive a rotation and a scale from the
 * midpoint, length and angle of a Pair. Then they log when asked, let events run and call the
 * transform. PairAngle and NearestTurn supply the angle arithmetic that alignTwo needs.
 */
#include "autoprocess/alignment.h"

#include <cmath>
#include <functional>

#include "autoprocess/startracker.h"
#include "autoprocess/transforms.h"
#include "autoprocess/colourservices.h"
#include "error/korerror.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/numberformat.h"

namespace MultiProc {

namespace {

// The transform an aligner ends with: centre, shift, angle, scales.
using Transform = std::function<int32_t(float, float, float, float, float, float, float)>;

// Moves the frame so the tracked star lands on the reference star. The shift is the reference
// position less the tracked one, and the transform turns by 0 and scales by 1 about the tracked
// star, so only a translation remains. Example: reference (100, 50) and tracked (98.5, 51) give a
// shift of (1.5, -1).
bool alignOne(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY,
              const Transform& transform) {
    if (!TrackStar(Image, Radius, TrackX, TrackY)) return false;
    // The second search starts from the position the first one wrote back into TrackX and TrackY.
    if (!TrackStar(Image, Radius, TrackX, TrackY)) return false;
    const float shiftX = RefX - TrackX, shiftY = RefY - TrackY;
    if (KOR::SaveAlignData == 1)
        DataLogger::DataLog(QStringLiteral(", dX = ") + TwoPlaces(shiftX) + QStringLiteral(", dY = ") +
                            TwoPlaces(shiftY) + QStringLiteral("\r\n"));
    KOR::DoEvents();
    return transform(TrackX, TrackY, shiftX, shiftY, 0.0f, 1.0f, 1.0f) == 0;
}

// y difference in the frame's pixel aspect; a division by an aspect of 0
// raises what the arithmetic would.
float yDistance(float y1, float y2, float aspect) {
    const float d = y1 - y2;
    // Checked before the division, so a zero aspect never divides: equal y values raise 6 and any
    // other difference raises 11.
    if (aspect == 0.0f) throw KorError::standard(d == 0.0f ? 6 : 11);
    return d / aspect;
}

// A star pair's midpoint, its aspect-corrected length and its PairAngle direction; the midpoint
// keeps the raw y values. Example: (3, 8) and (0, 0) at aspect 2 give dx 3 and dy 8 / 2 = 4, so
// dist is 5 and the angle is 53.13 + 270 = 323.13.
struct Pair {
    float midX, midY, dist, angle;
    Pair(float x1, float y1, float x2, float y2, float aspect) {
        midX = (x1 + x2) / 2.0f;
        midY = (y1 + y2) / 2.0f;
        const float dx = x1 - x2, dy = yDistance(y1, y2, aspect);
        dist = float(std::sqrt(double(dx * dx + dy * dy)));
        angle = PairAngle(dx, dy);
    }
};

bool alignTwo(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y, float& Track1X,
              float& Track1Y, float& Track2X, float& Track2Y, const Transform& transform) {
    // The master pair is built before any tracking, so a zero AspectRatio raises before a single
    // star is searched.
    const Pair ref(Ref1X, Ref1Y, Ref2X, Ref2Y, Image.AspectRatio);
    // Stars are searched in the order 1, 2, 1, 2; each second search starts from the result the
    // first one wrote back.
    if (!TrackStar(Image, Radius, Track1X, Track1Y)) return false;
    if (!TrackStar(Image, Radius, Track2X, Track2Y)) return false;
    if (!TrackStar(Image, Radius, Track1X, Track1Y)) return false;
    if (!TrackStar(Image, Radius, Track2X, Track2Y)) return false;
    const Pair frame(Track1X, Track1Y, Track2X, Track2Y, Image.AspectRatio);
    // Both stars on one point, or a master pair of no length: no scale.
    if (frame.dist == 0.0f || ref.dist == 0.0f) throw KorError::standard(11);
    const float shiftX = ref.midX - frame.midX, shiftY = ref.midY - frame.midY;
    // Example: a frame pair at 355 degrees and a master pair at 5 differ by 350, which NearestTurn
    // makes -10.
    const float angle = NearestTurn(frame.angle - ref.angle);
    // Master length over frame length: a frame pair 198 pixels long against a master pair of 200
    // is enlarged by 1.0101.
    const float scale = ref.dist / frame.dist;
    if (KOR::SaveAlignData == 1)
        DataLogger::DataLog(QStringLiteral(", dX = ") + TwoPlaces(shiftX) + QStringLiteral(", dY = ") +
                            TwoPlaces(shiftY) + QStringLiteral(", Rotate = ") + TwoPlaces(angle) + QStringLiteral(" Deg") +
                            QStringLiteral(", Scale = ") + TwoPlaces(scale) + QStringLiteral("\r\n"));
    KOR::DoEvents();
    // The transform turns and scales about the frame pair's midpoint, with the same scale on both
    // axes.
    return transform(frame.midX, frame.midY, shiftX, shiftY, angle, scale, scale) == 0;
}

}  // namespace

float PairAngle(float dx, float dy) {
    // The axis directions are returned here, so the division below never has dx = 0.
    if (dx == 0.0f) return dy < 0.0f ? 180.0f : 0.0f;
    if (dy == 0.0f) return dx > 0.0f ? 270.0f : 90.0f;
    const float a = float(std::atan(double(dy) / double(dx)) * 57.2958);
    // Off the axes the arctangent lies in -90..90 degrees, and the offsets keep the result in
    // 0..360. Example: dx 1, dy 1 gives 45 + 270 = 315; dx -1, dy 1 gives -45 + 90 = 45.
    return dx < 0.0f ? a + 90.0f : a + 270.0f;
}

float NearestTurn(float Angle) {
    // The input is a difference of two PairAngle results, each in 0..360, so one correction of 360
    // is enough; an angle of exactly ±180 is left as it is.
    if (Angle > 180.0f) return Angle - 360.0f;
    if (Angle < -180.0f) return Angle + 360.0f;
    return Angle;
}

bool AlignOneStarMono(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY) {
    // bind_front with std::ref makes the transform work on the caller's record, not on a copy of
    // it.
    return alignOne(Image, Radius, RefX, RefY, TrackX, TrackY, std::bind_front(TransformImage, std::ref(Image)));
}
bool AlignOneStarMonoCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float RefX, float RefY,
                              float& TrackX, float& TrackY) {
    // The coverage plane is bound after the image, in the transform's parameter order, so it gets
    // the same geometry as the image.
    return alignOne(Image, Radius, RefX, RefY, TrackX, TrackY, std::bind_front(TransformImageCoverage, std::ref(Image), std::ref(Coverage)));
}
bool AlignOneStarColor(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY) {
    return alignOne(Image, Radius, RefX, RefY, TrackX, TrackY, std::bind_front(TransformColorBytes, std::ref(Image)));
}
bool AlignOneStarColorCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float RefX, float RefY,
                               float& TrackX, float& TrackY) {
    return alignOne(Image, Radius, RefX, RefY, TrackX, TrackY, std::bind_front(TransformColorBytesCoverage, std::ref(Image), std::ref(Coverage)));
}
bool AlignOneStarDSLR(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY) {
    return alignOne(Image, Radius, RefX, RefY, TrackX, TrackY, std::bind_front(DSLR::TransformColorPlanes, std::ref(Image)));
}
bool AlignOneStarDSLRCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float RefX, float RefY,
                              float& TrackX, float& TrackY) {
    // DSLR::TransformColorAndMonoPlanes moves the colour planes first, and the coverage plane only
    // once that succeeded.
    return alignOne(Image, Radius, RefX, RefY, TrackX, TrackY, std::bind_front(DSLR::TransformColorAndMonoPlanes, std::ref(Image), std::ref(Coverage)));
}

bool AlignTwoStarsMono(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y,
                       float& Track1X, float& Track1Y, float& Track2X, float& Track2Y) {
    return alignTwo(Image, Radius, Ref1X, Ref1Y, Ref2X, Ref2Y, Track1X, Track1Y, Track2X, Track2Y, std::bind_front(TransformImage, std::ref(Image)));
}
bool AlignTwoStarsMonoCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float Ref1X, float Ref1Y,
                               float Ref2X, float Ref2Y, float& Track1X, float& Track1Y, float& Track2X,
                               float& Track2Y) {
    return alignTwo(Image, Radius, Ref1X, Ref1Y, Ref2X, Ref2Y, Track1X, Track1Y, Track2X, Track2Y,
                    std::bind_front(TransformImageCoverage, std::ref(Image), std::ref(Coverage)));
}
bool AlignTwoStarsColor(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y,
                        float& Track1X, float& Track1Y, float& Track2X, float& Track2Y) {
    return alignTwo(Image, Radius, Ref1X, Ref1Y, Ref2X, Ref2Y, Track1X, Track1Y, Track2X, Track2Y, std::bind_front(TransformColorBytes, std::ref(Image)));
}
bool AlignTwoStarsColorCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float Ref1X,
                                float Ref1Y, float Ref2X, float Ref2Y, float& Track1X, float& Track1Y, float& Track2X,
                                float& Track2Y) {
    return alignTwo(Image, Radius, Ref1X, Ref1Y, Ref2X, Ref2Y, Track1X, Track1Y, Track2X, Track2Y,
                    std::bind_front(TransformColorBytesCoverage, std::ref(Image), std::ref(Coverage)));
}
bool AlignTwoStarsDSLR(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y,
                       float& Track1X, float& Track1Y, float& Track2X, float& Track2Y) {
    return alignTwo(Image, Radius, Ref1X, Ref1Y, Ref2X, Ref2Y, Track1X, Track1Y, Track2X, Track2Y, std::bind_front(DSLR::TransformColorPlanes, std::ref(Image)));
}
bool AlignTwoStarsDSLRCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float Ref1X, float Ref1Y,
                               float Ref2X, float Ref2Y, float& Track1X, float& Track1Y, float& Track2X,
                               float& Track2Y) {
    return alignTwo(Image, Radius, Ref1X, Ref1Y, Ref2X, Ref2Y, Track1X, Track1Y, Track2X, Track2Y,
                    std::bind_front(DSLR::TransformColorAndMonoPlanes, std::ref(Image), std::ref(Coverage)));
}

}  // namespace MultiProc
