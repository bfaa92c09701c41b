/*
 * Implements the gradient tool's four background corrections and its preview arithmetic. Each
 * model checks the plane's shape with requirePlane, then derives per-pixel terms from the
 * parameters and hands a gain function to addSurface. addSurface fills a fresh plane over the
 * cores through forRows and swaps it in only when no sum overflowed. The hot spot precomputes its
 * gains and their mean so that its surface averages to zero, and the rubber sheet weights twelve
 * border points by distance share. PreviewLayout and PreviewPixelValue serve the window's preview
 * and its pointer readout.
 */
#include "pixeltools/gradientmodels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "error/korerror.h"
#include "base/overcores.h"

namespace PixelTools {

namespace {

constexpr int kDivisionByZero = 11, kOverflow = 6;

// Runs f(y) for every row, rows spread over the cores; each row is computed
// alone, so the result is that of one pass.
template <typename F>
void forRows(const VBArray<float>& a, F f) {
    // Dimension 1 is x and dimension 2 is y. The callers' pointer arithmetic (data + y * w) relies
    // on the plane being stored one row after another.
    const size_t w = a.count(1), h = a.count(2);
    Parallel::OverCores(
        h, [&](size_t b, size_t e) {
            for (size_t y = b; y < e; ++y) f(int32_t(y));
        },
        std::max<size_t>(1, 65536 / std::max<size_t>(1, w)));
}

// Writes gain(x, y) added to each pixel into a new plane and puts it in place
// only when no sum left the float range, so an overflow changes nothing.
template <typename Gain>
void addSurface(VBArray<float>& a, Gain gain) {
    VBArray<float> out(0, a.ubound(1), 0, a.ubound(2));
    std::atomic<bool> overflow{false};
    const int32_t w = int32_t(a.count(1));
    forRows(a, [&](int32_t y) {
        const float* src = a.data() + size_t(y) * size_t(w);
        float* dst = out.data() + size_t(y) * size_t(w);
        bool bad = false;
        for (int32_t x = 0; x < w; ++x) {
            const float v = gain(x, y, src[x]);
            // Only a non-finite result from a finite input counts as overflow, so NaN or infinite
            // pixels already in the image pass through without raising.
            bad |= !std::isfinite(v) && std::isfinite(src[x]);
            dst[x] = v;
        }
        // Each row keeps its own flag and touches the shared atomic at most once.
        if (bad) overflow = true;
    });
    if (overflow) throw KorError::standard(kOverflow);
    // The plane is replaced only here, after every row has been written and checked.
    a = std::move(out);
}

void requirePlane(const VBArray<float>& a) {
    // Only a two-dimensional array based at 0 in both dimensions is accepted; anything else raises
    // KorError 5 before any work is done.
    if (a.dims() != 2 || a.lbound(1) != 0 || a.lbound(2) != 0) throw KorError::standard(5);
}

// Rounds to the nearest value in the current rounding mode, so 0.3333 * 99 = 32.9967 gives 33.
float nearestTimes(double factor, int32_t v) { return float(std::nearbyint(factor * double(v))); }

}  // namespace

void CorrectPlaneGradient(VBArray<float>& ImageArray, const GradientParameters& p) {
    requirePlane(ImageArray);
    const float T = p.Plane[0], R = p.Plane[1], B = p.Plane[2], L = p.Plane[3];
    const int32_t Ymax = ImageArray.ubound(2);
    // The plane rises by R - L across the width and by T - B over the height. Since y enters as
    // Ymax - y, row 0 carries the full T - B term and row Ymax carries none.
    const float sx = (R - L) / float(ImageArray.count(1));
    const float sy = (T - B) / float(ImageArray.count(2));
    // m is subtracted from every pixel. With R - L = 10, T - B = 0 and a 100-wide plane, sx is 0.1
    // and m is 5, so column 0 drops by 5 and column 99 rises by 4.9.
    const float m = ((R - L) + (T - B)) / 2.0f;
    addSurface(ImageArray, [=](int32_t x, int32_t y, float v) {
        return v + ((float(x) * sx + float(Ymax - y) * sy) - m);
    });
}

void CorrectHotSpot(VBArray<float>& ImageArray, float, const GradientParameters& p) {
    requirePlane(ImageArray);
    const int32_t Xmax = ImageArray.ubound(1), Ymax = ImageArray.ubound(2);
    // The centre and sigma are percentages of the maxima: with Xmax 999, CenterSam 50 and Radius
    // 33, xc is 499.5 and s is 329.67.
    const float xc = float(Xmax) * p.CenterSam / 100.0f;
    const float yc = float(Ymax) * p.CenterLin / 100.0f;
    const float s = float(Xmax) * p.Radius / 100.0f;
    const float A = p.HotSpot, a = p.AspectRatio;
    // This check runs before any pixel is touched, so a zero radius or aspect ratio leaves the
    // plane as it was.
    if (s == 0 || a == 0) throw KorError::standard(kDivisionByZero);
    const auto g = [=](int32_t x, int32_t y) {
        const float dx = xc - float(x);
        // The y distance is divided by the aspect ratio, so an aspect ratio of 2 halves it and the
        // spot reaches twice as many rows.
        const float dy = (yc - float(y)) / a;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float t = r / s;
        return float(double(A) * std::exp(-0.5 * double(t) * double(t)));
    };
    // Each pixel's g is kept for the second pass. The sum runs per row, then
    // over the rows in order: the same double however the rows are spread.
    const int32_t w = Xmax + 1, h = Ymax + 1;
    VBArray<float> gains(0, Xmax, 0, Ymax);
    std::vector<double> rowSums(size_t(h), 0.0);
    forRows(ImageArray, [&](int32_t y) {
        float* row = gains.data() + size_t(y) * size_t(w);
        double sum = 0;
        for (int32_t x = 0; x < w; ++x) {
            row[x] = g(x, y);
            sum += row[x];
        }
        rowSums[size_t(y)] = sum;
    });
    double total = 0;
    for (double r : rowSums) total += r;
    // M is the mean gain over the whole plane. Subtracting it makes the correction average to
    // zero, so the spot reshapes the background without raising its overall level.
    const float M = float(total / (double(w) * double(h)));
    const float* G = gains.data();
    // The gains array lives until this call returns, so the captured pointer stays valid for the
    // whole of addSurface.
    addSurface(ImageArray, [=](int32_t x, int32_t y, float v) { return v + (G[size_t(y) * size_t(w) + size_t(x)] - M); });
}

BorderThirds RubberSheetThirds(int32_t Xmax, int32_t Ymax) {
    // For Xmax 100 this gives nearest(0.3333 * 99) = 33 and nearest(0.6667 * 99) = 66.
    return {int32_t(nearestTimes(0.3333, Xmax - 1)), int32_t(nearestTimes(0.6667, Xmax - 1)),
            int32_t(nearestTimes(0.3333, Ymax - 1)), int32_t(nearestTimes(0.6667, Ymax - 1))};
}

void CorrectRubberSheet(VBArray<float>& ImageArray, float, const GradientParameters& p) {
    requirePlane(ImageArray);
    const int32_t Xmax = ImageArray.ubound(1), Ymax = ImageArray.ubound(2);
    if (Xmax == 0 && Ymax == 0) throw KorError::standard(kDivisionByZero);  // every point at (0, 0)
    const BorderThirds b = RubberSheetThirds(Xmax, Ymax);
    const float X = float(Xmax), Y = float(Ymax);
    // The twelve points go clockwise from the top-left corner: along y 0 at x 0, x1, x2 and X,
    // down the right side, back along y Y, then up the left side. Point i takes the weight 12 *
    // Rubber[i].
    const std::array<float, 12> px = {0, float(b.x1), float(b.x2), X, X, X, X, float(b.x2), float(b.x1), 0, 0, 0};
    const std::array<float, 12> py = {0, 0, 0, 0, float(b.y1), float(b.y2), Y, Y, Y, Y, float(b.y2), float(b.y1)};
    std::array<float, 12> w{};
    for (size_t i = 0; i < 12; ++i) w[i] = 12.0f * p.Rubber[i];
    // The shares d_i / S of each point at (qx, qy), times its weight.
    const auto shares = [&](float qx, float qy, std::array<float, 12>& out) {
        std::array<float, 12> d{};
        float S = 0;
        for (size_t i = 0; i < 12; ++i) {
            const float dx = px[i] - qx, dy = py[i] - qy;
            d[i] = std::sqrt(dx * dx + dy * dy);
            S += d[i];
        }
        // A point's share grows with its distance from (qx, qy), and the shares before weighting
        // sum to 1.
        for (size_t i = 0; i < 12; ++i) out[i] = (d[i] / S) * w[i];
    };
    std::array<float, 12> centre{};
    shares(float(Xmax) / 2.0f, float(Ymax) / 2.0f, centre);
    double Z = 0;
    // Z is the weighted blend at the plane's centre, summed in double. Each pixel becomes v -
    // blend + Z, so a pixel at the centre keeps its value and every other pixel moves by how its
    // blend differs from the centre's.
    for (float c : centre) Z += c;
    addSurface(ImageArray, [&](int32_t x, int32_t y, float v) {
        std::array<float, 12> t{};
        shares(float(x), float(y), t);
        float blend = 0;
        for (float c : t) blend += c;
        return float(double(v - blend) + Z);
    });
}

void CorrectRadialPolynomial(VBArray<float>& ImageArray, float, const GradientParameters& p) {
    requirePlane(ImageArray);
    const int32_t Xmax = ImageArray.ubound(1), Ymax = ImageArray.ubound(2);
    // Both half-extents are divisors below, so a single row or a single column is refused before
    // anything is written.
    if (Xmax == 0 || Ymax == 0) throw KorError::standard(kDivisionByZero);
    const float hx = float(Xmax) / 2.0f, hy = float(Ymax) / 2.0f;
    // Each column's x polynomial and each row's six y terms, in the order
    // the pixel's sum takes them.
    std::vector<float> columnPart(size_t(Xmax) + 1);
    for (int32_t x = 0; x <= Xmax; ++x) {
        // Before the shift, u runs from -1 at column 0 to +1 at Xmax. With Xmax 200, column 150
        // gives u = 0.5 - X0.
        const float u = (float(x) - hx) / hx - p.X0;
        const float u2 = u * u, u3 = u * u2, u4 = u2 * u2, u5 = u * u4, u6 = u3 * u3;
        columnPart[size_t(x)] = p.X[1] * u2 + p.X[0] * u + p.X[2] * u3 + p.X[3] * u4 + p.X[4] * u5 + p.X[5] * u6;
    }
    std::vector<std::array<float, 6>> rowTerms(size_t(Ymax) + 1);
    for (int32_t y = 0; y <= Ymax; ++y) {
        // v is normalised the same way, but Y0 is added where X0 is subtracted.
        const float v = (float(y) - hy) / hy + p.Y0;
        const float v2 = v * v, v3 = v * v2, v4 = v2 * v2, v5 = v * v4, v6 = v3 * v3;
        rowTerms[size_t(y)] = {p.Y[0] * v, p.Y[1] * v2, p.Y[2] * v3, p.Y[3] * v4, p.Y[4] * v5, p.Y[5] * v6};
    }
    addSurface(ImageArray, [&](int32_t x, int32_t y, float value) {
        float gain = columnPart[size_t(x)];
        // A pixel's gain is its column's x part plus the six y terms of its row, and each row's
        // terms are reused for all of its pixels.
        for (float t : rowTerms[size_t(y)]) gain += t;
        return value + gain;
    });
}

PreviewGeometry PreviewLayout(int32_t W, int32_t H, float FrameWidth, float FrameHeight, float TwipsPerPixelX,
                              float TwipsPerPixelY) {
    // The usable area is the frame less 120 twips in each direction, converted to screen pixels.
    const double aw = (double(FrameWidth) - 120) / TwipsPerPixelX;
    const double ah = (double(FrameHeight) - 120) / TwipsPerPixelY;
    const double fx = W / aw, fy = H / ah;
    // The larger ratio makes the image fit both ways. A 3000 x 2000 image in a 600 x 300 pixel
    // area gives fx 5 and fy 6.67, so f is 6.67 and the preview is 450 x 300.
    const double f = fx > fy ? fx : fy;
    PreviewGeometry g{};
    g.Width = std::max<int32_t>(1, int32_t(std::nearbyint(W / f)));
    g.Height = std::max<int32_t>(1, int32_t(std::nearbyint(H / f)));
    g.PictureWidth = int32_t(std::nearbyint(double(g.Width) * TwipsPerPixelX));
    g.PictureHeight = int32_t(std::nearbyint(double(g.Height) * TwipsPerPixelY));
    // The picture is centred in the frame using integer halves of both sizes.
    g.Left = int32_t(std::nearbyint(FrameWidth)) / 2 - g.PictureWidth / 2;
    g.Top = int32_t(std::nearbyint(FrameHeight)) / 2 - g.PictureHeight / 2;
    return g;
}

float PreviewPixelValue(const VBArray<float>& Preview, float X, float Y) {
    // Before any preview is built the array has no dimensions, and the readout is 0.
    if (Preview.dims() != 2) return 0;
    const int32_t x = int32_t(std::nearbyint(X)), y = int32_t(std::nearbyint(Y));
    const int32_t Xp = Preview.ubound(1), Yp = Preview.ubound(2);
    // The 5 x 5 window reaches two pixels out, so only x in 2 .. Xp - 2 and y in 2 .. Yp - 2 keep
    // it inside the array.
    if (x >= Xp - 1 || x <= 1 || y <= 1 || y >= Yp - 1) return 0;
    // The mean of the middle half (6 .. 18 of 25) of the finite values: a
    // blank (NaN) or infinite pixel takes no place in the order, which the
    // sort cannot give a NaN.
    std::array<float, 25> v{};
    size_t k = 0;
    for (int32_t i = x - 2; i <= x + 2; ++i)
        for (int32_t j = y - 2; j <= y + 2; ++j)
            if (const float p = Preview(i, j); std::isfinite(p)) v[k++] = p;
    if (k == 0) return std::numeric_limits<float>::quiet_NaN();
    std::sort(v.begin(), v.begin() + ptrdiff_t(k));
    // With k finite values, q = k / 4 and the mean takes 2q + 1 of them starting at index q. For k
    // 10, q is 2 and indices 2 .. 6 are averaged; with fewer than 4 finite values only the
    // smallest is returned.
    const size_t q = k / 4;
    double sum = 0;
    for (size_t i = q; i <= 3 * q; ++i) sum += v[i];
    return float(sum / double(2 * q + 1));
}

}  // namespace PixelTools
