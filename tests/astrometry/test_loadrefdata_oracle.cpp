// "Load Ref  Data" with a ".gsc" reference file of stars placed by an astropy
// TAN WCS on a 1000 × 800 image: once the overlay is shifted so that its
// centre lies on the centre's pixel, every star's circle lies on the pixel
// astropy gives for the star's position as read from the file.
#include <QFile>
#include <cmath>
#include <random>
#include <sstream>

#include "../document/inspectionfixture.h"
#include "astrometry/mdiastrotool.h"
#include "document/documenttypes.h"
#include "oracle.h"
#include "surveycatalogues.h"

namespace {

using Astrometry::AstroOverlay;

class LoadRefDataOracle : public InspectionTest {
protected:
    void TearDown() override {
        mdiAstroTool::unload();
        InspectionTest::TearDown();
    }
};

// The WCS of the image: 0-based pixels, x = column, y = row (down), east to
// the left and north up, s degrees a pixel.
std::string wcsScript(double s) {
    std::ostringstream py;
    py.precision(17);
    py << "import numpy as np\nfrom astropy.wcs import WCS\n"
       << "w = WCS(naxis=2)\nw.wcs.ctype = ['RA---TAN', 'DEC--TAN']\nw.wcs.crval = [150.25, 30.5]\n"
       << "w.wcs.crpix = [480.5, 420.5]\nw.wcs.cd = [[" << -s << ", 0], [0, " << -s << "]]\n";
    return py.str();
}

TEST_F(LoadRefDataOracle, OverlayCirclesLieOnTheStarsPixels) {
    QTemporaryDir dir;
    const int16_t slot = create(itImageFrame, 1000, 800);
    mdiDoc& d = doc(slot);
    d.PixelWidth = d.PixelHeight = 9;
    d.PixelSizeSet = true;
    mdiAstroTool& w = mdiAstroTool::get();
    AstroOverlay& ov = w.Tool().overlay;
    const double s = 180 / 3.14159265358979323846 / (double(ov.focal) / 9 * 1000);

    std::mt19937 rng(21);
    std::uniform_real_distribution<double> ux(60, 940), uy(60, 740);
    std::ostringstream pixels;
    pixels.precision(17);
    for (int i = 0; i < 40; ++i) pixels << ux(rng) << ' ' << uy(rng) << '\n';
    std::istringstream world(oracle::runPython(
        wcsScript(s) + "xy = np.array([float(v) for v in '''" + pixels.str() + "'''.split()]).reshape(-1, 2)\n" +
        "for ra, dec in w.wcs_pix2world(xy, 0): print(repr(float(ra)), repr(float(dec)))\n"));
    QByteArray gsc = AstroOverlay::GSCHeader().toLatin1() + "\r\n";
    for (int i = 0; i < 40; ++i) {
        double ra = 0, dec = 0;
        ASSERT_TRUE(world >> ra >> dec);
        gsc += AstroOverlay::GSCLine(ra / 15, dec, int16_t(1000 + i * 10)).toLatin1() + "\r\n";
    }
    const QString path = dir.filePath("field.gsc");
    ASSERT_TRUE(SurveyCatalogues::writeFile(path, gsc));

    w.Tool().ShowSelectOverlay = [&ov] { ov.Field.OverlaySource = Astrometry::osReferenceFile; };
    ui.opens = {{{path}, dir.path(), 6}};
    w.cmdLoadRefData_Click();
    ASSERT_EQ(ov.List.hstars, 40);
    ASSERT_TRUE(ov.Overlay);
    EXPECT_EQ(ov.hsamoff, 499);
    EXPECT_EQ(ov.hlinoff, 399);

    // Astropy's pixels of the centre and of each star as the list holds them.
    std::ostringstream radec;
    radec.precision(17);
    for (int i = 0; i <= 40; ++i) radec << ov.List.OverlayRA[size_t(i)] * 15 << ' ' << ov.List.OverlayDec[size_t(i)] << '\n';
    std::istringstream pix(oracle::runPython(
        wcsScript(s) + "rd = np.array([float(v) for v in '''" + radec.str() + "'''.split()]).reshape(-1, 2)\n" +
        "for x, y in w.wcs_world2pix(rd, 0): print(repr(float(x)), repr(float(y)))\n"));
    double cx = 0, cy = 0;
    ASSERT_TRUE(pix >> cx >> cy);
    // The shift buttons move the overlay a pixel at a time.
    while (ov.hsamoff != std::lround(cx)) ov.ShiftPress(ov.hsamoff < std::lround(cx) ? 1 : 3);
    while (ov.hlinoff != std::lround(cy)) ov.ShiftPress(ov.hlinoff < std::lround(cy) ? 2 : 0);

    std::vector<GlyphEntry> circles;
    for (const GlyphEntry& g : d.Glyphs())
        if (g.InUse && g.Tool == AstroOverlay::kTool && g.Kind == gkCircle) circles.push_back(g);
    ASSERT_EQ(circles.size(), 40u);
    const double offX = double(ov.hsamoff) - cx, offY = double(ov.hlinoff) - cy;
    double worst = 0;
    for (int i = 0; i < 40; ++i) {
        double x = 0, y = 0;
        ASSERT_TRUE(pix >> x >> y);
        worst = std::max({worst, std::fabs(circles[size_t(i)].X1 - offX - x), std::fabs(circles[size_t(i)].Y1 - offY - y)});
    }
    // The projection takes its angles in single precision: about 0.1″.
    EXPECT_LT(worst, 0.1);
}

}  // namespace
