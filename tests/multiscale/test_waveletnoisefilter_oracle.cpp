// The wavelet K-sigma noise filter against a numpy transcription of its
// steps: the à trous transform with edge-clamped taps, the 3-sigma clipping
// on the sample grid, both threshold rules, the residual's factor and
// constant, the enhancement, the isolated scale-0 coefficients and the 3 x 3
// spike filter.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "multiscale/wavelets.h"
#include "multiscalefixture.h"
#include "oracle.h"

namespace {

// The script reads argv as: input file, output file, then w, h, J, rule, zap and enhance, then the
// J + 1 values of K, then BG and Con. For J = 3 that is K at argv[9..12], BG at argv[13] (10 + J)
// and Con at argv[14] (11 + J). The clip samples every u-th column and v-th row. For the 80 x 60
// test image, u = min(79 // 10, 10) = 7 and v = 5. The spike pass replaces an interior pixel by
// its 3 x 3 median when it lies further from that median than the spread between the second-lowest
// and second-highest window values.
const char* kScript = R"PY(
import numpy as np, sys
w, h, J, rule, zap, enhance = [int(v) for v in sys.argv[3:9]]
K = [float(v) for v in sys.argv[9:9 + J + 1]]
BG, Con = float(sys.argv[10 + J]), float(sys.argv[11 + J])
img = np.fromfile(sys.argv[1], dtype=np.float32).reshape(h, w).astype(np.float64)

def smooth(a, s):
    xs = np.arange(a.shape[1]); ys = np.arange(a.shape[0])
    l = np.clip(xs - s, 0, a.shape[1] - 1); r = np.clip(xs + s, 0, a.shape[1] - 1)
    b = 0.25 * a[:, l] + 0.5 * a + 0.25 * a[:, r]
    u = np.clip(ys - s, 0, a.shape[0] - 1); d = np.clip(ys + s, 0, a.shape[0] - 1)
    return 0.25 * b[u, :] + 0.5 * b + 0.25 * b[d, :]

planes, last = [], img.copy()
for j in range(J + 1):
    sm = smooth(last, 2 ** j)
    planes.append(last - sm)
    last = sm

def clipped(p):
    u = max(1, min((w - 1) // 10, 10)); v = max(1, min((h - 1) // 10, 10))
    s = p[::v, ::u].ravel()
    M, sig = 1e32, 0.0
    for n in range(16):
        k = s[np.abs(s) < M]
        if k.size < 2: break
        sd = np.sqrt(((k - k.mean()) ** 2).sum() / (k.size - 1))
        if not sd > 0: break
        sig = sd
        if n == 15 or abs(M - 3 * sd) / M < 0.001: break
        M = 3 * sd
    return sig

hs = [clipped(planes[j]) * K[j] / 3 for j in range(J + 1)]
s = hs[0] / 0.8002
ratio = [0.8002, 0.2735, 0.1201, 0.0585, 0.0291, 0.0152, 0.0081, 0.0044]
factor = [1, 1, 0.8, 0.5, 0.25, 0.125, 0.0625, 0.03125]
if rule:
    hs = [s] + [K[k] * s * ratio[k] for k in range(1, J + 1)]
else:
    hs = [K[k] * hs[k] * factor[k] for k in range(J + 1)]
for j in range(J + 1):
    planes[j][np.abs(planes[j]) < hs[j]] = 0
last = BG * last + Con
if enhance:
    enh = [1.2, 1.4, 1.4, 1.2] + [1.0] * 8
    for j in range(J + 1):
        planes[j] = np.where(planes[j] > 0, planes[j] * enh[j], planes[j])
if zap:
    a = np.abs(planes[0]); n = np.zeros_like(a)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            if dx or dy: n[1:-1, 1:-1] += a[1 + dy:h - 1 + dy, 1 + dx:w - 1 + dx]
    inner = np.zeros_like(a, dtype=bool); inner[1:-1, 1:-1] = True
    planes[0][inner & (n > 0)] = 0
out = last + sum(planes)
if zap:
    src = out.copy()
    win = np.stack([src[1 + dy:h - 1 + dy, 1 + dx:w - 1 + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)])
    srt = np.sort(win, axis=0)
    c, med = src[1:-1, 1:-1], srt[4]
    out[1:-1, 1:-1] = np.where(np.abs(c - med) > 1.0 * (srt[7] - srt[1]), med, c)
out.astype(np.float32).tofile(sys.argv[2])
)PY";

// K carries one weight per plane, so its size sets J. The flags are 0 or 1 for the script and are
// negated for the C++ call. BG and Con scale and offset the residual.
struct Case {
    const char* name;
    std::vector<float> K;
    int rule, zap, enhance;
    float BG, Con;
};

}  // namespace

TEST(NoiseFilterOracle, EqualsTheNumpyTranscription) {
    multiscaleApp();
    // At 80 x 60 the clip's sample strides are 7 and 5, so the sample is not a trivial 1-by-1
    // grid.
    const int w = 80, h = 60;
    // A fixed seed makes the noise, and so the expected output, identical on every run.
    std::mt19937 gen(31);
    std::normal_distribution<float> g(100.0f, 10.0f);
    VBArray<float> image(0, w - 1, 0, h - 1);
    for (float& v : image.vec()) v = g(gen);
    // Each star adds a Gaussian of peak 800, falling to 800/e at a distance of 2 pixels, over the
    // whole plane.
    const int stars[][2] = {{20, 15}, {55, 40}, {70, 10}};
    for (auto [sx, sy] : stars)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image(x, y) += 800.0f * std::exp(-float((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 4.0f);
    image(40, 30) += 3000;  // a hot pixel

    // A K of four values gives J = 3, and five values give J = 4, so the last case runs the fifth
    // plane with no boost.
    const Case cases[] = {
        {"per-scale, residual and enhancement", {3, 2, 1.5f, 1}, 0, 0, 1, 0.8f, 5},
        {"ratio with hot pixels", {4, 3, 2, 1}, 1, 1, 0, 1, 0},
        {"five scales, all switches", {5, 4, 3, 2, 1}, 1, 1, 1, 1, 0},
    };
    const std::string in = oracle::tempPath("ksigma_in.bin"), out = oracle::tempPath("ksigma_out.bin");
    const std::string script = oracle::tempPath("ksigma.py");
    oracle::writeFloats(in, image.vec());
    {
        std::ofstream f(script);
        f << kScript;
    }
    // The script reads the input file and writes the output file on every pass, so each case
    // overwrites the previous result.
    for (const Case& c : cases) {
        const int J = int(c.K.size()) - 1;
        std::string cmd = "/usr/bin/python3 " + script + " " + in + " " + out + " " + std::to_string(w) + " " +
                          std::to_string(h) + " " + std::to_string(J) + " " + std::to_string(c.rule) + " " +
                          std::to_string(c.zap) + " " + std::to_string(c.enhance);
        // std::to_string prints six decimals, so 1.5f reaches the script as "1.500000", which
        // Python's float reads exactly.
        for (float k : c.K) cmd += " " + std::to_string(k);
        cmd += " " + std::to_string(c.BG) + " " + std::to_string(c.Con);
        // Stderr is merged into the captured output, so any Python traceback makes the output
        // non-empty and stops the case.
        ASSERT_EQ(oracle::commandOutput(cmd + " 2>&1"), "") << c.name;
        const std::vector<float> want = oracle::readFloats(out, image.vec().size());

        // Wc holds J + 3 entries: the J + 1 values of K, then BG at J + 1 and Con at J + 2. Every
        // inc entry is 1, so no plane is left out.
        VBArray<float> got = image, inc(0, J), Wc(0, J + 2), enh(0, J);
        inc.fill(1);
        enh.fill(1);
        const float boost[] = {1.2f, 1.4f, 1.4f, 1.2f};
        // Only the first four planes get the script's boost (1.2, 1.4, 1.4, 1.2). Any higher plane
        // keeps 1, as the script's padding of 1.0 does.
        for (int j = 0; j <= std::min(J, 3); ++j) enh(j) = boost[j];
        for (int j = 0; j <= J; ++j) Wc(j) = c.K[size_t(j)];
        Wc(J + 1) = c.BG;
        Wc(J + 2) = c.Con;
        Wavelets::NoiseFilter(got, int16_t(J), inc, Wc, enh, int16_t(c.rule ? -1 : 0), int16_t(-c.zap),
                              int16_t(-c.enhance), 0);
        // The tolerance is 2e-3 absolute plus 1e-5 relative, because the script works in float64
        // and the filter works in float.
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_NEAR(got.vec()[i], want[i], 2e-3f + 1e-5f * std::fabs(want[i])) << c.name << " pixel " << i;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(script.c_str());
    mdiStat::unload();
}
