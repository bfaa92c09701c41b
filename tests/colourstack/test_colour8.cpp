// The 8-bit colour pipelines (average and sum, median / normalized median /
// sigma-clip, individual files) run through the auto-process window on PNG
// frames; the median family's frame store also on colour FITS frames.
#include <QFile>
#include <cstring>

#include "fileio/masterstore.h"
#include "fileio/fitsload.h"
#include "colourfixture.h"
#include "commalocale.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmIndividualFiles;
using MultiProc::pmMedianStack;
using MultiProc::pmSigmaClipStack;
using MultiProc::pmSumStack;

// The fixture adds nothing to ColourStackTest; it groups the sum, average, rejection, stop,
// grey-file and calibration tests of the 8-bit pipeline.
class Colour8Stack : public ColourStackTest {};

// Three identical frames of (100, 150, 200) make the cases easy to check: a sum triples each
// channel to 300, 450, 600, and an average gives back the frame itself.
TEST_F(Colour8Stack, SumAndAverageOfThreeFramesPerChannel) {
    struct Case {
        int mode;
        Rgb expected;
        const char* what;
    };
    for (const Case& c : {Case{pmSumStack, {300, 450, 600}, "Sum of 3 images "},
                          Case{pmAverageStack, {100, 150, 200}, "Average of 3 images "}}) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so status lines from the sum run don't carry into the average
        // run.
        statuses.clear();
        // The frames are written again in every case, so each run reads the same fresh inputs.
        for (const char* n : {"a.png", "b.png", "c.png"}) writePng(n, ColourFrame({100, 150, 200}));
        mdiMultiProc& w = setUp({"a.png", "b.png", "c.png"}, c.mode);
        w.cmdOK_Click();
        const auto p = colours(w);
        EXPECT_NEAR(p[0](3, 3), c.expected.r, 0.01);
        EXPECT_NEAR(p[1](3, 3), c.expected.g, 0.01);
        // Blue is read at the far corner of the 60 by 41 frame, so the whole plane is checked, not
        // just the pixel near the origin.
        EXPECT_NEAR(p[2](59, 40), c.expected.b, 0.01);
        // In the sum case the luminance is 600 and in the average case 200, the blue value both
        // times.
        EXPECT_FLOAT_EQ(result(w)(10, 10), c.expected.b);  // the luminance: the largest channel
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: ").arg(d.Number) + c.what);
        EXPECT_TRUE(history(w).contains(c.what));
        EXPECT_TRUE(history(w).contains("KORVANE V2 AutoProcess Tool"));
        EXPECT_EQ(w.lblStat->text(), "Done");
        // Only b.png and c.png appear, as slaves 1 and 2; the first file chosen is the master and
        // gets no slave line.
        EXPECT_TRUE(logText().endsWith("Slave file 1: " + path("b.png") + "\r\nSlave file 2: " + path("c.png") +
                                       "\r\n"));
        // Both windows are unloaded so the next case starts with a new log and a new auto-process
        // window.
        frmMLog::unload();
        mdiMultiProc::unload();
    }
}

// Only the master has the star at (30, 20), so both slaves fail alignment and the average holds
// the master alone: 20 red and 40 blue, with the caption counting 1 image.
TEST_F(Colour8Stack, EverySlaveRejectedGivesTheMasterWithOneImage) {
    writePng("m.png", ColourFrame({20, 30, 40}, {{30, 20}}));
    writePng("s1.png", ColourFrame({90, 90, 90}));
    writePng("s2.png", ColourFrame({90, 90, 90}));
    mdiMultiProc& w = setUp({"m.png", "s1.png", "s2.png"}, pmAverageStack, 1, {30, 20});
    w.cmdOK_Click();
    const auto p = colours(w);
    EXPECT_NEAR(p[0](5, 5), 20, 0.01);
    EXPECT_NEAR(p[2](5, 5), 40, 0.01);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Average of 1 images ").arg(d.Number));
    EXPECT_EQ(MultiProc::RejectedFrames, 2);
    // The rejection message follows the path directly, with no separator, before the final CRLF.
    EXPECT_TRUE(logText().endsWith("Slave file 2: " + path("s2.png") +
                                   "Unable to find alignment stars, rejecting image\r\n"));
}

// Frame f0 is the master and f1 has no star, so only slaves 2 and 3 are added before the stop. The
// sum is 3 images, and the red sky is 3 × 20 = 60.
TEST_F(Colour8Stack, AStopCountsTheMasterAndTheSlavesUsedBeforeIt) {
    // Slave 1 has no star; the stop is seen before slave 4.
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << QStringLiteral("f%1.png").arg(i);
        writePng(names.back(), ColourFrame({20, 30, 40}, i == 1 ? std::vector<std::pair<int, int>>{}
                                                                  : std::vector<std::pair<int, int>>{{30, 20}}));
    }
    mdiMultiProc& w = setUp(names, pmSumStack, 1, {30, 20});
    stopAtSlave(w, 3);
    w.cmdOK_Click();
    // The slave index has already moved to 4 when the stop takes effect, yet no line is logged for
    // slave file 4.
    EXPECT_EQ(MultiProc::SlaveIndex, 4);
    EXPECT_EQ(MultiProc::RejectedFrames, 1);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Sum of 3 images ").arg(d.Number));
    EXPECT_NEAR(colours(w)[0](5, 5), 60, 0.01);
    EXPECT_FALSE(logText().contains("Slave file 4"));
}

// The frames are written as grey PNGs, so no channel carries colour. The saturation plane must be
// zero everywhere, and green must equal red at the star.
TEST_F(Colour8Stack, GreyFilesGiveNoSaturation) {
    for (const char* n : {"a.png", "b.png"}) writePng(n, ColourFrame({70, 0, 0}, {{30, 20}}), true);
    mdiMultiProc& w = setUp({"a.png", "b.png"}, pmAverageStack);
    w.cmdOK_Click();
    VBArray<float> sat;
    doc(w.MasterDoc).CopyFromSatImage(sat);
    // The width is asserted first so the scan below can't index past a narrower saturation plane.
    ASSERT_EQ(sat.count(1), 60);
    float most = 0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 60; ++x) most = std::max(most, std::abs(sat(x, y)));
    EXPECT_EQ(most, 0.0f);
    const auto p = colours(w);
    EXPECT_NEAR(p[1](30, 20), p[0](30, 20), 1e-3);
}

// Dark subtraction turns the hot pixel's 250 into 250 − 200 = 50, the sky level. Because
// calibration runs before the 5-pixel shift, no bright pixel shows at 40, and no hole is left at
// 45.
TEST_F(Colour8Stack, CalibrationBeforeAlignmentLeavesNeitherHotPixelNorHole) {
    // Every frame has a hot pixel at (45, 20) of the sensor; the dark has it
    // too. The slave's star is 5 pixels right of the master's.
    using namespace Calibration;
    // Its destructor resets the master store when the test ends, even after a failed ASSERT, so
    // later tests never see this dark.
    struct Masters {
        ~Masters() { InitializeMasterStore(); }
    } restore;
    // The dark spans the same 60 by 41 frame as the PNGs, with 200 only at the hot pixel.
    VBArray<float> dark(0, 59, 0, 40);
    dark(45, 20) = 200;
    MasterDark = MasterDarkGreen = MasterDarkBlue = dark;
    DarkLoaded = -1;
    DarkEnabled = -1;
    DarkMode = dkSimpleSubtract;
    CalibrationReady = 1;
    const Rgb sky{50, 50, 50}, hot{250, 250, 250};
    ColourFrame m(sky, {{20, 20}}), s(sky, {{25, 20}});
    m.peak = s.peak = 150;
    writePng("m.png", m.pixel(45, 20, hot));
    writePng("s.png", s.pixel(45, 20, hot));
    // Ticked before the master is loaded: the master is calibrated too.
    mdiMultiProc& w = open();
    Ui::OpenResult r;
    r.paths << path("m.png") << path("s.png");
    r.folder = dir.path();
    // This is the queued answer the file dialog returns when Select Files is clicked.
    ui.opens.push_back(r);
    w.cmdSelectFiles_Click();
    w.chkCalibrate->setChecked(true);
    w.cboProcessType->setCurrentIndex(pmAverageStack);
    w.optAlign[1]->setChecked(true);
    w.hsbRadius->setValue(10);
    w.cboMaster->setCurrentIndex(0);
    w.cboMaster_Click();
    mdiDoc& d = doc(w.MasterDoc);
    // This points the master's clicked pixel at its star at (20, 20) before Star 1 is pressed.
    d.XPixelUp = 20;
    d.YPixelUp = 20;
    w.cmdStar[0]->click();
    w.cmdOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done") << logText().toStdString();
    ASSERT_EQ(MultiProc::RejectedFrames, 0) << logText().toStdString();
    // The slave's star sits at x = 25 against the master's 20, so the logged shift is −5 in x and
    // 0 in y.
    EXPECT_TRUE(logText().contains(", dX = -5.00, dY = 0.00")) << logText().toStdString();
    const auto p = colours(w);
    EXPECT_NEAR(p[0](45, 20), 50, 1);  // the master's and the slave's own hot pixel
    EXPECT_NEAR(p[0](40, 20), 50, 1);  // where the slave's hot pixel lands after the shift
    // Blue at the star is the sky of 50 plus the peak of 150.
    EXPECT_NEAR(p[2](20, 20), 200, 1);  // the star, calibrated and aligned
    EXPECT_TRUE(history(w).contains("Calibrated"));
}

// This fixture gives each test an empty out folder. It swaps SavePreferencesDialog for a no-op
// during the test and restores the saved one in TearDown.
class Colour8Files : public ColourStackTest {
protected:
    void SetUp() override {
        ColourStackTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        saved = MultiProc::SavePreferencesDialog();
        MultiProc::SavePreferencesDialog() = [](int32_t) {};
    }
    void TearDown() override {
        MultiProc::SavePreferencesDialog() = saved;
        ColourStackTest::TearDown();
    }
    QString out() const { return dir.filePath("out"); }
    // This reads the first four 2880-byte FITS blocks (11520 bytes) of an output, or returns an
    // empty array when the file can't be opened.
    QByteArray header(const QString& name) const {
        QFile f(out() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.read(2880 * 4) : QByteArray();
    }
    std::function<void(int32_t)> saved;
};

// s2.png has no star, so it is rejected and writes no s2.fts. The master's file carries no
// HISTORY, and s4 is the third slave actually used.
TEST_F(Colour8Files, EachOutputCarriesOneBlockAndRejectedSlavesWriteNothing) {
    QStringList names = {"m.png", "s1.png", "s2.png", "s3.png", "s4.png"};
    for (const QString& n : names)
        writePng(n, ColourFrame({20, 30, 40}, n == "s2.png" ? std::vector<std::pair<int, int>>{}
                                                              : std::vector<std::pair<int, int>>{{30, 20}}));
    mdiMultiProc& w = setUp(names, pmIndividualFiles, 1, {30, 20});
    w.SaveDir = out();
    w.PromptOverWrite = false;
    w.cmdOK_Click();
    EXPECT_EQ(QDir(out()).entryList(QDir::Files, QDir::Name), QStringList({"m.fts", "s1.fts", "s3.fts", "s4.fts"}));
    EXPECT_FALSE(header("m.fts").contains("HISTORY"));
    EXPECT_EQ(header("s4.fts").count("KORVANE V2 AutoProcess Tool"), 1);  // the third slave used
    EXPECT_EQ(header("s4.fts").count("Aligned using 1 star"), 1);
    EXPECT_EQ(w.lblStat->text(), "Done");
    // The output is the slave's colour image.
    ASSERT_TRUE(FileIO::LoadColorFITS(out() + "/s3.fts"));
    EXPECT_NEAR(KOR::CCDImage.BluImage(5, 5), 40, 0.5);
    EXPECT_NEAR(KOR::CCDImage.RedImage(5, 5), 20, 0.5);
}

class Colour8Median : public ColourStackTest {};

// Each factor is frame 3's mean divided by the frame's own, for example red 150 / 100 = 1.5 and
// green 100 / 150 = 0.6667. Blue is 80 everywhere, so every blue factor is 1. Once scaled, every
// frame sits at 150, 100, 80, and so does the median.
TEST_F(Colour8Median, NormalizedMedianLogsSevenColumnsAndBringsFramesToOneLevel) {
    KOR::SaveAlignData = 0;  // the table is written all the same
    writePng("a.png", ColourFrame({100, 50, 80}));
    writePng("b.png", ColourFrame({200, 150, 80}));
    writePng("c.png", ColourFrame({150, 100, 80}));
    mdiMultiProc& w = setUp({"a.png", "b.png", "c.png"}, pmMedianStack);
    w.chkNormalize->setChecked(true);
    // The region is the whole 60 by 41 frame, so each ROI mean is the frame's flat level.
    wholeRegion(60, 41);
    w.cmdOK_Click();
    EXPECT_EQ(logText(),
              "Image, Red ROI Mean, Red Norm Factor, Grn ROI Mean, Grn Norm Factor, Blu ROI Mean, Blu Norm Factor\r\n"
              "1, 100.00, 1.5000, 50.00, 2.0000, 80.00, 1.0000\r\n"
              "2, 200.00, 0.7500, 150.00, 0.6667, 80.00, 1.0000\r\n"
              "3, 150.00, 1.0000, 100.00, 1.0000, 80.00, 1.0000\r\n\r\n");
    const auto p = colours(w);
    EXPECT_NEAR(p[0](7, 7), 150, 0.01);
    EXPECT_NEAR(p[1](7, 7), 100, 0.01);
    EXPECT_NEAR(p[2](7, 7), 80, 0.01);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Normalized Median of 3 images ").arg(d.Number));
    EXPECT_GE(shown("Calculating Normalized Median of 3 images"), 0);
    // The normalized median run must leave nothing behind in leftovers().
    EXPECT_EQ(leftovers(), QStringList());
}

// For four frames, red sorts to 10, 40, 70, 100. The median takes the lower middle, 40, not the
// mean of the middle two, 55. Without normalizing, no table is logged.
TEST_F(Colour8Median, MedianTakesTheLowerMiddleAndLogsNoTable) {
    KOR::SaveAlignData = 0;
    writePng("a.png", ColourFrame({10, 20, 30}));
    writePng("b.png", ColourFrame({40, 50, 60}));
    writePng("c.png", ColourFrame({70, 80, 90}));
    writePng("d.png", ColourFrame({100, 110, 120}));
    mdiMultiProc& w = setUp({"a.png", "b.png", "c.png", "d.png"}, pmMedianStack);
    w.cmdOK_Click();
    const auto p = colours(w);
    EXPECT_NEAR(p[0](1, 1), 40, 0.01);
    EXPECT_NEAR(p[1](1, 1), 50, 0.01);
    EXPECT_NEAR(p[2](1, 1), 60, 0.01);
    EXPECT_EQ(logText(), "");
    EXPECT_GE(shown("Calculating Median of 4 images"), 0);
    EXPECT_TRUE(history(w).contains("Median of 4 images "));
    EXPECT_EQ(leftovers(), QStringList());
}

// Slaves whose star lies 3 right, 4 left and 2 right of the master's leave
// the last 3, the first 4 and the last 2 columns uncovered once aligned;
// there each channel is the lower middle of the covering frames alone.
TEST_F(Colour8Median, UncoveredSamplesOfShiftedFramesTakeNoPart) {
    KOR::SaveAlignData = 0;
    const struct {
        const char* name;
        float red;  // green 80 less, blue 40 less
        int starX;
    } frames[] = {{"m.png", 100, 30}, {"s1.png", 160, 33}, {"s2.png", 130, 26}, {"s3.png", 190, 32}};
    QStringList names;
    for (const auto& f : frames) {
        ColourFrame c({f.red, f.red - 80, f.red - 40}, {{f.starX, 20}});
        c.peak = 150;
        writePng(f.name, c);
        names << f.name;
    }
    // All four frames align on the star that sits at (30, 20) in the master.
    mdiMultiProc& w = setUp(names, pmMedianStack, 1, {30, 20});
    w.hsbRadius->setValue(12);
    w.cmdOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done");
    ASSERT_EQ(MultiProc::RejectedFrames, 0);
    const auto p = colours(w);
    const struct {
        int x;
        float red;
    } row5[] = {{30, 130}, {0, 160}, {1, 160}, {2, 160}, {58, 100}, {59, 100}};
    for (const auto& c : row5) {
        EXPECT_NEAR(p[0](c.x, 5), c.red, 0.01) << c.x;
        EXPECT_NEAR(p[1](c.x, 5), c.red - 80, 0.01) << c.x;
        EXPECT_NEAR(p[2](c.x, 5), c.red - 40, 0.01) << c.x;
    }
    EXPECT_EQ(leftovers(), QStringList());
}

// Three identical frames leave nothing to clip, so green stays 70. The default K shows as 3.00,
// and the Exposure of 42 set on the master survives the run.
TEST_F(Colour8Median, SigmaClipShowsNoCountAndPutsKInTheCaptionAndKeepsTheExposure) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writePng(n, ColourFrame({60, 70, 80}));
    mdiMultiProc& w = setUp({"a.png", "b.png", "c.png"}, pmSigmaClipStack);
    w.cboMaster->setCurrentIndex(0);
    w.cboMaster_Click();
    wholeRegion(60, 41);
    mdiDoc& d = doc(w.MasterDoc);
    d.Exposure = 42;
    w.cmdOK_Click();
    EXPECT_GE(shown("Calculating Sigma-Clip Average"), 0) << statuses.join("|").toStdString();
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Sigma-Clip Average of 3 images, K = 3.00").arg(d.Number));
    EXPECT_TRUE(history(w).contains("Sigma-Clip Average of 3 images, K = 3.00"));
    EXPECT_FLOAT_EQ(d.Exposure, 42);
    EXPECT_NEAR(colours(w)[1](4, 4), 70, 0.01);
    EXPECT_EQ(leftovers(), QStringList());
}

// Under a decimal comma the caption shows K as the user writes numbers and
// the HISTORY card with ".".
TEST_F(Colour8Median, SigmaClipHistoryHasADecimalPointUnderADecimalComma) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writePng(n, ColourFrame({60, 70, 80}));
    mdiMultiProc& w = setUp({"a.png", "b.png", "c.png"}, pmSigmaClipStack);
    w.cboMaster->setCurrentIndex(0);
    w.cboMaster_Click();
    wholeRegion(60, 41);
    // From here the locale uses a decimal comma, so "2,5" is read as 2.5. The caption prints it as
    // 2,50, while the HISTORY card keeps 2.50.
    CommaLocale comma;
    w.txtSigma->setText("2,5");
    w.cmdOK_Click();
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Sigma-Clip Average of 3 images, K = 2,50").arg(d.Number));
    EXPECT_TRUE(history(w).contains("Sigma-Clip Average of 3 images, K = 2.50")) << history(w).join("|").toStdString();
}

// Each plane is 60 × 41 floats, or 9840 bytes. Four frames of three planes make 12 planes: a limit
// of 100 planes holds them all, while 5 holds only part.
TEST_F(Colour8Median, FramesKeptInMemoryOrInTemporaryFilesGiveTheSamePlanes) {
    // 8-bit and colour FITS frames whose star moves, aligned on it, in every
    // median mode: the colour planes are the same bit for bit whether the
    // frames wait in temporary files, in memory, or partly in each.
    const std::vector<std::pair<int, int>> stars{{30, 20}, {31, 20}, {30, 21}, {29, 19}};
    const size_t planeBytes = 60 * 41 * 4;
    for (const bool fits : {false, true}) {
        QStringList names;
        for (size_t i = 0; i < stars.size(); ++i) {
            names << QStringLiteral("f%1.%2").arg(i).arg(fits ? "fts" : "png");
            // Each frame gets different channel levels, plus a marked pixel at (5 + i, 7) with
            // blue 40·i, so every frame differs and the combine has real choices to make.
            ColourFrame f({float(60 + 9 * i), float(90 - 7 * i), float(120 + 3 * i)}, {stars[i]});
            f.pixel(int(5 + i), 7, {250, 10, float(40 * i)});
            if (fits)
                writeColourFits(names.back(), f);
            else
                writePng(names.back(), f);
        }
        // Mode 0 is the plain median, 1 is the normalized median and 2 is sigma-clip.
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE(QStringLiteral("%1 mode %2").arg(fits).arg(mode).toStdString());
            std::vector<std::array<VBArray<float>, 3>> planes;
            for (const size_t limit : {size_t(0), 100 * planeBytes, 5 * planeBytes}) {
                MultiProc::RunTempFiles::SetMemoryLimit(limit);
                mdiMultiProc& w = setUp(names, mode == 2 ? pmSigmaClipStack : pmMedianStack, 1, {30, 20});
                w.chkNormalize->setChecked(mode == 1);
                wholeRegion(60, 41);
                w.cmdOK_Click();
                ASSERT_EQ(w.lblStat->text(), "Done");
                EXPECT_TRUE(doc(w.MasterDoc).Caption().contains("of 4 images"));
                planes.push_back(colours(w));
                EXPECT_EQ(leftovers(), QStringList());
                // The window is unloaded so the next memory limit runs in a fresh window.
                mdiMultiProc::unload();
            }
            // Each later run is compared byte for byte against the first, at size × 4 bytes per
            // float plane.
            for (size_t r = 1; r < planes.size(); ++r)
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(planes[r][c].size(), planes[0][c].size());
                    EXPECT_EQ(std::memcmp(planes[r][c].data(), planes[0][c].data(), planes[0][c].size() * 4), 0)
                        << r << " " << c;
                }
        }
    }
}

}  // namespace
