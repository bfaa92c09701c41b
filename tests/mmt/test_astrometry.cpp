// The per-image astrometry on synthetic plates, its failures and its report,
// and the report frame the tool's reports share.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <optional>

#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "mmt/clsastrometry.h"
#include "mmt/mmtreport.h"
#include "mmtfixture.h"
#include "settings/datalogger.h"
#include "settings/frmmlog.h"
#include "settings/shellstate.h"

namespace {

constexpr float Pixel = 0.009f;  // mm
constexpr float Focal = 1856.4f;  // mm: 1 arcsecond a pixel

struct Plate {
    double ra0 = 150, dec0 = 30, rotation = 17;
    bool ySouth = true;
    mmtfix::SkyPoint at(double x, double y) const {
        return mmtfix::PlatePoint(ra0, dec0, Pixel / double(Focal), rotation, ySouth, x, y);
    }
};

// Reference stars at the given pixels of the plate; one image per entry of
// images, each solved with the target at (x, y).
struct PlateRun {
    clsAstrometry a;
    PlateRun(const Plate& plate, const std::vector<std::pair<double, double>>& stars, int images = 1) {
        a.PrepareToReceiveData(images, int32_t(stars.size()));
        a.SetImageScale(Pixel, Pixel, Focal);
        for (std::size_t k = 0; k < stars.size(); ++k) {
            const auto sky = plate.at(stars[k].first, stars[k].second);
            a.AddRefStarRADEC(int32_t(k + 1), sky.ra, sky.dec);
        }
        place(stars);
    }
    void place(const std::vector<std::pair<double, double>>& stars) {
        for (std::size_t k = 0; k < stars.size(); ++k)
            a.AddRefStarXY(0, int32_t(k + 1), float(stars[k].first), float(stars[k].second));
    }
};

// The angle the tool's formula gives from the plate's own sky positions 10
// pixels above and below (x, y): the image's -y direction at that point,
// which differs from the plate's rotation by the meridians' convergence.
double PlateAngle(const Plate& plate, double x, double y) {
    const auto p1 = plate.at(x, y - 10), p2 = plate.at(x, y + 10);
    const double P = (p1.ra - p2.ra) * std::cos((p1.dec + p2.dec) / 2 * M_PI / 180), Q = p1.dec - p2.dec;
    return std::atan(P / Q) * 180 / M_PI + (Q < 0 ? 180 : 0);
}

const std::vector<std::pair<double, double>> Square{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};

using mmtfix::LogText;

class Astrometry : public ::testing::Test {
protected:
    void SetUp() override { mmtfix::App(); }
    void TearDown() override {
        frmMLog::unload();
        flushDeletes();
    }
    mmtfix::FixedClock clock;
};

}  // namespace

TEST_F(Astrometry, SolvesTheTargetOnARotatedPlate) {
    const Plate plate;
    PlateRun run(plate, {{-300, -250}, {280, -310}, {310, 290}, {-260, 330}, {20, 40}});
    run.a.AddTargetXYandSolve(0, "a.fits", 55.5f, -120.25f, 2460000.5, false);
    const auto want = plate.at(55.5, -120.25);
    EXPECT_NEAR(run.a.SolvedRA[0], want.ra, 1e-3 / 3600);
    EXPECT_NEAR(run.a.SolvedDEC[0], want.dec, 1e-3 / 3600);
    EXPECT_NEAR(run.a.ImageFocalLength[0], 1856.4, 0.05);
    EXPECT_NEAR(run.a.ImagePA[0], PlateAngle(plate, 55.5, -120.25), 1e-4);
    EXPECT_NEAR(run.a.ImagePA[0], 17, 0.01);
    EXPECT_TRUE(run.a.ImageGood[0]);
    EXPECT_EQ(run.a.TargetJD[0], 2460000.5);
    EXPECT_NEAR(run.a.CurrentRArms, 0, 1e-3);
}

TEST_F(Astrometry, PositionAngleFollowsTheDirectionOfY) {
    for (bool south : {true, false}) {
        Plate plate;
        plate.rotation = 0;
        plate.ySouth = south;
        PlateRun run(plate, Square);
        // At the tangent point no meridian turns the angle.
        run.a.AddTargetXYandSolve(0, "a.fits", 0, 0, 2460000.5, false);
        const double pa = run.a.ImagePA[0];
        EXPECT_NEAR(south ? pa : pa - 180, 0, 1e-6) << south;
    }
}

TEST_F(Astrometry, FourStarsGiveTheRmsOfOneDegreeOfFreedom) {
    // One star's x off by 0.5 pixel (0.5 arcsecond) on a square: four points
    // and three constants leave the residuals (1,-1,1,-1)/4 of that offset in
    // x alone, so rms = sqrt(4 (0.5/4)^2 / (4 - 3)) = 0.25 arcsecond.
    const Plate plate;
    PlateRun run(plate, Square);
    run.a.AddRefStarXY(0, 1, -100.5f, -100);
    run.a.AddTargetXYandSolve(0, "a.fits", 0, 0, 2460000.5, false);
    EXPECT_NEAR(run.a.CurrentRArms, 0.25, 1e-4);
    EXPECT_NEAR(run.a.CurrentDCrms, 0, 1e-4);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(std::fabs(run.a.RefStarResidualRA[std::size_t(k)]), 0.125, 1e-4) << k;
    EXPECT_EQ(run.a.ImageRArms[0], run.a.CurrentRArms);

    // A next run with three stars is solved, but its rms columns show what
    // the four-star solution left.
    const float kept = run.a.CurrentRArms;
    clsAstrometry& a = run.a;
    a.PrepareToReceiveData(1, 3);
    a.SetImageScale(Pixel, Pixel, Focal);
    const std::vector<std::pair<double, double>> three{{-100, -100}, {100, -100}, {0, 100}};
    for (int k = 1; k <= 3; ++k) {
        const auto sky = plate.at(three[std::size_t(k - 1)].first, three[std::size_t(k - 1)].second);
        a.AddRefStarRADEC(k, sky.ra, sky.dec);
    }
    run.place(three);
    a.AddTargetXYandSolve(0, "b.fits", 30, 40, 2460000.5, false);
    EXPECT_EQ(a.ImageRArms[0], kept);
    EXPECT_NEAR(a.SolvedDEC[0], plate.at(30, 40).dec, 1e-3 / 3600);
}

TEST_F(Astrometry, ReferenceStarsAcrossRightAscensionZero) {
    Plate plate;
    plate.ra0 = 0.0;
    plate.dec0 = 10;
    plate.rotation = 0;
    // Star 1 at RA 359.9, star 2 at 0.1: the tangent point comes out near 360.
    PlateRun run(plate, {{354, 0}, {-354, 0}, {30, 354}, {200, -300}});
    ASSERT_GT(run.a.RefStarRA[1], 359.8);
    ASSERT_LT(run.a.RefStarRA[2], 0.2);
    for (auto [x, y] : {std::pair{-300.0, 50.0}, {300.0, 50.0}}) {
        run.a.AddTargetXYandSolve(0, "a.fits", float(x), float(y), 2460000.5, false);
        const auto want = plate.at(x, y);
        EXPECT_GE(run.a.SolvedRA[0], 0);
        EXPECT_LT(run.a.SolvedRA[0], 360);
        EXPECT_NEAR(run.a.SolvedRA[0], want.ra, 1e-3 / 3600) << x;
        EXPECT_NEAR(run.a.ImageFocalLength[0], 1856.4, 0.05);
    }
    EXPECT_GE(run.a.RA0, 359.9);
}

TEST_F(Astrometry, ScaleAndAngleAcrossRightAscensionZero) {
    // The target's two points 10 pixels apart straddle RA 0.
    Plate plate;
    plate.ra0 = 0.0;
    plate.rotation = 90;
    PlateRun run(plate, {{-500, -500}, {500, -500}, {500, 500}, {-500, 500}});
    run.a.AddTargetXYandSolve(0, "a.fits", 0, 0, 2460000.5, false);
    EXPECT_NEAR(run.a.ImageFocalLength[0], 1856.4, 0.05);
    EXPECT_NEAR(run.a.ImagePA[0], 90, 0.01);
}

// A field about the pole: reference stars at RA 80 and 100, Dec 89.5 and at
// RA 90, Dec 89.3 and 89.7 on a gnomonic plate about their mean (90, 89.5),
// 10 micrometre pixels at 1000 mm, y growing to the south, the tangent point
// at pixel (500, 1400) so that the pole lies at (500, 527.3).
struct PoleField {
    static constexpr float PixelMM = 0.01f, FocalMM = 1000;
    static constexpr double X0 = 500, Y0 = 1400;
    // The pixel of a sky position (xi = -x, eta = -y in pixels from X0, Y0).
    static std::pair<double, double> pixel(double ra, double dec) {
        const double k = M_PI / 180, scale = 0.01 / 1000;
        const double d = dec * k, d0 = 89.5 * k, dA = (ra - 90) * k;
        const double q = std::cos(d) * std::cos(d0) * std::cos(dA) + std::sin(d) * std::sin(d0);
        const double xi = std::cos(d) * std::sin(dA) / q;
        const double eta = (std::sin(d) * std::cos(d0) - std::cos(d) * std::sin(d0) * std::cos(dA)) / q;
        return {X0 - xi / scale, Y0 - eta / scale};
    }
    clsAstrometry a;
    PoleField() {
        const double refs[][2] = {{80, 89.5}, {100, 89.5}, {90, 89.3}, {90, 89.7}};
        a.PrepareToReceiveData(1, 4);
        a.SetImageScale(PixelMM, PixelMM, FocalMM);
        for (int k = 1; k <= 4; ++k) {
            const auto [x, y] = pixel(refs[k - 1][0], refs[k - 1][1]);
            a.AddRefStarRADEC(k, refs[k - 1][0], refs[k - 1][1]);
            a.AddRefStarXY(0, k, float(x), float(y));
        }
    }
};

TEST_F(Astrometry, TargetsAcrossThePoleKeepTheirRightAscension) {
    struct Case {
        double ra, dec;
    };
    // Beyond the pole seen from the tangent point, and on this side of it.
    for (const Case& c : {Case{270, 89.7}, Case{200, 89.9}, Case{330, 89.95}, Case{45, 89.6}, Case{90, 89.9}}) {
        SCOPED_TRACE(c.ra);
        PoleField f;
        const auto [x, y] = f.pixel(c.ra, c.dec);
        f.a.AddTargetXYandSolve(0, "a.fits", float(x), float(y), 2460000.5, false);
        ASSERT_TRUE(f.a.ImageGood[0]);
        EXPECT_NEAR(f.a.SolvedRA[0], c.ra, 1e-4);
        EXPECT_NEAR(f.a.SolvedDEC[0], c.dec, 1e-6);
    }
}

TEST_F(Astrometry, ScaleAndAngleAcrossThePoleAgreeWithTheAstrometryTool) {
    // The target's two points 10 pixels above and below lie on both sides of
    // the pole's row (527.3), or on one side; the Astrometry Tool measures
    // the same 20 pixels down the centre column of an image whose centre is
    // the target, under the same plate constants. Pixels of 7.8125
    // micrometres (2^-7 mm) scale the same in both tools' units.
    struct Case {
        float x, y;
    };
    for (const Case& c : {Case{503, 531}, Case{497, 524}, Case{510, 528}, Case{500, 600}}) {
        SCOPED_TRACE(c.y);
        PoleField f;
        f.a.SetImageScale(0.0078125f, 0.0078125f, 1000);
        f.a.AddTargetXYandSolve(0, "a.fits", c.x, c.y, 2460000.5, false);
        ASSERT_TRUE(f.a.ImageGood[0]);
        mdiDoc doc;
        doc.Xmax = int16_t(2 * c.x);
        doc.Ymax = int16_t(2 * c.y);
        doc.PixelWidth = doc.PixelHeight = 7.8125f;
        doc.FocalLength = 1000;
        doc.RA0 = f.a.RA0;
        doc.DEC0 = f.a.DC0;
        doc.AstromA = f.a.A, doc.AstromB = f.a.B, doc.AstromC = f.a.C;
        doc.AstromD = f.a.D, doc.AstromE = f.a.E, doc.AstromF = f.a.F;
        float PA = 0, FL = 0;
        ::Astrometry::RefinePositionAngleAndFocalLength(doc, PA, FL);
        double hours = 0, dec = 0;
        ::Astrometry::ConvertXYtoRADEC(doc, c.x, c.y, hours, dec);
        EXPECT_EQ(f.a.SolvedRA[0], hours * 15);
        EXPECT_EQ(f.a.SolvedDEC[0], dec);
        // The tool's degree is 57.2958, the store's 57.29577951308238: the
        // two cosines of a mean declination within 0.01 degree of the pole
        // differ by 0.3 per cent, so do the two right-ascension spans.
        EXPECT_NEAR(f.a.ImagePA[0], PA, 0.1);
        EXPECT_NEAR(f.a.ImageFocalLength[0], FL, 0.01 * FL);
    }
}

TEST_F(Astrometry, NonSquarePixelsMeasureTheFocalLengthAlongY) {
    Plate plate;
    plate.rotation = 0;
    clsAstrometry a;
    a.PrepareToReceiveData(1, 4);
    // x pixels twice as wide: the same sky spans half as many x pixels.
    a.SetImageScale(2 * Pixel, Pixel, Focal);
    int k = 1;
    for (auto [x, y] : Square) {
        const auto sky = plate.at(x, y);
        a.AddRefStarRADEC(k, sky.ra, sky.dec);
        a.AddRefStarXY(0, k++, float(x / 2), float(y));
    }
    a.AddTargetXYandSolve(0, "a.fits", 10, 10, 2460000.5, false);
    EXPECT_NEAR(a.ImageFocalLength[0], 1856.4, 0.05);
    EXPECT_NEAR(a.SolvedRA[0], plate.at(20, 10).ra, 1e-3 / 3600);
}

TEST_F(Astrometry, FailuresEndInTheLogLineOrTheUnsolvedLine) {
    const QString logged = "Error in AddTargetXYandSolve: Image=0 Targ=a.fits X=12.5 Y=3 RA=0 Dec=0\r\n";
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> stars;
        double dec0;
        float focal;
        std::optional<double> firstRA;  // replaces star 1's RA
        bool logs;                      // else unsolved and reported with zeros
    };
    const Case cases[] = {
        {"three stars on the meridian", {{0, -100}, {0, 0}, {0, 100}}, 30, Focal, {}, true},
        {"four stars on the equator", {{-100, 0}, {0, 0}, {50, 0}, {100, 0}}, 0, Focal, {}, true},
        {"focal length 0", Square, 30, 0, {}, true},
        {"reference RA not given", Square, 30, Focal, -100.0, false},
        {"reference RA 0", Square, 30, Focal, 0.0, false},
        {"two stars", {{-100, 0}, {100, 0}}, 30, Focal, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plate plate;
        plate.rotation = 0;
        plate.dec0 = c.dec0;
        PlateRun run(plate, c.stars);
        if (c.firstRA) run.a.AddRefStarRADEC(1, *c.firstRA, 30);
        run.a.SetImageScale(Pixel, Pixel, c.focal);
        run.a.AddTargetXYandSolve(0, "a.fits", 12.5f, 3, 2460000.5, false);
        EXPECT_EQ(run.a.SolvedRA[0], 0);
        EXPECT_EQ(run.a.SolvedDEC[0], 0);
        const QString report = run.a.ReportTargetCoordinates(";");
        EXPECT_FALSE(report.contains("NAN")) << report.toStdString();
        if (c.logs) {
            EXPECT_EQ(LogText(), logged);
            EXPECT_FALSE(run.a.ImageGood[0]);
            EXPECT_FALSE(report.contains("a.fits"));
        } else {
            EXPECT_EQ(LogText(), "");
            EXPECT_TRUE(report.contains("\r\n0000; 2460000.500000; 0.0000; 0.0000; 12.500; 3.000; 0.000000; 0.000000; "
                                        "0.000; 0.000; 00 00 00.00; +00 00 00.0; a.fits\r\n"))
                << report.toStdString();
        }
        frmMLog::unload();
        flushDeletes();
    }
}

TEST_F(Astrometry, ReportListsSolvedImagesByIndexWithTheirFields) {
    const Plate plate;
    PlateRun run(plate, {{-300, -250}, {280, -310}, {310, 290}, {-260, 330}}, 4);
    run.a.AddTargetXYandSolve(0, "/data/one.fits", 10, 20, 2460000.25, false);
    // Image 1 is skipped by the run; image 2 is bad; image 3 fails.
    run.a.AddTargetXYandSolve(2, "two.fits", 10, 20, 2460000.5, true);
    run.a.SetImageScale(Pixel, Pixel, 0);
    run.a.AddTargetXYandSolve(3, "three.fits", 10, 20, 2460000.75, false);
    EXPECT_NE(run.a.SolvedRA[2], 0);  // the bad image was solved all the same

    const QString report = run.a.ReportTargetCoordinates(",");
    const QStringList lines = report.split("\r\n");
    ASSERT_EQ(lines.size(), 8) << report.toStdString();
    EXPECT_EQ(lines[0], "Korvane v" + KOR::VersionNumber() + " Magnitude Measurement Tool");
    EXPECT_EQ(lines[1], "Astrometry Report");
    EXPECT_EQ(lines[2], "Reference stars = 4");
    EXPECT_EQ(lines[3], "Now = 3/14/26 9:05:09 PM");
    EXPECT_EQ(lines[4], "Seq#;     Julian Day; Focal[mm]; PA[d.d];   X[pix];  Y[pix];    RA[d.d]; Dec[d.d]; "
                        "RArms; DCrms; HH MM SS.ss; +DD MM SS.s; FileName");
    const auto sky = plate.at(10, 20);
    const QStringList f = lines[5].split(",");
    ASSERT_EQ(f.size(), 13);
    EXPECT_EQ(f[0], "0000");
    EXPECT_EQ(f[1], " 2460000.250000");
    EXPECT_EQ(f[2], " 1856.4000");
    EXPECT_EQ(f[3], " 16.9975");  // 17 less the meridians' convergence at the target
    EXPECT_EQ(f[4], " 10.000");
    EXPECT_EQ(f[5], " 20.000");
    EXPECT_EQ(f[6], " " + QString::number(sky.ra, 'f', 6));
    EXPECT_EQ(f[7], " " + QString::number(sky.dec, 'f', 6));
    EXPECT_EQ(f[8], " 0.000");
    // 15.41 arcseconds west and 16.20 south of the tangent point (150, 30).
    EXPECT_EQ(f[10], " 09 59 58.81");
    EXPECT_EQ(f[11], " +29 59 43.8");
    EXPECT_EQ(f[12], " /data/one.fits");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(LogText(), "Error in AddTargetXYandSolve: Image=3 Targ=three.fits X=10 Y=20 RA=0 Dec=0\r\n");
}

TEST_F(Astrometry, ReferenceDataAndCoefficients) {
    const Plate plate;
    PlateRun run(plate, Square);
    EXPECT_TRUE(run.a.SetEpochs(1950, 2026.5));
    EXPECT_EQ(run.a.CatalogEpoch, 2000.0);
    EXPECT_EQ(run.a.ObservationEpoch, 2000.0);
    double ra0, dc0, A, B, C, D, E, F;
    ASSERT_TRUE(run.a.ReturnCoefficients(ra0, dc0, A, B, C, D, E, F));
    EXPECT_NEAR(ra0, 150, 1e-4);
    EXPECT_NEAR(dc0, 30, 1e-4);
    // One pixel along x moves xi by -cos 17 and eta by sin 17 pixels' worth
    // of angle on this plate (east towards -x).
    EXPECT_NEAR(A, -std::cos(17 * M_PI / 180), 1e-5);
    EXPECT_NEAR(D, std::sin(17 * M_PI / 180), 1e-5);
    EXPECT_NEAR(B, -std::sin(17 * M_PI / 180), 1e-5);
    EXPECT_NEAR(E, -std::cos(17 * M_PI / 180), 1e-5);

    clsAstrometry one;
    one.PrepareToReceiveData(1, 1);
    one.AddRefStarRADEC(1, 10.5, -20.25);
    one.AddRefStarXY(0, 1, 1.5f, 2);
    QString dump = "head\r\n";
    one.DumpReferenceStarData(dump);
    EXPECT_EQ(dump, "head\r\n  0  0  0  0  \r\n  1.5  2  10.5  -20.25  \r\n");
}

TEST(ReportFrame, VersionAndNowLines) {
    mmtfix::FixedClock clock(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(MMTReport::VersionLine(), "Korvane v" + KOR::VersionNumber() + " Magnitude Measurement Tool\r\n");
    EXPECT_TRUE(MMTReport::VersionLine().contains(QRegularExpression("^Korvane v\\d+\\.\\d+\\.\\d+ ")));
    EXPECT_EQ(MMTReport::NowLine(), "Now = 14.03.26 21:05:09\r\n");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Clock::GeneralDate(mmtfix::FixedClock::Moment()), "14/03/2026 21:05:09");
}
