// The single-star tool's magnitude against photutils: the "center" aperture
// sum of a noiseless star on a flat sky, less the known sky per pixel.
#include <QStringList>
#include <cmath>
#include <fstream>
#include <sstream>

#include "oracle.h"
#include "photometry/mdisinglestarphotometry.h"
#include "starwindowfixture.h"

namespace {

// Unloading the tool before the base teardown keeps the single-star form from carrying over into
// the next test.
class SingleStarOracle : public StarWindowTest {
protected:
    void TearDown() override {
        mdiSingleStarPhotometry::unload();
        StarWindowTest::TearDown();
    }
};

TEST_F(SingleStarOracle, MagnitudeMatchesThePhotutilsApertureSum) {
    constexpr int W = 120, H = 100;
    constexpr double Sky = 100, T = 30, Z = 25;
    const VBArray<float> p = StarField();
    image(p, float(T));
    mdiSingleStarPhotometry& w = mdiSingleStarPhotometry::showForm();
    click(61, 50);

    // The position the tool measured at: its two centroids from the click.
    float x = 61, y = 50;
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    // Each centroid call refines x and y in place from the previous result, so two calls in a row
    // repeat the two centroids the tool takes after the click.
    ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    EXPECT_NEAR(x, 60.3, 0.05);
    EXPECT_NEAR(y, 50.6, 0.05);
    // No pixel centre may lie within 1e-3 of the 6, 9 or 15 pixel circles around the centroid, so
    // photutils' "center" in/out test and the tool's cannot differ by rounding at a boundary.
    for (int px = 0; px < W; ++px)
        for (int py = 0; py < H; ++py) {
            const double r = std::hypot(px - double(x), py - double(y));
            for (double R : {6.0, 9.0, 15.0}) ASSERT_GT(std::abs(r - R), 1e-3) << px << "," << py;
        }

    const std::string path = oracle::tempPath("star.raw");
    {
        std::ofstream f(path, std::ios::binary);
        // The plane is written as raw float32 in row order, which is what np.fromfile followed by
        // reshape(H, W) expects.
        f.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size() * sizeof(float)));
    }
    std::ostringstream script;
    // Seventeen significant digits let the centroid printed into the script come back in Python as
    // the same value.
    script.precision(17);
    // The script takes the aperture sum s and the pixel count n of the same radius-6 mask, removes
    // Sky * n, divides by T and forms Z - 2.5 log10 of the result.
    script << "import numpy as np\n"
              "from photutils.aperture import CircularAperture, aperture_photometry\n"
           << "d = np.fromfile('" << path << "', dtype=np.float32).reshape(" << H << ", " << W << ").astype(np.float64)\n"
           << "a = CircularAperture((" << x << ", " << y << "), r=6)\n"
           << "s = float(aperture_photometry(d, a, method='center')['aperture_sum'][0])\n"
           << "n = float(a.to_mask(method='center').data.sum())\n"
           << "print(repr(" << Z << " - 2.5 * np.log10((s - " << Sky << " * n) / " << T << ")))\n";
    const double expected = std::stod(oracle::runPython(script.str()));
    std::remove(path.c_str());

    // The label reads "magnitude ±sigma", so the text before the first space is the magnitude
    // alone.
    const QString shown = w.lblMagnitude->text().section(' ', 0, 0);
    EXPECT_NEAR(shown.toDouble(), expected, 0.001) << w.lblMagnitude->text().toStdString();
}

}  // namespace
