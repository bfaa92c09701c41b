// Transforms and resampling against scipy.ndimage.map_coordinates (order 1)
// sampled at the same inverse mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "fporacle.h"
#include "fptest.h"

using fptest::plane;

namespace {

VBArray<float> noise(int w, int h, unsigned seed) {
    // Each seed gives the same noise on every run, and the values lie in [0, 1000).
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> v(0, 1000);
    auto p = plane(w, h);
    for (float& x : p.vec()) x = v(rng);
    return p;
}

std::string f32(float v) {
    std::ostringstream s;
    // Nine significant digits are enough to carry any float to the script and back, so the
    // script's float64 equals the float argument the library receives.
    s.precision(9);
    s << "np.float64(np.float32('" << v << "'))";
    return s.str();
}

// scipy's bilinear value at the source points of cx + R (x - cx - shift) / scale,
// followed by those points' x and y.
const char* kTransformScript = R"(
from scipy import ndimage
img = np.fromfile(IN, dtype=np.float32).reshape(H, W).astype(np.float64)
a = ANGLE * 0.0174532
s = np.float64(np.float32(np.sin(a)))
c = np.float64(np.float32(np.cos(a)))
y, x = np.mgrid[0:H, 0:W].astype(np.float64)
e = x - CX - SHX
g = y - CY - SHY
xs = CX + (e * c - g * s) / SX
ys = CY + (e * s + g * c) / SY
out = ndimage.map_coordinates(img, [ys, xs], order=1, mode='nearest')
np.concatenate([out.ravel(), xs.ravel(), ys.ravel()]).astype(np.float64).tofile(OUT)
)";

// The step is float32((WS - 3) / WD) from a start of 1, the same mapping the plain resample tests
// trace. For a 3 x 9 source into 5 x 5, kx is 0, so every column reads source column 1.
const char* kResampleScript = R"(
from scipy import ndimage
img = np.fromfile(IN, dtype=np.float32).reshape(HS, WS).astype(np.float64)
kx = np.float64(np.float32((WS - 3) / WD))
ky = np.float64(np.float32((HS - 3) / HD))
y, x = np.mgrid[0:HD, 0:WD].astype(np.float64)
out = ndimage.map_coordinates(img, [1 + y * ky, 1 + x * kx], order=1)
out.ravel().astype(np.float64).tofile(OUT)
)";

struct Case {
    int w, h;
    float cx, cy, shiftX, shiftY, angle, scaleX, scaleY;
};

}  // namespace

TEST(TransformOracle, MatchesMapCoordinates) {
    const Case cases[] = {
        {64, 48, 31.5f, 23.5f, 0, 0, 1.5f, 1.01f, 1.01f},
        {50, 70, 10, 40, 2.25f, -3.5f, -33, 0.8f, 1.3f},
        {40, 40, 20, 20, 0, 0, 90, 1, 1},
    };
    for (const Case& k : cases) {
        auto p = noise(k.w, k.h, unsigned(k.w * k.h));
        std::ostringstream script;
        script << "W = " << k.w << "\nH = " << k.h << "\nCX = " << f32(k.cx) << "\nCY = " << f32(k.cy)
               << "\nSHX = " << f32(k.shiftX) << "\nSHY = " << f32(k.shiftY) << "\nANGLE = " << f32(k.angle)
               << "\nSX = " << f32(k.scaleX) << "\nSY = " << f32(k.scaleY) << "\n" << kTransformScript;
        // The result holds 3n doubles: the bilinear values, then each pixel's source x, then its
        // source y.
        const auto ref = fporacle::run(p.vec(), script.str());
        const size_t n = size_t(k.w) * size_t(k.h);
        ASSERT_EQ(ref.size(), 3 * n);
        ASSERT_EQ(fpGenericTransformImage(p.ppsa(), k.cx, k.cy, k.shiftX, k.shiftY, k.angle, k.scaleX, k.scaleY), 0);
        size_t inside = 0, outside = 0;
        for (size_t i = 0; i < n; ++i) {
            const double xs = ref[n + i], ys = ref[2 * n + i];
            const float got = p.vec()[i];
            // Points within a hair of the edge are left to the plain tests.
            if (xs > 1e-6 && ys > 1e-6 && xs < k.w - 1 - 1e-6 && ys < k.h - 1 - 1e-6) {
                // The tolerance is relative, 1e-4 of the value, and never below 1e-4 absolute.
                EXPECT_NEAR(got, ref[i], 1e-4 * std::max(1.0, std::fabs(ref[i]))) << k.angle << " pixel " << i;
                ++inside;
            } else if (xs < -1e-6 || ys < -1e-6 || xs > k.w - 1 + 1e-6 || ys > k.h - 1 + 1e-6) {
                EXPECT_EQ(got, 0) << k.angle << " pixel " << i;
                ++outside;
            }
        }
        // Each case must really test both interpolated pixels and zeroed pixels.
        EXPECT_GT(inside, n / 2);
        EXPECT_GT(outside, 0u);
    }
}

TEST(TransformOracle, ResampleMatchesMapCoordinates) {
    struct Sizes {
        int ws, hs, wd, hd;
    };
    // The cases enlarge unevenly, shrink, double, and use a 3-wide source whose x step is 0.
    for (Sizes k : {Sizes{37, 29, 50, 20}, Sizes{37, 29, 15, 11}, Sizes{64, 64, 128, 128}, Sizes{3, 9, 5, 5}}) {
        auto src = noise(k.ws, k.hs, unsigned(k.ws + k.wd));
        auto dst = plane(k.wd, k.hd);
        std::ostringstream script;
        script << "WS = " << k.ws << "\nHS = " << k.hs << "\nWD = " << k.wd << "\nHD = " << k.hd << "\n"
               << kResampleScript;
        const auto ref = fporacle::run(src.vec(), script.str());
        ASSERT_EQ(ref.size(), dst.size());
        ASSERT_EQ(fpResample(src.ppsa(), dst.ppsa()), 0);
        for (size_t i = 0; i < ref.size(); ++i)
            EXPECT_NEAR(dst.vec()[i], ref[i], 1e-4 * std::max(1.0, std::fabs(ref[i])))
                << k.ws << "x" << k.hs << " to " << k.wd << "x" << k.hd << " pixel " << i;
    }
}
