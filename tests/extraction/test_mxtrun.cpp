// The magnitude extraction run without its window: the matrix and its header
// row, the guide-star pick and tracking, the shift of the candidates, raw and
// differential magnitudes, the clamp, files that open no document and Stop.
#include <QRegularExpression>
#include <cmath>

#include "mxtfixture.h"
#include "fileio/photometry.h"

namespace {

using namespace mxtfix;
using MXT::GuideStar;
using MXT::MagnitudeMatrix;

class MxtRunTest : public StarWindowTest {
protected:
    // The master image with its guide star picked; its slot.
    int16_t master(const VBArray<float>& p = Field()) {
        // The document is opened with an exposure of 60 s. The pick starts 0.4 and -0.3 pixels off
        // the guide star, so the centroid has to find the star.
        const int16_t s = image(p, 60);
        doc(s).AspectRatio = 1;
        MXT::PhotometrySettings ph{6, 10, 15, 20, 2, 10, 0.1f};
        const MXT::PickResult r = MXT::PickGuideStar(doc(s), kGuideX + 0.4f, kGuideY - 0.3f, 15, ph, 60, guide);
        EXPECT_TRUE(r.Ok) << r.Prompt.toStdString();
        return s;
    }
    // The images of the run: one document per plane, opened in turn.
    void images(std::vector<VBArray<float>> planes) {
        // The lambda keeps its own copy of the planes. Run file k opens plane k as a new document.
        host.open = [this, planes](int32_t k) {
            const int16_t s = image(planes[size_t(k)], 60);
            doc(s).AspectRatio = 1;
            return DocHandle::ofSlot(s);
        };
    }
    // The magnitude the soft aperture gives at (x, y) of document s.
    float measured(int16_t s, float x, float y) {
        // The same aperture settings as the pick give a magnitude comparable to the cells the run
        // writes.
        float a = 0, b = 0, c = 0, d = 0, m = 0;
        EXPECT_TRUE(doc(s).Photometry_Centroid(10, x, y));
        EXPECT_TRUE(doc(s).Photometry_SoftAperture(x, y, 6, 10, 15, a, b, c, d, m));
        return Photometry::SoftApertureMagnitude(a, c, b, d, 60, 20);
    }
    MXT::RunOutcome run(MXT::CandidateList& list, int16_t m, int32_t count, int32_t option = 0) {
        QStringList files;
        // File names run img1.fts to imgN.fts. The option selects the run settings, and option 1
        // is used in the dates test.
        for (int32_t k = 0; k < count; ++k) files << QStringLiteral("img%1.fts").arg(k + 1);
        return MXT::RunExtraction(host, list, DocHandle::ofSlot(m), guide, RunSettingsFor(option), files);
    }
    FakeHost host;
    GuideStar guide;
};

TEST(MxtMatrixTest, DateBaseClampAndShift) {
    // The Julian date is rounded to an integer with ties to even, then cut to hundreds. For
    // example, 2455099.6 becomes 2455100, giving 24551, while 2455099.4 becomes 2455099, giving
    // 24550.
    EXPECT_EQ(MXT::DateBase(2455099.6), 24551.0);
    EXPECT_EQ(MXT::DateBase(2455099.4), 24550.0);
    EXPECT_EQ(MXT::DateBase(2451599.5), 24516.0);  // ties to even: 2451600
    EXPECT_EQ(MXT::DateBase(2451598.5), 24515.0);  // ties to even: 2451598
    MagnitudeMatrix m(3, 2);
    MXT::DateHeader h;
    // For image 0, Store puts the base in (0, 0) and the remainder in column 2, returning the
    // remainder: 2455099.6 - 2455100 = -0.4.
    EXPECT_FLOAT_EQ(h.Store(2455099.6, m, 0), -0.4f);
    EXPECT_EQ(m(0, 0), 24551.0f);
    EXPECT_EQ(m(2, 0), -0.4f);

    const float L = 18.5f;
    const struct {
        float in, out;
    } clamp[] = {{-0.001f, L}, {0, 0}, {12.25f, 12.25f}, {L, L}, {18.501f, L}, {-999, L}, {NAN, L}, {INFINITY, L}};
    for (const auto& c : clamp) EXPECT_EQ(MXT::ClampMagnitude(c.in, L), c.out) << c.in;
    // The differential value is raw + master guide - guide in this image: 14 + 12.5 - 13.25 =
    // 13.25.
    EXPECT_FLOAT_EQ(MXT::DifferentialMagnitude(14.0f, 12.5f, 13.25f), 13.25f);
}

TEST(MxtMatrixTest, KeepColumnsCutsEveryRow) {
    MagnitudeMatrix m(4, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m(c, r) = float(10 * r + c);
    // KeepColumns keeps the first columns of every row. Cells lists the result row by row.
    m.KeepColumns(2);
    ASSERT_EQ(m.Width(), 2);
    EXPECT_EQ(m.Cells(), (std::vector<float>{0, 1, 10, 11, 20, 21}));
}

TEST(MxtTrackTest, AcceptanceIsStrict) {
    const struct {
        bool measured;
        float dX, dY, dM, radius, tolerance;
        bool accepted;
    } cases[] = {
        {true, 9, -9, 0, 15, 0.2f, true},          {true, -9, 9, 0.1f, 15, 0.2f, true},
        {true, 10.005f, 0, 0, 15, 0.2f, false},    {true, -10.005f, 0, 0, 15, 0.2f, false},
        {true, 0, 10.005f, 0, 15, 0.2f, false},    {true, 0, -10.005f, 0, 15, 0.2f, false},
        {true, 10.004f, 0, 0, 15, 0.2f, true},     {true, 0, 0, 0.2f, 15, 0.2f, false},
        {true, 0, 0, -0.2f, 15, 0.2f, false},      {true, 0, 0, 0.19f, 15, 0.2f, true},
        {false, 0, 0, 0, 15, 0.2f, false},         {true, 6.67f, 0, 0, 10, 0.2f, false},
        {true, 0, 0, NAN, 15, 0.2f, false},
    };
    // Acceptance needs a measurement, a magnitude change strictly within the tolerance (±0.2
    // fails, 0.19 passes, NaN fails), and a shift under a limit that depends on the radius. At 15,
    // 10.004 passes and 10.005 fails in either axis, while at 10, 6.67 already fails.
    for (const auto& c : cases)
        EXPECT_EQ(MXT::GuideAccepted(c.measured, c.dX, c.dY, c.dM, c.radius, c.tolerance), c.accepted)
            << c.dX << " " << c.dY << " " << c.dM << " " << c.radius;
    // dX and dY get two decimals and dM three, and the text ends with two spaces.
    EXPECT_EQ(MXT::ShiftText(-9, 9, 0.0125f), QStringLiteral("dX=-9.00 dY=9.00 dM=0.013  "));
}

TEST_F(MxtRunTest, PickMeasuresMarksAndFails) {
    const int16_t m = master();
    const QRegularExpression prompt(
        QStringLiteral("^Guide Star \\(60,51\\)\\. Magnitude = \\d+\\.\\d{3} Sigma: 0\\.\\d{3} ADU\\(max\\) = \\d+\\.\\d{3}$"));
    EXPECT_NEAR(guide.X, kGuideX, 0.05);
    EXPECT_NEAR(guide.Y, kGuideY, 0.05);
    // 2 pi sigma^2 x 8000 ADU in 60 s, less the light outside the aperture of 6.
    EXPECT_NEAR(guide.Mag, 20 - 2.5 * std::log10(2 * M_PI * 4 * 8000 * (1 - std::exp(-36.0 / 8)) / 60), 0.02);
    EXPECT_EQ(Marks(doc(m)).size(), 3u);  // circle and cross

    MXT::PhotometrySettings ph{6, 10, 15, 20, 2, 10, 0.1f};
    // A second pick removes the first pick's marks and draws new ones, all yellow, at the new
    // centroid.
    MXT::PickResult r = MXT::PickGuideStar(doc(m), kStarX[0], kStarY[0], 15, ph, 60, guide);
    ASSERT_TRUE(r.Ok);
    EXPECT_TRUE(r.Prompt.startsWith(QStringLiteral("Guide Star (120,90). Magnitude = ")));
    const std::vector<GlyphEntry> after = Marks(doc(m));
    ASSERT_EQ(after.size(), 3u);  // the first pick's marks went
    for (const GlyphEntry& g : after) EXPECT_EQ(g.Color, MXT::kYellow);
    EXPECT_NEAR(after[0].X1, kStarX[0], 0.05);

    // A fault of the error computation (a negative noise radicand) is failed photometry.
    const float before = guide.Mag;
    // Failed photometry leaves the stored magnitude untouched.
    r = MXT::PickGuideStar(doc(m), kStarX[0], kStarY[0], 15, {6, 10, 15, 20, 2, 10, -1e9f}, 60, guide);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Prompt, QStringLiteral("Failed to get good photometry."));
    EXPECT_EQ(guide.Mag, before);
    // A failed centroid still moves the guide position to the clicked point.
    r = MXT::PickGuideStar(doc(m), 20, 140, 5, ph, 60, guide);  // empty sky
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Prompt, QStringLiteral("Failed to get a good centroid."));
    EXPECT_EQ(guide.X, 20);
    EXPECT_EQ(guide.Y, 140);

    VBArray<float> edge = Field();
    photfix::AddStar(edge, 12.2, 80.3, 6000, 2, 2);
    // The star is placed so close to the left edge that the centroid succeeds but the photometry
    // fails. The failure also clears every mark.
    doc(m).CopyToFPDImage(edge);
    r = MXT::PickGuideStar(doc(m), 12, 80, 5, ph, 60, guide);  // annulus leaves the image
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Prompt, QStringLiteral("Failed to get good photometry."));
    EXPECT_NEAR(guide.X, 12.2, 0.1);
    EXPECT_EQ(guide.Mag, before);
    EXPECT_TRUE(Marks(doc(m)).empty());
}

TEST_F(MxtRunTest, OneImageWithoutCandidatesGivesThreeColumnsTwoRows) {
    const int16_t m = master();
    const GuideStar picked = guide;
    // The single image is the field shifted by (3, 2).
    images({Field(3, 2)});
    MXT::CandidateList list(1);
    const MXT::RunOutcome out = run(list, m, 1);
    const MagnitudeMatrix& M = out.Magnitudes;
    ASSERT_EQ(M.Width(), 3);
    ASSERT_EQ(M.Height(), 2);
    // In option 0 the header row starts with 10 and 10, followed by the image number. The guide
    // row holds the master position and the guide magnitude.
    EXPECT_EQ(M(0, 0), 10.0f);
    EXPECT_EQ(M(1, 0), 10.0f);
    EXPECT_EQ(M(2, 0), 1.0f);
    EXPECT_EQ(M(0, 1), picked.X);
    EXPECT_EQ(M(1, 1), picked.Y);
    EXPECT_NEAR(M(2, 1), picked.Mag, 0.005);  // the guide tracked, same brightness
    EXPECT_NEAR(guide.X, picked.X + 3, 0.05);
    EXPECT_NEAR(guide.Y, picked.Y + 2, 0.05);
    // The run writes the guide into element 0 of the list.
    EXPECT_EQ(list[0].X, picked.X);
    EXPECT_TRUE(list[0].Okay);
    EXPECT_FALSE(out.Stopped);
    EXPECT_EQ(out.Finished, 1);
    EXPECT_EQ(host.prompts.front(), QStringLiteral("Running 1 images with 0 qualified stars."));
    EXPECT_EQ(host.prompts.back(), QStringLiteral("Run completed. Don't forget to save your data!"));
    const QRegularExpressionMatch shift =
        QRegularExpression(QStringLiteral("^Image  1 / 1  dX=(-?\\d+\\.\\d\\d) dY=(-?\\d+\\.\\d\\d) dM=-?\\d\\.\\d{3}  Okay\\.$"))
            .match(host.prompts[host.prompts.size() - 2]);
    ASSERT_TRUE(shift.hasMatch()) << host.prompts[host.prompts.size() - 2].toStdString();
    EXPECT_NEAR(shift.captured(1).toDouble(), -3, 0.05);  // previous minus found
    EXPECT_NEAR(shift.captured(2).toDouble(), -2, 0.05);
    EXPECT_EQ(host.beeps, 0);
    // The master closes before the first image opens, the image after its measurement.
    EXPECT_FALSE(DocHandle::ofSlot(m).alive());
    ASSERT_EQ(host.closed.size(), 2u);
    // Two closes are recorded: the master first, then the image.
    EXPECT_EQ(host.closed[0], m);
}

TEST_F(MxtRunTest, CandidatesFollowTheGuideShiftRawAndDifferential) {
    const int16_t m = master();
    const float M0 = guide.Mag;
    const float ref0 = measured(m, kStarX[0], kStarY[0]), ref1 = measured(m, kStarX[1], kStarY[1]);
    // Image 1 moves by (9, -9), image 2 by (4, -3) at half the brightness: the
    // guide is followed from image to image.
    images({Field(9, -9), Field(4, -3, 0.5)});
    // A tolerance of 1 lets the image at half brightness pass, since 2.5 log10 2 is about 0.75
    // magnitudes.
    host.tolerance = 1.0f;
    host.display = 2;
    MXT::CandidateList list = Candidates();
    list.push_back(extfix::Peak(40, 120, 0));
    list.back().Okay = false;  // excluded: not measured
    MXT::RunOutcome out = run(list, m, 2);
    MagnitudeMatrix M = out.Magnitudes;
    // The excluded candidate gets no row, so there are 4 rows: header, guide and two candidates.
    // There are 4 columns: two position columns and two images.
    ASSERT_EQ(M.Width(), 4);
    ASSERT_EQ(M.Height(), 4);
    EXPECT_EQ(M(2, 0), 1.0f);
    EXPECT_EQ(M(3, 0), 2.0f);
    EXPECT_EQ(M(0, 2), kStarX[0]);
    EXPECT_EQ(M(1, 3), kStarY[1]);
    const float dim = float(2.5 * std::log10(2.0));
    EXPECT_NEAR(M(2, 1), M0, 0.005);
    EXPECT_NEAR(M(3, 1), M0 + dim, 0.01);
    EXPECT_NEAR(M(2, 2), ref0, 0.005);
    EXPECT_NEAR(M(2, 3), ref1, 0.005);
    EXPECT_NEAR(M(3, 2), ref0 + dim, 0.01);
    EXPECT_NEAR(M(3, 3), ref1 + dim, 0.01);
    EXPECT_NEAR(guide.X, kGuideX + 4, 0.05);
    EXPECT_NEAR(guide.Y, kGuideY - 3, 0.05);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(host.progress, (std::vector<int32_t>{1, 2}));

    // Differential: candidate rows brought to the guide star's master brightness, the guide row raw.
    // The run closed the master: the next starts from the master opened again.
    const MagnitudeMatrix raw = M;
    host.differential = true;
    // A fresh master pick gives the same guide magnitude, M0, as before.
    const int16_t again = master();
    EXPECT_EQ(guide.Mag, M0);
    out = run(list, again, 2);
    M = out.Magnitudes;
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c)
            EXPECT_FLOAT_EQ(M(c, r), MXT::DifferentialMagnitude(raw(c, r), M0, raw(c, 1))) << c << "," << r;
    // In image 2, the guide is dim brighter in magnitude than M0, so ref0 + dim - dim gives back
    // ref0.
    EXPECT_NEAR(M(3, 2), ref0, 0.01);
    EXPECT_EQ(M(3, 1), raw(3, 1));
}

TEST_F(MxtRunTest, UnmeasurableCandidatesStoreTheFaintLimit) {
    VBArray<float> p = Field();
    // A negative star leaves no net signal at this candidate, and the second candidate's aperture
    // leaves the image.
    photfix::AddStar(p, 30.2, 120.4, -60, 2, 2);  // a dip: no net signal, -999
    images({p});
    MXT::CandidateList list = extfix::ListOf({extfix::Peak(30.2f, 120.4f, 0), extfix::Peak(196, 4, 0)});
    for (const bool differential : {false, true}) {
        const int16_t m = master(p);  // each run closes its master
        host.differential = differential;
        guide = GuideStar{kGuideX, kGuideY, 0};
        // The pick is made again from the exact guide position, so that each pass starts from the
        // same guide.
        const MXT::PickResult r = MXT::PickGuideStar(doc(m), kGuideX, kGuideY, 15, {6, 10, 15, 20, 2, 10, 0.1f}, 60, guide);
        ASSERT_TRUE(r.Ok);
        const MXT::RunOutcome out = run(list, m, 1);
        // The faint limit of 20 is stored in both modes, with no differential correction applied.
        EXPECT_EQ(out.Magnitudes(2, 2), 20.0f) << differential;  // -999
        EXPECT_EQ(out.Magnitudes(2, 3), 20.0f) << differential;  // aperture off the image
    }
}

TEST_F(MxtRunTest, RefusedGuideWaitsForAClickOnTheImage) {
    const int16_t m = master();
    const GuideStar picked = guide;
    // A shift of 12 in X exceeds the limit at radius 15, so the guide is refused, one beep sounds,
    // and the run waits.
    images({Field(12, 0)});
    int16_t shown = 0;
    // onWait is called once per second of waiting with the wait's number. Setting XPixelUp and
    // YPixelUp on the shown document counts as the click.
    host.onWait = [&](int32_t n) {
        shown = DocManagement::CurrentDoc;
        if (n == 2) {  // the click arrives during the second second
            doc(shown).XPixelUp = picked.X + 12;
            doc(shown).YPixelUp = picked.Y + 0.5f;
        }
    };
    MXT::CandidateList list = Candidates();
    const MXT::RunOutcome out = run(list, m, 1);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.waits, 2);
    const QString refused = host.prompts[2];
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Image  1 / 1  dX="))) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QStringLiteral("  Click on guide star.")));
    EXPECT_TRUE(host.prompts[3].startsWith(QStringLiteral("Image  1 / 1  dX=12.00 dY=0.50 dM=")));
    EXPECT_TRUE(host.prompts[3].endsWith(QStringLiteral("  Okay.")));
    EXPECT_EQ(guide.X, picked.X + 12);  // the click, without a centroid
    EXPECT_EQ(guide.Y, picked.Y + 0.5f);
    EXPECT_FALSE(out.Stopped);
    // The candidates found by their own centroids from the clicked shift.
    EXPECT_LT(out.Magnitudes(2, 2), 15.0f);
    EXPECT_LT(out.Magnitudes(2, 3), 15.0f);
}

TEST_F(MxtRunTest, StopOrClosingDuringTheWaitKeepsTheFinishedColumns) {
    for (const bool closeIt : {false, true}) {
        // The host is reset on each pass so that the prompts, progress and closes of the previous
        // pass do not count.
        host = FakeHost{};
        const int16_t m = master();
        // Image 2 moves by 29, which is refused. The wait then stops the run or closes the shown
        // image.
        images({Field(1, 1), Field(30, 0), Field(0, 0)});
        host.onWait = [&](int32_t) {
            if (closeIt)
                DocManagement::CloseDoc(DocManagement::CurrentDoc);
            else
                host.stop = true;
        };
        MXT::CandidateList list = Candidates();
        const MXT::RunOutcome out = run(list, m, 3);
        EXPECT_TRUE(out.Stopped);
        EXPECT_EQ(out.Finished, 1);
        // Only the column of image 1 is kept: two position columns plus one.
        EXPECT_EQ(out.Magnitudes.Width(), 3);
        EXPECT_EQ(out.Magnitudes.Height(), 4);
        EXPECT_LT(out.Magnitudes(2, 2), 15.0f);
        EXPECT_EQ(host.prompts.back(), QStringLiteral("Run stopped after image 1 of 3."));
        EXPECT_EQ(host.progress, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(DocManagement::CurrentDoc, m);  // no image of the run left open
        DocManagement::CloseDoc(m);
    }
}

TEST_F(MxtRunTest, AFileThatOpensNoDocumentGetsTheFaintLimit) {
    const int16_t m = master();
    const auto planes = std::vector<VBArray<float>>{Field(1, 0), Field(), Field(2, 0)};
    host.open = [&](int32_t k) {
        // File 2 opens no document. Its column holds the faint limit in every row, and the guide
        // is tracked from image 1 to image 3.
        if (k == 1) return DocHandle{};
        const int16_t s = image(planes[size_t(k)], 60);
        doc(s).AspectRatio = 1;
        return DocHandle::ofSlot(s);
    };
    MXT::CandidateList list = Candidates();
    const MXT::RunOutcome out = run(list, m, 3);
    const MagnitudeMatrix& M = out.Magnitudes;
    EXPECT_FALSE(out.Stopped);
    EXPECT_EQ(out.Finished, 3);
    EXPECT_EQ(M(3, 0), 2.0f);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M(3, r), 20.0f) << r;
    EXPECT_LT(M(4, 2), 15.0f);  // the run went on
    EXPECT_NEAR(guide.X, kGuideX + 2, 0.05);
    // Three closes are recorded, since the file that opened nothing has nothing to close.
    EXPECT_EQ(host.closed.size(), 3u);  // the master and the two images
}

TEST_F(MxtRunTest, DatesShareOneBase) {
    const int16_t m = master();
    // No date, JD 2451545.0, 2451599.5 (its own base would be 24516), too short a time.
    const struct {
        const char *date, *time;
    } when[] = {{"", ""}, {"2000-01-01", "12:00:00"}, {"2000-02-25", "00:00:00"}, {"2000-02-25", "00:00"}};
    host.open = [&](int32_t k) {
        const int16_t s = image(Field(), 60);
        doc(s).AspectRatio = 1;
        doc(s).ImageDateMidpoint = QString::fromLatin1(when[k].date);
        doc(s).ImageTimeMidpoint = QString::fromLatin1(when[k].time);
        return DocHandle::ofSlot(s);
    };
    MXT::CandidateList list = Candidates();
    // In option 1, the first two columns of a candidate row hold RA and Dec, and the guide row's
    // first cell is 0.
    list[1].RA = 123.5f;  // without a plate solution the coordinates stay as they are
    list[1].Dec = -7.25f;
    const MXT::RunOutcome out = run(list, m, 4, 1);
    const MagnitudeMatrix& M = out.Magnitudes;
    // The base comes from the first dated image: 2451545 gives 24515, and 2451545 - 2451500 = 45.
    // The next image gives 2451599.5 - 2451500 = 99.5 under the same base. Images with no date or
    // a short time get 0.
    EXPECT_EQ(M(0, 0), 24515.0f);
    EXPECT_EQ(M(1, 0), 0.0f);
    EXPECT_EQ(M(2, 0), 0.0f);
    EXPECT_EQ(M(3, 0), 45.0f);
    EXPECT_EQ(M(4, 0), 99.5f);
    EXPECT_EQ(M(5, 0), 0.0f);
    EXPECT_EQ(100.0 * M(0, 0) + M(4, 0), 2451599.5);
    EXPECT_EQ(M(0, 2), 123.5f);
    EXPECT_EQ(M(1, 2), -7.25f);
    EXPECT_EQ(M(0, 1), 0.0f);
}

}  // namespace
