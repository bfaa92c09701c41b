// Centroid and the aperture sums with the trimmed sky annulus.
#include <algorithm>
#include <cmath>
#include <vector>

#include "photometry.h"
#include "starbox.h"

namespace Photometry {
namespace detail {

// Example: Xcen = 10.4, R = 3, AspectRatio = 1 gives x0 = nearest(7.4) - 2 = 5 and x1 =
// nearest(13.4) + 2 = 15. On false, box is left as the caller had it.
bool BoxInPlane(const VBArray<float>& image, float Xcen, float Ycen, float AspectRatio, float R, Box& box) {
    // Planes are indexed from 0 in both directions.
    if (image.dims() != 2 || image.lbound(1) != 0 || image.lbound(2) != 0) return false;
    // The vertical half-extent in rows, so AspectRatio 2 with R 3 reaches 6 rows each side before
    // the margin.
    const float rows = R * AspectRatio;
    // With the default rounding mode nearbyint sends halves to even (12.5 gives 12). The margin of
    // 2 keeps every pixel within the radius at least one column and one row inside the box, so
    // Centroid's 3x3 neighbour reads stay inside its Tile.
    const double x0 = std::nearbyint(double(Xcen - R)) - 2, x1 = std::nearbyint(double(Xcen + R)) + 2;
    const double y0 = std::nearbyint(double(Ycen - rows)) - 2, y1 = std::nearbyint(double(Ycen + rows)) + 2;
    // Written so that a NaN anywhere fails the test.
    if (!(x0 >= 0 && y0 >= 0 && x1 <= image.ubound(1) && y1 <= image.ubound(2))) return false;
    // The bounds were checked against the plane above, so the casts are exact.
    box = Box{int32_t(x0), int32_t(x1), int32_t(y0), int32_t(y1)};
    return true;
}

// h_ is the column height; an empty box leaves v_ empty. The plane's rows are image.count(1)
// floats apart, with x varying fastest.
Tile::Tile(const VBArray<float>& image, const Box& box)
    : x0_(box.x0), y0_(box.y0), h_(box.y1 >= box.y0 ? size_t(box.y1 - box.y0 + 1) : 0) {
    if (box.x1 < box.x0 || !h_) return;
    const size_t w = size_t(box.x1 - box.x0 + 1), width = image.count(1);
    v_.resize(w * h_);
    for (size_t j = 0; j < h_; ++j) {
        const float* row = image.data() + (size_t(y0_) + j) * width + size_t(x0_);
        // Transposes: for a box 3 wide and 2 high, v_ holds (x0,y0), (x0,y0+1), (x0+1,y0), and so
        // on.
        for (size_t i = 0; i < w; ++i) v_[i * h_ + j] = row[i];
    }
}

void TrimmedSky(std::vector<float>& sample, float& SkSum, int32_t& SkPix) {
    // NaN after every number: set apart, then the numbers ordered. Only the
    // retained positions q .. n - q - 1 need their sorted values, so the ends
    // are split off first and the middle sorted.
    const auto numbers = std::partition(sample.begin(), sample.end(), [](float v) { return !std::isnan(v); });
    const int32_t n = int32_t(sample.size());
    // Example: n = 12 gives q = nearest(2.4) = 2, so positions 2..9 are kept and SkPix is 8; n = 0
    // gives q = 0, a sum of 0 and SkPix 0.
    const int32_t q = int32_t(std::nearbyint(0.2 * n));
    const auto first = sample.begin() + q, last = sample.begin() + (n - q);
    // When first is at or past the NaNs, every kept position holds NaN or nothing, so no ordering
    // is needed.
    if (first < numbers) {
        // The first nth_element leaves the q smallest before first. The second leaves the high end
        // from last on. The sort then puts the middle in ascending order, because the 32-bit sum's
        // rounding depends on that order.
        std::nth_element(sample.begin(), first, numbers);
        if (last < numbers) std::nth_element(first, last, numbers);
        // min(last, numbers) keeps the sort out of the NaN tail.
        std::sort(first, std::min(last, numbers));
    }
    float sum = 0;
    for (auto v = first; v < last; ++v) sum += *v;
    SkSum = sum;
    // SkPix counts the kept positions even when some of them hold NaN; the NaN then shows in
    // SkSum, which callers test with isfinite.
    SkPix = n - 2 * q;
}

void SkyAnnulus(const VBArray<float>& image, const Box& box, float Xcen, float Ycen, float AspectRatio,
                float AnnInnRad, float AnnOutRad, float& SkSum, int32_t& SkPix) {
    // The inner edge is exclusive and the outer edge inclusive, so a pixel exactly at AnnInnRad is
    // not sky.
    const float inn2 = AnnInnRad * AnnInnRad, out2 = AnnOutRad * AnnOutRad;
    std::vector<float> sample;
    // Guards the size arithmetic: for an empty box the widths would be zero or negative before the
    // cast.
    if (box.x1 >= box.x0 && box.y1 >= box.y0)
        sample.reserve(size_t(box.x1 - box.x0 + 1) * size_t(box.y1 - box.y0 + 1));
    // The sample is sorted before use, so it is collected row by row, in the
    // plane's memory order; the retained values and their sum do not change.
    const size_t width = image.count(1);
    for (int32_t y = box.y0; y <= box.y1; ++y) {
        const float dy = OffsetY(Ycen, y, AspectRatio);
        const float* row = image.data() + size_t(y) * width;
        for (int32_t x = box.x0; x <= box.x1; ++x) {
            const float r2 = Distance2(OffsetX(Xcen, x), dy);
            if (r2 > inn2 && r2 <= out2) sample.push_back(row[x]);
        }
    }
    TrimmedSky(sample, SkSum, SkPix);
}

}  // namespace detail

using namespace detail;

// Xcen and Ycen are read as the start and are written only on success. Three passes run over the
// pixels within DRad: a threshold from the mean, a background from the pixels not above it, then a
// centroid weighted by pv - B.
bool Centroid(const VBArray<float>& Image, float AspectRatio, float DRad, float& Xcen, float& Ycen) {
    Box b;
    if (AspectRatio == 0 || !BoxInPlane(Image, Xcen, Ycen, AspectRatio, DRad, b)) return false;
    const float rad2 = DRad * DRad;
    // Copied once because every pass, and each neighbour test, reads the box again in x-outer,
    // y-inner order.
    const Tile at(Image, b);
    // Each pass visits the pixels inside DRad, x outer and y inner.
    auto inside = [&](auto&& visit) {
        for (int32_t x = b.x0; x <= b.x1; ++x) {
            const float dx = OffsetX(Xcen, x);
            for (int32_t y = b.y0; y <= b.y1; ++y)
                if (Distance2(dx, OffsetY(Ycen, y, AspectRatio)) <= rad2) visit(x, y, at(x, y));
        }
    };

    float sum = 0;
    int32_t n = 0;
    inside([&](int32_t, int32_t, float pv) {
        sum += pv;
        ++n;
    });
    if (n == 0) return false;
    // Example: 20 pixels summing 2000 give a mean of 100 and T = 101.
    const float T = (sum * 1.01f) / float(n);
    if (!std::isfinite(T)) return false;

    float backSum = 0;
    int32_t backCount = 0, above = 0;
    inside([&](int32_t, int32_t, float pv) {
        if (pv > T) {
            ++above;
        } else {
            backSum += pv;
            ++backCount;
        }
    });
    // B needs at least one background pixel, and a region with nothing above T has no star to
    // centre.
    if (backCount == 0 || above == 0) return false;
    const float B = backSum / float(backCount);

    float W = 0, Sx = 0, Sy = 0;
    inside([&](int32_t x, int32_t y, float pv) {
        // The negated test also skips NaN pixels.
        if (!(pv > T)) return;
        int neighbours = 0;
        for (int32_t i = x - 1; i <= x + 1; ++i)
            for (int32_t j = y - 1; j <= y + 1; ++j)
                if ((i != x || j != y) && at(i, j) > T) ++neighbours;
        // Needs more than 3 of the 8 neighbours above T. A lone hot pixel has 0 and a one-pixel
        // line has 2, so neither adds weight. A neighbour may lie outside DRad but always lies
        // inside the box.
        if (neighbours > 3) {
            // B is a mean of values not above T, so it never exceeds T, and the weight of a pixel
            // above T is positive.
            const float w = pv - B;
            W += w;
            Sx += float(x) * w;
            Sy += float(y) * w;
        }
    });
    // W stays 0 when no pixel passes the neighbour test.
    if (!(W > 0)) return false;
    const float cx = Sx / W, cy = Sy / W;
    if (!std::isfinite(B) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
    Xcen = cx;
    Ycen = cy;
    return true;
}

namespace {

// The checks both aperture operations make before reading: every box inside
// the plane and a usable aspect ratio.
bool AperturesInPlane(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float DiaRad,
                      float AnnOutRad, Box& aperture, Box& sky) {
    // Short-circuit order: the sky box is tested first. On false, the aperture box may be left
    // unfilled.
    return AspectRatio != 0 && BoxInPlane(Image, Xcen, Ycen, AspectRatio, AnnOutRad, sky) &&
           BoxInPlane(Image, Xcen, Ycen, AspectRatio, DiaRad, aperture);
}

}  // namespace

bool StarBrightness(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float DiaRad,
                    float AnnInnRad, float AnnOutRad, float& StSum, int32_t& StPix, float& SkSum,
                    int32_t& SkPix, float& StarMax) {
    Box ab, sb;
    if (!AperturesInPlane(Image, Xcen, Ycen, AspectRatio, DiaRad, AnnOutRad, ab, sb)) return false;
    StSum = 0;
    StPix = 0;
    // Starts far below any pixel, so the first pixel inside the aperture sets it.
    StarMax = -1e32f;
    const float rad2 = DiaRad * DiaRad;
    for (int32_t x = ab.x0; x <= ab.x1; ++x) {
        const float dx = OffsetX(Xcen, x);
        for (int32_t y = ab.y0; y <= ab.y1; ++y) {
            if (Distance2(dx, OffsetY(Ycen, y, AspectRatio)) > rad2) continue;
            const float pv = Image(x, y);
            StSum += pv;
            ++StPix;
            if (pv > StarMax) StarMax = pv;
        }
    }
    if (!std::isfinite(StSum)) return false;
    SkyAnnulus(Image, sb, Xcen, Ycen, AspectRatio, AnnInnRad, AnnOutRad, SkSum, SkPix);
    // StPix > 0 needs at least one pixel centre within DiaRad, and SkPix > 0 needs at least one
    // sky value kept after trimming.
    return std::isfinite(SkSum) && StPix > 0 && SkPix > 0;
}

// Pixels with r < DiaRad - 0.5 count whole. In the band up to DiaRad + 0.5 a pixel has weight
// DiaRad - r + 0.5: DiaRad = 3 and r = 3.2 give 0.3. StPix is the summed weight, and StarMax comes
// only from the whole pixels.
bool SoftAperture(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float DiaRad,
                  float AnnInnRad, float AnnOutRad, float& StSum, float& StPix, float& SkSum, float& SkPix,
                  float& StarMax) {
    Box ab, sb;
    if (!AperturesInPlane(Image, Xcen, Ycen, AspectRatio, DiaRad, AnnOutRad, ab, sb)) return false;
    const double lo = DiaRad - 0.5, hi = DiaRad + 0.5;
    const float lo2 = float(lo * lo), hi2 = float(hi * hi);
    StSum = 0;
    StPix = 0;
    StarMax = -1e32f;
    for (int32_t x = ab.x0; x <= ab.x1; ++x) {
        const float dx = OffsetX(Xcen, x);
        for (int32_t y = ab.y0; y <= ab.y1; ++y) {
            const float r2 = Distance2(dx, OffsetY(Ycen, y, AspectRatio));
            // Every pixel of the box is read, even at weight 0. Since 0 x NaN is NaN, a NaN
            // anywhere in the box makes StSum NaN, and the test below returns false.
            const float pv = Image(x, y);
            float w = 0;
            if (r2 < lo2) {
                w = 1;
                if (pv > StarMax) StarMax = pv;
            } else if (r2 <= hi2) {
                w = float(DiaRad - std::sqrt(double(r2)) + 0.5);
            }
            StSum += w * pv;
            StPix += w;
        }
    }
    if (!std::isfinite(StSum) || !std::isfinite(StPix)) return false;
    int32_t count = 0;
    // SkyAnnulus counts in an integer, which is then stored in the float SkPix.
    SkyAnnulus(Image, sb, Xcen, Ycen, AspectRatio, AnnInnRad, AnnOutRad, SkSum, count);
    SkPix = float(count);
    return std::isfinite(SkSum) && StPix > 0 && SkPix > 0;
}

}  // namespace Photometry
