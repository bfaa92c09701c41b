// Independent references for the distance tool and registration: erfa's
// inverse gnomonic projection, astropy's separations and position angles,
// and a slave made from the master by scipy's affine transform.
#include <sstream>

#include "astrometry/platesolution.h"
#include "geometry/distancetool.h"
#include "oracle.h"
#include "registerfixture.h"

namespace {

// Reads whitespace-separated numbers until the first token that does not parse, so text holding no
// numbers gives an empty vector, which the size assertions below then reject.
std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// Reuses RegisterTest's setup and teardown under a name of its own.
class RegistrationOracleTest : public RegisterTest {};

TEST_F(RegistrationOracleTest, PixelToSkyMatchesErfaTpsts) {
    // xi, eta (radians), RA0, DEC0 (degrees); the last ones lie past the pole.
    const double cases[][4] = {{0.01, -0.02, 10, 20},   {-0.03, 0.015, 359.5, -45}, {0.002, 0.001, 0, 0},
                               {0.05, 0.04, 200, 80},   {0.02, 0.1, 45, 89},        {-0.04, 0.2, 300, 85},
                               {0.01, -0.15, 120, -88}};
    std::string script = "import erfa, math\n";
    // Each case adds one erfa.tpsts call and one printed line holding RA in hours (degrees / 15)
    // and Dec in degrees, so the output holds two numbers per case, in case order.
    for (const auto& c : cases)
        script += "a,b=erfa.tpsts(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + ",math.radians(" +
                  std::to_string(c[2]) + "),math.radians(" + std::to_string(c[3]) +
                  "))\nprint(repr(math.degrees(a)/15), repr(math.degrees(b)))\n";
    const std::vector<double> ref = numbers(oracle::runPython(script));
    ASSERT_EQ(ref.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        double ra = 0, dec = 0;
        // std::stod(std::to_string(...)) rounds xi and eta to the six decimals the script
        // received, so both sides start from the same inputs.
        Astrometry::StandardToRADEC(std::stod(std::to_string(cases[i][0])), std::stod(std::to_string(cases[i][1])),
                                    cases[i][2], cases[i][3], ra, dec);
        // The RA difference is taken in degrees and wrapped into -180..180, so that 23.9999 h
        // against 0.0001 h counts as -0.003 degrees rather than 359.997.
        double dRA = (ra - ref[2 * i]) * 15;
        if (dRA > 180) dRA -= 360;
        if (dRA < -180) dRA += 360;
        EXPECT_NEAR(dRA, 0, 1e-9) << i;
        EXPECT_NEAR(dec, ref[2 * i + 1], 1e-9) << i;
    }
    // Through a document's plate constants.
    const int16_t s = field(planeOf(4, 4, [](int, int) { return 0; }));
    mdiDoc& d = DocManagement::Docs(s);
    d.PixelWidth = 9;
    d.PixelHeight = 6.8f;
    d.FocalLength = 1250;
    d.RA0 = 83.8;
    d.DEC0 = -5.4;
    d.AstromA = 0.98, d.AstromB = -0.17, d.AstromC = -0.004, d.AstromD = 0.16, d.AstromE = 0.99, d.AstromF = 0.003;
    double ra = 0, dec = 0;
    Astrometry::ConvertXYtoRADEC(d, 812.25f, 377.5f, ra, dec);
    // The script repeats the conversion by hand: u and v are pixel size / 1000 times the pixel
    // coordinate over the focal length (u = 0.009 * 812.25 / 1250 ≈ 0.005848), then xi and eta
    // come from the six plate constants, then tpsts. PixelHeight is a float, so 6.8f is passed to
    // 17 digits to give Python the same value.
    const std::vector<double> r = numbers(oracle::runPython(
        "import erfa, math\nu=9/1000*812.25/1250\nv=" + QString::number(double(6.8f), 'g', 17).toStdString() +
        "/1000*377.5/1250\nxi=0.98*u-0.17*v-0.004\neta=0.16*u+0.99*v+0.003\n"
        "a,b=erfa.tpsts(xi,eta,math.radians(83.8),math.radians(-5.4))\nprint(repr(math.degrees(a)/15), "
        "repr(math.degrees(b)))\n"));
    ASSERT_EQ(r.size(), 2u);
    // RA is compared in degrees, so the tolerance matches the Dec check.
    EXPECT_NEAR(ra * 15, r[0] * 15, 1e-9);
    EXPECT_NEAR(dec, r[1], 1e-9);
}

TEST_F(RegistrationOracleTest, SeparationAndPositionAngleMatchAstropy) {
    // Star 1 (hours, degrees) and the offset of star 2 in arcseconds of RA x cos(dec) and of dec.
    const double pairs[][4] = {{5.5, 20, 30, 40}, {23.9999, 0.5, 25, -10}, {0.0001, -30, -20, 15}, {12, 60, 10, 50},
                               {18.2, -60, -35, -35}, {3.3, 45, 0, 60}, {9.1, -12, 60, 0}, {14.7, 33, -0.5, -0.8}};
    std::string script = "from astropy.coordinates import SkyCoord\nimport astropy.units as u, math\n";
    std::vector<std::array<double, 4>> radec;
    for (const auto& p : pairs) {
        // Star 2 is offset in arcseconds on the sky: the RA offset is divided by 3600, by 15 for
        // hours and by cos(dec1), e.g. 30" at dec 20 gives about 0.000591 h.
        const double dec2 = p[1] + p[3] / 3600;
        double ra2 = p[0] + p[2] / 3600 / 15 / std::cos(p[1] * DistanceTool::DegToRad);
        // Wraps into 0..24 h; 23.9999 h plus 25" passes 24 and becomes just above 0 h.
        if (ra2 >= 24) ra2 -= 24;
        if (ra2 < 0) ra2 += 24;
        radec.push_back({p[0], p[1], ra2, dec2});
        // astropy takes degrees, so RA hours are multiplied by 15; each line prints separation in
        // arcseconds and position angle in degrees.
        script += "a=SkyCoord(" + std::to_string(p[0] * 15) + "*u.deg," + std::to_string(p[1]) + "*u.deg)\n";
        script += "b=SkyCoord(" + std::to_string(ra2 * 15) + "*u.deg," + std::to_string(dec2) + "*u.deg)\n";
        script += "print(repr(a.separation(b).arcsec), repr(a.position_angle(b).deg))\n";
    }
    const std::vector<double> ref = numbers(oracle::runPython(script));
    ASSERT_EQ(ref.size(), 2 * radec.size());
    for (size_t i = 0; i < radec.size(); ++i) {
        // The script had the positions to six decimals; so does the tool here.
        double v[4];
        // Odd k is a Dec kept in degrees; even k is an RA turned into degrees before rounding,
        // matching the script's strings, and divided by 15 again at the call.
        for (int k = 0; k < 4; ++k) v[k] = std::stod(std::to_string(k % 2 ? radec[i][size_t(k)] : radec[i][size_t(k)] * 15));
        double sep = 0, pa = 0;
        DistanceTool::SepAndPAofStars(v[0] / 15, v[1], v[2] / 15, v[3], sep, pa);
        EXPECT_NEAR(sep, ref[2 * i], 0.01) << i;
        // The tool's angle is expected to be astropy's turned by 180 degrees; adding 720 keeps
        // fmod's argument positive before wrapping into -180..180.
        double dPA = std::fmod(pa + 180 - ref[2 * i + 1] + 720, 360);
        if (dPA > 180) dPA -= 360;
        EXPECT_NEAR(dPA, 0, 0.02) << i;
    }
}

TEST_F(RegistrationOracleTest, SlaveFromScipysAffineTransformRegistersOnTheMaster) {
    // A 160 x 160 master with stars at (40.3, 45.7) and (118.6, 109.2).
    const VBArray<float> master = starField(160, 160, {{40.3, 45.7}, {118.6, 109.2}});
    const std::string in = oracle::tempPath("master.f32"), out = oracle::tempPath("slave.f32");
    // affine_transform reads input at Ri o + off for each output index o, so off = c - Ri(c + sh)
    // inverts the forward map; P swaps (x, y) into numpy's (row, column) and pixels from outside
    // the frame become 100. At zero angle off = -sh, so stars move by (+4.3, -2.7).
    oracle::writeFloats(in, master.vec());
    // Forward: p' = c + R (p - c) + t in (x, y); scipy wants the inverse in (row, column).
    oracle::runPython("import numpy as np, math\nfrom scipy.ndimage import affine_transform\n"
                      "m=np.fromfile('" + in + "',dtype=np.float32).reshape(160,160).astype(np.float64)\n"
                      "t=math.radians(0.5)\nR=np.array([[math.cos(t),-math.sin(t)],[math.sin(t),math.cos(t)]])\n"
                      "c=np.array([79.5,79.5])\nsh=np.array([4.3,-2.7])\nRi=R.T\noff=c-Ri@(c+sh)\n"
                      "P=np.array([[0,1],[1,0]])\n"
                      "s=affine_transform(m,P@Ri@P,offset=P@off,order=3,mode='constant',cval=100.0)\n"
                      "s.astype(np.float32).tofile('" + out + "')\n");
    // The slave spans 0..159 in both axes and takes the 160 * 160 floats scipy wrote.
    VBArray<float> slave(0, 159, 0, 159);
    slave.vec() = oracle::readFloats(out, 160 * 160);
    // Both files are removed once the slave is in memory.
    std::remove(in.c_str());
    std::remove(out.c_str());
    const int16_t m = field(master), s = field(slave);
    // The references are the master's centroids, refined in place from rough whole-pixel guesses
    // with the same parameter 6 the slave checks use.
    const auto ref1 = [&] {
        float x = 40, y = 46;
        EXPECT_TRUE(DocManagement::Docs(m).Photometry_Centroid(6, x, y));
        return std::pair{x, y};
    }();
    const auto ref2 = [&] {
        float x = 119, y = 109;
        EXPECT_TRUE(DocManagement::Docs(m).Photometry_Centroid(6, x, y));
        return std::pair{x, y};
    }();
    // The run picks the two stars near the same rough positions, then confirms twice; afterwards
    // the window must be closed and no message shown.
    mdiRegister& w = startRun(m, {s});
    pick(w, 0, 40, 46);
    pick(w, 1, 119, 109);
    w.cmdOK->click();
    w.cmdOK->click();
    ASSERT_FALSE(loaded());
    EXPECT_TRUE(messageTexts().isEmpty());
    // A registered slave holds each star where the master has it, so centroiding the slave from
    // the master's position may move it by less than 0.05 pixel.
    for (auto [x, y] : {ref1, ref2}) {
        float cx = x, cy = y;
        ASSERT_TRUE(DocManagement::Docs(s).Photometry_Centroid(6, cx, cy));
        EXPECT_NEAR(cx, x, 0.05);
        EXPECT_NEAR(cy, y, 0.05);
    }
}

}  // namespace
