// scipy and numpy as references: the rank filter's interior against
// scipy.ndimage.rank_filter, and one iteration of each update rule against
// numpy, on the kernel members with scipy's correlation as the blur (the
// plane's outer frame zeroed, as the library leaves it out) and on the
// Gaussian members with our own blurred plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "document/convolutions.h"
#include "multiscalefixture.h"
#include "oracle.h"

namespace {

// Draws every pixel from one mt19937 seeded with seed, uniform in [lo, hi), so each run builds the
// same plane and Python reads back the same bytes.
VBArray<float> randomPlane(int w, int h, unsigned seed, float lo, float hi) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    return planeOf(w, h, [&](int, int) { return d(gen); });
}

// Walks ours' length and reads that many floats from ref. The tolerance is 1e-5 of the reference
// plus 1e-6, which is relative for large values and absolute near zero: a reference of 1000 allows
// 0.010001. ASSERT stops at the first mismatch.
void expectNear(const std::vector<float>& ours, const float* ref, const std::string& what) {
    for (size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], ref[i], 1e-5 * std::abs(ref[i]) + 1e-6) << what << " at " << i;
}

TEST(RankFilterOracle, InteriorIsScipysRankFilter) {
    constexpr int W = 37, H = 29;
    const VBArray<float> in = randomPlane(W, H, 21, -50, 500);
    const std::string ip = oracle::tempPath("rank_in.raw"), op = oracle::tempPath("rank_out.raw");
    oracle::writeFloats(ip, in.vec());
    // Each case is the radius and fraction handed to RankFilter. The loop below turns each one
    // into scipy's window size and zero-based rank.
    const struct {
        float radius, fraction;
    } cases[] = {{1, 0.5f}, {2, 0.333f}, {4, 0.333f}, {3, 0.9f}, {1.6f, 0.05f}};
    std::string calls;
    std::vector<int> radii;
    for (const auto& c : cases) {
        // Radius 1.6 rounds to r = 2, so n = 25, and 25 × 0.05 = 1.25 rounds to k = 1, which is
        // rank 0, the minimum. Radius 4 gives n = 81, and 81 × 0.333 rounds to k = 27. The clamp
        // keeps k in 1..n.
        const int r = int(std::nearbyint(c.radius)), n = (2 * r + 1) * (2 * r + 1);
        const int k = std::max(1, std::min(n, int(std::nearbyint(float(n) * c.fraction))));
        radii.push_back(r);
        // Each call ends in a comma, which a Python list literal accepts.
        calls += "nd.rank_filter(a, size=" + std::to_string(2 * r + 1) + ", rank=" + std::to_string(k - 1) + "),";
    }
    // Reshaping to (H, W) puts x fastest, which matches the y * W + x index used below. The
    // outputs are concatenated in case order.
    oracle::runPython("import numpy as np, scipy.ndimage as nd\n"
                      "a = np.fromfile('" + ip + "', dtype=np.float32).reshape(" + std::to_string(H) + ", " +
                      std::to_string(W) + ")\n"
                      "np.concatenate([o.ravel() for o in [" + calls + "]]).astype(np.float32).tofile('" + op + "')\n");
    // One plane per case, each in.size() floats long, so case c starts at c * in.size().
    const std::vector<float> ref = oracle::readFloats(op, in.size() * std::size(cases));
    // Removed before any ASSERT can return, so a failure leaves no temporary files behind.
    for (const std::string& p : {ip, op}) std::remove(p.c_str());

    for (size_t c = 0; c < std::size(cases); ++c) {
        // A fresh copy for each case, because RankFilter rewrites the plane in place.
        VBArray<float> p = in;
        Convolutions::RankFilter(p, cases[c].radius, cases[c].fraction);
        const int r = radii[c];
        // Pixels within r of an edge are left out, so only windows that lie wholly inside the
        // plane are compared. Exact equality is expected, because a rank filter returns one of its
        // input values.
        for (int y = r; y < H - r; ++y)
            for (int x = r; x < W - r; ++x)
                ASSERT_EQ(p(x, y), ref[c * in.size() + size_t(y) * W + x]) << "case " << c << " at " << x << "," << y;
    }
}

class DeconvolutionOracle : public MultiscaleDocTest {};

TEST_F(DeconvolutionOracle, OneIterationOfEachRuleIsNumpys) {
    constexpr int W = 40, H = 32, KS = 5;
    // These must agree with the literal BLACK, WHITE, NR line in the script.
    constexpr float Black = 100, White = 800, NR = 0.75f, Sigma = 1.3f;
    VBArray<float> in = randomPlane(W, H, 5, 10, 1000);
    in(20, 16) = 20000;  // a star, and a corner whose every counted source is 0 (its blurred value 0)
    // With the outer frame zeroed by the script's blur, pixel (0, 0)'s whole 5 × 5 window holds
    // only zeros. Its blurred value is therefore 0, which the script asserts exists.
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) in(x, y) = 0;
    VBArray<float> kernel = randomPlane(KS, KS, 6, 0.1f, 2);  // not symmetric: orientation shows
    // The library's own Gaussian blur is handed to Python as BG, so the Gaussian members are
    // checked on the update rule alone.
    VBArray<float> gaussBlur = in;
    Convolutions::ConvolveWithGaussian(gaussBlur, Sigma, 1);

    const std::string ip = oracle::tempPath("dc_in.raw"), kp = oracle::tempPath("dc_k.raw"),
                      gp = oracle::tempPath("dc_g.raw"), op = oracle::tempPath("dc_out.raw");
    oracle::writeFloats(ip, in.vec());
    oracle::writeFloats(kp, kernel.vec());
    oracle::writeFloats(gp, gaussBlur.vec());
    // R ramps from 0 at or below BLACK to NR at or above WHITE: E = 450 gives 0.75 × 350 / 700 =
    // 0.375. R is rounded through float32 to match single precision. corr uses 1 wherever the blur
    // is 0 instead of dividing. vc adds R times the residual. fast multiplies e by corr. slow
    // blurs corr, multiplies by e and clamps at 0.
    oracle::runPython(
        "import numpy as np, scipy.ndimage as nd\n"
        "W, H, KS = " + std::to_string(W) + ", " + std::to_string(H) + ", " + std::to_string(KS) + "\n"
        "BLACK, WHITE, NR = 100.0, 800.0, 0.75\n"
        "E = np.fromfile('" + ip + "', dtype=np.float32).reshape(H, W)\n"
        "K = np.fromfile('" + kp + "', dtype=np.float32).reshape(KS, KS).astype(np.float64)\n"
        "BG = np.fromfile('" + gp + "', dtype=np.float32).reshape(H, W)\n"
        "e = E.astype(np.float64)\n"
        "def blur(a):\n"
        "    z = a.astype(np.float64).copy()\n"
        "    z[0, :] = 0; z[-1, :] = 0; z[:, 0] = 0; z[:, -1] = 0\n"
        "    return (nd.correlate(z, K, mode='constant') / K.sum()).astype(np.float32)\n"
        "R = np.where(E <= BLACK, 0.0, np.where(E >= WHITE, NR, NR * (e - BLACK) / (WHITE - BLACK)))\n"
        "R = R.astype(np.float32).astype(np.float64)\n"
        "def corr(B):\n"
        "    b = B.astype(np.float64)\n"
        "    return np.where(b == 0, 1.0, 1 + R * (e / np.where(b == 0, 1.0, b) - 1)).astype(np.float32)\n"
        "vc = lambda B: (e + R * (e - B.astype(np.float64))).astype(np.float32)\n"
        "fast = lambda B: (corr(B).astype(np.float64) * e).astype(np.float32)\n"
        "slow = lambda B: np.maximum((blur(corr(B)).astype(np.float64) * e).astype(np.float32), 0)\n"
        "B = blur(E)\n"
        "assert (B == 0).any()\n"
        "out = [vc(B), fast(B), slow(B), vc(BG), fast(BG)]\n"
        "np.concatenate([o.ravel() for o in out]).astype(np.float32).tofile('" + op + "')\n");
    // Five planes, in the order of runs below.
    const std::vector<float> ref = oracle::readFloats(op, in.size() * 5);
    for (const std::string& p : {ip, kp, gp, op}) std::remove(p.c_str());

    // Every run does one iteration. The kernel members take kernel and the Gaussian members take
    // Sigma, in the same order as the script's out list.
    const std::function<void(mdiDoc&)> runs[] = {
        [&](mdiDoc& d) { d.Deconvolution_VanCittertKernal(1, kernel, NR, false, false); },
        [&](mdiDoc& d) { d.Deconvolution_FastRichardsonLucyKernal(1, kernel, NR, false, false); },
        [&](mdiDoc& d) { d.Deconvolution_SlowRichardsonLucyKernal(1, kernel, NR, false, false); },
        [&](mdiDoc& d) { d.Deconvolution_VanCittert(1, Sigma, NR, false, false); },
        [&](mdiDoc& d) { d.Deconvolution_FastRichardsonLucy(1, Sigma, NR, false, false); },
    };
    const char* names[] = {"Van Cittert kernel", "fast R-L kernel", "slow R-L kernel", "Van Cittert Gaussian",
                           "fast R-L Gaussian"};
    // Each rule gets a new document holding the same input, Black and White, because a run
    // replaces the document's plane.
    for (size_t k = 0; k < std::size(runs); ++k) {
        mdiDoc& d = doc(create(itImageFrame, W, H));
        d.CopyToFPDImage(in);
        d.AspectRatio = 1;
        d.Black = Black;
        d.White = White;
        runs[k](d);
        VBArray<float> out;
        d.CopyFromFPDImage(out);
        // Run k's reference starts at k * in.size().
        expectNear(out.vec(), ref.data() + k * in.size(), names[k]);
    }
}

}  // namespace
