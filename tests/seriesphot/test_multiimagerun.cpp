// The multi-image photometry run without files: the checks of Execute, the
// ensemble of the comparison stars and the measurement of stars on planes.
#include <QFile>

#include "document/dochandle.h"
#include "seriesfixture.h"

namespace {

using SeriesPhot::MultiImageRun;

// Star s of image 1 with the sums given and the net signal they make.
void fill(MultiImageRun& r, int32_t s, float StSum, int32_t StPix, float SkSum, int32_t SkPix) {
    // Only image 1 is filled; the sky per pixel and the net signal are derived the way the
    // measurement derives them.
    StarCandidate& c = r.StarData(s, 1);
    c.StSum = StSum;
    c.StPix = StPix;
    c.SkSum = SkSum;
    c.SkPix = SkPix;
    // Example: SkSum 900 over SkPix 90 gives a sky of 10 ADU per pixel.
    c.SkyADU = SkSum / float(SkPix);
    // Example: 30 pixels at 5000 / 30 each, minus the sky of 10, gives a net of 4700. The sums
    // 10000, 50, 1000, 100 give 9500, and 20000, 100, 4000, 100 give 16000.
    c.NetADU = float(StPix) * (StSum / float(StPix) - c.SkyADU);
    c.Okay = true;
}

// Zero point, exposure and noise terms that the magnitude and sigma formulas read; the aperture is
// 3 pixels with a sky annulus of 6 to 10.
void instrument(MultiImageRun& r, float Z = 25, float t = 60) {
    r.Zconstant = Z;
    r.IntegrationTime = t;
    r.Gain = 1;
    r.DarkCurrent = 1;
    r.ReadoutNoise = 10;
    r.StarD = 3;
    r.inner = 6;
    r.outer = 10;
}

class MultiImageRunTest : public SeriesTest {
protected:
    // The tool window open, a run's window on plane p and one file in the list.
    void selection(const VBArray<float>& p) {
        // Opens the tool window before the run's image is created.
        tool();
        const int16_t s = image(p);
        run().Doc = DocHandle::ofSlot(s);
        // The first entry is the folder and the second the file name.
        run().FileList = {QStringLiteral("/nowhere"), QStringLiteral("stars.fts")};
        run().FileCount = 1;
    }
};

// The seam counts identifications, and the cases require that none start.
TEST_F(MultiImageRunTest, ExecuteChecksShowOneMessageAndLeaveTheTimerAlone) {
    int identified = 0;
    SeriesPhot::seams().IdentifyStars = [&](MultiImageRun&, int32_t) { ++identified; };
    // Each case has one cause: no files, no variable, no comparison, or a window closed after
    // selection, which reads as no files.
    struct Case {
        int files;
        int stars;
        bool closeWindow;
        const char* message;
    } cases[] = {
        {0, 3, false, "No files selected."},
        {1, 0, false, "No variable star selected."},
        {1, 1, false, "No comparison star(s) selected."},
        {1, 3, true, "No files selected."},
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        // Each case gets a fresh window, because the last case closes its window.
        selection(StarField());
        run().FileCount = c.files;
        run().StarCount = c.stars;
        if (c.closeWindow) DocManagement::CloseDoc(run().Doc.slot());
        tool().cmdExecute_Click();
        ASSERT_EQ(ui.messages().size(), 1u) << c.message;
        EXPECT_EQ(ui.messages()[0].text, c.message);
        EXPECT_EQ(ui.messages()[0].title, "Multi-Image Photometry");
        // A refused Execute keeps the star count it was given.
        EXPECT_EQ(run().StarCount, c.stars);
        // A refused Execute records no timer change.
        EXPECT_TRUE(timer.empty());
    }
    EXPECT_EQ(identified, 0);
}

TEST_F(MultiImageRunTest, AutoCalibrateWithoutMastersStartsNothing) {
    ScriptedUi ui;
    int headers = 0;
    // Counts main headers, so a refused calibration must not start a report.
    SeriesPhot::seams().CreateMainHeader = [&](MultiImageRun&, QString&) { ++headers; };
    selection(StarField());
    run().StarCount = 2;
    // Calibration is asked for, but no master frames exist, so Execute stops on the calibration
    // message.
    tool().chkCalibrate->setChecked(true);
    tool().cmdExecute_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Calibration not initialized");
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
    EXPECT_EQ(headers, 0);
    EXPECT_TRUE(run().Doc.alive());
    EXPECT_EQ(run().StarCount, 2);
}

// Star 1 is the variable, so star 2 is the only comparison, and the ensemble at index 0 must copy
// its sums.
TEST_F(MultiImageRunTest, EnsembleOfOneComparisonStarIsThatStar) {
    MultiImageRun& r = run();
    instrument(r);
    r.StarCount = 2;
    fill(r, 1, 5000, 30, 900, 90);
    fill(r, 2, 10000, 50, 1000, 100);
    SeriesPhot::Ensemble(r, 1);
    const StarCandidate &e = r.StarData(0, 1), &c = r.StarData(2, 1);
    EXPECT_EQ(e.NetADU, c.NetADU);
    EXPECT_EQ(e.StSum, c.StSum);
    EXPECT_EQ(e.StPix, c.StPix);
    EXPECT_EQ(e.SkSum, c.SkSum);
    EXPECT_EQ(e.SkPix, c.SkPix);
    // The same magnitude formula on star 2's sums with an exposure of 60 and a zero point of 25.
    EXPECT_FLOAT_EQ(e.Mag, Photometry::StarMagnitude(10000, 1000, 50, 100, 60, 25));
    float electrons = 0, noise = 0;
    // The last two arguments only receive the electrons and noise; the value compared is the
    // sigma.
    EXPECT_EQ(e.Sig, Photometry::StarMagnitudeSigma(10000, 1000, 50, 100, 1, 1, 10, electrons, noise));
}

// Stars 2 and 3 are the comparisons, and their sums are added into index 0; star 1 is left out.
TEST_F(MultiImageRunTest, EnsembleSumsTheComparisonStars) {
    MultiImageRun& r = run();
    instrument(r);
    r.StarCount = 3;
    fill(r, 1, 5000, 30, 900, 90);
    fill(r, 2, 10000, 50, 1000, 100);
    fill(r, 3, 20000, 100, 4000, 100);
    SeriesPhot::Ensemble(r, 1);
    const StarCandidate& e = r.StarData(0, 1);
    // Hand-computed: nets 9500 and 16000; 25 - 2.5 log10(25500 / 60).
    EXPECT_EQ(e.NetADU, 25500);
    // 10000 + 20000; the pixel counts add to 150, the sky sums to 5000 and the sky pixels to 200.
    EXPECT_EQ(e.StSum, 30000);
    EXPECT_EQ(e.StPix, 150);
    EXPECT_EQ(e.SkSum, 5000);
    EXPECT_EQ(e.SkPix, 200);
    // 25 - 2.5 log10(425) gives about 18.429.
    EXPECT_NEAR(e.Mag, 18.429, 0.0005);
    EXPECT_NEAR(e.Electrons, 26250, 0.01);
    EXPECT_NEAR(e.Noise, 243.61, 0.005);
    EXPECT_NEAR(e.Sig, 0.01008, 0.000005);

    // With no exposure time the magnitude takes the -999 value instead of dividing by zero.
    r.IntegrationTime = 0;
    SeriesPhot::Ensemble(r, 1);
    EXPECT_EQ(r.StarData(0, 1).Mag, -999.0f);
}

// A 200 x 60 plane of sky 100 with single-pixel stars whose net signal is
// exactly 29000 within an aperture of radius 3 (29 pixels).
VBArray<float> PointStars() {
    // Sky of 100 in every pixel.
    VBArray<float> p = photfix::Plane(200, 60, 100);
    // Each star is one pixel of 29100 at y = 30, so a 29-pixel aperture sums 29 x 100 + 29000 =
    // 31900.
    for (int x : {30, 70, 110}) p(x, 30) += 29000;
    return p;
}

class MeasurementTest : public MultiImageRunTest {
protected:
    void SetUp() override {
        MultiImageRunTest::SetUp();
        selection(PointStars());
        MultiImageRun& r = run();
        // The exposure equals the net signal, so a star's rate is 1 and its magnitude is exactly
        // the zero point, 25.
        instrument(r, 25, 29000);
        r.StarCount = 3;
        // V, C1 and C2 on the three stars.
        for (int s = 1; s <= 3; ++s) place(s, 30.0f + 40.0f * float(s - 1), 30);
        // The image's filter value is expected to be copied into each measured star.
        doc().FITSFilter = QStringLiteral("V");
    }
    void place(int s, float x, float y) {
        StarCandidate& c = run().StarData(s, 1);
        c.X = x;
        c.Y = y;
        c.Okay = true;
    }
    mdiDoc& doc() { return run().Doc.require(); }
    // Measures image 1 of the run on its own window.
    void measure() { SeriesPhot::PerformPhotometry(run(), doc(), 1); }
};

TEST_F(MeasurementTest, UsableStarsGiveTheirSumsAndTheEnsemble) {
    measure();
    const StarCandidate& v = run().StarData(1, 1);
    EXPECT_EQ(v.StPix, 29);
    EXPECT_EQ(v.StSum, 31900);
    EXPECT_EQ(v.SkyADU, 100);
    EXPECT_EQ(v.NetADU, 29000);
    EXPECT_EQ(v.ADUmax, 29100);
    EXPECT_EQ(v.Mag, 25);
    EXPECT_EQ(v.Filter, "V");
    EXPECT_TRUE(v.Okay);
    const StarCandidate& e = run().StarData(0, 1);
    EXPECT_TRUE(e.Okay);
    // Two comparison stars of 29000 each give 58000, one magnitude brighter by 2.5 log10 2.
    EXPECT_EQ(e.NetADU, 58000);
    EXPECT_FLOAT_EQ(e.Mag, float(25 - 2.5 * std::log10(2.0)));
    EXPECT_FALSE(run().StarLost);
}

TEST_F(MeasurementTest, AnUnusableVariableLeavesNoEnsemble) {
    // A variable already marked unusable keeps its old values, and the run is flagged as having
    // lost a star.
    StarCandidate& v = run().StarData(1, 1);
    v.Okay = false;
    v.StSum = 123;
    v.Mag = 7;
    measure();
    EXPECT_EQ(v.StSum, 123);
    EXPECT_EQ(v.Mag, 7);
    EXPECT_FALSE(v.Okay);
    EXPECT_TRUE(run().StarLost);
    EXPECT_EQ(run().StarData(2, 1).StSum, 31900);  // the comparison stars were measured
    // No ensemble is formed for this image, and its net signal stays 0.
    EXPECT_FALSE(run().StarData(0, 1).Okay);
    EXPECT_EQ(run().StarData(0, 1).NetADU, 0);
}

TEST_F(MeasurementTest, MagnitudesAbove99AreRejectedWithoutALostStar) {
    // 99.5 comes first; once that pass clears the flags, they are set again before 99.0 is tried.
    for (float Z : {99.5f, 99.0f}) {
        for (int s = 1; s <= 3; ++s) run().StarData(s, 1).Okay = true;
        run().Zconstant = Z;
        measure();
        const StarCandidate& v = run().StarData(1, 1);
        EXPECT_EQ(v.Mag, Z);
        // A magnitude of 99.5 is rejected, while exactly 99 is still accepted; neither counts as a
        // lost star.
        EXPECT_EQ(v.Okay, Z == 99.0f) << Z;
        EXPECT_EQ(run().StarData(0, 1).Okay, Z == 99.0f) << Z;
        EXPECT_FALSE(run().StarLost);
    }
}

TEST_F(MeasurementTest, AStarWithoutSignalIsLostAndTheOthersAreMeasured) {
    // Moves C1 onto empty sky at x = 150, where sky and aperture are both 100 per pixel.
    place(2, 150, 30);  // flat sky: net signal exactly 0
    measure();
    EXPECT_FALSE(run().StarData(2, 1).Okay);
    EXPECT_TRUE(run().StarLost);
    EXPECT_TRUE(run().StarData(3, 1).Okay);
    EXPECT_EQ(run().StarData(3, 1).NetADU, 29000);
    // One lost comparison is enough to leave the ensemble unusable.
    EXPECT_FALSE(run().StarData(0, 1).Okay);
}

TEST_F(MeasurementTest, AStarWhoseApertureLeavesTheImageIsLost) {
    // At (2, 2) the aperture of radius 3 and the sky annulus out to 10 reach past the image edges.
    place(3, 2, 2);
    measure();
    EXPECT_FALSE(run().StarData(3, 1).Okay);
    EXPECT_TRUE(run().StarLost);
    EXPECT_TRUE(run().StarData(1, 1).Okay);
}

}  // namespace
