// The repair tools against references computed apart from them: numpy's
// fourth-power ring interpolation and photutils' aperture photometry for the
// fat star fix, numpy's spread of the patch tool's noise.
#include <sstream>

#include "oracle.h"
#include "pixeltools/mdifatstarfixer.h"
#include "pixeltools/mdipatchtool.h"
#include "repairfixture.h"

namespace {

// The values of a as a Python list, first index outer.
std::string pyList(const VBArray<float>& a) {
    // Nine significant digits let each float round-trip through the text, so numpy sees exactly
    // the values the test read.
    std::ostringstream s;
    s.precision(9);
    s << "[";
    // x runs outer and y inner, which matches numpy's row-major reshape(21, 21) with the first
    // index as x, as the script's indexing='ij' assumes.
    for (int32_t x = a.lbound(1); x <= a.ubound(1); ++x)
        for (int32_t y = a.lbound(2); y <= a.ubound(2); ++y) s << a(x, y) << ",";
    s << "]";
    return s.str();
}

// Reads the document's pixels over the inclusive bounds; 90..110 gives the 21 by 21 block the
// script reshapes.
VBArray<float> block(int16_t slot, int x1, int x2, int y1, int y2) {
    VBArray<float> p(x1, x2, y1, y2);
    DocManagement::Docs(slot).GetPatch(p);
    return p;
}

using RepairOracle = RepairTest;

TEST_F(RepairOracle, FixFillsTheDiscFromItsRingAndKeepsTheStarsFlux) {
    // sigma 3, flux 20000 on a sky of 100, centred on (100, 100).
    const int16_t slot = source(starPlane(200, 200, 100, 100, 3, 20000, 100));
    // Taken before the fix so the script can rebuild the sky from the untouched ring.
    const VBArray<float> before = block(slot, 90, 110, 90, 110);
    mdiFatStarFixer::Open();
    mdiFatStarFixer* win = mdiFatStarFixer::ifLoaded();
    // Zero noise makes the filled disc deterministic, so each pixel can be held to the reference
    // within 2e-6.
    win->txtNoise->setText("0");
    // The fractional press point must land on pixel (100, 100), the centre every expression in the
    // script assumes.
    press(100.4f, 99.7f, 100.4f, 99.7f);
    release();
    ASSERT_TRUE(ui.messages().empty());
    const VBArray<float> after = block(slot, 90, 110, 90, 110);
    const float peak = win->Peak, sigma = win->Sigma;
    mdiFatStarFixer::unload();

    std::ostringstream py;
    py.precision(9);
    // The script fills each pixel with d² ≤ 81 by inverse fourth-power weights over the ring 81 <
    // d² ≤ 100 and adds the fitted star, with 2σ² rounded to float32. It sets the flux put back
    // against photutils' annulus-subtracted sum of the analytic star within radius 10.
    py << "import numpy as np\n"
          "from photutils.aperture import CircularAperture, CircularAnnulus, aperture_photometry\n"
          "b = np.array(" << pyList(before) << ", np.float64).reshape(21, 21)\n"
          "a = np.array(" << pyList(after) << ", np.float64).reshape(21, 21)\n"
          "peak, sigma = " << peak << ", " << sigma << "\n"
          "xs, ys = np.meshgrid(np.arange(90, 111), np.arange(90, 111), indexing='ij')\n"
          "d2 = (xs - 100) ** 2 + (ys - 100) ** 2\n"
          "ring, inner = (d2 > 81) & (d2 <= 100), d2 <= 81\n"
          "rx, ry, rv = xs[ring], ys[ring], b[ring]\n"
          "sky = b.copy()\n"
          "for x, y in zip(xs[inner], ys[inner]):\n"
          "    w = 1.0 / ((x - rx) ** 4.0 + (y - ry) ** 4.0)\n"
          "    sky[x - 90, y - 90] = (w * rv).sum() / w.sum()\n"
          "star = peak * np.exp(-d2 / float(np.float32(2 * sigma * sigma)))\n"
          "err = np.abs(a - (sky + star)) / np.maximum(1, np.abs(sky + star))\n"
          "Y, X = np.mgrid[0:200, 0:200]\n"
          "old = 100 + 20000 / (2 * np.pi * 9) * np.exp(-((X - 100) ** 2 + (Y - 100) ** 2) / 18.0)\n"
          "ap, ann = CircularAperture((100, 100), 10), CircularAnnulus((100, 100), 10, 15)\n"
          "t = aperture_photometry(old, [ap, ann])\n"
          "net = t['aperture_sum_0'][0] - t['aperture_sum_1'][0] / ann.area * ap.area\n"
          "print(int(ring.sum()), int(inner.sum()), int((d2 > 100).sum()), err.max(), (a - sky).sum() / net - 1)\n";
    std::istringstream out(oracle::runPython(py.str()));
    int ringCount = 0, innerCount = 0, beyond = 0;
    // Starting at 1 makes a missing or unreadable result fail the checks instead of passing them.
    double maxError = 1, fluxError = 1;
    out >> ringCount >> innerCount >> beyond >> maxError >> fluxError;
    // The counts pin the reference geometry: 64 + 253 + 124 = 441, the whole block.
    EXPECT_EQ(ringCount, 64);
    EXPECT_EQ(innerCount, 253);
    EXPECT_EQ(beyond, 124);
    EXPECT_LT(maxError, 2e-6);  // every one of the 441 pixels: fill or old value, plus the star
    EXPECT_LT(std::abs(fluxError), 0.01);
}

TEST_F(RepairOracle, PatchNoiseHasTheRequestedSpreadInsideTheCircle) {
    const int16_t slot = source(planeOf(60, 60, [](int, int) { return 100; }));
    mdiPatchTool::Open();
    mdiPatchTool::ifLoaded()->txtNoise->setText("6");
    // A press at (30, 30) and a release at (50, 30) ask for a circle of radius 20 on a flat 100.
    press(30, 30, 50, 30);
    release();
    mdiPatchTool::unload();
    const VBArray<float> after = planeOfDoc(slot);
    // These points lie outside the circle; for example, (13, 13) is at 17² + 17² = 578 > 400, so
    // each keeps 100.
    for (auto [x, y] : {std::pair{10, 10}, {50, 10}, {10, 50}, {50, 50}, {13, 13}}) EXPECT_EQ(after(x, y), 100.0f);
    std::ostringstream added;
    added.precision(9);
    int inside = 0;
    for (int x = 10; x <= 50; ++x)
        for (int y = 10; y <= 50; ++y)
            if ((x - 30) * (x - 30) + (y - 30) * (y - 30) <= 400) {
                // Subtracting the flat 100 leaves only the added noise.
                added << after(x, y) - 100.0f << ",";
                ++inside;
            }
    std::istringstream out(
        oracle::runPython("import numpy as np\nv = np.array([" + added.str() + "])\nprint(v.std(), v.mean())\n"));
    // These starting values fail both checks if the script prints nothing.
    double sd = 0, mean = 99;
    out >> sd >> mean;
    // 1257 is the count of whole pixels with d² ≤ 400, close to π·20².
    EXPECT_EQ(inside, 1257);
    EXPECT_NEAR(sd, 6, 0.6);
    EXPECT_LT(std::abs(mean), 0.6);
}

}  // namespace
