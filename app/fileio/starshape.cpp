// Star shape: Gaussian widths in four directions or of the whole star, and
// the radial profile.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "error/korerror.h"
#include "photometry.h"
#include "base/mathops.h"
#include "starbox.h"

namespace Photometry {

using namespace detail;

namespace {

// The samples of one region: distance and normalised value.
struct Region {
    std::vector<float> r, v;
};

// Sum of (v - G(r, s))^2, each square in 64 bits, added in a 32-bit float in
// sample order.
float Cost(const Region& g, float s) {
    float c = 0;
    for (size_t i = 0; i < g.r.size(); ++i) {
        const double d = g.v[i] - Math::GaussianWeight(g.r[i], s);
        c = float(double(c) + d * d);
    }
    return c;
}

// The width with the lowest cost over s = lo, lo + step, ... while s <= hi;
// the first of equal costs wins. False when a cost overflows.
bool Search(const Region& g, float lo, float hi, float step, float& best) {
    float bestCost = 1e32f;
    best = 0;
    for (float s = lo; s <= hi; s += step) {
        const float c = Cost(g, s);
        if (!std::isfinite(c)) return false;
        if (c < bestCost) {
            bestCost = c;
            best = s;
        }
    }
    return true;
}

// Gaussian width of a region: ordered by distance (the exchange order below
// fixes where equal distances land, and so the rounding of the cost), then a
// search in steps of 0.1 up to Aper and one of 0.01 around its best.
bool FitWidth(Region& g, float Aper, float& width) {
    const size_t n = g.r.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i; j < n; ++j)
            if (g.r[i] > g.r[j]) {
                std::swap(g.r[i], g.r[j]);
                std::swap(g.v[i], g.v[j]);
            }
    float coarse = 0;
    if (!Search(g, 0.1f, Aper, 0.1f, coarse)) return false;
    return Search(g, float(coarse - 0.1), float(coarse + 0.1), 0.01f, width);
}

int Sign(float v) { return (v > 0) - (v < 0); }

}  // namespace

bool Roundness(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float Aper, float& SigX,
               float& SigY, float& SigSS, float& SigOS) {
    Box b;
    if (!(Aper >= 0.1f) || AspectRatio == 0 || !BoxInPlane(Image, Xcen, Ycen, AspectRatio, Aper, b)) return false;
    const float rad2 = Aper * Aper;
    float peak = 0, low = 1e32f;
    for (int32_t x = b.x0; x <= b.x1; ++x) {
        const float dx = OffsetX(Xcen, x);
        for (int32_t y = b.y0; y <= b.y1; ++y) {
            if (Distance2(dx, OffsetY(Ycen, y, AspectRatio)) > rad2) continue;
            const float pv = Image(x, y);
            if (pv > peak) peak = pv;
            if (pv < low) low = pv;
        }
    }
    // Regions x, y, same-sign diagonal, opposite-sign diagonal.
    auto member = [](int region, float dx, float dy) {
        switch (region) {
        case 0: return std::abs(dy) < std::abs(dx);
        case 1: return std::abs(dx) < std::abs(dy);
        case 2: return Sign(dx) == Sign(dy);
        default: return Sign(dx) == -Sign(dy);
        }
    };
    float* widths[4] = {&SigX, &SigY, &SigSS, &SigOS};
    for (int region = 0; region < 4; ++region) {
        Region g;
        for (int32_t x = b.x0; x <= b.x1; ++x) {
            const float dx = OffsetX(Xcen, x);
            for (int32_t y = b.y0; y <= b.y1; ++y) {
                const float dy = OffsetY(Ycen, y, AspectRatio);
                const float r2 = Distance2(dx, dy);
                if (r2 > rad2 || !member(region, dx, dy)) continue;
                if (peak == 0) return false;
                g.r.push_back(float(std::sqrt(double(r2))));
                g.v.push_back((Image(x, y) - low) / peak);
            }
        }
        float width = 0;
        if (!FitWidth(g, Aper, width)) return false;
        *widths[region] = width;
    }
    return true;
}

bool Sigma(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float Aper, float InnAnn,
           float OutAnn, float& sigma) {
    Box sb, ab;
    if (!(Aper >= 0.1f) || AspectRatio == 0 || !BoxInPlane(Image, Xcen, Ycen, AspectRatio, OutAnn, sb) ||
        !BoxInPlane(Image, Xcen, Ycen, AspectRatio, Aper, ab))
        return false;
    float skySum = 0;
    int32_t k = 0;
    SkyAnnulus(Image, sb, Xcen, Ycen, AspectRatio, InnAnn, OutAnn, skySum, k);
    if (k < 1) return false;
    const float sky = skySum / float(k);
    const float rad2 = Aper * Aper;
    float peak = 0;
    for (int32_t x = ab.x0; x <= ab.x1; ++x) {
        const float dx = OffsetX(Xcen, x);
        for (int32_t y = ab.y0; y <= ab.y1; ++y)
            if (Distance2(dx, OffsetY(Ycen, y, AspectRatio)) <= rad2 && Image(x, y) > peak) peak = Image(x, y);
    }
    const float amp = peak - sky;
    if (amp == 0 || !std::isfinite(amp)) return false;
    Region g;
    for (int32_t x = ab.x0; x <= ab.x1; ++x) {
        const float dx = OffsetX(Xcen, x);
        for (int32_t y = ab.y0; y <= ab.y1; ++y) {
            const float r2 = Distance2(dx, OffsetY(Ycen, y, AspectRatio));
            if (r2 > rad2) continue;
            g.r.push_back(float(std::sqrt(double(r2))));
            g.v.push_back((Image(x, y) - sky) / amp);
        }
    }
    float width = 0;
    if (!FitWidth(g, Aper, width)) return false;
    sigma = width;
    return true;
}

bool StarProfile(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float Rad,
                 VBArray<float>& ProfileRad, VBArray<float>& ProfilePV) {
    Box b;
    if (!BoxInPlane(Image, Xcen, Ycen, AspectRatio, Rad, b)) return false;
    if (AspectRatio == 0) throw KorError::standard(11, "StarProfile");
    const float rad2 = Rad * Rad;
    std::vector<float> dist, value;
    for (int32_t x = b.x0; x <= b.x1; ++x) {
        const float dx = OffsetX(Xcen, x);
        for (int32_t y = b.y0; y <= b.y1; ++y) {
            const float r2 = Distance2(dx, OffsetY(Ycen, y, AspectRatio));
            if (r2 > rad2) continue;
            dist.push_back(float(std::sqrt(double(r2))));
            value.push_back(Image(x, y));
        }
    }
    if (dist.empty()) return true;
    // Indices 0..n, the samples at 1..n; index 0 keeps what the caller had there.
    auto store = [](VBArray<float>& a, const std::vector<float>& samples) {
        const bool hasZero = a.dims() == 1 && a.lbound() <= 0 && a.ubound() >= 0;
        VBArray<float> grown(0, int32_t(samples.size()));
        if (hasZero) grown(0) = a(0);
        std::copy(samples.begin(), samples.end(), grown.data() + 1);
        a = std::move(grown);
    };
    store(ProfileRad, dist);
    store(ProfilePV, value);
    return true;
}

}  // namespace Photometry
