// The series analysis tool's star tracking and rating: stars that astropy
// writes into FITS frames, followed from file to file, and the rating's
// scores and rules on measured values.
#include <QLocale>
#include <QTemporaryDir>

#include "oracle.h"
#include "seriesanalysisfixture.h"

namespace {

using SeriesAnalysis::QualityScore;
using SeriesAnalysis::RunInputs;
using SeriesAnalysis::StarQuality;
using namespace safix;

// The frames, 64 x 64 on a sky of 100, Gaussian stars of sigma 1.5:
//   d1..d5  a star at (18 + 3k, 20 + 3k), k = 0..4
//   j1, j2  a star at (18, 24), then at (44, 24)
//   round   a star centred on the pixel (32, 32)
//   hot     the star of round with four very bright pixels just outside the
//           aperture, more than 15 pixels from the start (41, 32)
//   empty   the sky alone
const QString& Frames() {
    static QTemporaryDir dir;
    static bool written = false;
    if (!written) {
        written = true;
        oracle::runPython(R"(
import numpy as np
from astropy.io import fits
d = ')" + dir.path().toStdString() + R"('
yy, xx = np.mgrid[0:64, 0:64]
def star(x, y):
    return 100 + 1500 * np.exp(-((xx - x) ** 2 + (yy - y) ** 2) / (2 * 1.5 ** 2))
def save(p, name):
    fits.PrimaryHDU(p.astype(np.float32)).writeto(d + '/' + name)
for k in range(5):
    save(star(18 + 3 * k, 20 + 3 * k), 'd%d.fits' % (k + 1))
save(star(18, 24), 'j1.fits')
save(star(44, 24), 'j2.fits')
save(star(32, 32), 'round.fits')
p = star(32, 32)
for (x, y) in [(26, 30), (26, 31), (26, 33), (26, 34)]:
    p[y, x] = 3e38
save(p, 'hot.fits')
save(np.full((64, 64), 100.0), 'empty.fits')
)");
    }
    static const QString path = dir.path();
    return path;
}

RunInputs Track(const QStringList& names, const QString& x, const QString& y, const QString& sep = ",") {
    RunInputs in;
    in.Files.FileList = QStringList{Frames()} + names;
    in.Files.FileCount = int(names.size());
    in.Files.LastFile = in.Files.FileCount;
    in.Files.FolderName = Frames();
    in.ColSep = sep;
    in.Parameter = {x, y, "6.0", "9.0", "15.0"};
    return in;
}

// The cells of the data lines of a tracking report (15 opening lines, the
// header), split at the separator.
std::vector<QStringList> TrackCells(const QString& report, const QString& sep = ",") {
    std::vector<QStringList> out;
    const QStringList l = Lines(report);
    for (qsizetype i = 16; i < l.size() && !l[i].isEmpty(); ++i) out.push_back(l[i].split(sep));
    return out;
}

const QString kEmpty(10, QLatin1Char(' '));

class SeriesTrackTest : public SeriesAnalysisTest {};

TEST_F(SeriesTrackTest, OpeningLinesAndHeader) {
    const QStringList l = Lines(*SeriesAnalysis::Run(4, Track({"d1.fits"}, " 18", "20 ")));
    EXPECT_EQ(l[1], "Series Analysis Tool: Star Image Tracking and Quality");
    EXPECT_EQ(l[4], "Initial coordinates: (18,20)");
    EXPECT_EQ(l[5], "Aperture/Annulus1/Annulus2: 6.00/9.00/15.00");
    EXPECT_EQ(l[13], "Formatted for easy importing to Excel spreadsheet.");
    EXPECT_EQ(l[14], "");
    EXPECT_EQ(l[15], "FileName  ,      Date,      Time,  Exposure,         X,         Y,    PV_Max,Brightness,"
                     " Sky Brite,     Sigma,    OnAxis,  Diagonal, Roundness");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RunInputs in = Track({"d1.fits"}, "18", "20", "\t");
    in.Parameter = {"18", "20", "6,0", "9,0", "15,0"};
    const QStringList g = Lines(*SeriesAnalysis::Run(4, in));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(g[5], "Aperture/Annulus1/Annulus2: 6,00/9,00/15,00");
}

TEST_F(SeriesTrackTest, InitialBoxesFindNothingAndNeverMove) {
    const auto rows = TrackCells(*SeriesAnalysis::Run(4, Track({"round.fits", "d1.fits"}, "0", "0")));
    ASSERT_EQ(rows.size(), 2u);
    for (const QStringList& c : rows) {
        ASSERT_EQ(c.size(), 13);
        EXPECT_EQ(c[4], "NoCentroid");
        EXPECT_EQ(c[5], "NoCentroid");
        for (int k = 6; k < 13; ++k) EXPECT_EQ(c[k], kEmpty);
    }
}

TEST_F(SeriesTrackTest, DriftIsFollowedAndAJumpLosesTheStar) {
    const auto d = TrackCells(*SeriesAnalysis::Run(
        4, Track({"d1.fits", "d2.fits", "d3.fits", "d4.fits", "d5.fits"}, "18", "20")));
    ASSERT_EQ(d.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(d[size_t(k)][4].trimmed(), QString::number(18 + 3 * k) + ".000") << k;
        EXPECT_EQ(d[size_t(k)][5].trimmed(), QString::number(20 + 3 * k) + ".000") << k;
    }
    // The lost star leaves the position where it was: the third file, the
    // first star again, is found from there.
    const auto j = TrackCells(*SeriesAnalysis::Run(4, Track({"j1.fits", "j2.fits", "j1.fits"}, "18", "24")));
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0][4], "    18.000");
    EXPECT_EQ(j[1][4], "NoCentroid");
    EXPECT_EQ(j[1][12], kEmpty);
    EXPECT_EQ(j[2][4], "    18.000");
}

TEST_F(SeriesTrackTest, RoundStarAndFailedPhotometry) {
    auto r = TrackCells(*SeriesAnalysis::Run(4, Track({"round.fits"}, "41", "32")));
    r.push_back(TrackCells(*SeriesAnalysis::Run(4, Track({"hot.fits"}, "41", "32")))[0]);
    EXPECT_EQ(r[0][4], "    32.000");
    EXPECT_EQ(r[0][10], "     0.000");
    EXPECT_EQ(r[0][11], "     0.000");
    EXPECT_EQ(r[0][12], "     0.000");
    // The photometry overflows on the bright pixels; position, size and
    // shape still come from inside the aperture.
    EXPECT_EQ(r[1][4], "    32.000");
    EXPECT_EQ(r[1][5], "    32.000");
    for (int k = 6; k < 9; ++k) EXPECT_EQ(r[1][k], "NoPhotomet");
    EXPECT_EQ(r[1][9], r[0][9]);
    EXPECT_EQ(r[1][12], "     0.000");
}

TEST_F(SeriesTrackTest, AFileThatDoesNotLoadKeepsThePosition) {
    QFile::copy(Path("notes.txt"), Frames() + "/notes.txt");
    const auto r = TrackCells(*SeriesAnalysis::Run(4, Track({"d1.fits", "notes.txt", "d2.fits"}, "18", "20")));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], QStringList{"notes.txt"} + QStringList(12, "N/A       "));
    EXPECT_EQ(r[2][4], "    21.000");
}

// ---- Rating ------------------------------------------------------------------------

StarQuality Star(float brightness, float sigma = 1.5f, float roundness = 0.05f) {
    StarQuality q;
    q.HasPhotometry = q.HasSigma = q.HasShape = true;
    q.Brightness = brightness;
    q.Sigma = sigma;
    q.Roundness = roundness;
    return q;
}

QStringList Written(const std::vector<QualityScore>& s) {
    QStringList out;
    for (const QualityScore& q : s)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(NumberFormat::Format(q.Bright, "##0.000", NumberFormat::DecimalPoint::Dot),
                        NumberFormat::Format(q.Tight, "##0.000", NumberFormat::DecimalPoint::Dot),
                        NumberFormat::Format(q.Round, "##0.000", NumberFormat::DecimalPoint::Dot),
                        NumberFormat::Format(q.Overall, "##0.0", NumberFormat::DecimalPoint::Dot), q.Rating);
    return out;
}

TEST(SeriesRating, ScoresAndRules) {
    using V = std::vector<StarQuality>;
    EXPECT_EQ(Written(SeriesAnalysis::ScoreQuality(V{Star(100), Star(95), Star(90)}, 30, 30, 40)),
              QStringList({"1.000 1.000 1.000 100.0 +++", "0.815 1.000 1.000 94.4 +  ",
                           "0.656 1.000 1.000 89.7 ---"}));
    // Rule 5's brightness edge (ratio about 0.9457) and rule 3's (about 0.9740).
    const struct {
        float ratio;
        const char* rating;
    } edges[] = {{0.9458f, "+  "}, {0.9457f, "---"}, {0.9741f, "+++"}, {0.9739f, "+  "}};
    for (const auto& e : edges)
        EXPECT_EQ(SeriesAnalysis::ScoreQuality(V{Star(1000), Star(1000 * e.ratio)}, 30, 30, 40)[1].Rating,
                  e.rating)
            << e.ratio;
    // Size and shape: the smallest sigma and roundness score 1, a mediocre
    // and a bad overall score.
    EXPECT_EQ(Written(SeriesAnalysis::ScoreQuality(V{Star(100, 1.5f, 0.05f), Star(100, 2.0f, 0.1f),
                                                     Star(100, 3.0f, 0.2f)},
                                                   30, 30, 40)),
              QStringList({"1.000 1.000 1.000 100.0 +++", "1.000 0.750 0.500 72.5 .  ",
                           "1.000 0.500 0.250 55.0 ---"}));
    EXPECT_EQ(SeriesAnalysis::ScoreQuality(V{Star(100), Star(100, 3.0f, 0.125f)}, 30, 30, 40)[1].Rating, "-  ");
    // Weights of 0, and a file whose centring failed.
    EXPECT_EQ(Written(SeriesAnalysis::ScoreQuality(V{Star(100), StarQuality{}}, 0, 0, 0)),
              QStringList({"1.000 1.000 1.000 0.0 ---", "0.000 0.000 0.000 0.0 ---"}));
}

TEST(SeriesRating, SeriesWithoutAScore) {
    using V = std::vector<StarQuality>;
    // A starless frame's negative brightness scores nothing.
    EXPECT_EQ(Written(SeriesAnalysis::ScoreQuality(V{Star(100), Star(-100)}, 30, 30, 40))[1],
              "0.000 1.000 1.000 70.0 ---");
    EXPECT_EQ(Written(SeriesAnalysis::ScoreQuality(V{Star(-5), Star(std::nanf(""))}, 30, 30, 40))[0],
              "0.000 1.000 1.000 70.0 ---");
    // No roundness fit anywhere.
    StarQuality a = Star(100), b = Star(90);
    a.HasShape = b.HasShape = false;
    for (const QualityScore& q : SeriesAnalysis::ScoreQuality(V{a, b}, 30, 30, 40)) EXPECT_EQ(q.Round, 0.0f);
    // A roundness of 0 counts as the roundest of the others, or as 1 alone.
    EXPECT_EQ(Written(SeriesAnalysis::ScoreQuality(V{Star(100, 1.5f, 0), Star(100, 1.5f, 0.02f),
                                                     Star(100, 1.5f, 0.04f)},
                                                   30, 30, 40)),
              QStringList({"1.000 1.000 1.000 100.0 +++", "1.000 1.000 1.000 100.0 +++",
                           "1.000 1.000 0.500 80.0 +  "}));
    EXPECT_EQ(SeriesAnalysis::ScoreQuality(V{Star(100, 1.5f, 0), Star(100, 1.5f, 0)}, 30, 30, 40)[1].Round, 1.0f);
}

TEST_F(SeriesTrackTest, RatingReport) {
    RunInputs in = Track({"d1.fits", "empty.fits", "d2.fits"}, "18", "20", ";");
    in.Parameter = {"18", "20", "30", "30", "40"};
    const QStringList l = Lines(*SeriesAnalysis::Run(5, in));
    ASSERT_EQ(l.size(), 15);
    EXPECT_EQ(l[1], "Series Analysis Tool: Rate Images by Image Quality");
    EXPECT_EQ(l.mid(4, 6), QStringList({"+++ very good", "+   good", ".   mediocre", "-   bad", "--- very bad", ""}));
    // Longest name exactly 10 characters.
    EXPECT_EQ(l[10], "FileName   ;    Bright;     Tight;     Round;   Overall;  Rating");
    EXPECT_EQ(l[11], "d1.fits    ;     1.000;     1.000;     1.000;     100.0;  +++");
    // The starless frame: no centring, and the position stays for the next.
    EXPECT_EQ(l[12], "empty.fits ;     0.000;     0.000;     0.000;       0.0;  ---");
    EXPECT_EQ(l[13], "d2.fits    ;     1.000;     1.000;     1.000;     100.0;  +++");
    EXPECT_EQ(l[14], "");
}

}  // namespace
