// The star finder and pixel-to-sky against independent references: the
// filter response against scipy.ndimage.correlate, the finder on a field
// numpy made against its true star positions, the aperture sums against
// photutils, and the inverse gnomonic projection against erfa.tpsts.
#include <QString>
#include <cmath>
#include <random>
#include <sstream>

#include "astrometry/platesolution.h"
#include "extractionfixture.h"
#include "oracle.h"

namespace {

using namespace StarDataExtractor;

// Reads every whitespace-separated number in text, in order, and stops at the first token that
// does not parse as a double. The Python scripts print their results this way, for example three
// numbers per star or two per case.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    double d;
    while (in >> d) v.push_back(d);
    return v;
}

// Copies the plane's storage in its own order. The scripts read that order back as h rows of w
// floats, and the response test compares it index by index with resp.vec().
std::vector<float> flat(const VBArray<float>& p) { return {p.data(), p.data() + p.size()}; }

// The inverse of flat: v is copied into the plane's storage from its start, so v must hold no more
// than w * h values.
VBArray<float> planeFrom(const std::vector<float>& v, int w, int h) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    std::copy(v.begin(), v.end(), p.data());
    return p;
}

// Adds field() to the star-window fixture, so that each test can turn a plane into a document the
// extraction procedures accept.
class ExtractionOracleTest : public StarWindowTest {
protected:
    // Opens the plane as an image with an exposure of 60 and sets the aspect ratio to 1, so pixel
    // distances are the same in x and y.
    int16_t field(const VBArray<float>& p) {
        const int16_t s = image(p, 60);
        doc(s).AspectRatio = 1;
        return s;
    }
};

// The reference correlates the image with a kernel of +1 inside radius R and -nin/nout in the rest
// of the (2H+1) square, then divides by nin, clips to 0..65535 and rounds. It keeps only pixels at
// least H from every edge and sets the border to zero. Every pixel, border included, must match
// exactly.
TEST(FinderOracleTest, ResponseEqualsScipyCorrelate) {
    constexpr int w = 173, h = 131;
    VBArray<float> p(0, w - 1, 0, h - 1);
    // Fixed seeds make the sky and the compared planes the same on every run.
    std::mt19937 rng(91);
    std::uniform_real_distribution<float> sky(0, 1000);
    for (float& v : p.vec()) v = sky(rng);
    photfix::AddStar(p, 60.3, 50.7, 30000, 2, 2);
    photfix::AddStar(p, 120.8, 90.1, 8000, 1.5, 2.5);
    const std::string in = oracle::tempPath("resp_in.raw"), out = oracle::tempPath("resp_out.raw");
    oracle::writeFloats(in, flat(p));
    // R = 1.17 W and H = rint(3 R). For W 4.7, R is about 5.50 and H is 16; for W 2, R is 2.34 and
    // H is 7; for W 1.3, R is about 1.52 and H is 5. This tests three kernel sizes against one
    // written input.
    for (const float W : {4.7f, 2.0f, 1.3f}) {
        const FilterGeometry g = Geometry(W);
        // resp starts at zero, so any pixel FilterResponse leaves alone must equal the reference's
        // zero border.
        VBArray<float> resp = photfix::Plane(w, h, 0);
        ASSERT_TRUE(FilterResponse(p, g, SearchRegion(0, w - 1, 0, h - 1, g.H, w - 1, h - 1), resp));
        // R and R2 are rounded to float32 as the C++ side holds them. A pixel exactly on the
        // radius then falls on the same side of the strict < test in both codes.
        oracle::runPython(
            "import numpy as np\nfrom scipy import ndimage\n"
            "W = np.float32(" + std::to_string(W) + ")\n"
            "R = np.float32(1.17 * np.float64(W))\nH = int(np.rint(3 * np.float64(R)))\n"
            "R2 = np.float32(np.float64(R) * np.float64(R))\n"
            "j, i = np.mgrid[-H:H + 1, -H:H + 1]\ninside = (i * i + j * j).astype(np.float32) < R2\n"
            "nin = int(inside.sum()); nout = inside.size - nin\n"
            "k = np.where(inside, 1.0, -nin / nout)\n"
            "img = np.fromfile('" + in + "', dtype=np.float32).reshape(" + std::to_string(h) + "," +
            std::to_string(w) + ").astype(np.float64)\n"
            "c = ndimage.correlate(img, k, mode='constant') / nin\n"
            "o = np.zeros_like(img)\n"
            "o[H:-H, H:-H] = np.rint(np.clip(c[H:-H, H:-H], 0, 65535))\n"
            "o.astype(np.float32).tofile('" + out + "')\n");
        const std::vector<float> ref = oracle::readFloats(out, size_t(w) * h);
        int differ = 0;
        // Counts the pixels that differ, so one failure reports how many there are rather than
        // stopping at the first.
        for (size_t k = 0; k < ref.size(); ++k) differ += ref[k] != resp.vec()[k];
        EXPECT_EQ(differ, 0) << W;
        // Guards against a trivially all-zero match: at least one response near the added stars
        // must exceed 100.
        EXPECT_GT(*std::max_element(ref.begin(), ref.end()), 100.0f) << W;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

// 200 stars (sigma 2) on a jittered grid of a 2000 x 2000 field, sky 500 and
// Gaussian noise of 10, amplitudes spread over 30 .. 20000. The finder gives
// the whole pixel of each peak, and of a level top the later pixel, so a
// star between pixels may lie up to a pixel's diagonal from its candidate.
TEST_F(ExtractionOracleTest, FinderFindsTheStarsOfAField) {
    constexpr int n = 2000;
    const std::string raw = oracle::tempPath("field.raw");
    // Each star sits in its own cell of a 20-by-10 grid, 100 px wide and 200 px tall. Its jitter
    // keeps it 20 px or more from the cell edges: cx is 20..80 and cy is 40..160 into the cell.
    // Amplitudes are log-uniform, and the 25 x 25 stamp with exp(-r^2/8) gives sigma 2.
    const std::vector<double> truth = numbers(oracle::runPython(
        "import numpy as np\nrng = np.random.default_rng(2000)\n"
        "img = 500 + rng.normal(0, 10, (2000, 2000))\n"
        "yy, xx = np.mgrid[0:25, 0:25]\n"
        "for k in range(200):\n"
        "    cx = 100 * (k % 20) + 50 + rng.uniform(-30, 30)\n"
        "    cy = 200 * (k // 20) + 100 + rng.uniform(-60, 60)\n"
        "    a = float(np.exp(rng.uniform(np.log(30), np.log(20000))))\n"
        "    x0, y0 = int(cx) - 12, int(cy) - 12\n"
        "    img[y0:y0 + 25, x0:x0 + 25] += a * np.exp(-((xx + x0 - cx) ** 2 + (yy + y0 - cy) ** 2) / 8)\n"
        "    print(repr(cx), repr(cy), repr(a))\n"
        "img.astype(np.float32).tofile('" + raw + "')\n"));
    // Three numbers per star: x, y, amplitude.
    ASSERT_EQ(truth.size(), 600u);
    const int16_t s = field(planeFrom(oracle::readFloats(raw, size_t(n) * n), n, n));
    std::remove(raw.c_str());
    // Slot 0 of a CandidateList is skipped here and in every loop below, so candidates start at
    // index 1. With no candidates the distance stays 1e9 and the check fails.
    auto nearest = [](const CandidateList& list, double x, double y) {
        double best = 1e9;
        for (size_t i = 1; i < list.size(); ++i) best = std::min(best, std::hypot(list[i].X - x, list[i].Y - y));
        return best;
    };

    CandidateList list;
    // 4.7 is 2.35 times the stars' sigma of 2, the same product the window uses for its StarSigma.
    ASSERT_GT(FindStarCandidates(s, 4.7f, 6, 1.2f, 0, n - 1, 0, n - 1, list), 0);
    int bright = 0;
    for (size_t k = 0; k < 200; ++k) {
        // Only stars brighter than 20 times the noise of 10 (amplitude over 200) must be found
        // within one pixel diagonal.
        if (truth[3 * k + 2] / 10 <= 20) continue;
        ++bright;
        EXPECT_LE(nearest(list, truth[3 * k], truth[3 * k + 1]), M_SQRT2)
            << "star " << k << " at " << truth[3 * k] << ", " << truth[3 * k + 1];
    }
    // About 71% of a log-uniform 30..20000 spread lies above 200: ln(200/30) / ln(20000/30) is
    // roughly 0.29 below. That gives roughly 142 stars, so more than 100 is expected.
    EXPECT_GT(bright, 100);

    // Measured with an error limit of 0.03 magnitudes: every qualified star
    // is a true one, and every star of more than 100 times the noise is
    // among them at its centroid.
    SortCandidatesByPeak(list);
    RemoveCloseCandidates(6, list);
    // The second-to-last argument, 0.03, is the magnitude error limit named in the comment above.
    // The return value is the number of stars that qualify.
    const int32_t m = MeasureCandidates(s, 6, 9, 15, 1, 10, 0.01f, 60, 25, 500, 30, 0.03f, list);
    EXPECT_GT(m, bright / 2);
    // Every qualified candidate must lie within 2 px of some true star, so nothing qualifies on
    // noise alone.
    for (size_t i = 1; i < list.size(); ++i) {
        double best = 1e9;
        for (size_t k = 0; k < 200; ++k)
            best = std::min(best, std::hypot(list[i].X - truth[3 * k], list[i].Y - truth[3 * k + 1]));
        EXPECT_LE(best, 2.0) << "candidate at " << list[i].X << ", " << list[i].Y;
    }
    // Stars above 100 times the noise (amplitude over 1000) must have a candidate centroided
    // within half a pixel.
    for (size_t k = 0; k < 200; ++k)
        if (truth[3 * k + 2] / 10 > 100) {
            EXPECT_LE(nearest(list, truth[3 * k], truth[3 * k + 1]), 0.5) << "star " << k;
        }
}

// photutils' 'center' method counts a pixel when its centre lies within r = 6 of the position. The
// measurement's star sum at radius 6 is checked against that count.
TEST_F(ExtractionOracleTest, ApertureSumsEqualPhotutils) {
    constexpr int w = 160, h = 120;
    VBArray<float> p = photfix::Plane(w, h, 0);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(300, 12);
    for (float& v : p.vec()) v = noise(rng);
    const double stars[][3] = {{40.37, 35.81, 9000}, {110.62, 40.29, 4000}, {75.13, 85.55, 15000}};
    for (const auto& st : stars) photfix::AddStar(p, st[0], st[1], st[2], 2.1, 1.8);
    const int16_t s = field(p);
    // Starts with one entry so that the three real candidates occupy indices 1..3, as the finder's
    // lists do.
    CandidateList list(1);
    // Candidates start at the rounded true positions, so the centroiding inside MeasureCandidates
    // has to move them back within 0.1 px.
    for (const auto& st : stars) list.push_back(extfix::Peak(float(std::round(st[0])), float(std::round(st[1])), 1));
    ASSERT_EQ(MeasureCandidates(s, 6, 9, 15, 1, 10, 1, 60, 25, 1, 30, 9, list), 3);
    const std::string raw = oracle::tempPath("phot.raw");
    oracle::writeFloats(raw, flat(p));
    std::string positions;
    // The measured centres are printed with 17 significant digits, so photutils sums about exactly
    // the same float positions.
    for (size_t i = 1; i < list.size(); ++i)
        positions += "(" + QString::number(double(list[i].X), 'g', 17).toStdString() + "," +
                     QString::number(double(list[i].Y), 'g', 17).toStdString() + "),";
    const std::vector<double> sums = numbers(oracle::runPython(
        "import numpy as np\nfrom photutils.aperture import CircularAperture, aperture_photometry\n"
        "img = np.fromfile('" + raw + "', dtype=np.float32).reshape(" + std::to_string(h) + "," +
        std::to_string(w) + ").astype(np.float64)\n"
        "t = aperture_photometry(img, CircularAperture([" + positions + "], r=6.0), method='center')\n"
        "for v in t['aperture_sum']: print(repr(float(v)))\n"));
    std::remove(raw.c_str());
    ASSERT_EQ(sums.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The sums may differ only by a relative 1e-5. Index i + 1 matches reference row i because
        // of the slot at 0.
        EXPECT_NEAR(list[i + 1].StSum, sums[i], 1e-5 * std::fabs(sums[i])) << i;
        EXPECT_NEAR(list[i + 1].X, stars[i][0], 0.1) << i;
    }
}

// 1000 plate solutions: random tangent points (a fifth of them within 5
// degrees of each pole), pixel sizes, focal lengths, turned and scaled plate
// constants with offsets, and image positions.
TEST_F(ExtractionOracleTest, PixelToSkyEqualsErfaTpsts) {
    // The plane is only 4 x 4, and positions up to 4000 are converted, so the conversion here
    // depends only on the plate constants and not on the image's size.
    const int16_t s = field(photfix::Plane(4, 4, 0));
    mdiDoc& d = doc(s);
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> u01(0, 1);
    std::string cases;
    std::vector<std::pair<double, double>> ours;
    for (int k = 0; k < 1000; ++k) {
        d.RA0 = 360 * u01(rng);
        // Cases with k % 5 == 0 lie at dec 85..90, those with k % 5 == 1 at -90..-85, and the rest
        // at -85..85.
        d.DEC0 = k % 5 == 0 ? 85 + 5 * u01(rng) : k % 5 == 1 ? -85 - 5 * u01(rng) : -85 + 170 * u01(rng);
        d.PixelWidth = float(5 + 10 * u01(rng));
        d.PixelHeight = float(5 + 10 * u01(rng));
        d.FocalLength = 200 + 2800 * u01(rng);
        // A rotation by a, a scale of 0.95..1.05, and a mirror when flip is -1. The flip changes
        // the sign of the second column, B and E.
        const double a = 2 * M_PI * u01(rng), sc = 0.95 + 0.1 * u01(rng), flip = u01(rng) < 0.5 ? -1 : 1;
        d.AstromA = sc * std::cos(a), d.AstromB = -sc * std::sin(a) * flip;
        d.AstromD = sc * std::sin(a), d.AstromE = sc * std::cos(a) * flip;
        // Offsets C and F lie within plus or minus 0.01, added to the standard coordinates as in
        // the reference's A u + B v + C.
        d.AstromC = 0.02 * (u01(rng) - 0.5), d.AstromF = 0.02 * (u01(rng) - 0.5);
        const float X = float(4000 * u01(rng)), Y = float(4000 * u01(rng));
        double AA = 0, DD = 0;
        Astrometry::ConvertXYtoRADEC(d, X, Y, AA, DD);
        ours.emplace_back(AA, DD);
        // 17 significant digits carry each double to Python unchanged, so both sides convert the
        // same inputs.
        auto g = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
        cases += "(" + g(d.RA0) + "," + g(d.DEC0) + "," + g(d.PixelWidth) + "," + g(d.PixelHeight) + "," +
                 g(d.FocalLength) + "," + g(d.AstromA) + "," + g(d.AstromB) + "," + g(d.AstromC) + "," +
                 g(d.AstromD) + "," + g(d.AstromE) + "," + g(d.AstromF) + "," + g(X) + "," + g(Y) + "),\n";
    }
    // The reference forms u and v as pixel size / 1000 times the position over the focal length.
    // It applies the plate constants to get the standard coordinates, and erfa.tpsts turns those
    // into RA and Dec in radians about the tangent point.
    const std::vector<double> ref = numbers(oracle::runPython(
        "import erfa, math\ncases = [" + cases + "]\n"
        "for ra0, dec0, pw, ph, fl, A, B, C, D, E, F, X, Y in cases:\n"
        "    u = pw / 1000 * X / fl\n    v = ph / 1000 * Y / fl\n"
        "    a, b = erfa.tpsts(A * u + B * v + C, D * u + E * v + F, math.radians(ra0), math.radians(dec0))\n"
        "    print(repr(math.degrees(a)), repr(math.degrees(b)))\n"));
    ASSERT_EQ(ref.size(), 2000u);
    for (size_t k = 0; k < 1000; ++k) {
        // Our RA is in hours, so it is multiplied by 15 to give degrees. The difference is then
        // brought into -180..180: ours 359.9999 against a reference of 0.0001 gives 359.9998,
        // minus 360 gives -0.0002.
        double dRA = ours[k].first * 15 - ref[2 * k];
        dRA -= 360 * std::round(dRA / 360);
        // The RA error is scaled by cos(dec) so it is measured as an arc on the sky. Near the
        // poles a large RA difference is then only a tiny separation.
        EXPECT_LE(std::fabs(dRA) * std::cos(ref[2 * k + 1] * M_PI / 180), 1e-9) << k;
        EXPECT_NEAR(ours[k].second, ref[2 * k + 1], 1e-9) << k;
        // The converted RA must always lie in the 0..24 hour range, never wrapped outside it.
        EXPECT_GE(ours[k].first, 0);
        EXPECT_LT(ours[k].first, 24);
    }
}

}  // namespace
