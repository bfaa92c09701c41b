// The magnitude extraction run on FITS files astropy wrote: Gaussian stars of
// known flux, shifted by known offsets, with mid-exposure dates across a
// hundred-day boundary of the Julian date. The raw magnitudes must equal
// Z - 2.5 log10(F / t), the guide shifts the true offsets, and the dates
// astropy's Julian dates.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <sstream>

#include "document/openimagedocs.h"
#include "mxtfixture.h"
#include "oracle.h"

namespace {

using namespace mxtfix;

// Fluxes in the same order as the Python flux list, so kFlux[star] matches the star of matrix row
// star + 1. With 60 s and the zero point of 20 the test expects, 60000 gives 20 - 2.5 log10(1000)
// = 12.5.
constexpr double kFlux[] = {60000, 25000, 9000};  // guide star, then the two candidates
constexpr double kX[] = {60.3, 120.4, 150.7};
constexpr double kY[] = {50.6, 90.2, 40.3};
// Offset of image k from the stars' master positions. Image 0 is the master, so its offset is 0.
// The shift reported for image k is kDX[k - 1] - kDX[k], for example 0 - 7.3 = -7.3 for img1.
constexpr double kDX[] = {0, 7.3, 1.6, 4.15};
constexpr double kDY[] = {0, -6.8, -2.45, 1.2};

class MxtOracleTest : public StarWindowTest {};

TEST_F(MxtOracleTest, MagnitudesShiftsAndDatesOfAnAstropySeries) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::ostringstream py;
    py << "import warnings\nwarnings.simplefilter('ignore')\nimport numpy as np\nimport astropy.units as u\n"
          "from astropy import log\nlog.setLevel('ERROR')\nfrom astropy.io import fits\nfrom astropy.time import Time\n"
          "rng = np.random.default_rng(93)\ny, x = np.mgrid[0:160, 0:200]\n"
          "flux = [60000, 25000, 9000]; sx = [60.3, 120.4, 150.7]; sy = [50.6, 90.2, 40.3]\n"
          "dx = [0, 7.3, 1.6, 4.15]; dy = [0, -6.8, -2.45, 1.2]\n"
          "dates = ['2009-09-21T20:00:00', '2009-09-22T21:30:00', '2009-09-25T03:00:00', '2009-09-28T01:15:30']\n"
          "s = 1.5\nfor k in range(4):\n"
          "    img = 100 + rng.normal(0, 1.5, x.shape)\n"
          "    for f, px, py in zip(flux, sx, sy):\n"
          "        img += f / (2 * np.pi * s * s) * np.exp(-((x - px - dx[k]) ** 2 + (y - py - dy[k]) ** 2) / (2 * s * s))\n"
          "    h = fits.Header()\n    h['EXPTIME'] = 60.0\n    h['DATE-OBS'] = dates[k]\n"
          "    fits.PrimaryHDU(img.astype(np.float32), h).writeto('"
       << folder << "/img%d.fts' % k, overwrite=True)\n"
          "    print('JD %.8f' % (Time(dates[k], scale='utc') + 30.0 * u.s).jd)\n";
    // The script prints one "JD <value>" line per image. The loop keeps only the number after each
    // "JD", so any other output is skipped.
    std::istringstream jdText(oracle::runPython(py.str()));
    std::vector<double> jd;
    for (std::string word; jdText >> word;)
        if (word == "JD") jdText >> jd.emplace_back();
    // On failure the whole script output is shown.
    ASSERT_EQ(jd.size(), 4u) << jdText.str();

    const QString qfolder = dir.path();
    const DocHandle master = FileIO::OpenImageAsDocument(qfolder, QStringLiteral("img0.fts"));
    ASSERT_TRUE(master.alive());
    master.require().AspectRatio = 1;
    MXT::GuideStar guide;
    // The click is off the guide by (0.6, -0.4), so the pick must centroid its way back to the
    // star.
    const MXT::PickResult pick = MXT::PickGuideStar(master.require(), float(kX[0] + 0.6), float(kY[0] - 0.4), 15,
                                                    {6, 10, 15, 20, 2, 10, 0.1f}, 60, guide);
    ASSERT_TRUE(pick.Ok) << pick.Prompt.toStdString();

    FakeHost host;
    // The run's index k starts at the first file after the master, so index 0 opens img1.fts. Each
    // image gets the master's aspect ratio.
    host.open = [&](int32_t k) {
        const DocHandle d = FileIO::OpenImageAsDocument(qfolder, QStringLiteral("img%1.fts").arg(k + 1));
        if (mdiDoc* doc = d.get()) doc->AspectRatio = 1;
        return d;
    };
    MXT::CandidateList list = extfix::ListOf({extfix::Peak(float(kX[1]), float(kY[1]), 0),
                                              extfix::Peak(float(kX[2]), float(kY[2]), 0)});
    MXT::RunSettings s = RunSettingsFor(1);
    s.StarTrackRadius = 6;
    const MXT::RunOutcome out = MXT::RunExtraction(host, list, master, guide, s,
                                                   {"img1.fts", "img2.fts", "img3.fts"});
    ASSERT_FALSE(out.Stopped);
    const MXT::MagnitudeMatrix& M = out.Magnitudes;
    // Five columns: two leading columns plus one per image of the run. Four rows: the date row,
    // then the guide and the two candidates.
    ASSERT_EQ(M.Width(), 5);
    ASSERT_EQ(M.Height(), 4);
    for (int k = 0; k < 3; ++k)
        for (int star = 0; star < 3; ++star)
            EXPECT_NEAR(M(k + 2, star + 1), 20 - 2.5 * std::log10(kFlux[star] / 60), 0.01) << k << " " << star;

    // One prompt per image ends in "Okay." with the shift from the previous image.
    const QRegularExpression shift(QStringLiteral("dX=(-?[\\d.]+) dY=(-?[\\d.]+) dM=.*Okay\\.$"));
    std::vector<std::pair<double, double>> shifts;
    for (const QString& p : host.prompts) {
        const QRegularExpressionMatch m = shift.match(p);
        // Prompts that don't end in "Okay." with a shift are skipped.
        if (m.hasMatch()) shifts.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    ASSERT_EQ(shifts.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(shifts[size_t(k - 1)].first, kDX[k - 1] - kDX[k], 0.1) << k;
        EXPECT_NEAR(shifts[size_t(k - 1)].second, kDY[k - 1] - kDY[k], 0.1) << k;
    }
    // After the run the guide holds its place in the last image, 60.3 + 4.15 = 64.45.
    EXPECT_NEAR(guide.X, kX[0] + kDX[3], 0.1);
    EXPECT_NEAR(guide.Y, kY[0] + kDY[3], 0.1);

    // One base for the dates: J = 100 x cell(0, 0) + cell(k + 2, 0) on both sides of JD 2455100.
    EXPECT_EQ(M(0, 0), float(std::trunc(std::nearbyint(jd[1]) / 100)));
    // 2e-5 day is about 1.7 s, which leaves room for the float precision of the cells.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(100.0 * M(0, 0) + M(k + 2, 0), jd[size_t(k + 1)], 2e-5) << k;
    EXPECT_LT(jd[1], 2455099.5);
    EXPECT_GT(jd[3], 2455100.5);
    // The run closes the master as well as every image it opened.
    EXPECT_FALSE(master.alive());
    EXPECT_EQ(host.closed.size(), 4u);  // the master and the three images
}

}  // namespace
