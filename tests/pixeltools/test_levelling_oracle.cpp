// The sky background fixer's Execute and the rolling pin's vertical pass
// against numpy references written from the steps: single-precision weights,
// sums and comparisons, halves rounded to even, the factor 1.2 in single
// precision; row medians at the rounded middle index, their mean over Ymax.
// Each result must match bit for bit.
#include <cstdio>
#include <random>
#include <sstream>

#include "oracle.h"
#include "pixeltools/mdirollingpintool.h"
#include "pixeltools/mdiskybackgroundfixer.h"
#include "repairfixture.h"

namespace {

// Writes the plane's raw floats to a temp file named after stem and returns its path, so the
// caller can delete it.
std::string writePlane(const VBArray<float>& a, const std::string& stem) {
    const std::string path = oracle::tempPath(stem);
    oracle::writeFloats(path, a.vec());
    return path;
}

// A tilted, slightly twisted sky with Gaussian noise of sigma 12. At (10, 10) the smooth part is
// 1000 + 8 - 3 + 0.2 = 1005.2. The seed fixes the noise, so the expected counts printed by the
// script stay stable.
VBArray<float> noisySky(int w, int h, uint32_t seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise(0, 12);
    return planeOf(w, h, [&](int x, int y) { return 1000 + 0.8 * x - 0.3 * y + 0.002 * x * y + noise(gen); });
}

// Counts positions whose floats differ exactly. A size mismatch returns -1, so the expectation of
// 0 still fails. NaN never equals itself, so a NaN on either side counts as a difference.
int differing(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

using LevellingOracle = RepairTest;

TEST_F(LevellingOracle, SkyFixMatchesNumpyBitForBit) {
    const VBArray<float> sky = noisySky(200, 150, 7);
    const int16_t slot = source(sky);
    mdiSkyBackgroundFixer::Open();
    mdiSkyBackgroundFixer* win = mdiSkyBackgroundFixer::ifLoaded();
    // Fractional centres test the rounding of the box edges. For 20.5 the box is rint(10.5) = 10
    // to rint(30.5) = 30, because halves round to even.
    const std::vector<float> X = {20.5f, 60.25f, 100, 140.75f, 180, 30.4f, 75.6f, 120, 165.1f, 25, 99.5f, 175.5f};
    const std::vector<float> Y = {20, 25.5f, 18.2f, 30, 20.5f, 75, 80.3f, 70.5f, 76, 130, 125.25f, 128.5f};
    for (size_t i = 0; i < X.size(); ++i) win->Spots.append(X[i], Y[i]);
    // Clicking a disabled Qt button does nothing, so Execute is enabled first and the click then
    // runs the fix directly.
    win->cmdExecute->setEnabled(true);
    win->cmdExecute->click();
    // Any message means the fix refused or failed, and then comparing planes would mean nothing.
    ASSERT_TRUE(ui.messages().empty());
    const VBArray<float> ours = planeOfDoc(slot);
    mdiSkyBackgroundFixer::unload();

    const std::string in = writePlane(sky, "sky.bin"), out = oracle::tempPath("skyfix.bin");
    std::ostringstream py;
    // Nine significant digits are enough for each float32 coordinate to read back in Python as the
    // same single-precision value.
    py.precision(9);
    // The reference samples each spot's box at pixels whose squared distance is at least r², sorts
    // them and keeps the element at index len // 2. It sums the levels, rounding after each
    // addition, and rounds their mean to get M. Each pixel then takes the inverse-square-distance
    // weighted mean of the level deviations, with P added to the squared distance. That mean is
    // rounded and subtracted, scaled by 1.2 in single precision.
    py << "import numpy as np\n"
          "f32, f64 = np.float32, np.float64\n"
          "W, H = 200, 150\n"
          "src = np.fromfile('" << in << "', '<f4').reshape(H, W)\n"
          "X = np.array([";
    for (float v : X) py << v << ",";
    py << "], f32)\nY = np.array([";
    for (float v : Y) py << v << ",";
    py << "], f32)\n"
          "r, P = f32(10), f32(2500)\n"
          "levels = []\n"
          "for xi, yi in zip(X, Y):\n"
          "    x1, x2 = int(np.rint(f32(xi - r))), int(np.rint(f32(xi + r)))\n"
          "    y1, y2 = int(np.rint(f32(yi - r))), int(np.rint(f32(yi + r)))\n"
          "    vals = []\n"
          "    for x in range(x1, x2 + 1):\n"
          "        for y in range(y1, y2 + 1):\n"
          "            dx, dy = f32(x) - xi, f32(y) - yi\n"
          "            if dx * dx + dy * dy >= r * r:\n"
          "                vals.append(src[y, x])\n"
          "    vals = np.sort(np.array(vals, f32))\n"
          "    levels.append(vals[len(vals) // 2])\n"
          "total = 0\n"
          "for l in levels:\n"
          "    total = int(np.rint(total + f64(l)))\n"
          "M = int(np.rint(total / len(levels)))\n"
          "d = [f32(f64(l) - M) for l in levels]\n"
          "xs = np.arange(W).astype(f32)[None, :]\n"
          "ys = np.arange(H).astype(f32)[:, None]\n"
          "S = np.zeros((H, W), f32)\n"
          "T = np.zeros((H, W), f32)\n"
          "for i in range(len(X)):\n"
          "    ax = np.abs(xs - X[i]).astype(f64)\n"
          "    ay = np.abs(ys - Y[i]).astype(f64)\n"
          "    w = (1.0 / ((ax * ax + f64(P)) + ay * ay)).astype(f32)\n"
          "    S = S + w\n"
          "    T = T + w * d[i]\n"
          "c = np.rint(T / S)\n"
          "res = (src.astype(f64) - f64(f32(1.2)) * c.astype(f64)).astype(f32)\n"
          "res.astype('<f4').tofile('" << out << "')\n"
          "print(int((c != 0).sum()), int(np.unique(c).size))\n";
    // The input file is removed as soon as the script has read it. The script leaves its output in
    // out for the comparison below.
    std::istringstream reply(oracle::runPython(py.str()));
    std::remove(in.c_str());
    int moved = 0, steps = 0;
    reply >> moved >> steps;
    EXPECT_GT(moved, 10000);  // the reference really corrects the gradient
    // More than five distinct rounded correction values shows the correction varies across the
    // image rather than being one constant shift.
    EXPECT_GT(steps, 5);
    // Reads exactly as many floats as the tool produced, so a short or long reference file shows
    // up as differences instead of being silently accepted.
    const std::vector<float> reference = oracle::readFloats(out, ours.size());
    std::remove(out.c_str());
    EXPECT_EQ(differing(reference, ours.vec()), 0);
}

TEST_F(LevellingOracle, VerticalPassMatchesNumpyBitForBit) {
    const VBArray<float> plane = noisySky(300, 200, 11);
    const int16_t slot = source(plane);
    mdiRollingPinTool::Open();
    mdiRollingPinTool* win = mdiRollingPinTool::ifLoaded();
    // Checks the first axis option before flattening; the reference below works on row medians,
    // which is the case it models.
    win->opbRollAxis[0]->setChecked(true);
    win->cmdFlatten->click();
    ASSERT_TRUE(ui.messages().empty());
    const VBArray<float> ours = planeOfDoc(slot);
    mdiRollingPinTool::unload();

    const std::string in = writePlane(plane, "rows.bin"), out = oracle::tempPath("rolled.bin");
    std::ostringstream py;
    // For each row, the script takes the sorted element at index k as the row median. It adds the
    // medians in double precision, divides by H - 1 and subtracts each row's offset from that row.
    py << "import numpy as np\n"
          "W, H = 300, 200\n"
          "p = np.fromfile('" << in << "', '<f4').reshape(H, W)\n"
          "k = int(np.rint((W - 1) / 2))\n"
          "med = np.sort(p, axis=1)[:, k]\n"
          "s = 0.0\n"
          "for m in med:\n"
          "    s += float(m)\n"
          "S = np.float32(s / (H - 1))\n"
          "off = (med - S).astype(np.float32)\n"
          "res = (p - off[:, None]).astype(np.float32)\n"
          "res.astype('<f4').tofile('" << out << "')\n"
          "print(k)\n";
    std::istringstream reply(oracle::runPython(py.str()));
    std::remove(in.c_str());
    int k = 0;
    reply >> k;
    EXPECT_EQ(k, 150);  // 149.5 rounds to even
    const std::vector<float> reference = oracle::readFloats(out, ours.size());
    std::remove(out.c_str());
    EXPECT_EQ(differing(reference, ours.vec()), 0);
}

}  // namespace
