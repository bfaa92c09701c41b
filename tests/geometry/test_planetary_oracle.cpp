// Center Planet against numpy: after the dialog's OK the centroid of the
// pixels above the threshold lies at the image centre.
#include <sstream>

#include "geometry/frmplanetthreshold.h"
#include "oracle.h"
#include "planetaryfixture.h"

namespace {

TEST_F(PlanetaryTest, CenterPlanetMovesTheDiskCentroidToTheCentre) {
    // A disk of radius 20 at (100, 80) with a soft edge, on 256 x 256.
    const int16_t slot = source(planeOf(256, 256, [](int x, int y) {
        const double r = std::hypot(x - 100, y - 80);
        return r < 18 ? 1000.0 : r < 22 ? 1000.0 - (r - 18) * 200 : 100.0;
    }));
    current().DisplayImage(true, true, false, 0, 0);
    frmPlanetThreshold d;
    EXPECT_FLOAT_EQ(d.Threshold, 0.2f);
    d.cmdOK->click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(lastHistory(current()), "Planet Centered");
    const VBArray<float> p = planeOfDoc(slot);
    std::vector<float> rows(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) rows[size_t(y) * 256 + x] = p(x, y);
    const std::string path = oracle::tempPath("centred.f32");
    oracle::writeFloats(path, rows);
    const std::string out = oracle::runPython(
        "import numpy as np\n"
        "a = np.fromfile('" + path + "', dtype=np.float32).reshape(256, 256)\n"
        "ys, xs = np.nonzero(a > 0.2 * a.max())\n"
        "print(xs.mean(), ys.mean())\n");
    std::remove(path.c_str());
    std::istringstream in(out);
    double cx = 0, cy = 0;
    in >> cx >> cy;
    EXPECT_NEAR(cx, 127.5, 0.05) << out;
    EXPECT_NEAR(cy, 127.5, 0.05) << out;
}

// tifffile reads the TIFF written for a colour frame as 8-bit RGB: the
// window's displayed colours, the yellow disk bright and the background at
// the display's black.
TEST_F(PlanetaryTest, ColourFrameAsTIFFReadsBackAs8BitRGB) {
    const QString png = colourFrame("sat.png", 32, 24);
    prompts = {"Keep"};
    run({png}, 2);
    const std::string out = oracle::runPython(
        "import tifffile\n"
        "a = tifffile.imread('" + (this->out + "/sat.tif").toStdString() + "')\n"
        "d = [int(v) for v in a[12, 16]]\n"
        "print(a.shape, a.dtype, d[0] > d[1] > d[2] and d[0] > 200, tuple(int(v) for v in a[0, 0]))\n");
    EXPECT_EQ(out, "(24, 32, 3) uint8 True (0, 0, 0)\n");
}

}  // namespace
