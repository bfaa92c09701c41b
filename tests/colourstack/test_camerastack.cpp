// The camera colour pipelines (average and sum, median / normalized median /
// sigma-clip, individual files) run through the auto-process window on DNG
// files, grey FITS frames read as a Bayer mosaic and colour FITS frames.
#include <QFile>

#include "colourfixture.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmIndividualFiles;
using MultiProc::pmMedianStack;
using MultiProc::pmSumStack;

// Each run saves into "out" under the test folder. The preferences-save hook is swapped for one
// that does nothing and is put back in TearDown. VNG and auto-stretch are the default settings,
// and the base fixture restores both globals afterwards.
class CameraStack : public ColourStackTest {
protected:
    void SetUp() override {
        ColourStackTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        saved = MultiProc::SavePreferencesDialog();
        MultiProc::SavePreferencesDialog() = [](int32_t) {};
        KOR::DeBayerMethod = DSLR::dbVNG;
        KOR::WhiteBalance = DSLR::wbAutoStretch;
    }
    void TearDown() override {
        MultiProc::SavePreferencesDialog() = saved;
        ColourStackTest::TearDown();
    }
    // Writes n identical DNG files named r0.dng, r1.dng and so on, and returns the names in order.
    QStringList dngSeries(int n, const dngtest::Dng& d = {}) {
        QStringList names;
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral("r%1.dng").arg(i);
            writeDng(names.back(), d);
        }
        return names;
    }
    // Selects the files in the given mode, sends output to "out" with no overwrite prompt, then
    // starts the run as OK would.
    mdiMultiProc& run(const QStringList& names, int mode) {
        mdiMultiProc& w = setUp(names, mode);
        w.SaveDir = dir.filePath("out");
        w.PromptOverWrite = false;
        w.cmdOK_Click();
        return w;
    }
    std::function<void(int32_t)> saved;
};

// Averaging and summing record the "Converted Bayer mosaic" and "White balance:" wording. Median
// and individual files record the per-file "Converted from raw DSLR image" wording instead.
// Monochrome balance writes no "White balance:" line. Method 7 writes no line beginning
// "Converted", but the balance line is still written.
TEST_F(CameraStack, RawRunsRecordTheInterpolationAndBalanceInTheirModesWording) {
    struct Case {
        int mode;
        int16_t method, balance;
        QStringList present, absent;
    };
    const QString vngStack = "Converted Bayer mosaic using VNG interpolation", autoStack = "White balance: Automatic",
                  vngFile = "Converted from raw DSLR image using VNG Bayer interpolation",
                  autoFile = "Automatic white balance";
    const std::vector<Case> cases = {
        {pmAverageStack, DSLR::dbVNG, DSLR::wbAutoStretch, {vngStack, autoStack}, {vngFile, autoFile}},
        {pmSumStack, DSLR::dbAHD, DSLR::wbCamera,
         {"Converted Bayer mosaic using AHD interpolation", "White balance: From camera"}, {}},
        {pmMedianStack, DSLR::dbVNG, DSLR::wbAutoStretch, {vngFile, autoFile}, {vngStack, autoStack}},
        {pmIndividualFiles, DSLR::dbVNG, DSLR::wbAutoStretch, {vngFile, autoFile}, {vngStack, autoStack}},
        {pmIndividualFiles, DSLR::dbPPG, DSLR::wbScaleFactors,
         {"Converted from raw DSLR image using PPG Bayer interpolation", "Fixed scale white balance"}, {}},
        {pmAverageStack, DSLR::dbVNG, DSLR::wbMonochrome, {vngStack}, {"White balance: "}},
        {pmMedianStack, 7, DSLR::wbAutoStretch, {autoFile}, {"Converted"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.method << " " << c.balance);
        KOR::DeBayerMethod = c.method;
        KOR::WhiteBalance = c.balance;
        mdiMultiProc& w = run(dngSeries(3), c.mode);
        ASSERT_EQ(w.lblStat->text(), "Done") << statuses.join("|").toStdString();
        const QStringList h = history(w);
        // Each expected line must appear exactly once in the history.
        for (const QString& line : c.present) EXPECT_EQ(h.count(line), 1) << line.toStdString();
        for (const QString& part : c.absent)
            for (const QString& line : h) EXPECT_FALSE(line.startsWith(part)) << line.toStdString();
        // The window and log are unloaded between cases, so each run's history is its own.
        mdiMultiProc::unload();
        frmMLog::unload();
    }
}

// Raw Bayer balance puts the mosaic itself in every colour, so the stacked luminance and red are
// expected to match the DNG's own values, including those above 32767.
TEST_F(CameraStack, RawValuesAbove32767StayInTheStack) {
    KOR::DeBayerMethod = DSLR::dbBilinear;
    KOR::WhiteBalance = DSLR::wbRawBayer;  // the mosaic itself in every colour
    mdiMultiProc& w = run(dngSeries(3), pmAverageStack);
    ASSERT_EQ(w.lblStat->text(), "Done");
    const VBArray<float> lum = result(w);
    ASSERT_EQ(lum.count(1), 24);
    EXPECT_NEAR(lum(23, 0), float(dngtest::Dng::value(23, 0)), 0.5);  // 56200
    EXPECT_NEAR(lum(20, 10), float(dngtest::Dng::value(20, 10)), 0.5);
    EXPECT_NEAR(colours(w)[0](22, 5), float(dngtest::Dng::value(22, 5)), 1);
    mdiDoc& d = doc(w.MasterDoc);
    // The caption has no space after the bracketed number and ends with a space.
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Average of 3 images ").arg(d.Number));
    EXPECT_EQ(w.lblStat->text(), "Done");
    // The end's texts as the run yields after each.
    for (const char* s : {"Averaging stack", "Building final color image", "Collecting image statistics"})
        EXPECT_GE(shown(s), 0) << s << statuses.join("|").toStdString();
    // The status texts must appear in the order of the run's steps: averaging, then the final
    // colour image, then statistics. Interpolation must also come before the internal colour
    // model.
    EXPECT_LT(shown("Averaging stack"), shown("Building final color image"));
    EXPECT_LT(shown("Building final color image"), shown("Collecting image statistics"));
    EXPECT_LT(shown("Interpolating color channels"), shown("Building internal color model"));
}

TEST_F(CameraStack, ARawFileThatCannotBeOpenedEndsAMedianRunWithNoFileLeft) {
    const QStringList names = dngSeries(4);
    mdiMultiProc& w = setUp(names, pmMedianStack);
    w.cboMaster->setCurrentIndex(0);
    w.cboMaster_Click();
    ASSERT_TRUE(w.MasterLoaded);
    // The third slave is overwritten after the master was loaded from the first file, so only the
    // run itself meets the bad file.
    fitstest::writeBytes(path(names[2]), "not a raw file");
    ui.calls.clear();
    w.cmdOK_Click();
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    const auto m = ui.messages();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2].text, "Error loading slave file: " + path(names[2]) + ", quitting");
    EXPECT_EQ(m[m.size() - 2].title, "Autoprocess Error");
    EXPECT_EQ(m.back().text, "Error number 0 occurred.");
    EXPECT_EQ(m.back().title, "KOR for Windows: MultiImageProc");
    // After the abort no output file is left behind and the temporary-file list is empty.
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_TRUE(MultiProc::TempFiles.Empty());
}

TEST_F(CameraStack, ColourFitsRunsWriteNeitherLineAndAverageOverTheCoverage) {
    // The slave's star is 5 pixels right of the master's: aligned, it leaves
    // the last 5 columns to the master alone.
    writeColourFits("m.fts", ColourFrame({100, 150, 200}, {{30, 20}}).pixel(0, 0, {100, 150, 200}));
    ColourFrame s({300, 350, 400}, {{35, 20}});
    s.peak = 150;
    writeColourFits("s.fts", s);
    mdiMultiProc& w = setUp({"m.fts", "s.fts"}, pmAverageStack, 1, {30, 20});
    // Three planes of floats are read as colour FITS.
    ASSERT_EQ(MultiProc::SourceImageType, itColorFITS);
    w.hsbRadius->setValue(10);
    w.cmdOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done");
    EXPECT_EQ(MultiProc::RejectedFrames, 0);
    const auto p = colours(w);
    // Where both frames cover the pixel the result is their mean: red (100 + 300) / 2 = 200 and
    // blue (200 + 400) / 2 = 300.
    EXPECT_NEAR(p[0](5, 5), 200, 0.01);
    EXPECT_NEAR(p[2](5, 5), 300, 0.01);
    EXPECT_NEAR(p[0](57, 5), 100, 0.01);  // the master alone
    // Colour FITS input writes no conversion line and no white balance line.
    for (const QString& line : history(w)) {
        EXPECT_FALSE(line.startsWith("Converted")) << line.toStdString();
        EXPECT_FALSE(line.contains("white balance", Qt::CaseInsensitive)) << line.toStdString();
    }
    EXPECT_TRUE(logText().contains("Slave file 1: " + path("s.fts") + ", dX = -5.00, dY = 0.00")) << logText().toStdString();
}

// c.fts is 50 wide against 60, so it is rejected. a and b are averaged as Bayer frames: (1000 +
// 3000) / 2 = 2000.
TEST_F(CameraStack, BayerFramesOfAnotherSizeAreRejectedAndTheStepsNotDoneAreNotRecorded) {
    write("a.fts", Frame(1000));
    write("b.fts", Frame(3000));
    write("c.fts", Frame(1000).size(50, 41));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmAverageStack);
    w.chkBayer->setChecked(true);
    w.chkPreScale->setChecked(true);
    w.chkRotate->setChecked(true);
    w.optRotation[0]->setChecked(true);
    KOR::WhiteBalance = DSLR::wbRawBayer;
    w.cmdOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done") << statuses.join("|").toStdString();
    EXPECT_EQ(MultiProc::SourceImageType, itBayer);
    EXPECT_EQ(MultiProc::RejectedFrames, 1);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Average of 2 images ").arg(d.Number));
    EXPECT_NEAR(result(w)(10, 10), 2000, 0.5);
    EXPECT_TRUE(logText().contains("Slave file 2: " + path("c.fts") +
                                   "Frame size differs from the master frame, rejecting image\r\n"));
    // Prescale is unticked by the run. Neither prescaling nor rotation is recorded in the history
    // even though both were ticked.
    EXPECT_FALSE(w.chkPreScale->isChecked());
    for (const QString& line : history(w)) {
        EXPECT_FALSE(line.startsWith("Prescaled")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Rotated")) << line.toStdString();
    }
    // The VNG line comes from the method set in the fixture's SetUp.
    EXPECT_TRUE(history(w).contains("Converted Bayer mosaic using VNG interpolation"));
}

TEST_F(CameraStack, AGreyMasterTickedAsBayerAfterLoadingStopsAtTheFirstFrame) {
    write("a.fts", Frame(1000, {{30, 20}}));
    write("b.fts", Frame(1000, {{30, 20}}));
    // "out" is emptied and made again, so the only file found afterwards is the one this run
    // wrote.
    QDir(dir.filePath("out")).removeRecursively();
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    mdiMultiProc& w = setUp({"a.fts", "b.fts"}, pmIndividualFiles, 1, {30, 20});
    ASSERT_EQ(MultiProc::SourceImageType, itImageFrame);
    w.chkBayer->setChecked(true);
    w.SaveDir = dir.filePath("out");
    w.PromptOverWrite = false;
    ui.calls.clear();
    w.cmdOK_Click();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    // The grey master loaded as an image frame, then ticked as Bayer, makes the run stop at the
    // first slave with one error. The status still shows that slave.
    EXPECT_EQ(m[0].text, "Unsupported image type, quitting.");
    EXPECT_EQ(m[0].title, "Autoprocess Error");
    EXPECT_TRUE(w.lblStat->text().startsWith("Processing slave file 1/1: ")) << w.lblStat->text().toStdString();
    // The master's own output was written before the first frame.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files), QStringList({"a.fts"}));
}

}  // namespace
