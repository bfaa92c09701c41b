// The plate solution on the windowless tool: exact fits, residuals and
// their text, right ascensions across 0 h, refused reference sets, proper
// motion, the magnitude fit, the history record, the FITS round trip of a
// solution and the focal-length refinement across 0 h.
#include <QTemporaryDir>

#include "fileio/ccdimage.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "solutionfixture.h"

namespace {

using Astrometry::AstrometryStar;

// 0.928125″ a pixel: 9 µm at 2000 mm.
constexpr double kScale = 0.009 / 2000 * 180 / M_PI;

TEST_F(SolutionTest, ThreeReferencesFitExactlyAndStoreTheSolution) {
    mdiDoc& d = image();
    // The field lies at RA 150°, δ +30°, with 1.05 times the nominal pixel scale and a turn of
    // 12.5°; addRef takes each pixel's sky position from it.
    const TanField f = TanField::turned(150, 30, kScale * 1.05, 12.5);
    tool.overlay.Angle = 7.25f;
    addRef(f, 120.5f, 90.25f);
    addRef(f, 870.75f, 210.5f);
    addRef(f, 430.25f, 700.5f);
    // With three references each axis has three equations for its three plate constants (A, B, C
    // and D, E, F), so the fit is exact and every residual is 0.
    const auto [rx, ry] = solve();
    EXPECT_EQ(rx, 0.0f);
    EXPECT_EQ(ry, 0.0f);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(tool.RefStars[size_t(i)].RAResidual, 0.0f);
        EXPECT_EQ(tool.RefStars[size_t(i)].DecResidual, 0.0f);
    }
    EXPECT_TRUE(d.AstrometrySet);
    EXPECT_FALSE(d.PixelSizeGuessed);
    EXPECT_TRUE(tool.DocHasSolution);
    // The constants were formed with the focal length and angle of before.
    EXPECT_EQ(d.FocalLength, 2000.0);
    EXPECT_EQ(d.ParralacticAngle, 7.25);
    // RA0 is the references' mean RA in degrees: the sum in hours times 15 / 3, that is, times 5.
    EXPECT_NEAR(d.RA0, (tool.RefStars[1].RA + tool.RefStars[2].RA + tool.RefStars[3].RA) * 5, 1e-12);
    // Every pixel, not only the references: the field is a plate.
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {999, 799}, {500, 400}, {123, 654}}) {
        double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
        Astrometry::ConvertXYtoRADEC(d, x, y, ra, dec);
        f.sky(x, y, ra0, dec0);
        EXPECT_LT(arcsecApart(ra, dec, ra0, dec0), 0.005) << x << ' ' << y;
    }
    double ra = 0, dec = 0;
    f.sky(499.5, 399.5, ra, dec);  // (Xmax / 2, Ymax / 2)
    // RACenter is kept in degrees while sky gives hours, hence the factor 15.
    EXPECT_NEAR(d.RACenter, ra * 15, 1e-7);
    EXPECT_NEAR(d.DECCenter, dec, 1e-7);
    // An exact fit leaves ResidualsText empty.
    EXPECT_TRUE(tool.ResidualsText().isEmpty());
}

TEST_F(SolutionTest, AMovedReferenceLeavesResidualsAndTheirText) {
    image();
    const TanField f = TanField::turned(150, 30, kScale, 0);
    addRef(f, 100, 100);
    addRef(f, 900, 120);
    addRef(f, 880, 700);
    AstrometryStar moved;
    f.sky(120, 680, moved.RA, moved.Dec);
    moved.X = 121;  // one pixel off its catalogue position
    moved.Y = 680;
    // Four references give more equations than the three constants per axis, so the one-pixel
    // error spreads into nonzero residuals.
    addRef(moved);
    const auto [rx, ry] = solve();
    EXPECT_GT(rx, 0.05f);
    EXPECT_GT(ry, 0.0f);
    // The sum of residuals of a least-squares fit is 0.
    float sum = 0;
    for (int i = 1; i <= 4; ++i) sum += tool.RefStars[size_t(i)].RAResidual;
    EXPECT_NEAR(sum, 0, 1e-4);
    // Each reference gets one line, R1 to R4, each ending in CRLF, so splitting yields a fifth,
    // empty element.
    const QStringList lines = tool.ResidualsText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[4].isEmpty());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i], QStringLiteral("R%1  RA: %2  Dec: %3")
                                .arg(i + 1)
                                .arg(tool.ResidualText(tool.RefStars[size_t(i + 1)].RAResidual),
                                     tool.ResidualText(tool.RefStars[size_t(i + 1)].DecResidual)));
}

TEST(ResidualText, SignOrBlankLinesUp) {
    const struct {
        float v;
        const char* text;
    } cases[] = {{0.01f, "+0.01"}, {-0.25f, "-0.25"}, {0.004f, " 0.00"}, {0, " 0.00"},
                 {-0.004f, " 0.00"}, {123.456f, "+123.46"}, {-12.5f, "-12.50"}};
    // ResidualText rounds to two decimals and puts + or − in front, or a blank when the value
    // rounds to 0.00, so ±0.004 both give " 0.00" and the columns line up; wider values such as
    // 123.456 simply grow to "+123.46".
    for (const auto& c : cases) EXPECT_EQ(Astrometry::AstroTool::ResidualText(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST_F(SolutionTest, ReferencesAcrossZeroHours) {
    mdiDoc& d = image();
    // 23 h 59 m first (west, to the right), then 0 h 01 m.
    const TanField f = TanField::turned(0, 80, kScale, 0);
    const float px[][2] = {{670, 400}, {330, 400}, {500, 150}, {520, 700}};
    for (const auto& p : px) addRef(f, p[0], p[1]);
    ASSERT_GT(tool.RefStars[1].RA, 23.9);
    ASSERT_LT(tool.RefStars[2].RA, 0.1);
    solve();
    // A plain mean of 359.9° and 0.1° would be 180°. The solution keeps RA0 beside 0 h, so it may
    // come out just above or just below 360°.
    EXPECT_GT(d.RA0, 359.5);
    EXPECT_LT(d.RA0, 360.5);
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {999, 0}, {0, 799}, {999, 799}, {500, 400}}) {
        double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
        Astrometry::ConvertXYtoRADEC(d, x, y, ra, dec);
        // Converted RAs are still brought into the range 0 ≤ RA < 24 h.
        EXPECT_GE(ra, 0);
        EXPECT_LT(ra, 24);
        f.sky(x, y, ra0, dec0);
        EXPECT_LT(arcsecApart(ra, dec, ra0, dec0), 0.01) << x << ' ' << y;
    }
}

TEST_F(SolutionTest, DegenerateReferenceSetsAreRefusedBeforeAnythingChanges) {
    const TanField f = TanField::turned(150, 30, kScale, 0);
    const struct {
        const char* what;
        std::vector<std::pair<float, float>> pixels;
        float focal;
    } cases[] = {{"two", {{100, 100}, {900, 700}}, 2000},
                 {"collinear", {{100, 100}, {500, 400}, {900, 700}}, 2000},
                 {"one star twice", {{100, 100}, {900, 150}, {100, 100}}, 2000},
                 {"focal 0", {{100, 100}, {900, 150}, {400, 700}}, 0}};
    // Each case must be refused: two stars are too few, three on one line or with one star
    // repeated leave the plate undetermined, and a focal length of 0 gives no pixel-to-angle
    // scale.
    for (const auto& c : cases) {
        mdiDoc& d = image();
        // Marker values in the document and in the overlay show whether anything is written before
        // the refusal.
        d.RA0 = 1, d.DEC0 = 2, d.AstromA = 3, d.AstromF = 4, d.FocalLength = 5;
        for (const auto& [x, y] : c.pixels) addRef(f, x, y);
        tool.overlay.focal = c.focal;
        tool.overlay.Angle = 1.5f;
        try {
            solve();
            // Reaching this line means solve returned instead of throwing.
            ADD_FAILURE() << c.what;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 5) << c.what;
            EXPECT_EQ(e.description(), std::string(Astrometry::kDegenerateReferences));
            EXPECT_EQ(QString::fromLatin1(Astrometry::kDegenerateReferences),
                      QStringLiteral("The reference stars do not define a plate solution: select at least three "
                                     "stars that do not lie on one line."));
        }
        EXPECT_FALSE(d.AstrometrySet) << c.what;
        EXPECT_EQ(d.RA0, 1.0);
        EXPECT_EQ(d.AstromF, 4.0);
        EXPECT_EQ(d.FocalLength, 5.0);
        EXPECT_EQ(tool.overlay.focal, c.focal);
        EXPECT_EQ(tool.overlay.Angle, 1.5f);
        EXPECT_FALSE(tool.DocHasSolution);
    }
}

TEST(ProperMotion, CarriedOnceFromTwoThousandToTheImageEpoch) {
    using Astrometry::ReferenceStandardCoordinates;
    double xi = 0, eta = 0, xi0 = 0, eta0 = 0;
    // No usable date: no motion at all.
    ReferenceStandardCoordinates(150.2, 0, 36, 20, 150, 0, Astrometry::MotionEpoch(0), xi, eta);
    ReferenceStandardCoordinates(150.2, 0, 0, 0, 150, 0, 2000, xi0, eta0);
    EXPECT_EQ(xi, xi0);
    EXPECT_EQ(eta, eta0);
    // A date of 999.9 falls back to 2000.0, while 2010.5 is used as it is.
    EXPECT_EQ(Astrometry::MotionEpoch(999.9), 2000.0);
    EXPECT_EQ(Astrometry::MotionEpoch(2010.5), 2010.5);
    // 2010.5 with 36″ a year at δ 0: 0.105° in right ascension.
    ReferenceStandardCoordinates(150.2, 0, 36, 0, 150, 0, 2010.5, xi, eta);
    ReferenceStandardCoordinates(150.305, 0, 0, 0, 150, 0, 2000, xi0, eta0);
    EXPECT_NEAR(xi, xi0, 1e-15);
    EXPECT_NEAR(eta, eta0, 1e-15);
    // At δ +60 the right ascension moves by the secant of the motion on the sky.
    ReferenceStandardCoordinates(150.2, 60, 0.1f, 0.2f, 150, 60, 2010.5, xi, eta);
    // The motion is on the sky: 0.1″ × 10.5 years = 1.05″, divided by cos 60° = 0.5, gives 2.1″ of
    // RA, while Dec moves 0.2″ × 10.5 = 2.1″.
    ReferenceStandardCoordinates(150.2 + 10.5 * double(0.1f) / 3600 / 0.5, 60 + 10.5 * double(0.2f) / 3600, 0, 0, 150,
                                 60, 2000, xi0, eta0);
    EXPECT_NEAR(xi, xi0, 1e-14);
    EXPECT_NEAR(eta, eta0, 1e-14);
}

TEST_F(SolutionTest, ProperMotionOfTheReferencesReachesTheSolution) {
    mdiDoc& d = image();
    const TanField f = TanField::turned(150, 30, kScale, 0);
    // Catalogue positions at 2000.0 of stars that moved 1″ east by the image's date.
    const float px[][2] = {{100, 100}, {900, 120}, {880, 700}, {120, 680}};
    for (const auto& p : px) {
        AstrometryStar s;
        s.X = p[0], s.Y = p[1];
        f.sky(p[0], p[1], s.RA, s.Dec);
        // Each catalogue RA is moved 1″ west on the sky: 1″ / 3600 / 15 in hours, divided by cos δ
        // to turn arc on the sky into RA.
        s.RA -= 1.0 / 3600 / 15 / std::cos(s.Dec * M_PI / 180);
        s.PMRA = 0.1f;
        addRef(s);
    }
    // 0.1″ a year over the ten years from 2000 to 2010 carries each star back by the 1″ removed
    // above.
    tool.ImageEpoch = 2010;
    solve();
    double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
    Astrometry::ConvertXYtoRADEC(d, 500, 400, ra, dec);
    f.sky(500, 400, ra0, dec0);
    EXPECT_LT(arcsecApart(ra, dec, ra0, dec0), 0.002);
}

TEST_F(SolutionTest, MagnitudeFit) {
    image();
    // The fourth reference has photometric magnitude −999, which the fit leaves out; the other
    // three lie on Mcat = Mpho − 2.
    const float refs[][2] = {{10, 12}, {11, 13}, {12, 14}, {13, -999}};
    for (const auto& r : refs) {
        AstrometryStar s;
        s.Mcat = r[0], s.Mpho = r[1];
        addRef(s);
    }
    AstrometryStar t;
    t.Mcat = 99, t.Mpho = 13.5f;
    tool.TargStars.push_back(t);
    t.Mpho = -999;
    tool.TargStars.push_back(t);
    tool.TargSelected = 2;
    tool.ReducePhotometry();
    EXPECT_TRUE(ui.messages().empty());
    // Target 1 at Mpho 13.5 gets 13.5 − 2 = 11.5, and target 2, at −999, keeps its 99.
    EXPECT_FLOAT_EQ(tool.TargStars[1].Mcat, 11.5f);
    EXPECT_EQ(tool.TargStars[2].Mcat, 99.0f);
}

TEST_F(SolutionTest, MagnitudeFitMessages) {
    const struct {
        int refs, targets;
        float firstMcat;  // the other references 11, 12, 13 (equal to the first: no line)
        const char* text;
        const char* title;
    } cases[] = {{2, 1, 10, "Cannot solve photometry with fewer than three stars.", "Korvane advisory."},
                 {3, 0, 10, "You must select at least one target object.", "Korvane advisory."},
                 {3, 1, 0, "Unable to solve target magnitudes.", "Korvane advisoru."}};
    for (const auto& c : cases) {
        ui.calls.clear();
        image();
        for (int i = 0; i < c.refs; ++i) {
            AstrometryStar s;
            // With firstMcat 0 the points are (12, 14), (12, 15) and (12, 16): the catalogue
            // magnitude never changes.
            s.Mcat = c.firstMcat == 0 ? 12 : float(c.firstMcat + i);
            s.Mpho = float(14 + i);
            addRef(s);
        }
        for (int i = 0; i < c.targets; ++i) {
            AstrometryStar t;
            t.Mcat = 99, t.Mpho = 13;
            tool.TargStars.push_back(t);
            ++tool.TargSelected;
        }
        tool.ReducePhotometry();
        ASSERT_EQ(ui.messages().size(), 1u) << c.text;
        EXPECT_EQ(ui.messages()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(ui.messages()[0].title, QString::fromLatin1(c.title));
        if (c.targets) {
            // A refused fit leaves the target's 99 in place.
            EXPECT_EQ(tool.TargStars[1].Mcat, 99.0f);
        }
    }
}

TEST_F(SolutionTest, RecordSolutionConvertsTargetsAndAppendsTwoHistoryLines) {
    mdiDoc& d = image();
    const TanField f = TanField::turned(150, 30, kScale, 0);
    const float px[][2] = {{100, 100}, {900, 120}, {880, 700}, {120, 680}};
    for (const auto& p : px) addRef(f, p[0], p[1]);
    AstrometryStar t;
    t.Name = QStringLiteral("T1"), t.X = 300, t.Y = 300, t.Mcat = 99, t.Mpho = -999;
    tool.TargStars.push_back(t);
    t.X = 0, t.Y = 250;  // column 0 exactly: not converted
    tool.TargStars.push_back(t);
    tool.TargSelected = 2;
    tool.RecordSolution();
    double ra = 0, dec = 0;
    f.sky(300, 300, ra, dec);
    EXPECT_LT(arcsecApart(tool.TargStars[1].RA, tool.TargStars[1].Dec, ra, dec), 0.005);
    EXPECT_EQ(tool.TargStars[2].RA, 0.0);
    // Slot 0 of TargStars receives the image centre, (999 / 2, 799 / 2) = (499.5, 399.5).
    EXPECT_EQ(tool.TargStars[0].X, 499.5f);
    EXPECT_EQ(tool.TargStars[0].Y, 399.5f);
    // FITSHistoryBound is the index of the last line: after one call the two lines sit at first −
    // 1 and first, and after the second call at first + 1 and first + 2.
    const int16_t first = d.FITSHistoryBound();
    ASSERT_GE(first, 1);
    EXPECT_EQ(d.GetFITSHistory(first - 1), QStringLiteral("Astrometry performed using 4 reference stars."));
    // The centre's forms with "." whatever the locale.
    const QLocale was;
    // The German locale, with its decimal comma, holds for the second call only.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    tool.RecordSolution();
    QLocale::setDefault(was);
    // Two more lines at every call.
    ASSERT_EQ(d.FITSHistoryBound(), first + 2);
    f.sky(499.5, 399.5, ra, dec);
    EXPECT_EQ(d.GetFITSHistory(first + 2),
              QStringLiteral("Astrometric center: ") + StringOps::HoursToHMS(ra, NumberFormat::DecimalPoint::Dot) +
                  QStringLiteral(", ") + StringOps::DeclinationToDMS(dec, NumberFormat::DecimalPoint::Dot));
    // The same line written out in full, which checks the HMS and DMS text itself.
    EXPECT_EQ(d.GetFITSHistory(first + 2), QStringLiteral("Astrometric center: 10 00 00.04, +30 00 00.5"));
    // The fit had no usable magnitudes: its message, and the targets keep 99.
    EXPECT_EQ(tool.TargStars[1].Mcat, 99.0f);
}

TEST_F(SolutionTest, SavedSolutionConvertsTheSameAfterReopening) {
    QTemporaryDir dir;
    mdiDoc& d = image();
    const TanField f = TanField::turned(299.7, 41.3, kScale, -63.21);
    const float px[][2] = {{100, 100}, {900, 120}, {880, 700}, {120, 680}, {480, 330}};
    for (const auto& p : px) addRef(f, p[0], p[1]);
    solve();
    const std::vector<std::pair<float, float>> corners{{0, 0}, {999, 0}, {0, 799}, {999, 799}, {500, 400}};
    std::vector<std::pair<double, double>> sky;
    for (const auto& [x, y] : corners) {
        double ra = 0, dec = 0;
        Astrometry::ConvertXYtoRADEC(d, x, y, ra, dec);
        sky.emplace_back(ra, dec);
    }
    // The pixels go out as 32-bit floats with BZERO 0 and BSCALE 1, so only the header's solution
    // differs in kind from a plain image save.
    d.CopyDocToCCDImage();
    KOR::CCDImage.FileName = dir.filePath(QStringLiteral("solved.fits"));
    KOR::CCDImage.FITSSaveBitpix = -32;  // the pixels as they are
    KOR::CCDImage.FITSSaveCoerce = 0;
    KOR::CCDImage.FITSSaveBZero = 0;
    KOR::CCDImage.FITSSaveBScale = 1;
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSMono());
    // Reopening reads the solution back from the header; at every test pixel the reloaded
    // constants must convert within 0.001″ of the saved ones.
    const DocHandle h = FileIO::OpenImageAsDocument(dir.path(), QStringLiteral("solved.fits"));
    ASSERT_TRUE(h.alive());
    const mdiDoc& back = *h.get();
    EXPECT_TRUE(back.AstrometrySet);
    for (size_t i = 0; i < corners.size(); ++i) {
        double ra = 0, dec = 0;
        Astrometry::ConvertXYtoRADEC(back, corners[i].first, corners[i].second, ra, dec);
        EXPECT_LT(arcsecApart(ra, dec, sky[i].first, sky[i].second), 0.001) << i;
    }
}

TEST_F(SolutionTest, RefinementAcrossZeroHours) {
    mdiDoc& d = image();
    // The centre column crosses 0 h between its two baseline ends.
    TanField f = TanField::turned(0, 5, kScale, 90);
    // With the tangent point at pixel (500, 400), the baseline ends 10 px above and below it lie
    // on both sides of the centre column's 0 h.
    f.cx = 500, f.cy = 400;
    const float px[][2] = {{100, 100}, {900, 120}, {880, 700}, {120, 680}};
    for (const auto& p : px) addRef(f, p[0], p[1]);
    solve();
    float PA = 0, FL = 0;
    // The refinement works on the solved document and returns the angle and focal length; here the
    // 90° turn and the exact nominal scale must come back.
    tool.RefinePositionAngleAndFocalLength(PA, FL);
    EXPECT_NEAR(FL, 2000, 0.2);
    EXPECT_NEAR(PA, 90, 0.01);
    double ra = 0, dec = 0;
    Astrometry::ConvertXYtoRADEC(d, 500, 390, ra, dec);
    double ra2 = 0;
    Astrometry::ConvertXYtoRADEC(d, 500, 410, ra2, dec);
    // Hours near 24 and near 0 differ by more than 12, which two ends on the same side of 0 h
    // could not.
    EXPECT_GT(std::fabs(ra - ra2), 12);  // the two ends lie on both sides of 0 h
}

}  // namespace
