/*
 * Builds and fills small rectangular patches of an image. The geometry helpers turn press and
 * release points into boxes, circles or single-pixel boxes, widen boxes for trails and clip them
 * to the image. A patch is a VBArray whose bounds are the box in image coordinates. In the fill
 * routines Undo holds the original pixels and New receives the replacement with the same bounds.
 * Fills replace the interior with a border mean, an inverse-fourth-power blend of border pixels or
 * a constant with noise, and the star helpers add a Gaussian profile scaled to a flux.
 */
#include "pixeltools/patchfills.h"

#include <cmath>

#include "document/mdidoc.h"
#include "base/mathops.h"
#include "base/overcores.h"

namespace PixelTools {
namespace {

float squaredDistance(int32_t x, int32_t y, const PatchCircle& c) {
    // Uses the circle's integer centre.
    const float dx = float(x - c.Xc), dy = float(y - c.Yc);
    return dx * dx + dy * dy;
}

// The ring q^2 < d^2 <= r^2 (q = r - 1) of the box, x outer and y inner.
std::vector<BorderPixel> ringOf(const VBArray<float>& Undo, const PatchCircle& c, float& q2, float& r2) {
    // The ring is one pixel thick. For example, Radius 3 gives q2 = 4 and r2 = 9, keeping the
    // pixels whose squared distance is 5, 8 or 9. The ring is empty when no pixel of the box falls
    // in that band.
    const float q = c.Radius - 1.0f;
    q2 = q * q;
    r2 = c.Radius * c.Radius;
    std::vector<BorderPixel> ring;
    for (int32_t x = Undo.lbound(1); x <= Undo.ubound(1); ++x)
        for (int32_t y = Undo.lbound(2); y <= Undo.ubound(2); ++y) {
            const float d2 = squaredDistance(x, y, c);
            if (q2 < d2 && d2 <= r2) ring.push_back({x, y, Undo(x, y)});
        }
    return ring;
}

// New = Undo, then every target pixel (target(x, y) true) from the border.
// The targets are independent, so columns go to the cores when the work is large.
template <typename Target>
void fillFromBorder(const VBArray<float>& Undo, VBArray<float>& New, const std::vector<BorderPixel>& border,
                    Target target) {
    // Pixels that are not targets keep their Undo values.
    New = Undo;
    const int32_t x0 = Undo.lbound(1), y0 = Undo.lbound(2), y1 = Undo.ubound(2);
    const size_t columns = Undo.count(1);
    const double work = double(Undo.size()) * double(border.size());
    // The cost estimate is patch pixels times border pixels. For example, a 100 × 100 box with 396
    // border pixels gives 3.96e6, which stays in one piece. Each piece owns a range of whole
    // columns, so pieces never write the same pixel.
    const size_t pieces = work < 4e6 ? 1 : Parallel::CoreCount();
    Parallel::ForPieces(columns, pieces, [&](size_t, size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            const int32_t x = x0 + int32_t(i);
            for (int32_t y = y0; y <= y1; ++y)
                if (target(x, y)) New(x, y) = FourthPowerMean(border, x, y);
        }
    });
}

// The rectangle's border, each pixel once: rows Y1 and Y2, then the columns between.
std::vector<BorderPixel> rectangleBorder(const VBArray<float>& Undo) {
    const PatchBox b = BoxOf(Undo);
    std::vector<BorderPixel> border;
    for (int32_t x = b.X1; x <= b.X2; ++x) {
        border.push_back({x, b.Y1, Undo(x, b.Y1)});
        border.push_back({x, b.Y2, Undo(x, b.Y2)});
    }
    for (int32_t y = b.Y1 + 1; y <= b.Y2 - 1; ++y) {
        border.push_back({b.X1, y, Undo(b.X1, y)});
        border.push_back({b.X2, y, Undo(b.X2, y)});
    }
    return border;
}

}  // namespace

int32_t nearest(float v) { return int32_t(std::nearbyint(v)); }

PatchCircle CircleFromCenter(float X1, float Y1, float X2, float Y2) {
    const float dx = X1 - X2, dy = Y1 - Y2;
    PatchCircle c;
    // The radius is the press-to-release distance, at least 1, and the centre is the rounded press
    // point.
    c.Radius = float(std::sqrt(double(dx) * dx + double(dy) * dy));
    if (c.Radius < 1.0f) c.Radius = 1.0f;
    c.Xc = nearest(X1);
    c.Yc = nearest(Y1);
    return c;
}

PatchBox CircleBox(const PatchCircle& c) {
    // The box can extend past the image, and ClipBox trims it.
    return {nearest(float(c.Xc) - c.Radius), nearest(float(c.Xc) + c.Radius), nearest(float(c.Yc) - c.Radius),
            nearest(float(c.Yc) + c.Radius)};
}

PatchBox RectangleFromCenter(float X1, float Y1, float X2, float Y2) {
    const float dx = std::fabs(X2 - X1), dy = std::fabs(Y2 - Y1);
    // The press point is the centre and the release sets the half-widths. For example, centre (10,
    // 10) and release (13, 8) give X 7..13 and Y 8..12.
    return {nearest(X1 - dx), nearest(X1 + dx), nearest(Y1 - dy), nearest(Y1 + dy)};
}

PatchBox RectangleFromCorner(float X1, float Y1, float X2, float Y2) {
    // Either drag direction gives the same box.
    if (X1 > X2) Math::SwapSingles(X1, X2);
    if (Y1 > Y2) Math::SwapSingles(Y1, Y2);
    return {nearest(X1), nearest(X2), nearest(Y1), nearest(Y2)};
}

// The pixel under the release point is the one the readout names there,
// rounded as it rounds: a point halfway between two pixels (below full size)
// takes the even one, where nearest(XUp - 1) + 1 would take the odd one.
PatchBox SinglePixelBox(float XUp, float YUp, int32_t& Px, int32_t& Py) {
    Px = nearest(XUp);
    Py = nearest(YUp);
    // A 3 × 3 box around the pixel, so its neighbours lie in the patch too.
    return {Px - 1, Px + 1, Py - 1, Py + 1};
}

bool WidenForTrail(PatchBox& b) {
    // A box that is taller than wide counts as vertical, and a tie counts as horizontal. The box
    // grows by one pixel on each side across the trail. For example, X 5..7 and Y 0..50 is
    // vertical and becomes X 4..8.
    const bool vertical = (b.Y2 - b.Y1) > (b.X2 - b.X1);
    if (vertical) {
        --b.X1;
        ++b.X2;
    } else {
        --b.Y1;
        ++b.Y2;
    }
    return vertical;
}

// The box is only trimmed to 0..Xmax and 0..Ymax. Its ordering is not checked.
void ClipBox(PatchBox& b, int32_t Xmax, int32_t Ymax) {
    if (b.X1 < 0) b.X1 = 0;
    if (b.X2 > Xmax) b.X2 = Xmax;
    if (b.Y1 < 0) b.Y1 = 0;
    if (b.Y2 > Ymax) b.Y2 = Ymax;
}

VBArray<float> PatchOf(const PatchBox& b) { return VBArray<float>(b.X1, b.X2, b.Y1, b.Y2); }

PatchBox BoxOf(const VBArray<float>& patch) {
    return {patch.lbound(1), patch.ubound(1), patch.lbound(2), patch.ubound(2)};
}

float FourthPowerMean(const std::vector<BorderPixel>& border, int32_t x, int32_t y) {
    float sum = 0, weights = 0;
    for (const BorderPixel& b : border) {
        const double dx = double(x - b.x), dy = double(y - b.y);
        // The weight is 1/(dx⁴ + dy⁴), not a power of the Euclidean distance. A pixel two columns
        // away weighs 1/16 and a diagonal neighbour 1/2. Every caller's targets are disjoint from
        // its border, so the denominator is never zero.
        const float w = float(1.0 / (dx * dx * dx * dx + dy * dy * dy * dy));
        sum += w * b.v;
        weights += w;
    }
    return sum / weights;
}

void SmoothRectangle(const VBArray<float>& Undo, VBArray<float>& New) {
    const PatchBox b = BoxOf(Undo);
    float sum = 0;
    int32_t count = 0;
    for (int32_t x = b.X1; x <= b.X2; ++x) {
        sum += Undo(x, b.Y1);
        sum += Undo(x, b.Y2);
        count += 2;
    }
    for (int32_t y = b.Y1 + 1; y <= b.Y2 - 1; ++y) {
        sum += Undo(b.X1, y);
        sum += Undo(b.X2, y);
        count += 2;
    }
    New = Undo;
    // Every pixel of the patch, border included, takes the mean of the border pixels.
    New.fill(sum / float(count));
}

bool SmoothCircle(const VBArray<float>& Undo, VBArray<float>& New, const PatchCircle& c) {
    float q2 = 0, r2 = 0;
    const std::vector<BorderPixel> ring = ringOf(Undo, c, q2, r2);
    // False when the box holds no ring pixel, and New is then left untouched.
    if (ring.empty()) return false;
    float sum = 0;
    for (const BorderPixel& p : ring) sum += p.v;
    const float mean = sum / float(ring.size());
    New = Undo;
    for (int32_t x = Undo.lbound(1); x <= Undo.ubound(1); ++x)
        for (int32_t y = Undo.lbound(2); y <= Undo.ubound(2); ++y)
            if (squaredDistance(x, y, c) <= r2) New(x, y) = mean;
    return true;
}

void BlendedRectangle(const VBArray<float>& Undo, VBArray<float>& New) {
    const PatchBox b = BoxOf(Undo);
    fillFromBorder(Undo, New, rectangleBorder(Undo),
                   [&b](int32_t x, int32_t y) { return x > b.X1 && x < b.X2 && y > b.Y1 && y < b.Y2; });
}

bool BlendedCircle(const VBArray<float>& Undo, VBArray<float>& New, const PatchCircle& c) {
    float q2 = 0, r2 = 0;
    const std::vector<BorderPixel> ring = ringOf(Undo, c, q2, r2);
    if (ring.empty()) return false;
    // Only pixels inside the ring are blended, so the ring keeps its values.
    fillFromBorder(Undo, New, ring, [&](int32_t x, int32_t y) { return squaredDistance(x, y, c) <= q2; });
    return true;
}

void BloomingTrail(const VBArray<float>& Undo, VBArray<float>& New, bool vertical) {
    const PatchBox b = BoxOf(Undo);
    std::vector<BorderPixel> border;
    if (vertical) {
        // The border is the two long sides, and the fill covers the full length between them, end
        // rows included.
        for (int32_t x : {b.X1, b.X2})
            for (int32_t y = b.Y1; y <= b.Y2; ++y) border.push_back({x, y, Undo(x, y)});
        fillFromBorder(Undo, New, border, [&b](int32_t x, int32_t) { return x > b.X1 && x < b.X2; });
    } else {
        for (int32_t y : {b.Y1, b.Y2})
            for (int32_t x = b.X1; x <= b.X2; ++x) border.push_back({x, y, Undo(x, y)});
        fillFromBorder(Undo, New, border, [&b](int32_t, int32_t y) { return y > b.Y1 && y < b.Y2; });
    }
}

void AddPatchNoise(VBArray<float>& New, float noise, const PatchCircle* circle) {
    // The negated test also skips a NaN noise. A null circle puts noise on the whole patch.
    if (!(noise > 0)) return;
    for (int32_t x = New.lbound(1); x <= New.ubound(1); ++x)
        for (int32_t y = New.lbound(2); y <= New.ubound(2); ++y)
            if (!circle || std::sqrt(squaredDistance(x, y, *circle)) <= circle->Radius)
                New(x, y) += Math::GaussianDeviate() * noise;
}

void PushSinglePixel(const VBArray<float>& Undo, VBArray<float>& New, int32_t Px, int32_t Py, float PixelValue,
                     float NoiseRMS) {
    New = Undo;
    // Px and Py must lie inside the patch, as the centre from SinglePixelBox does.
    New(Px, Py) = PixelValue + NoiseRMS * Math::GaussianDeviate();
}

void PushCircle(const VBArray<float>& Undo, VBArray<float>& New, const PatchCircle& c, float PixelValue,
                float NoiseRMS) {
    const float r2 = c.Radius * c.Radius;
    New = Undo;
    for (int32_t x = Undo.lbound(1); x <= Undo.ubound(1); ++x)
        for (int32_t y = Undo.lbound(2); y <= Undo.ubound(2); ++y)
            if (squaredDistance(x, y, c) <= r2) New(x, y) = PixelValue + NoiseRMS * Math::GaussianDeviate();
}

// New must already have its bounds, for example from PatchOf. Every pixel is overwritten.
void PushRectangle(VBArray<float>& New, float PixelValue, float NoiseRMS) {
    for (int32_t x = New.lbound(1); x <= New.ubound(1); ++x)
        for (int32_t y = New.lbound(2); y <= New.ubound(2); ++y)
            New(x, y) = PixelValue + NoiseRMS * Math::GaussianDeviate();
}

bool CreateColumn(mdiDoc& doc, float value, float X, float YMin, float YMax) {
    // A number far beyond any image side is out of range rather than wrapped.
    auto whole = [](float v) { return std::fabs(v) < 2e9f ? int64_t(std::nearbyint(double(v))) : int64_t(-1); };
    // A value whose magnitude is 2e9 or more becomes -1 and so fails the range test.
    const int64_t x = whole(X), y0 = whole(YMin), y1 = whole(YMax);
    // A YMin above YMax writes nothing and still returns true.
    if (!(x >= 0 && x <= doc.Xmax && y0 >= 0 && y1 >= 0 && y1 <= doc.Ymax)) return false;
    for (int64_t y = y0; y <= y1; ++y) doc.PutPixelValue(int16_t(x), int16_t(y), value);
    return true;
}

PatchBox StarPatch(float x, float y, float SkyRadius, int32_t Xmax, int32_t Ymax, int32_t& Xc, int32_t& Yc) {
    Xc = nearest(x);
    Yc = nearest(y);
    // Xc and Yc are handed back as the rounded star centre, and the box is its circle clipped to
    // the image.
    PatchBox b = CircleBox({Xc, Yc, SkyRadius});
    ClipBox(b, Xmax, Ymax);
    return b;
}

void FillDiscFromRing(const VBArray<float>& Undo, VBArray<float>& New, int32_t Xc, int32_t Yc, float SkyRadius,
                      float NoiseRMS) {
    const float R2 = SkyRadius * SkyRadius;
    // The band between (R-1)² and R² is the source ring, and everything inside (R-1)² is filled.
    const float Rin2 = (SkyRadius - 1) * (SkyRadius - 1);
    auto d2 = [&](int32_t x, int32_t y) { return float((x - Xc) * (x - Xc) + (y - Yc) * (y - Yc)); };
    std::vector<BorderPixel> ring;
    for (int32_t x = Undo.lbound(1); x <= Undo.ubound(1); ++x)
        for (int32_t y = Undo.lbound(2); y <= Undo.ubound(2); ++y)
            if (Rin2 < d2(x, y) && d2(x, y) <= R2) ring.push_back({x, y, Undo(x, y)});
    // The deviates follow the visiting order; the means are independent of it.
    VBArray<float> noise(Undo.lbound(1), Undo.ubound(1), Undo.lbound(2), Undo.ubound(2));
    for (int32_t x = Undo.lbound(1); x <= Undo.ubound(1); ++x)
        for (int32_t y = Undo.lbound(2); y <= Undo.ubound(2); ++y)
            if (d2(x, y) <= Rin2) noise(x, y) = NoiseRMS * Math::GaussianDeviate();
    fillFromBorder(Undo, New, ring, [&](int32_t x, int32_t y) { return d2(x, y) <= Rin2; });
    for (int32_t x = Undo.lbound(1); x <= Undo.ubound(1); ++x)
        for (int32_t y = Undo.lbound(2); y <= Undo.ubound(2); ++y)
            if (d2(x, y) <= Rin2) New(x, y) = noise(x, y) + New(x, y);
}

// Restores the patch to its original pixels.
void CopyUndoPatch(const VBArray<float>& Undo, VBArray<float>& New) { New = Undo; }

namespace {
double profile(int32_t dx, int32_t dy, float twoSigma2) { return std::exp(-double(dx * dx + dy * dy) / twoSigma2); }
}  // namespace

void AddGaussianStar(VBArray<float>& New, int32_t Xc, int32_t Yc, float Peak, float Sigma) {
    const float twoSigma2 = 2 * Sigma * Sigma;
    // Adds Peak·exp(-(dx² + dy²)/2σ²) at every pixel of the patch.
    for (int32_t x = New.lbound(1); x <= New.ubound(1); ++x)
        for (int32_t y = New.lbound(2); y <= New.ubound(2); ++y)
            New(x, y) = float(double(New(x, y)) + double(Peak) * profile(Xc - x, Yc - y, twoSigma2));
}

float PeakForFlux(double NetFlux, int32_t Xc, int32_t Yc, float SkyRadius, float Sigma) {
    const float twoSigma2 = 2 * Sigma * Sigma;
    const PatchBox b = CircleBox({Xc, Yc, SkyRadius});
    // The profile is summed over the full unclipped circle box, so the returned peak makes that
    // sum equal NetFlux. For example, a sum of 25.1 and a flux of 1000 give a peak of about 39.8.
    double sum = 0;
    for (int32_t x = b.X1; x <= b.X2; ++x)
        for (int32_t y = b.Y1; y <= b.Y2; ++y) sum += profile(Xc - x, Yc - y, twoSigma2);
    return float(NetFlux / sum);
}

}  // namespace PixelTools
