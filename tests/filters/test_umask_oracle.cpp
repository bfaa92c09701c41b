// scipy as the reference for the engine's Gaussian blur: a normalised
// convolution, correlate1d with the same taps along x and then y (zeros
// outside), each pass divided by the same pass over a plane of ones.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "filters/umask.h"
#include "../document/windowfixture.h"
#include "oracle.h"
#include "ui/scriptedui.h"

namespace {

// Python template whose upper-case names are replaced as text before it runs. taps grows the
// half-width n from 1 until the float32 tap drops below 0.001 or n reaches max(W, H). For sigma 2
// it stops at n = 8, since exp(-49/8) is about 0.0022 and exp(-64/8) about 0.00034, giving 17
// taps. The y sigma is aspect times radius, both rounded to float32 first.
const char* kUMaskScript = R"(
import numpy as np
from scipy import ndimage
W, H, R, A = WIDTH, HEIGHT, RADIUS, ASPECT
p = np.fromfile(PLANE, dtype=np.float32).reshape(H, W).astype(np.float64)
def taps(sigma, limit):
    sigma = float(np.float32(sigma))
    n = 1
    while n < limit and not np.float32(np.exp(-n * n / (2 * sigma * sigma))) < np.float32(0.001):
        n += 1
    i = np.arange(-n, n + 1)
    return np.exp(-i * i / (2 * sigma * sigma)).astype(np.float32).astype(np.float64)
limit = max(W, H)
kx, ky = taps(R, limit), taps(np.float32(A) * np.float32(R), limit)
def npass(a, k, axis):
    ones = np.ones_like(a)
    return ndimage.correlate1d(a, k, axis=axis, mode="constant") / ndimage.correlate1d(ones, k, axis=axis, mode="constant")
out = npass(npass(p, kx, 1), ky, 0)
out.astype(np.float32).tofile(OUT)
)";

// Rescans from the start after each replacement. Keys are case-sensitive, so the script's
// lower-case out is left alone.
void replace(std::string& s, const std::string& key, const std::string& value) {
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
}

TEST(UMaskOracle, GaussianBlurIsANormalisedConvolution) {
    documentApp();
    ScriptedUi ui;
    struct Case {
        int w, h;
        float r, aspect;
    };
    // The last case is narrower than its kernel: sigma 5 would want n = 19, but the limit max(9,
    // 6) caps n at 9, so 19 taps span an image 9 wide.
    const Case cases[] = {{41, 29, 2, 1}, {37, 23, 1.3f, 1.7f}, {9, 6, 5, 1}};
    // A fixed seed makes every run draw the same planes.
    std::mt19937 rng(35);
    std::uniform_real_distribution<float> value(100, 1000);
    for (const Case& c : cases) {
        VBArray<float> p = planeOf(c.w, c.h, [&](int, int) { return value(rng); });
        const std::string in = oracle::tempPath("umask_in.raw"), out = oracle::tempPath("umask_out.raw");
        {
            std::ofstream f(in, std::ios::binary);
            f.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size() * sizeof(float)));
        }
        std::string script = kUMaskScript;
        replace(script, "WIDTH", std::to_string(c.w));
        replace(script, "HEIGHT", std::to_string(c.h));
        // std::to_string prints six decimals, so 1.3f arrives as 1.300000, and the script's
        // float32 rounding recovers the sigma the engine is given.
        replace(script, "RADIUS", std::to_string(c.r));
        replace(script, "ASPECT", std::to_string(c.aspect));
        replace(script, "PLANE", "'" + in + "'");
        replace(script, "OUT", "'" + out + "'");
        oracle::runPython(script);
        std::vector<float> ref(p.size());
        {
            std::ifstream f(out, std::ios::binary);
            f.read(reinterpret_cast<char*>(ref.data()), std::streamsize(ref.size() * sizeof(float)));
        }
        // The files are removed before any assertion can return from the test.
        std::remove(in.c_str());
        std::remove(out.c_str());

        // Contrast 0 leaves only the blur, which is what the script computes.
        UMask::ApplyUnsharpMask(p, c.aspect, UMask::umGaussian, c.r, 0, -1);
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_NEAR(p.vec()[i], ref[i], 1e-5 * std::abs(ref[i])) << c.w << "x" << c.h << " at " << i;
    }
}

}  // namespace
