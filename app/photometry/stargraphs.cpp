/*
 * Draws the two star-analysis plots onto a PlotBox from the arrays Analyse fills. The first is a
 * radial profile with sky, peak and radius marks. The second is a curve of growth framed around
 * the magnitude at the chosen aperture. Both clear the box first and read their arrays from index
 * 1, leaving element 0 unused.
 */
#include "photometry/stargraphs.h"

#include <algorithm>
#include <cmath>

#include "photometry/staranalysis.h"
#include "base/plotbox.h"

namespace StarGraphs {

namespace {
constexpr int32_t kCurveGrid = PlotBox::RGB(64, 108, 0);
constexpr int32_t kProfileGrid = PlotBox::RGB(32, 128, 0);
constexpr int32_t kMark = PlotBox::RGB(40, 144, 0);
constexpr int32_t kErrorBar = PlotBox::RGB(255, 0, 0);
constexpr int32_t kPoint = PlotBox::RGB(255, 255, 0);

// The top index of a 1-based array, or 0 for an empty one; with element 0 unused, it is also the
// point count.
int32_t last(const VBArray<float>& a) { return a.empty() ? 0 : a.ubound(); }
}  // namespace

void Profile(PlotBox& p, float Aper, float inner, float outer, float SkyPV, float MaxPV, const VBArray<float>& R,
             const VBArray<float>& P) {
    const int32_t m = last(R);
    const double d = std::fabs(double(MaxPV) - SkyPV);
    double low = SkyPV;
    // The plot reaches below the sky level when a profile pixel lies under it.
    for (int32_t k = 1; k <= m; ++k) low = std::min(low, double(P(k)));
    // The margins are 5% of the sky-to-peak span above the peak, 10% below the lowest value, and
    // half a pixel past outer. E.g. sky 100, peak 1100, lowest 90: top 1150, bottom -10.
    const double top = MaxPV + 0.05 * d, bottom = low - 0.1 * d, right = double(outer) + 0.5;
    p.Cls();
    p.Scale(-0.1, top, right, bottom);
    p.DrawWidth = 1;
    for (double level : {double(SkyPV), double(MaxPV), (double(SkyPV) + MaxPV) / 2})
        p.Line(-0.1, level, right, level, kProfileGrid);
    // One vertical grid line per whole pixel from 0 to outer.
    for (int x = 0; x <= outer; ++x) p.Line(x, bottom, x, top, kProfileGrid);
    p.DrawWidth = 3;
    p.Line(Aper, bottom, Aper, top, kMark);
    p.Line(inner, bottom, inner, top, kProfileGrid);
    p.Line(outer, bottom, outer, top, kProfileGrid);
    for (int32_t k = 1; k <= m; ++k) p.PSet(R(k), P(k), kPoint);
}

void CurveOfGrowth(PlotBox& p, const VBArray<float>& R, const VBArray<float>& m, const VBArray<float>& S, float A,
                   int32_t first) {
    p.Cls();
    const int32_t n = last(R);
    if (n < 1) return;
    // The curve is framed around the magnitude at the chosen aperture's curve point.
    const double Mref = m(StarAnalysis::ReferencePoint(A, n));
    const double Rmax = R(n);
    const double lo = Mref - 0.4, hi = Mref + 0.6;
    // The scale extends 0.02 beyond the drawn band on each side, so the outermost grid lines stay
    // inside it.
    p.Scale(0, Mref - 0.42, Rmax + 0.5, Mref + 0.62);
    p.DrawWidth = 1;
    p.Line(0.5, lo, 0.5, hi, kCurveGrid);
    for (int32_t i = 1; i <= n; ++i) p.Line(R(i), lo, R(i), hi, kCurveGrid);
    // Eleven horizontal lines, 0.1 magnitude apart, span the band from lo to hi.
    for (int c = 0; c <= 10; ++c) p.Line(0, lo + 0.1 * c, Rmax + 0.5, lo + 0.1 * c, kCurveGrid);
    p.DrawWidth = 2;
    p.Line(0, Mref, Rmax + 0.5, Mref, kMark);
    p.DrawWidth = 3;
    p.Line(A, lo, A, hi, kMark);
    p.Line(Rmax, lo, Rmax, hi, kMark);
    // Points before first get only their vertical grid line; from first on, each gets a one-sigma
    // error bar and a point.
    for (int32_t i = first; i <= n; ++i) {
        p.DrawWidth = 1;
        p.Line(R(i), double(m(i)) - S(i), R(i), double(m(i)) + S(i), kErrorBar);
        p.DrawWidth = 3;
        p.PSet(R(i), m(i), kPoint);
    }
}

}  // namespace StarGraphs
