/*
 * Shapes a plane's histogram by cumulative matching. Pixels are binned over the input window into
 * 1,000,001 bins and counted cumulatively. A target density for the chosen shape is built,
 * accumulated and scaled to the same total. Each input bin then maps to the first output bin whose
 * cumulative target reaches its count, and the plane is rewritten through that bin-to-value table.
 */
#include "document/shapehistogram.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/planefaults.h"
#include "base/overcores.h"
#include "ui/ui.h"

namespace BrightnessOps {
namespace {

constexpr const char* kSource = "ShapeHistogram";
constexpr int32_t kLast = 1000000;  // bins 0..kLast
constexpr double kSteps = 1000000.0;

// The bin of a pixel, worked out in double precision so that values far
// outside the window and infinities land in the end bins; a NaN goes to bin 0.
inline int32_t binOf(float p, float inMin, float d) {
    // q is the position in the window scaled to 0..1,000,000: with InputMin 0 and d 100, a pixel
    // of 25 gives q 250,000.
    const double q = (double(p) - double(inMin)) * kSteps / double(d);
    // Zero, negatives and NaN all fail q > 0 and go to bin 0.
    if (!(q > 0)) return 0;
    if (q >= kSteps) return kLast;
    return int32_t(std::nearbyint(q));
}

// Running histogram of the plane: counts[i] = pixels in bins 0..i. Pieces of
// the plane count into their own arrays, added together after.
std::vector<int32_t> runningCounts(const VBArray<float>& image, float inMin, float d) {
    const float* p = image.data();
    const size_t n = image.size();
    // Planes under 1,048,576 pixels are counted in one piece; larger ones in at most 8 pieces, one
    // per core.
    const size_t pieces = n < (size_t(1) << 20) ? 1 : std::min<size_t>(Parallel::CoreCount(), 8);
    std::vector<std::vector<int32_t>> part(pieces);
    Parallel::ForPieces(n, pieces, [&](size_t k, size_t b, size_t e) {
        std::vector<int32_t>& c = part[k];
        // Each piece fills its own zeroed array, so no counter is shared between threads.
        c.assign(kLast + 1, 0);
        for (size_t i = b; i < e; ++i) ++c[size_t(binOf(p[i], inMin, d))];
    });
    std::vector<int32_t> counts = std::move(part[0]);
    for (size_t k = 1; k < part.size(); ++k)
        for (int32_t i = 0; i <= kLast; ++i) counts[size_t(i)] += part[k][size_t(i)];
    // Prefix sum: counts[kLast] then holds the pixel total N.
    for (int32_t i = 1; i <= kLast; ++i) counts[size_t(i)] += counts[size_t(i - 1)];
    return counts;
}

// Tangent: the logarithm of the density, linear between these knots.
struct Knot {
    int32_t bin;
    double L;
};
constexpr Knot kTangent[] = {{0, 1.098},        {30000, 2.302},  {40000, 7.445},  {70000, 10.779},
                             {140000, 7.937},   {380000, 5.347}, {850000, 3.401}, {1000000, 0}};

// The target density t(i) of the shape; the parameters it uses are written back.
void fillDensity(std::vector<double>& t, int32_t hist, int32_t N, float& P1, float& P2, float& P3) {
    const double s = P2;
    auto each = [&t](int32_t from, int32_t to, auto f) {
        for (int32_t i = from; i <= to; ++i) t[size_t(i)] = f(i, double(i) / kSteps);
    };
    switch (hist) {
    // A flat target: every bin gets N / 1,000,000, so the cumulative target ends at about N.
    case hsEqualize: each(0, kLast, [N](int32_t, double) { return double(N) / kSteps; }); break;
    case hsGaussian: {
        // Gaussian fixes its width P1 at 6; P2 bends x as a power before the bell is centred on
        // 0.5.
        P1 = 6;
        const double w = P1;
        each(0, kLast, [s, w](int32_t, double x) {
            const double a = (std::pow(x, s) - 0.5) * w;
            return std::exp(-(a * a));
        });
        break;
    }
    case hsExponential: {
        P2 = float(7.0 * s);
        const double r = P2;
        each(0, kLast, [r](int32_t, double x) { return std::exp(-r * x); });
        break;
    }
    case hsRayleigh: {
        const double r = P1;
        each(0, kLast, [r](int32_t, double x) { return x * std::exp(-r * x * x); });
        break;
    }
    case hsSinewave: each(0, kLast, [](int32_t, double x) { return std::sin(x * 3.14159265); }); break;
    case hsCosine: each(0, kLast, [](int32_t, double x) { return std::cos(x * 1.570796); }); break;
    case hsRooftop: {
        const double r = P1;
        each(0, kLast, [r](int32_t, double x) { return std::exp(-std::abs(x - 0.5) * r); });
        break;
    }
    // Bin 0 is skipped, since 1 / x would be infinite there; it keeps the 0 it was filled with.
    case hsHyperbolic: each(1, kLast, [](int32_t, double x) { return 1 / x; }); break;
    case hsExponential2: {
        // Peak at bin n = P2 * 1,000,000, rising with rate 6 and falling with rate 8; P2 1.0
        // becomes 0.1, peak at bin 100,000.
        P1 = 6;
        P2 = float(s / 10);
        P3 = 8;
        const double m = P2, k = m * kSteps, rise = P1, fall = P3;
        const int32_t n = int32_t(std::nearbyint(k));
        each(0, n, [=](int32_t i, double) { return std::exp(-rise * (k - i) / k); });
        each(n, kLast, [=](int32_t i, double) { return std::exp(-fall * (i - k) / ((1 - m) * kSteps)); });
        break;
    }
    case hsTangent: {
        int32_t from = 0;
        // Each segment fills from one past the previous knot to its own knot, so every bin from 0
        // to 1,000,000 is written once.
        for (size_t seg = 1; seg < std::size(kTangent); ++seg) {
            const Knot a = kTangent[seg - 1], b = kTangent[seg];
            each(from, b.bin, [a, b](int32_t i, double) {
                return std::exp(double(i - a.bin) / double(b.bin - a.bin) * (b.L - a.L) + a.L);
            });
            from = b.bin + 1;
        }
        break;
    }
    default: break;
    }
}

// The cumulative target scaled to end at N, as each input bin's output value:
// the merge-like sweep gives the output index, which is turned into a value
// kept within the output window.
std::vector<float> outputByBin(const std::vector<int32_t>& counts, std::vector<double>& target, float outMin,
                               float outMax) {
    for (int32_t i = 1; i <= kLast; ++i) target[size_t(i)] += target[size_t(i - 1)];
    const int32_t N = counts[kLast];
    const double S = target[kLast];
    // An all-zero target cannot be scaled to N; a shape that overflows to infinity raises 6.
    if (S == 0) BrightnessFaults::DivisionByZero(N, kSource);
    if (!std::isfinite(S)) throw KorError::standard(6, kSource);
    const double ratio = double(N) / S;
    for (double& v : target) v = ratio * v;

    const float step = float((double(outMax) - double(outMin)) / kSteps);
    const float lo = std::min(outMin, outMax), hi = std::max(outMin, outMax);
    std::vector<float> out(kLast + 1);
    int32_t j = 0;
    for (int32_t k = 0; k <= kLast; ++k) {
        // j only moves forward: for each input bin k in turn, it advances to the first output bin
        // whose cumulative target reaches counts[k]. The last input bin takes j as it stands.
        while (target[size_t(j)] < counts[size_t(k)] && k < kLast) {
            if (++j > kLast) {
                j = kLast;
                break;
            }
        }
        // Output bin j becomes a value: with OutputMin 0 and OutputMax 255, step is 0.000255 and j
        // 500,000 gives 127.5, kept between the smaller and larger limit.
        float v = float(double(outMin) + double(step) * j);
        if (!(v >= lo)) v = lo;
        if (v > hi) v = hi;
        out[size_t(k)] = v;
    }
    return out;
}

}  // namespace

void CheckShapeHistogram(const VBArray<float>& Image, float InputMin, float InputMax) {
    BrightnessFaults::RequirePlane(Image, kSource);
    const float d = InputMax - InputMin;
    if (d == 0)  // the first bin computed divides by d
        BrightnessFaults::DivisionByZero(double(Image(Image.lbound(1), Image.lbound(2))) - double(InputMin), kSource);
}

void ShapeHistogram(VBArray<float>& Image, float InputMin, float InputMax, float OutputMin, float OutputMax,
                    int32_t Hist, bool Clip, bool Invert, float& P1, float& P2, float& P3) {
    (void)Clip;
    (void)Invert;
    // P2 is limited before the check, so the caller sees the limited value even when the check
    // throws.
    if (0.2 > double(P2)) P2 = 0.2f;
    if (!(double(P2) <= 1.8)) P2 = 1.8f;
    CheckShapeHistogram(Image, InputMin, InputMax);
    const float d = InputMax - InputMin;
    // The advisory comes after the check, so an empty window still throws for a bad shape code.
    if (Hist < hsEqualize || Hist > hsTangent) {
        Ui::get().msgBox(QStringLiteral("No histogram shaping type selected."), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory."));
        return;
    }
    const std::vector<int32_t> counts = runningCounts(Image, InputMin, d);
    std::vector<double> target(kLast + 1, 0.0);
    fillDensity(target, Hist, counts[kLast], P1, P2, P3);
    const std::vector<float> out = outputByBin(counts, target, OutputMin, OutputMax);

    float* p = Image.data();
    Parallel::OverCores(Image.size(), [p, &out, InputMin, d](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) p[i] = out[size_t(binOf(p[i], InputMin, d))];
    });
}

}  // namespace BrightnessOps
