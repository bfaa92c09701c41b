// scipy as the reference for the rank operators: minimum_filter,
// maximum_filter and rank_filter with the elliptical footprint (built in
// numpy's single precision, indexed [dy, dx]) on the pixels the border copies
// leave alone, and generic_filter for the centre's rank, the mean of the
// middle half and local adaptive sharpening.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "filterfixture.h"
#include "filters/rankproc.h"
#include "oracle.h"

using namespace RankProc;

namespace {

// An odd, non-square plane, large enough for the radius-7 footprint to leave an interior.
constexpr int kRankPlaneW = 37, kRankPlaneH = 29;

// Radius, aspect, rank fraction, and the contrast used only by sharpening.
struct Case {
    int16_t R;
    float A, fraction, contrast;
};
// The cases cover the plus, a radius of 2, aspect below and above 1, and a large radius.
const Case kCases[] = {{1, 1, 0.5f, 1}, {2, 1, 0.25f, 3}, {3, 0.5f, 0.9f, 0.5f}, {4, 1.3f, 0.5f, 2}, {7, 1, 0.5f, 1}};
constexpr int kKinds = 6;  // min, max, order statistic, rank, middle-half mean, sharpening

// The script builds the footprint in float32 with the same ellipse test and rounding as
// BuildOffsets, so the point sets match. Its centre index counts the points before the middle
// pixel in row order.
const char* kRankScript = R"(
import numpy as np, scipy.ndimage as nd
f32 = np.float32
W, H = WIDTH, HEIGHT
p = np.fromfile(PLANE, dtype=np.float32).reshape(H, W)
outs = []
for R, A, F, C in CASES:
    c = round(float(f32(R) * f32(A)))
    aa = f32(f32(A) * f32(A))
    fp = np.zeros((2 * c + 1, 2 * R + 1), dtype=bool)
    for dy in range(-c, c + 1):
        for dx in range(-R, R + 1):
            fp[dy + c, dx + R] = f32(f32(dy * dy) / aa) + f32(dx * dx) <= f32(R * R)
    n = int(fp.sum())
    j = min(max(round(float(f32(F) * f32(n))), 1), n)
    i0, i1 = round(0.25 * n), round(0.75 * n)
    centre = int(fp[:c, :].sum() + fp[c, :R].sum())
    def rank(v):
        return (np.sum(v < v[centre]) + np.sum(v == v[centre]) // 2) / n
    def middle(v):
        return np.sort(v)[i0 - 1:i1].astype(np.float64).mean()
    def sharpen(v):
        m = v.mean()
        return v[centre] + m / (np.sqrt(((v - m) ** 2).mean()) + 1) * (v[centre] - m) * C / 4
    q = p.astype(np.float64)
    outs += [nd.minimum_filter(p, footprint=fp), nd.maximum_filter(p, footprint=fp),
             nd.rank_filter(p, rank=j - 1, footprint=fp), nd.generic_filter(q, rank, footprint=fp),
             nd.generic_filter(q, middle, footprint=fp), nd.generic_filter(q, sharpen, footprint=fp)]
np.concatenate([o.astype(np.float32).ravel() for o in outs]).tofile(OUT)
)";

// Replaces every occurrence of the placeholder, not just the first.
void fillRankScript(std::string& s, const std::string& from, const std::string& to) {
    for (size_t i; (i = s.find(from)) != std::string::npos;) s.replace(i, from.size(), to);
}

class RankOracle : public FilterTest {};

TEST_F(RankOracle, RankFilterAndSharpeningMatchScipy) {
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> d(1, 1000);
    const VBArray<float> plane = planeOf(kRankPlaneW, kRankPlaneH, [&](int, int) { return d(gen); });

    const std::string planePath = oracle::tempPath("rank_plane.raw"), outPath = oracle::tempPath("rank_out.raw");
    oracle::writeFloats(planePath, plane.vec());
    std::ostringstream cases;
    // Nine significant digits carry each float32 to Python without change, so aspect and fraction
    // are exactly the values the C++ side uses.
    cases.precision(9);
    cases << "[";
    for (const Case& c : kCases) cases << "(" << c.R << ", " << c.A << ", " << c.fraction << ", " << c.contrast << "),";
    cases << "]";
    std::string script = kRankScript;
    fillRankScript(script, "WIDTH", std::to_string(kRankPlaneW));
    fillRankScript(script, "HEIGHT", std::to_string(kRankPlaneH));
    fillRankScript(script, "PLANE", "'" + planePath + "'");
    fillRankScript(script, "OUT", "'" + outPath + "'");
    fillRankScript(script, "CASES", cases.str());
    oracle::runPython(script);
    // The script writes six planes per case in the order kind 0 to 5, which is the order the loop
    // below reads them.
    const size_t count = std::size(kCases) * kKinds;
    const std::vector<float> ref = oracle::readFloats(outPath, count * kRankPlaneW * kRankPlaneH);
    std::remove(planePath.c_str());
    std::remove(outPath.c_str());

    size_t block = 0;
    for (const Case& c : kCases) {
        int16_t radius = c.R;
        // cy is the vertical half-height, used to find where the border copies stop.
        const int32_t cy = BuildOffsets(radius, c.A).c;
        for (int kind = 0; kind < kKinds; ++kind, ++block) {
            SCOPED_TRACE(testing::Message() << "R " << c.R << " A " << c.A << " kind " << kind);
            VBArray<float> p = plane;
            // r is a fresh copy because the calls take the radius by reference and may raise it.
            int16_t r = c.R;
            // Kinds 0 to 4 map to Proc 1 to 5: minimum, maximum, order statistic, rank and
            // middle-half mean.
            if (kind < 5)
                ASSERT_TRUE(RankFilter(p, kind + 1, r, c.fraction, c.A));
            else
                LocalAdaptiveSharpen(p, r, c.contrast, c.A);
            // The copies overwrite the outermost interior lines; sharpening
            // leaves its interior whole.
            const int edgeX = kind < 5 ? c.R + 1 : c.R, edgeY = kind < 5 ? cy + 1 : cy;
            const float* expected = ref.data() + block * kRankPlaneW * kRankPlaneH;
            for (int y = edgeY; y <= kRankPlaneH - 1 - edgeY; ++y)
                for (int x = edgeX; x <= kRankPlaneW - 1 - edgeX; ++x) {
                    const float e = expected[y * kRankPlaneW + x];
                    // Min, max and the order statistic pick an existing pixel, so they must match
                    // exactly. The rank and the mean are sums and get a relative tolerance.
                    if (kind < 3)
                        ASSERT_EQ(p(x, y), e) << x << "," << y;
                    else if (kind < 5)
                        ASSERT_NEAR(p(x, y), e, 2e-5 * std::max(1.0f, std::fabs(e))) << x << "," << y;
                    else  // single-precision sums of values up to 1000, and a difference of them
                        ASSERT_NEAR(p(x, y), e, 5e-4) << x << "," << y;
                }
        }
    }
}

}  // namespace
