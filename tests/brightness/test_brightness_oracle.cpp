// numpy as the reference: the transfer functions evaluated by numpy from
// their formulas (powers in double precision, float32 at each stored step),
// and a Monte Carlo of CCD noise through the constant-sigma transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "filters/constantsigma.h"
#include "document/scalebrightness.h"
#include "oracle.h"
#include "planefixture.h"

namespace {

// Distance in units in the last place (0 and -0 are the same).
int64_t ulps(float a, float b) {
    // Maps a float's bit pattern onto an ordered integer line, so the difference of two keys
    // counts the floats between them. Negative patterns become INT32_MIN minus the pattern: -0
    // (bits equal to INT32_MIN) maps to 0 like +0, and the smallest negative subnormal maps to -1,
    // one step from zero.
    auto key = [](float f) {
        const int32_t i = int32_t(bitsOf(f));
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::llabs(key(a) - key(b));
}

// The code picks the transfer that ScaleBrightness and the script both apply. The script shows 2
// as a power 1/p1, 3 as a log curve, 5 as a square root, 6 as a cube root, 12 as x/(x+p1) and 13
// as asinh(x/p1). The script forces clipping for codes 2, 3 and 12.
struct Case {
    int32_t code;
    float p1;
    bool clip, invert;
};
// Window 0..1000 onto 0..65535; the plane reaches 10 % beyond both ends.
constexpr Case kCases[] = {{2, 2.2f, false, false}, {3, 1.5f, false, false}, {5, 0, true, false},
                           {6, 0, true, true},      {12, 300, false, false}, {13, 200, false, false}};

// PLANE, OUT and CASES are not defined here; they are prepended before the run. The outputs are
// written case after case in kCases order, which the reading loop relies on. Every intermediate is
// rounded to float32 as it is stored, so the C++ result may differ by at most 1 ulp.
const char* kTransferScript = R"(
import numpy as np
f32 = np.float32
p = np.fromfile(PLANE, dtype=f32)
def scale(code, p1, clip, inv, imin=f32(0), imax=f32(1000), omin=f32(0), omax=f32(65535)):
    p1 = f32(p1)
    clip = clip or code in (2, 3, 12)
    d = f32(imax - imin)
    v = ((p.astype(np.float64) - np.float64(imin)) / np.float64(d)).astype(f32)
    if clip:
        v = np.where(v >= 0, v, f32(0)).astype(f32)
        v = np.where(v > 1, f32(1), v).astype(f32)
    if code in (2, 3) and 0.001 > p1: p1 = f32(0.001)
    if code in (12, 13): p1 = f32((np.float64(p1) - np.float64(imin)) / np.float64(d))
    if code == 12 and 0.000001 > p1: p1 = f32(1e-6)
    x = v.astype(np.float64)
    if code in (2, 3): e = np.float64(f32(1 / np.float64(p1)))
    if code == 2: v = np.power(x, e)
    if code == 3:
        y = (999 * x + 1).astype(f32)
        L = np.where(y < f32(1e-32), -32.0, np.where(y <= f32(1e32), np.log(y.astype(np.float64)) / 2.302585, 32.0))
        v = np.power(L / 3, e)
    if code == 5: v = np.sqrt(x)
    if code == 6: v = np.power(x, np.float64(f32(1.0 / 3.0)))
    if code == 12: v = x / (x + np.float64(p1))
    if code == 13: v = np.arcsinh(x / np.float64(p1))
    v = v.astype(f32)
    if inv: v = (1 - v.astype(np.float64)).astype(f32)
    r = f32(omax - omin)
    v = (np.float64(r) * v.astype(np.float64) + np.float64(omin)).astype(f32)
    if clip:
        v = np.where(v >= omin, v, omin).astype(f32)
        v = np.where(v > omax, omax, v).astype(f32)
    return v
out = [scale(*c) for c in CASES]
np.concatenate(out).astype(f32).tofile(OUT)
)";

TEST(BrightnessOracle, TransferFunctionsMatchNumpy) {
    std::mt19937 gen(29);
    std::uniform_real_distribution<float> d(-100, 1100);
    VBArray<float> plane(0, 255, 0, 191);
    // The fixed seed makes the plane the same on every run: 256 x 192 = 49152 values spread 10 %
    // past each end of the window.
    for (float& v : plane.vec()) v = d(gen);
    // Pins the exact window ends, so both clip boundaries and the value 1 after normalising are
    // tested.
    plane(0, 0) = 0;
    plane(1, 0) = 1000;
    const std::string in = oracle::tempPath("plane.raw"), out = oracle::tempPath("scaled.raw");
    oracle::writeFloats(in, plane.vec());
    std::string cases = "[";
    // This builds a Python list literal. std::to_string prints 2.2f as "2.200000", and the script
    // turns that back into the same float32. The trailing comma before the closing bracket is
    // valid Python.
    for (const Case& c : kCases)
        cases += "(" + std::to_string(c.code) + "," + std::to_string(c.p1) + "," + (c.clip ? "True," : "False,") +
                 (c.invert ? "True)," : "False),");
    std::string script = kTransferScript;
    script = "PLANE = '" + in + "'\nOUT = '" + out + "'\nCASES = " + cases + "]\n" + script;
    oracle::runPython(script);
    // This holds six planes back to back; case k starts at k * plane.size().
    const std::vector<float> expected = oracle::readFloats(out, plane.size() * std::size(kCases));
    std::remove(in.c_str());
    std::remove(out.c_str());

    for (size_t k = 0; k < std::size(kCases); ++k) {
        const Case& c = kCases[k];
        // Each case starts from an unscaled copy of the shared plane.
        VBArray<float> p = plane;
        float p1 = c.p1;
        Photometry::ScaleBrightness(p, 0, 1000, 0, 65535, c.code, c.clip, c.invert, p1, 0);
        int64_t worst = 0;
        // Keeps the worst pixel of the whole plane, so a single mismatch of 2 ulp fails the case.
        for (size_t i = 0; i < p.size(); ++i) worst = std::max(worst, ulps(p.vec()[i], expected[k * p.size() + i]));
        EXPECT_LE(worst, 1) << "code " << c.code;
    }
}

// Poisson electrons and Gaussian read noise at 100, 1000 and 10000 ADU above
// the bias, for gains of 1 and 2 electrons per ADU (read noise 5 e rms).
TEST(BrightnessOracle, ConstantSigmaGivesTheSameNoiseAtEveryLevel) {
    const int kSamples = 200000;
    const float kBias = 100, kNoise = 5, kScale = 10;
    const float gains[] = {1, 2};
    const float levels[] = {100, 1000, 10000};
    const std::string out = oracle::tempPath("noise.raw");
    // The script repeats the bias 100, the read noise 5 and the gains and levels as literals, so
    // changing the C++ constants needs the same change here. Gains form the outer loop and levels
    // the inner one, which matches the block index gi * 3 + li.
    oracle::runPython("import numpy as np\nrng = np.random.default_rng(2029)\nout = []\n"
                      "for g in (1.0, 2.0):\n"
                      "    for level in (100.0, 1000.0, 10000.0):\n"
                      "        e = rng.poisson(level * g, " + std::to_string(kSamples) + ")\n"
                      "        adu = 100.0 + e / g + rng.normal(0.0, 5.0, e.size) / g\n"
                      "        out.append(adu.astype(np.float32))\n"
                      "np.concatenate(out).tofile('" + out + "')\n");
    const std::vector<float> samples = oracle::readFloats(out, size_t(kSamples) * 6);
    std::remove(out.c_str());

    for (int gi = 0; gi < 2; ++gi) {
        double lowest = 1e30, highest = 0;
        for (int li = 0; li < 3; ++li) {
            // 500 x 400 = 200000 pixels, one sample block.
            VBArray<float> p(0, 499, 0, kSamples / 500 - 1);
            const size_t from = size_t(gi * 3 + li) * kSamples;
            std::copy_n(samples.begin() + ptrdiff_t(from), kSamples, p.vec().begin());
            BrightnessOps::ConstantSigmaTransform(p, kBias, gains[gi], kNoise, 0, kScale);
            double sum = 0, sum2 = 0;
            for (float v : p.vec()) {
                sum += v;
                sum2 += double(v) * v;
            }
            // The expected sd after the transform is kScale / gain, for example 10 / 2 = 5 at gain
            // 2.
            const double mean = sum / kSamples, sd = std::sqrt(sum2 / kSamples - mean * mean);
            EXPECT_NEAR(sd / (kScale / gains[gi]), 1.0, 0.03) << "gain " << gains[gi] << " level " << levels[li];
            lowest = std::min(lowest, sd);
            highest = std::max(highest, sd);
        }
        // This checks that the noise is the same across the three levels of one gain: the largest
        // sd may exceed the smallest by less than 3 %.
        EXPECT_LT(highest / lowest, 1.03) << "gain " << gains[gi];
    }
}

}  // namespace
