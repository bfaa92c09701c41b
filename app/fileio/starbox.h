// The geometry the plane operations of Photometry share: the scan box of a
// radius, a pixel's offsets from the centre and the trimmed sky annulus.
#pragma once
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace Photometry::detail {

// Columns x0..x1 and rows y0..y1 of the scan box of one radius.
struct Box {
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

// The box of radius R around (Xcen, Ycen): nearest(centre - R) - 2 ..
// nearest(centre + R) + 2, rows with R x AspectRatio, halves to even. False
// when the plane is not two-dimensional from 0, the box is not finite or it
// leaves the plane.
bool BoxInPlane(const VBArray<float>& image, float Xcen, float Ycen, float AspectRatio, float R, Box& box);

// A copy of one box of the plane with each column contiguous, so that scans
// in the x-outer, y-inner order read memory in sequence.
class Tile {
public:
    Tile(const VBArray<float>& image, const Box& box);
    float operator()(int32_t x, int32_t y) const { return v_[size_t(x - x0_) * h_ + size_t(y - y0_)]; }

private:
    int32_t x0_, y0_;
    size_t h_;
    std::vector<float> v_;
};

// Squared distance of pixel (x, y) from the centre, every step in 32 bits:
// dx = Xcen - x, dy = (Ycen - y) / AspectRatio, r2 = dy^2 + dx^2.
inline float OffsetX(float Xcen, int32_t x) { return Xcen - float(x); }
inline float OffsetY(float Ycen, int32_t y, float AspectRatio) { return (Ycen - float(y)) / AspectRatio; }
inline float Distance2(float dx, float dy) { return dy * dy + dx * dx; }

// The trimmed sky of a sample: sorted ascending (NaN last), q = nearest(0.2 n)
// values dropped at each end, the rest summed in ascending order in 32 bits.
// SkPix is the count kept.
void TrimmedSky(std::vector<float>& sample, float& SkSum, int32_t& SkPix);

// TrimmedSky of the annulus AnnInnRad < r <= AnnOutRad over box.
void SkyAnnulus(const VBArray<float>& image, const Box& box, float Xcen, float Ycen, float AspectRatio,
                float AnnInnRad, float AnnOutRad, float& SkSum, int32_t& SkPix);

}  // namespace Photometry::detail
