// The per-frame stages on a staged record: prescale and noise filter switches,
// the enhancement choices (what reaches the kernels, what leaves the pixels
// alone), the quarter turns and mirrorings with their size fields, and the
// HISTORY lines a run writes on its master.
#include <QLocale>
#include <cmath>
#include <functional>

#include "../document/windowfixture.h"
#include "autoprocess/stages.h"
#include "cameraraw/rawcalls.h"
#include "document/scalebrightness.h"

namespace {

using namespace MultiProc;

// Builds a record whose plane is indexed (x, y) from 0, with Xmax and Ymax one below the sizes.
// For itColor, hue and saturation are copies of the plane offset by 1000 and 2000, so after a turn
// or mirror each plane can be told apart and checked against the same source pixel.
CCDImageRecord stagedImage(int w, int h, const std::function<float(int, int)>& f, int32_t type = itImageFrame) {
    CCDImageRecord r;
    r.ImageType = type;
    r.ImageWidth = int16_t(w), r.ImageHeight = int16_t(h), r.Xmax = int16_t(w - 1), r.Ymax = int16_t(h - 1);
    r.FPDImage.redim2(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.FPDImage(x, y) = f(x, y);
    if (type == itColor) {
        r.HueImage = r.FPDImage, r.SatImage = r.FPDImage;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) r.HueImage(x, y) += 1000, r.SatImage(x, y) += 2000;
    }
    return r;
}
// Gives each pixel a distinct, nonzero value while x stays below 100; for example (2, 1) gives 103
// and (0, 0) gives 1.
float pixelNumber(int x, int y) { return float(1 + x + 100 * y); }

// A flat 100 with one bright and one dark pixel inside the statistics' border.
CCDImageRecord spotted() {
    return stagedImage(20, 20, [](int x, int y) { return x == 10 && y == 10 ? 5000.0f : x == 11 && y == 10 ? 7.0f : 100.0f; });
}

// v and c start fresh for each test, and SetUp refills the shared Param table, so one test's
// enhancement values never leak into the next.
class Stages : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Param = {1.5f, 2.0f, 0.5f, 0.999f, 0.001f, 2.0f};
    }
    // Reads the history lines of whatever document sits in the master slot. After that slot is
    // reused, this is the new document's history.
    QStringList history() {
        QStringList h;
        DocManagement::Docs(v.MasterDoc).CopyFromHistoryArray(h);
        return h;
    }
    // The history stages write through v.MasterHandle, so slot and handle must be set together
    // before AddProcessHistory or AddGeometryHistory runs.
    void makeMaster() {
        v.MasterDoc = create();
        v.MasterHandle = DocHandle::ofSlot(v.MasterDoc);
    }
    MultiProcVariables v;
    StageControls c;
};

// Only c.PreScaleBox switches scaling on. With the box off, (2, 1) keeps 103; with it on, the
// scaler of 2 turns 103 into 206 and 1 into 2.
TEST_F(Stages, PrescaleFollowsTheBoxNotTheVariable) {
    CCDImageRecord r = stagedImage(3, 2, pixelNumber);
    v.scaler = 2.0f;
    v.PreScale = true;  // the box is not ticked
    PreprocessImage(r, v, c);
    EXPECT_EQ(r.FPDImage(2, 1), 103.0f);

    v.PreScale = false;
    c.PreScaleBox = true;
    PreprocessImage(r, v, c);
    EXPECT_EQ(r.FPDImage(2, 1), 206.0f);
    EXPECT_EQ(r.FPDImage(0, 0), 2.0f);
}

// A 9x9 plane of 100 with 60000 at its centre: at deviation 1 the centre must come down while a
// smooth pixel such as (1, 1) keeps exactly 100.
TEST_F(Stages, NoiseFilterReplacesAnOutlierAndLeavesASmoothPlane) {
    CCDImageRecord r = stagedImage(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 60000.0f : 100.0f; });
    v.NoiseFilter = true;
    v.Deviation = 1.0f;
    PreprocessImage(r, v, c);
    EXPECT_LT(r.FPDImage(4, 4), 60000.0f);
    EXPECT_EQ(r.FPDImage(1, 1), 100.0f);
}

// Scaling kind 7 leaves every pixel as it was but still refreshes MinFPD and MaxFPD to the dark 7
// and bright 5000 of spotted. Its history adds no enhancement line, so the alignment line stays
// last.
TEST_F(Stages, LogarithmicScalingOnlyRefreshesTheExtremes) {
    makeMaster();
    CCDImageRecord r = spotted();
    const std::vector<float> before = r.FPDImage.vec();
    r.MinFPD = r.MaxFPD = -1;
    v.PostProc = 1;
    v.MScaleType = 7;
    Param[prmEnhance] = 0.333f, Param[prmHighPoint] = 0.999f, Param[prmLowPoint] = 0.001f;
    PostProcessImage(r, v, c);
    EXPECT_EQ(r.FPDImage.vec(), before);
    EXPECT_EQ(r.MinFPD, 7.0f);
    EXPECT_EQ(r.MaxFPD, 5000.0f);

    c.Align = 1;
    AddProcessHistory(v, c);
    EXPECT_EQ(history().last(), "Aligned using 1 star with automatic star tracking");
}

// Kind 0 neither changes pixels nor takes statistics, so the -1 sentinels survive.
TEST_F(Stages, NoScalingKindTakesNoStatistics) {
    CCDImageRecord r = spotted();
    const std::vector<float> before = r.FPDImage.vec();
    r.MinFPD = r.MaxFPD = -1;
    v.PostProc = 1;
    v.MScaleType = 0;
    PostProcessImage(r, v, c);
    EXPECT_EQ(r.FPDImage.vec(), before);
    EXPECT_EQ(r.MinFPD, -1.0f);
    EXPECT_EQ(r.MaxFPD, -1.0f);
}

// The pixel values x * 40 + y run from 0 to 1599. The 0.001 and 0.999 levels fall inside that
// range, so the clipped gamma scaling must land the corners on 0 and 65535. The expected plane
// repeats the stage's own statistics call and kernel, so the comparison is exact.
TEST_F(Stages, GammaScalingHandsTheParameterToTheKernel) {
    CCDImageRecord r = stagedImage(40, 40, [](int x, int y) { return float(x * 40 + y); });
    // The same levels the stage takes, then the kernel by hand.
    VBArray<float> expected = r.FPDImage;
    VBArray<int32_t> histo(0, 100000);
    float mn, mx, median, lo = 0, hi = 0;
    DSLR::Calls::fpStats_BigHisto(expected.ppsa(), DisplayPanel::get().GetIgnore(), 0.001f, 0.999f, histo.ppsa(),
                                  &mn, &mx, &median, &lo, &hi);
    ASSERT_LT(lo, hi);
    float p = 0.5f;
    Photometry::ScaleBrightness(expected, lo, hi, 0, 65535, Photometry::bsGamma, true, false, p, 0);

    v.PostProc = 1;
    v.MScaleType = 2;
    PostProcessImage(r, v, c);
    EXPECT_EQ(r.FPDImage.vec(), expected.vec());
    // Clipped: the corners beyond the levels land on the output range's ends.
    EXPECT_EQ(r.FPDImage(0, 0), 0.0f);
    EXPECT_EQ(r.FPDImage(39, 39), 65535.0f);
    EXPECT_EQ(r.MinFPD, mn);
    EXPECT_EQ(r.MaxFPD, mx);
}

// The skew is slider / 100, held between 0.2 and 1.8: 135 gives 1.35, while 10 and 250 clamp to
// 0.2 and 1.8.
TEST_F(Stages, HistogramSkewFollowsTheSliderWithinItsLimits) {
    const std::pair<int, float> cases[] = {{10, 0.2f}, {20, 0.2f}, {100, 1.0f}, {135, 1.35f}, {180, 1.8f}, {250, 1.8f}};
    for (auto [slider, skew] : cases) EXPECT_FLOAT_EQ(HistogramSkew(slider), skew) << slider;
}

// Histogram kind 2 leaves the plane untouched, kind 3 reshapes it, and the statistics are
// refreshed in both cases.
TEST_F(Stages, HistogramShapingChangesThePlaneOnlyForAShape) {
    CCDImageRecord r = stagedImage(40, 40, [](int x, int y) { return float(x * 40 + y); });
    const std::vector<float> before = r.FPDImage.vec();
    v.PostProc = 2;
    v.MHistType = 2;
    r.MinFPD = -1;
    PostProcessImage(r, v, c);
    EXPECT_EQ(r.FPDImage.vec(), before);
    EXPECT_NE(r.MinFPD, -1.0f);  // statistics always taken

    v.MHistType = 3;
    PostProcessImage(r, v, c);
    EXPECT_NE(r.FPDImage.vec(), before);
}

// In a clockwise turn, (x, y) goes to (H - 1 - y, x). Pixel (5, 1), holding 4005, lands at (2998,
// 5), and the pixel sizes swap, giving AspectRatio = 6.8 / 7.4. Any turn clears AstrometrySet.
TEST_F(Stages, QuarterTurnExchangesSizesAndPixelSizesExactly) {
    CCDImageRecord r = stagedImage(4000, 3000, [](int x, int y) { return float(x + 4000 * (y % 4)); });
    r.PixelWidth = 7.4f, r.PixelHeight = 6.8f, r.AstrometrySet = true;
    v.Rot90CW = true;
    RotateFlipImage(r, v);
    EXPECT_EQ(r.ImageWidth, 3000);
    EXPECT_EQ(r.ImageHeight, 4000);
    EXPECT_EQ(r.Xmax, 2999);
    EXPECT_EQ(r.Ymax, 3999);
    EXPECT_EQ(r.FPDImage.ubound(1), 2999);
    EXPECT_EQ(r.FPDImage.ubound(2), 3999);
    EXPECT_EQ(r.PixelWidth, 6.8f);
    EXPECT_EQ(r.PixelHeight, 7.4f);
    EXPECT_EQ(r.AspectRatio, 6.8f / 7.4f);
    EXPECT_FALSE(r.AstrometrySet);
    // Clockwise with the first row at the top: the top-left pixel goes to the top right.
    EXPECT_EQ(r.FPDImage(2999, 0), 0.0f);
    EXPECT_EQ(r.FPDImage(2998, 5), 4005.0f);
}

TEST_F(Stages, AColourFrameTurnsItsHueAndSaturationToo) {
    CCDImageRecord r = stagedImage(4, 3, pixelNumber, itColor);
    r.PixelWidth = r.PixelHeight = 5;
    v.Rot90CCW = true;
    RotateFlipImage(r, v);
    // Counter-clockwise: (x, y) goes to (y, w - 1 - x).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(r.FPDImage(y, 3 - x), pixelNumber(x, y));
            EXPECT_EQ(r.HueImage(y, 3 - x), pixelNumber(x, y) + 1000);
            EXPECT_EQ(r.SatImage(y, 3 - x), pixelNumber(x, y) + 2000);
        }
}

// A half turn followed by a mirror about the X axis equals a mirror about the Y axis, so flop's
// (0, 0) must hold the source's (4, 0). Both paths clear AstrometrySet.
TEST_F(Stages, HalfTurnWithAVerticalFlipEqualsAHorizontalFlip) {
    CCDImageRecord both = stagedImage(5, 3, pixelNumber, itColor), flop = both;
    both.AstrometrySet = flop.AstrometrySet = true;
    v.Rot180 = v.Flip = true;
    RotateFlipImage(both, v);
    MultiProcVariables onlyFlop;
    onlyFlop.Flop = true;
    RotateFlipImage(flop, onlyFlop);
    EXPECT_EQ(both.FPDImage.vec(), flop.FPDImage.vec());
    EXPECT_EQ(both.SatImage.vec(), flop.SatImage.vec());
    EXPECT_EQ(flop.FPDImage(0, 0), pixelNumber(4, 0));
    EXPECT_FALSE(both.AstrometrySet);
    EXPECT_FALSE(flop.AstrometrySet);
}

// After the turn the pixel height would be the old width of 0. The stage raises error 11 before
// changing the record, so the width and pixel (3, 0) stay as they were.
TEST_F(Stages, AZeroPixelHeightAfterATurnRaisesDivisionByZeroAndKeepsTheFrame) {
    CCDImageRecord r = stagedImage(4, 3, pixelNumber);
    r.PixelWidth = 0, r.PixelHeight = 6.8f;
    v.Rot90CW = true;
    try {
        RotateFlipImage(r, v);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_EQ(r.ImageWidth, 4);
    EXPECT_EQ(r.FPDImage(3, 0), pixelNumber(3, 0));
}

// A German default locale would write decimal commas if numbers followed it. The expected lines
// keep points, and the locale is restored before comparing. Earlier "Original image(s)" lines are
// dropped and SourceImages follows the tool line, while "Dark subtracted" stays first. Spacing
// such as "Hi =0.999" must match exactly.
TEST_F(Stages, ProcessHistoryListsTheRunInOrder) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    makeMaster();
    mdiDoc& m = DocManagement::Docs(v.MasterDoc);
    m.AddFITSHistory("Original image: a.fts");
    m.AddFITSHistory("Original images: a.fts - b.fts");
    m.AddFITSHistory("Dark subtracted");
    v.SourceImages = "Original images: a.fts - c.fts";
    v.Calibrate = v.NoiseFilter = v.Resample2X = true;
    v.Deviation = 1.25f, v.scaler = 0.5f;
    c.PreScaleBox = true;
    c.Align = 2;
    c.AutomaticStars = false;
    v.PostProc = 1;
    v.MScaleType = 2;
    Param[prmEnhance] = 0.333f, Param[prmHighPoint] = 0.999f, Param[prmLowPoint] = 0.001f;
    AddProcessHistory(v, c);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(history(), (QStringList{"Dark subtracted", "KORVANE V2 AutoProcess Tool",
                                      "Original images: a.fts - c.fts", "Calibrated",
                                      "Noise Filtered, Deviation = 1.25", "Prescaled, Scaler = 0.5", "Resampled 2X",
                                      "Aligned using 2 stars with manual star tracking",
                                      "Gamma scaled, Lo = 0.001, Hi =0.999, Gamma = 0.333"}));
}

// PostProc 1 picks a line by scaling kind, 2 by histogram kind, and 0 writes none. An empty
// expected line means the alignment line is last. Each case resets the documents, so its history
// starts fresh.
TEST_F(Stages, EnhancementLinesByKind) {
    struct Case {
        int32_t post, scale, hist;
        QString line;  // empty: no line
    };
    const Case cases[] = {
        {1, 1, 0, "Linear scaled, Lo = 0.001, Hi =0.999"},
        {1, 3, 0, "Gamma-Log scaled, Lo = 0.001, Hi =0.999, Gamma-Log = 0.5"},
        {1, 7, 0, ""},
        {2, 0, 3, "Gaussian histogram shaped"},
        {2, 0, 9, "Hyperbolic histogram shaped"},
        {2, 0, 10, ""},
        {0, 1, 3, ""},
    };
    for (const Case& k : cases) {
        DocManagement::ResetForStartup();
        makeMaster();
        v.PostProc = k.post, v.MScaleType = k.scale, v.MHistType = k.hist;
        c.Align = 1;
        AddProcessHistory(v, c);
        EXPECT_EQ(history().last(), k.line.isEmpty() ? "Aligned using 1 star with automatic star tracking" : k.line)
            << k.post << "/" << k.scale << "/" << k.hist;
    }
}

// In individual-files mode the existing original line is kept and SourceImages is not written.
// With no alignment, AddGeometryHistory appends an empty line.
TEST_F(Stages, IndividualFilesKeepTheOriginalLinesAndNoAlignmentLeavesAnEmptyLastLine) {
    makeMaster();
    DocManagement::Docs(v.MasterDoc).AddFITSHistory("Original image: a.fts");
    v.ProcMode = pmIndividualFiles;
    v.SourceImages = "Original images: a.fts - c.fts";
    v.Resample2X = true;
    AddProcessHistory(v, c);
    AddGeometryHistory(v, c);
    EXPECT_EQ(history(), (QStringList{"Original image: a.fts", "KORVANE V2 AutoProcess Tool", "Resampled 2X", ""}));
}

// v.SquarePixels alone writes nothing; only c.SquareBox writes "Pixels squared". The lines follow
// a fixed order: square, clockwise, half turn, then counter-clockwise, X mirror, Y mirror.
TEST_F(Stages, GeometryLinesComeInTheirOrderAndTheSquareLineFollowsTheBox) {
    makeMaster();
    v.SquarePixels = true;  // the box is not ticked
    v.Rot90CCW = v.Flip = v.Flop = true;
    AddGeometryHistory(v, c);
    EXPECT_EQ(history(), (QStringList{"Rotated 90 degrees counter-clockwise", "Mirrored about X-axis",
                                      "Mirrored about Y-axis"}));

    DocManagement::ResetForStartup();
    makeMaster();
    c.SquareBox = true;
    v.Rot90CCW = v.Flip = v.Flop = false;
    v.Rot90CW = v.Rot180 = true;
    AddGeometryHistory(v, c);
    EXPECT_EQ(history(), (QStringList{"Pixels squared", "Rotated 90 degrees clockwise", "Rotated 180 degrees"}));
}

// Closing the master and creating a document reuses the same slot, which leaves v's handle stale.
// Both history stages must then raise error 91 without touching the new document's history.
TEST_F(Stages, AClosedMasterRaisesItsHandleErrorAndWritesNowhere) {
    makeMaster();
    const int16_t slot = v.MasterDoc;
    DocManagement::CloseDoc(slot);
    const int16_t other = create();
    ASSERT_EQ(other, slot);  // a new document took the slot
    const QStringList fresh = history();
    for (auto add : {AddProcessHistory, AddGeometryHistory}) {
        try {
            add(v, c);
            FAIL() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 91);
        }
    }
    EXPECT_EQ(history(), fresh);
}

}  // namespace
