/*
 * Measures a star's curve of growth and radial profile on a document, and maps an aperture radius
 * to a point on that curve. Analyse re-centres on the star, then steps the aperture out from 1
 * pixel in half pixels. Each radius whose photometry and noise model both succeed is kept in
 * growing 1-based arrays. It then measures the chosen aperture and, only if that succeeds, the
 * radial profile.
 */
#include "photometry/staranalysis.h"

#include <algorithm>
#include <cmath>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/photometry.h"

namespace StarAnalysis {

namespace {

// Grows the array to 0..n keeping its contents.
void Extend(VBArray<float>& a, int32_t n) {
    // The old array is one element shorter, so its contents fit; the new last element keeps its
    // default value.
    VBArray<float> b(0, n);
    std::copy(a.vec().begin(), a.vec().end(), b.vec().begin());
    a = std::move(b);
}

}  // namespace

Analysis Analyse(mdiDoc& d, float& X, float& Y, float Apert, float inner, float outer, float Gain,
                 float ReadoutNoise, float DarkCurrent, float IntegrationTime, float Zconstant) {
    Analysis a;
    d.Photometry_Centroid(Apert, X, Y);
    int32_t n = 0;
    // The last radius may pass inner by up to a quarter pixel (9.3 ends at 9.5).
    const double last = double(inner) + 0.25;
    // The radii step by 0.5, which float holds exactly, so no drift builds up. E.g. inner 9.0
    // gives radii 1.0 to 9.0, 17 of them.
    for (float r = 1.0f; r <= last; r += 0.5f) {
        float st = 0, sk = 0, mx = 0, electrons = 0, noise = 0;
        int32_t stPix = 0, skPix = 0;
        if (!d.Photometry_StarBrightness(X, Y, r, inner, outer, st, stPix, sk, skPix, mx)) continue;
        const float mag = Photometry::StarMagnitude(st, sk, stPix, skPix, IntegrationTime, Zconstant);
        float sigma = 0;
        try {
            sigma = Photometry::StarMagnitudeSigma(st, sk, stPix, skPix, Gain, DarkCurrent, ReadoutNoise, electrons,
                                                   noise);
        } catch (const KorError&) {
            continue;  // a radius whose noise model fails is left out like a failed one
        }
        ++n;
        // All three arrays grow together, so index n addresses the same radius in each.
        for (VBArray<float>* v : {&a.R, &a.M, &a.S}) Extend(*v, n);
        a.R(n) = r;
        a.M(n) = mag;
        a.S(n) = sigma;
    }
    a.ok = d.Photometry_StarBrightness(X, Y, Apert, inner, outer, a.StSum, a.StPix, a.SkSum, a.SkPix, a.StarMax);
    // Magnitude is set even when the aperture call failed, from whatever sums that call left.
    a.Magnitude = Photometry::StarMagnitude(a.StSum, a.SkSum, a.StPix, a.SkPix, IntegrationTime, Zconstant);
    if (!a.ok) return a;
    a.Sky = a.SkSum / float(a.SkPix);
    d.Photometry_StarProfile(X, Y, outer, a.ProfileRad, a.ProfilePV);
    return a;
}

// This assumes no radius was left out, so point k lies at radius (k + 1) / 2. E.g. A 6.0 gives 11,
// and A 2.25 gives 3.5, which rounds to 4. When n is 0 the result is still 1.
int32_t ReferencePoint(float A, int32_t n) {
    const double k = std::nearbyint(2.0 * double(A) - 1.0);
    return int32_t(std::clamp(k, 1.0, double(std::max(n, 1))));
}

}  // namespace StarAnalysis
