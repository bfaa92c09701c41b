/*
 * Turns a single-channel colour mosaic into red, green and blue planes, by neighbour averages, by
 * a correction pass over those averages, by a rule for the cyan sites of a four-colour layout, or
 * by edge-directed interpolation, and scales red and blue samples in place. SiteOf classifies each
 * pixel by its parity against the red sample's cell position, and Around supplies the neighbour
 * sums shared by the averaging and correction passes. GradientCorrections adds to values already
 * in R, G and B, so it reads what a BiLinear pass left there. PreMultiply rewrites M itself, so
 * its effect reaches only interpolations run after it.
 */
#include "cameraraw/mosaicinterpolation.h"

#include <cmath>

#include "error/korerror.h"

namespace MosaicInterpolation {

namespace {

// The sums around (x, y) that the bilinear rules read.
struct Around {
    // Holds a reference, so M must outlive it; H1, V1 and D4 read one pixel away and H2, V2 two,
    // which the callers' loop bounds respect.
    const Plane& M;
    int x, y;
    double c() const { return M(x, y); }
    // Converting the first term to double makes the whole sum double rather than float.
    double H1() const { return double(M(x - 1, y)) + M(x + 1, y); }
    double V1() const { return double(M(x, y - 1)) + M(x, y + 1); }
    double N4() const { return H1() + V1(); }
    double D4() const {
        return double(M(x - 1, y - 1)) + M(x + 1, y - 1) + M(x - 1, y + 1) + M(x + 1, y + 1);
    }
    double H2() const { return double(M(x - 2, y)) + M(x + 2, y); }
    double V2() const { return double(M(x, y - 2)) + M(x, y + 2); }
};

// A correction's bracket over 8, rounded to single precision, times its gain,
// added to the first pass's value and stored in single precision.
void addCorrection(float& value, double gain, double bracket) {
    // Example: c = 100, H2 = 180, V2 = 200 gives a green bracket of 400 - 380 = 20, over 8 is 2.5,
    // times gain 0.5 adds 1.25 to G.
    value = float(double(value) + gain * double(float(bracket / 8)));
}

}  // namespace

void BiLinear(const Plane& M, RedSite red, Plane& R, Plane& G, Plane& B) {
    const int Xmax = M.ubound(1), Ymax = M.ubound(2);
    // Starting at 1 and stopping at Xmax - 1 keeps every one-pixel neighbour inside the plane; the
    // outer ring is not written.
    for (int y = 1; y <= Ymax - 1; ++y)
        for (int x = 1; x <= Xmax - 1; ++x) {
            const Around a{M, x, y};
            // Example with red at (0, 0): pixel (1, 0) is in a red row but not a red column, so it
            // is GreenInRedRow; red comes from left and right, blue from above and below.
            switch (SiteOf(red, x, y)) {
                case Site::Red:
                    R(x, y) = M(x, y);
                    G(x, y) = float(a.N4() / 4);
                    B(x, y) = float(a.D4() / 4);
                    break;
                case Site::Blue:
                    R(x, y) = float(a.D4() / 4);
                    G(x, y) = float(a.N4() / 4);
                    B(x, y) = M(x, y);
                    break;
                case Site::GreenInRedRow:
                    R(x, y) = float(a.H1() / 2);
                    G(x, y) = M(x, y);
                    B(x, y) = float(a.V1() / 2);
                    break;
                case Site::GreenInBlueRow:
                    R(x, y) = float(a.V1() / 2);
                    G(x, y) = M(x, y);
                    B(x, y) = float(a.H1() / 2);
                    break;
            }
        }
}

void GradientCorrections(const Plane& M, RedSite red, Plane& R, Plane& G, Plane& B) {
    const int Xmax = M.ubound(1), Ymax = M.ubound(2);
    // The two-pixel margin is needed because H2 and V2 read x ± 2 and y ± 2.
    for (int y = 2; y <= Ymax - 2; ++y)
        for (int x = 2; x <= Xmax - 2; ++x) {
            const Around a{M, x, y};
            const double c = a.c(), H2 = a.H2(), V2 = a.V2();
            const Site site = SiteOf(red, x, y);
            if (site == Site::Red || site == Site::Blue) {
                // At a red or blue site, green gets half of 4c - H2 - V2 over 8, and the opposite
                // colour three quarters of 6c - 1.5(H2 + V2) over 8.
                addCorrection(G(x, y), 0.5, 4 * c - H2 - V2);
                addCorrection(site == Site::Red ? B(x, y) : R(x, y), 0.75, 6 * c - 1.5 * (H2 + V2));
                continue;
            }
            // K by where the colour's two nearest samples lie.
            const double D4 = a.D4();
            // In a red row the red samples flank the green pixel left and right, so red takes the
            // leftRight bracket and blue the aboveBelow one; a blue row swaps them.
            const double leftRight = 5 * c - D4 - H2 + 0.5 * V2;
            const double aboveBelow = 5 * c - D4 - V2 + 0.5 * H2;
            const bool redRow = site == Site::GreenInRedRow;
            addCorrection(R(x, y), 0.625, redRow ? leftRight : aboveBelow);
            addCorrection(B(x, y), 0.625, redRow ? aboveBelow : leftRight);
        }
}

void CYGMBiLinear(const Plane& M, Plane& R, Plane& G, Plane& B) {
    const int Xmax = M.ubound(1), Ymax = M.ubound(2);
    // Stepping by 2 from 2 visits only pixels with both coordinates even; all other pixels keep
    // their values.
    for (int y = 2; y <= Ymax - 1; y += 2)
        for (int x = 2; x <= Xmax - 1; x += 2) {
            const Around a{M, x, y};
            const float Ye = float(a.H1() / 2);
            const float Gn = float(a.V1() / 2);
            // Example: horizontal neighbours 120 and 140 give Ye 130, vertical ones give Gn 80, so
            // R = 2(130 - 80) = 100; with c = 90, B = 2(90 - 80) = 20.
            R(x, y) = float(2 * (double(Ye) - Gn));
            G(x, y) = Gn;
            B(x, y) = float(2 * (a.c() - Gn));
        }
}

void PreMultiply(Plane& M, RedSite red, float Red, float Blu) {
    // Exact float comparison: only factors of exactly 1 skip the loop, and then nothing is checked
    // or changed.
    if (Red == 1.0f && Blu == 1.0f) return;
    const int Xmax = M.ubound(1), Ymax = M.ubound(2);
    // Red and blue sites share the columns of their own row's parity shift.
    const int shift = (red.x + red.y) % 2;
    for (int y = 0; y <= Ymax; ++y)
        for (int x = (y + shift) % 2; x <= Xmax; x += 2) {
            float& m = M(x, y);
            const float product = m * (y % 2 == red.y ? Red : Blu);
            // Only a finite sample turned infinite or NaN raises; a sample that is already
            // infinite or NaN is multiplied and stored without error.
            if (std::isfinite(m) && !std::isfinite(product)) throw KorError::standard(6, "clsMosaicDemosaic");
            m = product;
        }
}

namespace {

// Green at a red or blue site: along the direction of the smaller gradient,
// balanced when they are equal.
float greenAt(const Plane& M, int x, int y) {
    const double c = M(x, y);
    const double up = M(x, y - 2), down = M(x, y + 2), left = M(x - 2, y), right = M(x + 2, y);
    const double n = M(x, y - 1), s = M(x, y + 1), w = M(x - 1, y), e = M(x + 1, y);
    // Each gradient is a same-colour second difference plus the difference of the two green
    // neighbours, rounded to float before the comparison. Example: c = 100, up = down = 100, n =
    // 50, s = 70 gives dV = 20; left = 60, right = 140, w = e = 60 gives dH = 0, so the horizontal
    // rule returns 0 + 60 = 60.
    const float dV = float(std::fabs(2 * c - up - down) + std::fabs(n - s));
    const float dH = float(std::fabs(2 * c - left - right) + std::fabs(w - e));
    if (dV < dH) return float((2 * c - up - down) / 2 + (n + s) / 2);
    if (dV > dH) return float((2 * c - left - right) / 2 + (w + e) / 2);
    return float((4 * c - left - right - up - down) / 8 + (w + e + n + s) / 4);
}

// A colour difference against green along one line through (x, y):
// (2G(x, y) - G(a) - G(b)) / 2 + (M(a) + M(b)) / 2.
float alongLine(const Plane& M, const Plane& G, int x, int y, int ax, int ay, int bx, int by) {
    return float((2 * double(G(x, y)) - G(ax, ay) - G(bx, by)) / 2 + (double(M(ax, ay)) + M(bx, by)) / 2);
}

// The missing colour at a red or blue site from the diagonal of the smaller
// gradient, both diagonals when they are equal.
float diagonalAt(const Plane& M, const Plane& G, int x, int y) {
    const double g = G(x, y);
    const double gUL = G(x - 1, y - 1), gUR = G(x + 1, y - 1), gLL = G(x - 1, y + 1), gLR = G(x + 1, y + 1);
    const double mUL = M(x - 1, y - 1), mUR = M(x + 1, y - 1), mLL = M(x - 1, y + 1), mLR = M(x + 1, y + 1);
    // d1 runs along upper-left to lower-right and d2 along upper-right to lower-left; the line
    // with the smaller gradient is interpolated.
    const float d1 = float(std::fabs(2 * g - gUL - gLR) + std::fabs(mUL - mLR));
    const float d2 = float(std::fabs(2 * g - gUR - gLL) + std::fabs(mUR - mLL));
    if (d1 > d2) return alongLine(M, G, x, y, x + 1, y - 1, x - 1, y + 1);
    if (d1 < d2) return alongLine(M, G, x, y, x - 1, y - 1, x + 1, y + 1);
    return float((4 * g - gUL - gUR - gLL - gLR) / 4 + (mUL + mUR + mLL + mLR) / 4);
}

}  // namespace

void AdaptiveColorPlane(const Plane& M, RedSite red, Plane& R, Plane& G, Plane& B) {
    const int Xmax = M.ubound(1), Ymax = M.ubound(2);
    // Green is finished over its whole region first because the colour-difference pass reads G at
    // the neighbours of each pixel.
    for (int y = 2; y <= Ymax - 2; ++y)
        for (int x = 2; x <= Xmax - 2; ++x) {
            const Site site = SiteOf(red, x, y);
            G(x, y) = site == Site::Red || site == Site::Blue ? greenAt(M, x, y) : M(x, y);
        }
    // One pixel wider than green's region: the ring reads the zeros G holds there.
    for (int y = 1; y <= Ymax - 1; ++y)
        for (int x = 1; x <= Xmax - 1; ++x) switch (SiteOf(red, x, y)) {
                // At a green site G(x, y) is the sample itself, and each colour is taken along the
                // line on which its two samples lie.
                case Site::GreenInRedRow:
                    R(x, y) = alongLine(M, G, x, y, x - 1, y, x + 1, y);
                    B(x, y) = alongLine(M, G, x, y, x, y - 1, x, y + 1);
                    break;
                case Site::GreenInBlueRow:
                    R(x, y) = alongLine(M, G, x, y, x, y - 1, x, y + 1);
                    B(x, y) = alongLine(M, G, x, y, x - 1, y, x + 1, y);
                    break;
                // At a red site only blue is computed here; green came from the first loop.
                case Site::Red:
                    R(x, y) = M(x, y);
                    B(x, y) = diagonalAt(M, G, x, y);
                    break;
                case Site::Blue:
                    B(x, y) = M(x, y);
                    R(x, y) = diagonalAt(M, G, x, y);
                    break;
            }
}

}  // namespace MosaicInterpolation
