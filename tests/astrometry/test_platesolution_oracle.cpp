// The plate solution against astropy and erfa: synthetic fields of an
// astropy TAN WCS (1000 × 800 pixels of 9 µm at 2000 mm) in several places,
// rotations and a mirrored one; the standard coordinates and the inverse
// projection against erfa; proper motion against erfa.pmsafe; the focal
// length and position angle refinement, and the overlay it re-projects,
// against astropy.
#include <QScrollBar>
#include <random>
#include <sstream>

#include "oracle.h"
#include "selectionfixture.h"
#include "base/numberformat.h"

namespace {

using Astrometry::AstrometryStar;
constexpr double kScale = 0.009 / 2000 * 180 / M_PI;

// Reads whitespace-separated numbers from a script's output; an empty result flags the test, so a
// failed script cannot pass with no comparisons.
std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (v.empty()) ADD_FAILURE() << text;
    return v;
}

// 17 significant digits let every double go to Python and come back unchanged.
std::string num(double v) {
    std::ostringstream o;
    o.precision(17);
    o << v;
    return o.str();
}

// The python of a WCS named w equal to the field (0-based pixels).
std::string wcsOf(const TanField& f) {
    // WCS crpix is 1-based, so the field's 0-based centre gets +1; cd is the field's own 2 × 2
    // matrix.
    return "w = WCS(naxis=2)\nw.wcs.ctype = ['RA---TAN', 'DEC--TAN']\nw.wcs.crval = [" + num(f.ra0) + ", " +
           num(f.dec0) + "]\nw.wcs.crpix = [" + num(f.cx + 1) + ", " + num(f.cy + 1) + "]\nw.wcs.cd = [[" +
           num(f.cd[0][0]) + ", " + num(f.cd[0][1]) + "], [" + num(f.cd[1][0]) + ", " + num(f.cd[1][1]) + "]]\n";
}

const std::string kHead = "import numpy as np, math, erfa\nfrom astropy.wcs import WCS\nfrom astropy.coordinates import "
                          "SkyCoord\nimport astropy.units as u\n";

// Sky positions (degrees) of the pixels by the field's WCS.
std::vector<double> skyOf(const TanField& f, const std::vector<std::pair<double, double>>& px) {
    std::string xy;
    for (const auto& [x, y] : px) xy += num(x) + " " + num(y) + " ";
    // wcs_pix2world with origin 0 takes the same 0-based pixels; the output is RA and Dec for each
    // pixel, flattened into a vector twice the pixel count.
    return numbers(oracle::runPython(kHead + wcsOf(f) + "xy = np.array([float(v) for v in '" + xy +
                                     "'.split()]).reshape(-1, 2)\nfor ra, dec in w.wcs_pix2world(xy, 0): "
                                     "print(repr(float(ra)), repr(float(dec)))\n"));
}

std::vector<std::pair<double, double>> randomPixels(std::mt19937& rng, int n) {
    // Pixels stay 10 px inside a 1000 × 800 image.
    std::uniform_real_distribution<double> ux(10, 989), uy(10, 789);
    std::vector<std::pair<double, double>> v;
    // Each coordinate is rounded to float first, so astropy sees exactly the values the tool's
    // float X and Y will hold.
    for (int i = 0; i < n; ++i) v.emplace_back(float(ux(rng)), float(uy(rng)));
    return v;
}

struct FieldCase {
    double ra0, dec0, theta;
    bool mirrored;
};
// The fields cover a plain case, rotations, one beside 0 h at 359.9°, one at δ +85 and one
// mirrored.
const FieldCase kFields[] = {{150, 30, 0, false},        {150, 30, 37.25, false}, {359.9, -45, -123.5, false},
                             {10, 85, 171.03, false},     {150, 30, 62.4, true}};

TEST_F(SolutionTest, SkyPositionsMatchAstropyAndErfa) {
    std::mt19937 rng(97);
    for (const FieldCase& c : kFields) {
        mdiDoc& d = image();
        const TanField f = TanField::turned(c.ra0, c.dec0, kScale, c.theta, c.mirrored);
        // Of the 62 pixels, the first 12 become references and the other 50 are checked.
        auto px = randomPixels(rng, 62);
        const std::vector<double> sky = skyOf(f, px);
        ASSERT_EQ(sky.size(), 124u);
        for (int i = 0; i < 12; ++i) {
            AstrometryStar s;
            s.X = float(px[size_t(i)].first), s.Y = float(px[size_t(i)].second);
            s.RA = sky[size_t(2 * i)] / 15, s.Dec = sky[size_t(2 * i + 1)];
            addRef(s);
        }
        solve();
        double worst = 0;
        for (int i = 12; i < 62; ++i) {
            double ra = 0, dec = 0;
            Astrometry::ConvertXYtoRADEC(d, float(px[size_t(i)].first), float(px[size_t(i)].second), ra, dec);
            EXPECT_GE(ra, 0);
            EXPECT_LT(ra, 24);
            worst = std::max(worst, arcsecApart(ra, dec, sky[size_t(2 * i)] / 15, sky[size_t(2 * i + 1)]));
        }
        EXPECT_LT(worst, 0.01) << c.ra0 << ' ' << c.dec0 << ' ' << c.theta;

        // Standard coordinates of the references about the solution's tangent
        // point, and the inverse projection of plate constants, against erfa.
        std::string script = "import erfa, math, warnings\nwarnings.simplefilter('ignore')\nr = math.radians\n";
        std::vector<double> ours;
        for (int i = 1; i <= 12; ++i) {
            const AstrometryStar& s = tool.RefStars[size_t(i)];
            double xi = 0, eta = 0;
            // Zero proper motion at 2000 makes the call a pure projection about the tangent point,
            // the same thing erfa.tpxes computes.
            Astrometry::ReferenceStandardCoordinates(s.RA * 15, s.Dec, 0, 0, d.RA0, d.DEC0, 2000, xi, eta);
            script += "xi, eta = erfa.tpxes(r(" + num(s.RA * 15) + "), r(" + num(s.Dec) + "), r(" + num(d.RA0) +
                      "), r(" + num(d.DEC0) + "))\nprint(repr(xi), repr(eta))\n";
            ours.push_back(xi), ours.push_back(eta);
        }
        for (int i = 12; i < 22; ++i) {
            // u and v are the pixel positions in mm (9 µm pixels) over the focal length in mm,
            // that is, radians in the focal plane; the plate constants turn them into ξ and η,
            // which erfa.tpsts projects back to the sky.
            const double u = 0.009 * float(px[size_t(i)].first) / d.FocalLength;
            const double v = 0.009 * float(px[size_t(i)].second) / d.FocalLength;
            const double xi = d.AstromA * u + d.AstromB * v + d.AstromC, eta = d.AstromD * u + d.AstromE * v + d.AstromF;
            script += "a, b = erfa.tpsts(" + num(xi) + ", " + num(eta) + ", r(" + num(d.RA0) + "), r(" + num(d.DEC0) +
                      "))\nprint(repr(math.degrees(a)), repr(math.degrees(b)))\n";
            double ra = 0, dec = 0;
            Astrometry::ConvertXYtoRADEC(d, float(px[size_t(i)].first), float(px[size_t(i)].second), ra, dec);
            ours.push_back(ra * 15), ours.push_back(dec);
        }
        const std::vector<double> ref = numbers(oracle::runPython(script));
        ASSERT_EQ(ref.size(), ours.size());
        // The first 24 numbers are ξ and η of the 12 references; the rest are RA and Dec pairs of
        // the 10 converted pixels.
        for (size_t i = 0; i < 24; ++i) EXPECT_NEAR(ours[i], ref[i], 1e-12) << i;
        for (size_t i = 24; i < ref.size(); i += 2) {
            // RA is compared modulo 360°, since beside 0 h one side may give 359.95° and the other
            // −0.05°.
            EXPECT_NEAR(std::remainder(ours[i] - ref[i], 360), 0, 1e-9) << i;
            EXPECT_NEAR(ours[i + 1], ref[i + 1], 1e-9) << i;
        }
        // Only slot 0 is kept, so the next field starts with no references.
        tool.RefSelected = 0;
        tool.RefStars.resize(1);
    }
}

TEST_F(SolutionTest, ProperMotionMatchesErfaPmsafe) {
    double xi = 0, eta = 0, ra = 0, dec = 0;
    // Catalogue position 150.2°, +60° with 0.1″ and 0.2″ a year, tangent point (150.1°, +60.05°),
    // epoch 2010.5.
    Astrometry::ReferenceStandardCoordinates(150.2, 60, 0.1f, 0.2f, 150.1, 60.05, 2010.5, xi, eta);
    Astrometry::StandardToRADEC(xi, eta, 150.1, 60.05, ra, dec);
    // 0.1″ × 10.5 / 3600 / cos 60° = 5.8333e-4° in RA, and 0.2″ × 10.5 / 3600 = 5.8333e-4° in Dec.
    EXPECT_NEAR(ra * 15 - 150.2, 5.8333e-4, 1e-8);
    EXPECT_NEAR(dec - 60, 5.8333e-4, 1e-8);
    // erfa.pmsafe takes the RA rate as a rate of RA itself, hence the division by cos 60°;
    // parallax and radial velocity are 0, and the two epochs lie 10.5 × 365.25 days apart.
    const std::vector<double> ref = numbers(oracle::runPython(
        "import erfa, math, warnings\nwarnings.simplefilter('ignore')\nr = math.radians\nmas = r(1 / 3600)\n"
        "ra, dec, pmr, pmd, px, rv = erfa.pmsafe(r(150.2), r(60), " + num(double(0.1f)) +
        " * mas / math.cos(r(60)), " + num(double(0.2f)) + " * mas, 0, 0, 2451545.0, 0, 2451545.0, 10.5 * 365.25)\n"
        "print(repr(math.degrees(ra)), repr(math.degrees(dec)))\n"));
    ASSERT_EQ(ref.size(), 2u);
    EXPECT_NEAR(ra * 15, ref[0], 1e-7);
    EXPECT_NEAR(dec, ref[1], 1e-7);
}

TEST_F(SolutionTest, RefinedFocalLengthAndAngleMatchAstropy) {
    std::mt19937 rng(1818);
    for (const FieldCase& c : kFields) {
        if (c.mirrored) continue;
        mdiDoc& d = image();
        // A scale 1.1 times the nominal one matches a focal length of 2000 / 1.1 ≈ 1818.18 mm,
        // which solve puts on the overlay.
        const TanField f = TanField::turned(c.ra0, c.dec0, kScale * 1.1, c.theta);
        auto px = randomPixels(rng, 12);
        const std::vector<double> sky = skyOf(f, px);
        for (int i = 0; i < 12; ++i) {
            AstrometryStar s;
            s.X = float(px[size_t(i)].first), s.Y = float(px[size_t(i)].second);
            s.RA = sky[size_t(2 * i)] / 15, s.Dec = sky[size_t(2 * i + 1)];
            addRef(s);
        }
        solve();
        EXPECT_NEAR(tool.overlay.focal, 2000 / 1.1, 2000 / 1.1 * 1e-4) << c.theta;
        // The baseline's direction at its midpoint: the mean of the angles at both ends.
        const std::vector<double> pa = numbers(oracle::runPython(
            kHead + wcsOf(f) +
            "p1 = w.pixel_to_world(499.5, 389.5)\np2 = w.pixel_to_world(499.5, 409.5)\n"
            "a = p2.position_angle(p1).deg\nb = p1.position_angle(p2).deg - 180\n"
            "print(repr(math.degrees(math.atan2(math.sin(math.radians(a)) + math.sin(math.radians(b)), "
            "math.cos(math.radians(a)) + math.cos(math.radians(b))))))\n"));
        ASSERT_EQ(pa.size(), 1u);
        // The angles are compared modulo 360°, so a result of −123.5° matches one of 236.5°.
        EXPECT_NEAR(std::remainder(double(tool.overlay.Angle) - pa[0], 360), 0, 0.001) << c.theta;
        // The document keeps its focal length of before; only the overlay's focal length and angle
        // are refined.
        EXPECT_EQ(d.FocalLength, 2000.0);
        tool.RefSelected = 0;
        tool.RefStars.resize(1);
        // The overlay is reset to the nominal alignment before the next field.
        tool.overlay.focal = 2000;
        tool.overlay.Angle = 0;
    }
}

class RefinedOverlay : public SelectionTest {};

TEST_F(RefinedOverlay, MarkersLieOnTheStarsAfterTheThirdReference) {
    for (const FieldCase& c : kFields) {
        if (c.mirrored) continue;
        mdiAstroTool::unload();
        TanField f = TanField::turned(c.ra0, c.dec0, kScale * 1.1, c.theta);
        // The tangent point lies at pixel (200, 150).
        f.cx = 200, f.cy = 150;
        // Three stars spread over the image first, then nine more.
        std::vector<std::pair<double, double>> px{{30.4, 40.1},   {370.6, 60.3},  {210.8, 270.6}, {20.5, 150.5},
                                                  {380.2, 240.8}, {30.4, 280.1},  {230.3, 160.6}, {100.1, 200.9},
                                                  {300.8, 120.2}, {60.3, 90.7},   {330.5, 180.4}, {150.9, 30.6}};
        std::vector<FieldStar> stars;
        for (size_t i = 0; i < px.size(); ++i)
            stars.push_back({float(px[i].first), float(px[i].second), 2000, int16_t(1000 + 10 * i)});
        mdiAstroTool& w = open(stars, f);
        Astrometry::AstroTool& t = w.Tool();
        // The sky of the stars by astropy, in place of the field's own.
        const std::vector<double> sky = skyOf(f, px);
        const std::vector<double> centre = skyOf(f, {{200, 150}});
        Astrometry::OverlayStarList& list = t.overlay.List;
        // Slot 0 of the overlay list is the projection centre, followed by the stars in order, so
        // circle i later matches star i.
        list.OverlayRA[0] = centre[0] / 15, list.OverlayDec[0] = centre[1];
        for (size_t i = 0; i < px.size(); ++i) list.OverlayRA[i + 1] = sky[2 * i] / 15, list.OverlayDec[i + 1] = sky[2 * i + 1];
        Astrometry::ProjectOverlay(list);
        // The observer's rough alignment: a little off in angle and in scale.
        t.overlay.focal = 1800;
        // The scrollbar holds hundredths of a degree, so a turn of θ − 0.2° becomes round((θ −
        // 0.2) × 100).
        w.Panel()->hsbRotate->setValue(NumberFormat::RoundToInt16((c.theta - 0.2) * 100));
        // Each reference is clicked one pixel to the right of its star.
        for (int i = 0; i < 3; ++i) reference(stars[size_t(i)].x + 1, stars[size_t(i)].y);
        ASSERT_EQ(t.RefSelected, 3) << c.theta;
        // By the third reference the focal length has already moved from 1800 to within 0.5 of
        // 2000 / 1.1.
        EXPECT_NEAR(t.overlay.focal, 2000 / 1.1, 0.5) << c.theta;
        float PA = 0, FL = 0;
        t.RefinePositionAngleAndFocalLength(PA, FL);
        // The refinement also sets the scrollbar and the angle text box to the refined angle.
        EXPECT_EQ(w.Panel()->hsbRotate->value(), NumberFormat::RoundToInt16(double(PA) * 100)) << c.theta;
        EXPECT_EQ(w.Panel()->txtRotate->text(), NumberFormat::Format(t.overlay.Angle, QStringLiteral("##0.00")));
        std::vector<GlyphEntry> circles = marks(gkCircle, 255);
        ASSERT_EQ(circles.size(), stars.size()) << c.theta;
        double worst = 0;
        for (size_t i = 0; i < stars.size(); ++i)
            worst = std::max({worst, std::fabs(circles[i].X1 - px[i].first), std::fabs(circles[i].Y1 - px[i].second)});
        // Every circle marker must lie within 0.05 px of its star on both axes.
        EXPECT_LT(worst, 0.05) << c.theta;
    }
}

}  // namespace
