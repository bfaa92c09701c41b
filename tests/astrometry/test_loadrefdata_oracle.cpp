// "Load Ref  Data" with a ".gsc" reference file of stars placed by an astropy
// TAN WCS on a 1000 × 800 image: once the overlay is shifted so that its
// centre lies on the centre's pixel, every star's circle lies on the pixel
// astropy gives for the star's position as read from the file; on an image
// of those stars, four references around a target give the target the sky
// position astropy gives its centroid, its MPC observation line carries
// that position, and the solution survives a FITS
// round trip.
#include <QFile>
#include <cmath>
#include <random>
#include <sstream>

#include "../document/inspectionfixture.h"
#include "astrometry/mdiastrotool.h"
#include "astrometry/platesolution.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "fileio/ccdimage.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "fileio/documenttypes.h"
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

// The world positions of the pixels, one "ra dec" line each.
std::vector<std::pair<double, double>> worldOf(double s, const std::vector<std::pair<double, double>>& px) {
    std::ostringstream xy;
    xy.precision(17);
    for (const auto& [x, y] : px) xy << x << ' ' << y << '\n';
    std::istringstream out(oracle::runPython(
        wcsScript(s) + "xy = np.array([float(v) for v in '''" + xy.str() + "'''.split()]).reshape(-1, 2)\n" +
        "for ra, dec in w.wcs_pix2world(xy, 0): print(repr(float(ra)), repr(float(dec)))\n"));
    std::vector<std::pair<double, double>> v;
    for (double ra = 0, dec = 0; out >> ra >> dec;) v.emplace_back(ra, dec);
    return v;
}

TEST_F(LoadRefDataOracle, ReferencesAroundATargetGiveAstropysPositionAndTheSolutionIsSaved) {
    QTemporaryDir dir;
    mdiAstroTool::unload();
    // Four catalogue stars around the target, more farther out; the target
    // (first) is not in the catalogue.
    const std::vector<std::pair<double, double>> px{{480.4, 400.3}, {380.2, 300.7}, {600.6, 310.1}, {590.3, 520.8},
                                                    {370.7, 500.2}, {100.5, 100.5}, {900.2, 120.6}, {850.8, 700.3},
                                                    {150.1, 650.9}, {700.4, 420.2}};
    const int16_t slot = create(itImageFrame, 1000, 800);
    mdiDoc& d = doc(slot);
    d.CopyToFPDImage(planeOf(1000, 800, [&](int x, int y) {
        double v = 100;
        for (const auto& [sx, sy] : px) v += 2000 * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 4.5);
        return v;
    }));
    d.PixelWidth = d.PixelHeight = 9;
    d.PixelSizeSet = true;
    d.AspectRatio = 1;
    mdiAstroTool& w = mdiAstroTool::get();
    AstroOverlay& ov = w.Tool().overlay;
    const double s = 180 / 3.14159265358979323846 / (double(ov.focal) / 9 * 1000);
    const auto world = worldOf(s, px);
    ASSERT_EQ(world.size(), px.size());
    QByteArray gsc = AstroOverlay::GSCHeader().toLatin1() + "\r\n";
    for (size_t i = 1; i < px.size(); ++i)
        gsc += AstroOverlay::GSCLine(world[i].first / 15, world[i].second, int16_t(1000 + i * 10)).toLatin1() + "\r\n";
    const QString path = dir.filePath("field.gsc");
    ASSERT_TRUE(SurveyCatalogues::writeFile(path, gsc));
    w.Tool().ShowSelectOverlay = [&ov] { ov.Field.OverlaySource = Astrometry::osReferenceFile; };
    ui.opens = {{{path}, dir.path(), 6}};
    w.cmdLoadRefData_Click();
    ASSERT_EQ(ov.List.hstars, 9);
    // The overlay's centre onto its pixel, a pixel at a time.
    std::ostringstream radec;
    radec.precision(17);
    radec << ov.List.OverlayRA[0] * 15 << ", " << ov.List.OverlayDec[0];
    std::istringstream cpix(oracle::runPython(wcsScript(s) + "print(*[repr(float(v)) for v in w.wcs_world2pix([[" +
                                              radec.str() + "]], 0)[0]])\n"));
    double cx = 0, cy = 0;
    ASSERT_TRUE(cpix >> cx >> cy);
    while (ov.hsamoff != std::lround(cx)) ov.ShiftPress(ov.hsamoff < std::lround(cx) ? 1 : 3);
    while (ov.hlinoff != std::lround(cy)) ov.ShiftPress(ov.hlinoff < std::lround(cy) ? 2 : 0);

    for (size_t i = 1; i <= 4; ++i) {
        d.XPixelUp = float(px[i].first + 1.5);
        d.YPixelUp = float(px[i].second - 1);
        w.cmdRef_Click();
    }
    ASSERT_EQ(w.Tool().RefSelected, 4) << ui.messages().size();
    w.Tool().view.AskTargetName = [&w](int32_t) { w.Tool().TargetName = QStringLiteral("T1"); };
    d.XPixelUp = float(px[0].first - 1);
    d.YPixelUp = float(px[0].second + 1);
    w.cmdTarg_Click();
    ASSERT_EQ(w.Tool().TargSelected, 1);
    const Astrometry::AstrometryStar& t = w.Tool().TargStars[1];
    const auto at = worldOf(s, {{t.X, t.Y}});
    ASSERT_EQ(at.size(), 1u);
    double dRA = t.RA * 15 - at[0].first;
    dRA -= 360 * std::round(dRA / 360);
    EXPECT_LT(std::fabs(dRA) * 240, 0.01);              // seconds of time
    EXPECT_LT(std::fabs(t.Dec - at[0].second) * 3600, 0.1);  // arcseconds

    // The target's MPC observation line: the object, notes, time and site as
    // entered, the position astropy gives, "." in every field.
    d.ImageDateMidpoint = QStringLiteral("2004-07-15");
    d.ImageTimeMidpoint = QStringLiteral("12:00:00");
    w.Tool().view.ShowReportData = [&w](const Astrometry::ReportData& in, bool mpc) {
        Astrometry::ReportData r = in;
        r.Number = QStringLiteral("433"), r.Note2 = 3, r.ObsCode = QStringLiteral("G96");
        return w.Tool().TakeReportData(r, mpc);
    };
    const QString mpcPath = dir.filePath("mpc.txt");
    ui.saves.push_back({mpcPath, 1});
    w.cmdMPCReport_Click();
    QFile mpcFile(mpcPath);
    ASSERT_TRUE(mpcFile.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(mpcFile.readAll());
    ASSERT_EQ(line.size(), 82);
    EXPECT_TRUE(line.endsWith("\r\n"));
    EXPECT_EQ(line.left(32), "00433         C2004 07 15.50000 ");
    EXPECT_EQ(line.mid(56, 9), QString(9, ' '));
    EXPECT_EQ(line.mid(70, 10), "       G96");
    const double lineRA = StringOps::HMSToHours(line.mid(32, 11).replace(' ', ':')) * 15;
    const double lineDec = StringOps::DMSToDegrees(line.mid(44, 11));
    double dLine = lineRA - at[0].first;
    dLine -= 360 * std::round(dLine / 360);
    EXPECT_LT(std::fabs(dLine) * 240, 0.01);                 // the line's 0.01 s
    EXPECT_LT(std::fabs(lineDec - at[0].second) * 3600, 0.1);  // and 0.1"
    EXPECT_NEAR(NumberFormat::Val(line.mid(65, 5)), t.Mcat, 0.0051);

    // Saved as FITS and opened again: the same solution.
    d.CopyDocToCCDImage();
    KOR::CCDImage.FileName = dir.filePath("solved.fits");
    KOR::CCDImage.FITSSaveBitpix = -32;  // the pixels as they are
    KOR::CCDImage.FITSSaveCoerce = 0;
    KOR::CCDImage.FITSSaveBZero = 0;
    KOR::CCDImage.FITSSaveBScale = 1;
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSMono());
    const DocHandle h = FileIO::OpenImageAsDocument(dir.path(), QStringLiteral("solved.fits"));
    ASSERT_TRUE(h.alive());
    const mdiDoc& back = *h.get();
    EXPECT_TRUE(back.AstrometrySet);
    EXPECT_NEAR(back.RA0, d.RA0, 1e-7);
    EXPECT_NEAR(back.DEC0, d.DEC0, 1e-7);
    EXPECT_NEAR(back.FocalLength, d.FocalLength, 1e-7);
    const double ours[] = {d.AstromA, d.AstromB, d.AstromC, d.AstromD, d.AstromE, d.AstromF};
    const double read[] = {back.AstromA, back.AstromB, back.AstromC, back.AstromD, back.AstromE, back.AstromF};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(read[i], ours[i], 1e-10) << i;
    double ra = 0, dec = 0;
    Astrometry::ConvertXYtoRADEC(back, t.X, t.Y, ra, dec);
    EXPECT_LT(std::fabs(ra - t.RA) * 3600 * 15, 0.001);
    EXPECT_LT(std::fabs(dec - t.Dec) * 3600, 0.001);
}

}  // namespace
