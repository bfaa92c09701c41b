// The camera characterisation window: choosing the five frames, the gain,
// readout noise and dark current of hand-made frames with exact statistics,
// the refusals, and the transfer and linearity run over a folder's flat set
// (FITS and ZT900 files) with its log lines and charts.
#include <QMenuBar>
#include <QTimer>
#include <memory>

#include "actionstate.h"

#include "calibration/xychart.h"
#include "characterizefixture.h"
#include "fileio/cameraformats.h"
#include "settings/pathselect.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "settings/placement.h"

using namespace chartest;
using Characterize::CentralRegion;

namespace {

// Tests the camera characterisation window against hand-made frames whose statistics are known
// exactly. GainTest writes five FITS frames and hands each path to cmdSelect_Click through a
// queued open-dialog answer, then checks the labels and log that cmdCalculate_Click produces, or
// the refusal it shows. TransferTest writes a folder of dark, A and B frames for every level from
// flatValue, queues that folder for the picker, runs cmdXferCurve_Click, and checks the log lines
// and the points of the transfer and linearity charts. CharacterizeInMainWindow repeats a run
// inside a shown frmKOR to check where the windows are placed and that the menus are off during
// the run. The ui fake records each dialog call and message, and a dialog with no queued answer
// behaves as cancelled.
const QString CRLF = QStringLiteral("\r\n");

// xmax and ymax are the last pixel indices, so the frame is one larger on each axis. The square
// spans 2 x half + 1 pixels: 110 - 10 + 1 = 101 for half 50, and 138 - 114 + 1 = 25 for half 12.
// Its side therefore stays fixed whatever the frame size, and only its position is rounded.
TEST(CharacterizeRegion, CentralSquareKeepsItsSideForEverySize) {
    struct {
        int xmax, ymax, half;
        // The expected corners are inclusive pixel indices.
        int x1, x2, y1, y2;
    } cases[] = {
        {119, 119, 50, 10, 110, 10, 110},   // 120 x 120: 9.5 goes to 10
        {120, 120, 50, 10, 110, 10, 110},   // 121 x 121
        {251, 241, 12, 114, 138, 108, 132}, // ZT900 half frame: 113.5 to 114, 108.5 to 108
        {24, 24, 12, 0, 24, 0, 24},         // 25 x 25: the whole frame
    };
    for (const auto& c : cases) {
        const Characterize::Region r = CentralRegion(c.xmax, c.ymax, c.half);
        // Comparing all four corners as one array shows every corner when a case fails, and the
        // streamed xmax tells which case it was.
        EXPECT_EQ((std::array{r.X1, r.X2, r.Y1, r.Y2}), (std::array{c.x1, c.x2, c.y1, c.y2})) << c.xmax;
    }
}

// The five frames of the gain tests: inside the central 101 x 101 pixels
// (10 .. 110 on both axes for 120 and 121 pixel frames) a level plus a
// multiple of the centred checkerboard; outside 5000, so any other region
// changes every mean.
class GainTest : public CharacterizeTest {
protected:
    // The defaults give the exact statistics traced in the calculation test, and each refusal case
    // changes one field.
    struct Frames {
        float bias1 = 2, bias2 = -2;  // checkerboard factors
        float flat1 = 10, flat2 = -10;
        int size = 120;
        double darkExposure = 100;
        bool dark = true;
        // A nonzero value writes flat2 as a square of that side, which makes the set mismatched in
        // size.
        int flat2Size = 0;  // 0: size
    };

    // The 5000 border lies outside 10 .. 110, so measuring any region other than the central 101 x
    // 101 would shift every mean. The checkerboard is centred at 60, 60, the middle of that
    // square.
    static PixelFn level(float base, float k) {
        return [base, k](int x, int y) {
            if (x < 10 || x > 110 || y < 10 || y > 110) return 5000.0f;
            return base + k * checker(x, y, 60, 60);
        };
    }

    // Writes the frames and chooses them through the dialog.
    void choose(const Frames& f) {
        const int s = f.size;
        // Only the dark frame gets an exposure time, darkExposure, and a time of 0 leads to the
        // unknown-time wording.
        const QString p[5] = {frame("bias1.fits", s, s, level(100, f.bias1)),
                              frame("bias2.fits", s, s, level(100, f.bias2)),
                              frame("flat1.fits", s, s, level(580, f.flat1)),
                              frame("flat2.fits", f.flat2Size ? f.flat2Size : s, f.flat2Size ? f.flat2Size : s,
                                    level(580, f.flat2)),
                              frame("dark.fits", s, s, level(150, 1), f.darkExposure)};
        // With dark false only slots 0 to 3 are chosen and slot 4 stays empty. Each click takes
        // the next queued answer, which holds one path, the folder and 9 as it stands.
        for (int i = 0; i < (f.dark ? 5 : 4); ++i) {
            ui.opens.push_back(Ui::OpenResult{{p[i]}, dir_, 9});
            window().cmdSelect_Click(i);
        }
    }
};

TEST_F(GainTest, ChoosingFramesFillsTheSlotsAndEnablesCalculateOnceBiasAndFlatsAreChosen) {
    mdiCharacterize& w = window();
    EXPECT_FALSE(w.cmdCalculate->isEnabled());
    EXPECT_TRUE(w.cmdXferCurve->isEnabled());
    EXPECT_EQ(w.lblCF->text(), "Conversion Factor = ");
    EXPECT_EQ(w.txtBiasFlat(4)->text(), "Long Exposure Dark Frame");

    // Cancel changes nothing.
    w.cmdSelect_Click(0);
    EXPECT_FALSE(w.FrameChosen[0]);
    EXPECT_EQ(w.txtBiasFlat(0)->text(), "Bias Frame #1");

    Frames f;
    f.dark = false;
    choose(f);
    EXPECT_TRUE(w.cmdCalculate->isEnabled());
    EXPECT_EQ(w.txtBiasFlat(2)->text(), "flat1.fits");
    EXPECT_EQ(w.FramePaths[3], path("flat2.fits"));
    EXPECT_FALSE(w.FrameChosen[4]);
    // The cancelled dialog opens once before the four real ones, so there are three bias titles
    // (cancel, slot 0, slot 1) followed by two flat titles.
    std::vector<QString> titles;
    for (const auto& c : ui.calls)
        if (c.kind == "open") titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<QString>{"Select Bias Frame", "Select Bias Frame", "Select Bias Frame",
                                            "Select Flat Frame", "Select Flat Frame"}));
    // The filter list of the last open dialog starts with the ZT900 entry.
    EXPECT_TRUE(ui.calls.back().text.startsWith("ZT900 252x242 Files (*.pa)|*.pa|"));
}

TEST_F(GainTest, HandMadeFramesGiveTheirExactStatisticsLabelsAndReport) {
    // Both sizes share the same central square, as the region table shows, so both must give
    // identical results.
    for (int size : {120, 121}) {
        SCOPED_TRACE(size);
        // The log is cleared so that the second size is compared on its own.
        frmMLog::get().clearText();
        Frames f;
        f.size = size;
        choose(f);
        mdiCharacterize& w = window();
        w.cmdCalculate_Click();
        // The streamed message is evaluated only on failure, so front() is never called on an
        // empty list.
        ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
        // Sb = 200, Db = 4 x checker (sd 4), Sf = 1160, Df = 20 x checker (sd 20),
        // dark 150, dark - bias 50: gain 960 / (400 - 16) = 2.5, noise
        // 2.5 x 4 / sqrt 2 = 7.07, dark current 2.5 x 50 / 100 s = 1.25.
        EXPECT_EQ(w.lblFrameList->text(), "Bias Sum Mean:   200.0  ADUs\r\nBias Diff StdDev: 4.0  ADUs\r\n"
                                          "Flat Sum Mean:   1160.0  ADUs\r\nFlat Diff StdDev: 20.0  ADUs\r\n"
                                          "Dark Frame Mean: 150.0  ADUs");
        EXPECT_EQ(w.lblCF->text(), "Conversion Factor = 2.50 electrons/ADU");
        EXPECT_EQ(w.lblRN->text(), "Readout Noise = 7.07 electrons RMS");
        EXPECT_EQ(w.lblDC->text(), "Mean Dark Current = 1.250000 e/pix/sec @ -20.0 C");
        const QString expected =
            CRLF + "Characterize CCD Camera" + CRLF + "Images used........." + CRLF +
            "Bias Frame #1:      " + path("bias1.fits") + CRLF + "Bias Frame #2:      " + path("bias2.fits") + CRLF +
            "Flat Frame #1:      " + path("flat1.fits") + CRLF + "Flat Frame #2:      " + path("flat2.fits") + CRLF +
            "Dark Frame:         " + path("dark.fits") + CRLF + "Measurements........" + CRLF +
            "Bias Sum Mean:      200.0 ADUs" + CRLF + "Bias Diff StdDev:   4.0 ADUs" + CRLF +
            "Flat Sum Mean:      1160.0 ADUs" + CRLF + "Flat Diff StdDev:   20.0 ADUs" + CRLF +
            "Dark Frame Mean:    150.0 ADUs" + CRLF + "Derived Results....." + CRLF +
            "Conversion Factor = 2.50 electrons/ADU" + CRLF + "Readout Noise =     7.07 electrons RMS" + CRLF +
            "Mean Dark Current = 1.250000 e/pix/sec during 100.0 second exposure at -20.0 C" + CRLF;
        EXPECT_EQ(log(), expected);
        // The 18 line ends are the leading blank line, three headings, five frame paths, five
        // measurements and three results.
        EXPECT_EQ(expected.count(CRLF), 18);
    }
}

// Both edge cases in one run: a zero exposure turns the dark current into a total count, and zero
// bias noise gives a readout noise of 0.00.
TEST_F(GainTest, UnknownExposureAndIdenticalBiasFrames) {
    Frames f;
    f.darkExposure = 0;
    f.bias2 = f.bias1;  // identical bias frames: Db = 0
    choose(f);
    mdiCharacterize& w = window();
    w.cmdCalculate_Click();
    ASSERT_TRUE(ui.messages().empty());
    // Gain 960 / 400 = 2.4; dark signal 2.4 x 50 = 120 electrons.
    EXPECT_TRUE(w.lblFrameList->text().contains("Bias Diff StdDev: 0.0  ADUs"));
    EXPECT_EQ(w.lblCF->text(), "Conversion Factor = 2.40 electrons/ADU");
    EXPECT_EQ(w.lblRN->text(), "Readout Noise = 0.00 electrons RMS");
    EXPECT_EQ(w.lblDC->text(), "Mean Dark Current = 120.00 e/pix in unknown time @ -20.0 C");
    EXPECT_TRUE(log().endsWith("Readout Noise =     0.00 electrons RMS\r\n"
                               "Mean Dark Current = 120.00 e/pix during exposure of unknown duration at -20.0 C\r\n"));
}

TEST_F(GainTest, RefusalsLeaveLabelsAndLogAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(Frames&)> change;
        const char* message;
        // True when the statistics reach the label before the gain is refused; size refusals stop
        // earlier.
        bool measured;  // the measurements are listed before the refusal
    } cases[] = {
        {"119 x 120 bias", [](Frames& f) { f.size = 119; }, "Selected frames must be at least 120 x 120 pixels.", false},
        {"no dark chosen", [](Frames& f) { f.dark = false; }, "Selected frames are not all the same size.", false},
        {"a flat of another size", [](Frames& f) { f.flat2Size = 121; }, "Selected frames are not all the same size.",
         false},
        {"identical flats and bias frames",
         [](Frames& f) {
             // Both differences are then zero, so the gain's denominator, flat variance minus bias
             // variance, is 0 - 0.
             f.bias2 = f.bias1;
             f.flat2 = f.flat1;
         },
         "Cannot compute a conversion factor from the selected frames.", true},
        {"flats less noisy than the bias pair",
         [](Frames& f) {
             // The flat difference has an SD of 2, giving a variance of 4, against the bias pair's
             // 16, so the denominator is 4 - 16 = -12.
             f.flat1 = 1;
             f.flat2 = -1;
         },
         "Cannot compute a conversion factor from the selected frames.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so the slots chosen in an earlier case do not carry over.
        mdiCharacterize::unload();
        flushDeletes();
        ui.calls.clear();
        Frames f;
        c.change(f);
        choose(f);
        mdiCharacterize& w = window();
        // Disabled beforehand, so the check below shows that a refusal does not enable it again.
        w.cmdXferCurve->setEnabled(false);
        w.cmdCalculate_Click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, c.message);
        EXPECT_EQ(ui.messages()[0].title, "KORVANE");
        EXPECT_EQ(ui.messages()[0].buttons, Ui::OKOnly);
        EXPECT_EQ(w.lblFrameList->text().startsWith("Bias Sum Mean:"), c.measured);
        EXPECT_EQ(w.lblCF->text(), "Conversion Factor = ");
        EXPECT_EQ(w.lblRN->text(), "Readout Noise = ");
        // The reset text reads "Dark Current =", not the "Mean Dark Current" wording of a result.
        EXPECT_EQ(w.lblDC->text(), "Dark Current =");
        EXPECT_FALSE(w.cmdXferCurve->isEnabled());
        EXPECT_EQ(log(), "");
        // The busy state set for the calculation must be cleared on every refusal path as well.
        EXPECT_FALSE(ui.isBusy());
    }
}

// ---- Transfer and linearity data -------------------------------------------

// A level's frames: dark 100; flats 100 + 100 t +- (i + 1) x checkerboard
// centred on the 25 x 25 region, so mean(A - D) = 100 t, variance(A - B) / 2
// = 2 (i + 1)^2 and the count rate 100.
float flatValue(int level, char which, float checkerValue) {
    // Darks are flat at 100, so A - D = 100 t + k and B - D = 100 t - k. At level 0 with t = 0.5
    // this gives a mean of 50, a variance of 2 and a rate of 100, matching line(0).
    if (which == 'D') return 100;
    const float k = float(level + 1) * checkerValue;
    return 100 + 100 * Characterize::Levels[level].Time + (which == 'A' ? k : -k);
}

class TransferTest : public CharacterizeTest {
protected:
    // The FITS set with the given extension and frame size, without the file skip.
    void fitsSet(const QString& ext, int w, int h, const QString& skip = {}) {
        // The same 25 x 25 region the run measures, so that the checkerboard is centred on it.
        const Characterize::Region r = CentralRegion(w - 1, h - 1, 12);
        const int cx = (r.X1 + r.X2) / 2, cy = (r.Y1 + r.Y2) / 2;
        for (int i = 0; i < Characterize::LevelCount; ++i)
            for (char which : {'D', 'A', 'B'}) {
                const QString name = QLatin1String(Characterize::Levels[i].Root) + which + ext;
                // Leaving one file out lets a test stop the run at that level.
                if (name == skip) continue;
                frame(name, w, h, [=](int x, int y) { return flatValue(i, which, checker(x, y, cx, cy)); });
            }
    }

    // Runs Generate on the test folder (the picker answers it).
    void generate() {
        // The queued folder answers the folder picker that cmdXferCurve_Click opens.
        ui.folders.push_back(dir_);
        window().cmdXferCurve_Click();
    }

    static QString line(int i) {
        const float t = Characterize::Levels[i].Time;
        // The arguments are time, mean pixel value, variance and count rate, in the exact form
        // flatValue produces.
        return Characterize::TransferLine(t, 100 * t, 2.0 * (i + 1) * (i + 1), 100);
    }
    static QString header() {
        return "Advanced CCD Camera Characterization " + CRLF + "Integration Time  Mean PV  Variance  Count Rate" + CRLF;
    }
};

TEST_F(TransferTest, LineColumnsAndNumberPictures) {
    // The columns are right-aligned in widths of 16, 9, 10 and 12 characters with one decimal
    // each, so 12345.67 prints as 12345.7.
    EXPECT_EQ(line(0), "             0.5     50.0       2.0       100.0\r\n");
    EXPECT_EQ(Characterize::TransferLine(80, 12345.67f, 1234.56, 154.3209f),
              "            80.0  12345.7    1234.6       154.3\r\n");
}

TEST_F(TransferTest, AFitsSetRunsThroughAllLevelsIntoLogAndCharts) {
    fitsSet(".fits", 25, 25);
    generate();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    EXPECT_EQ(ui.calls.front().title, "Location of Advanced Characterization File Set:");
    QString expected = header();
    for (int i = 0; i < Characterize::LevelCount; ++i) expected += line(i);
    // A blank line follows the last level.
    EXPECT_EQ(log(), expected + CRLF);
    // The chosen folder becomes the image path, with a trailing slash.
    EXPECT_EQ(KOR::ImagePath, dir_ + "/");

    ASSERT_TRUE(mdiCCDTransferCurve::loaded());
    ASSERT_TRUE(mdiCCDLinearityCurve::loaded());
    const XYChart* transfer = mdiCCDTransferCurve::get().chrtTransfer;
    const XYChart* linearity = mdiCCDLinearityCurve::get().chrtLinearity;
    ASSERT_EQ(transfer->points().size(), 16u);
    ASSERT_EQ(linearity->points().size(), 16u);
    for (int i = 0; i < Characterize::LevelCount; ++i) {
        const double t = Characterize::Levels[i].Time;
        EXPECT_EQ(transfer->points()[i], QPointF(100 * t, 2.0 * (i + 1) * (i + 1))) << i;
        EXPECT_EQ(linearity->points()[i], QPointF(t, 100)) << i;
    }
    EXPECT_EQ(transfer->lblXTitle->text(), "Mean Pixel Value");
    EXPECT_EQ(transfer->lblYTitle->text(), "Variance");
    EXPECT_EQ(linearity->lblXTitle->text(), "Integration Time");
    EXPECT_EQ(linearity->lblYTitle->text(), "Rate of Increase");
    // Every point is a red circle.
    int red = 0;
    // A mark counts when it has a size and a red fill.
    for (const auto& m : transfer->picPlot->marks())
        if (m.Size > 0 && m.FillColor == PlotBox::RGB(255, 0, 0)) ++red;
    EXPECT_EQ(red, 16);

    // A second run refills the same charts.
    generate();
    EXPECT_EQ(mdiCCDTransferCurve::get().chrtTransfer->points().size(), 16u);
}

TEST_F(TransferTest, AZT900SetIsFoundByItsTwoLetterExtensionInAnyCase) {
    // Half frames in two files (.pa, .pb) of little-endian 16-bit pixels after
    // 7 header bytes; the darks' names are written in lower case.
    FileIO::InstallCameraReaders();
    const Characterize::Region r = CentralRegion(251, 241, 12);
    const int cx = (r.X1 + r.X2) / 2, cy = (r.Y1 + r.Y2) / 2;
    for (int i = 0; i < Characterize::LevelCount; ++i)
        for (char which : {'D', 'A', 'B'}) {
            QString root = QLatin1String(Characterize::Levels[i].Root) + which;
            // Lower-case dark names show that the root is matched regardless of case.
            if (which == 'D') root = root.toLower();
            QByteArray parts[2];
            for (int y = 0; y < 242; ++y)
                for (int x = 0; x < 252; ++x) {
                    const auto v = int16_t(flatValue(i, which, checker(x, y, cx, cy)));
                    // Rows 0 .. 124 go into the .pa part and rows 125 .. 241 into the .pb part,
                    // and each part starts with 7 header bytes.
                    QByteArray& part = parts[y < 125 ? 0 : 1];
                    if (part.isEmpty()) part = QByteArray(7, 'Z');
                    // Low byte first, as little-endian.
                    part += char(uint16_t(v) & 0xff);
                    part += char(uint16_t(v) >> 8);
                }
            fitstest::writeBytes(path(root + ".pa"), parts[0]);
            fitstest::writeBytes(path(root + ".pb"), parts[1]);
        }
    generate();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    QString expected = header();
    for (int i = 0; i < Characterize::LevelCount; ++i) expected += line(i);
    EXPECT_EQ(log(), expected + CRLF);
    EXPECT_EQ(mdiCCDLinearityCurve::get().chrtLinearity->points().size(), 16u);
}

TEST_F(TransferTest, AMissingFileStopsTheRunAfterTheLevelsAlreadyLogged) {
    // Only the B flat of the FLAT45 level is left out, so that level's A frame exists.
    fitsSet(".fits", 25, 25, "FLAT45B.fits");
    generate();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "File " + dir_ + "/FLAT45B.fits not found.");
    EXPECT_EQ(ui.messages()[0].title, "KORVANE");
    QString expected = header();
    for (int i = 0; i < 13; ++i) expected += line(i);  // 0.5 to 30 seconds
    // Levels before the failing one are already logged, and no trailing blank line follows because
    // the run stopped.
    EXPECT_EQ(log(), expected);
    EXPECT_FALSE(mdiCCDTransferCurve::loaded());
    EXPECT_FALSE(ui.isBusy());
    // Charts are not opened and the window is enabled again after the failure.
    EXPECT_TRUE(window().isEnabled());
}

TEST_F(TransferTest, RefusedSetsLogNothing) {
    struct Case {
        const char* name;
        std::function<void()> write;
        QString message;
    } cases[] = {
        {"24 x 25 frames", [this] { fitsSet(".fit", 24, 25); }, "Selected frames must be at least 25 x 25 pixels."},
        {"no FLATP5A", [] {}, "File " + dir_ + "/FLATP5A.* not found."},
        {"a flat of another size",
         [this] {
             fitsSet(".fts", 25, 25);
             // Overwrites the 25 x 25 FLATP5B.fts written just before with a 27-pixel-wide frame.
             frame("FLATP5B.fts", 27, 25, [](int, int) { return 1.0f; });
         },
         "Selected frames are not all the same size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder.
        QDir(dir_).removeRecursively();
        QDir().mkpath(dir_);
        ui.calls.clear();
        c.write();
        generate();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, c.message);
        EXPECT_EQ(log(), "");
        EXPECT_FALSE(mdiCCDTransferCurve::loaded());
    }
}

TEST_F(TransferTest, CancelledPickerDoesNothing) {
    fitsSet(".fits", 25, 25);
    // Nothing is queued for the picker, so it counts as cancelled.
    window().cmdXferCurve_Click();
    EXPECT_EQ(ui.calls.size(), 1u);  // the picker only
    EXPECT_EQ(log(), "");
}

TEST_F(TransferTest, WhileTheRunLetsEventsThroughTheWindowTakesNoCommandAndStaysOpen) {
    fitsSet(".fits", 25, 25);
    mdiCharacterize& w = window();
    w.show();
    bool enabledDuringRun = true, closed = true;
    // A zero-delay timer fires only while the run processes events, so it observes the window
    // mid-run.
    QTimer::singleShot(0, &w, [&] {
        enabledDuringRun = w.isEnabled();
        // The close must be refused while the run is going.
        closed = w.close();
    });
    generate();
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(mdiCharacterize::loaded());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.running());
    EXPECT_EQ(mdiCCDTransferCurve::get().chrtTransfer->points().size(), 16u);
}

}  // namespace

namespace {

// Measure > "Characterize CCD Camera" opens the window in the main window,
// centred on it; the chart windows stand side by side around its centre line
// and the menus are off while the transfer run lets events through.
class CharacterizeInMainWindow : public TransferTest {
protected:
    void SetUp() override {
        // The base setup runs first, then the commands are registered so that menu items are bound
        // before the main window is built.
        TransferTest::SetUp();
        Dispatch::RegisterBuiltCommands();
        main = std::make_unique<frmKOR>();
        // A shown, sized main window gives real geometry to check placement against.
        main->resize(1200, 900);
        main->show();
    }
    void TearDown() override {
        // The fixture is torn down before the main window is destroyed, and deferred deletions are
        // processed last.
        TransferTest::TearDown();
        main.reset();
        flushDeletes();
    }
    std::unique_ptr<frmKOR> main;
};

TEST_F(CharacterizeInMainWindow, MenuOpensTheWindowAndTheChartsStandAroundTheCentreLine) {
    QAction* item = main->item("mnuCharacterize");
    ASSERT_TRUE(EnabledState(item));
    item->trigger();
    ASSERT_TRUE(mdiCharacterize::loaded());
    mdiCharacterize& w = mdiCharacterize::get();
    EXPECT_EQ(w.windowTitle(), "Characterize CCD Camera");
    QWidget* outer = KOR::OuterWindow(&w);
    // The outer window is the subwindow frame, which differs from the window itself.
    EXPECT_NE(outer, &w);  // a child of the main window
    const int centre = main->frameGeometry().width() / 2;
    // Within one pixel, since halving an odd width rounds.
    EXPECT_NEAR(outer->x() + outer->width() / 2, centre, 1);

    fitsSet(".fits", 25, 25);
    bool menusOff = false;
    // Fires only once the run processes events, so it records the menu bar's state mid-run.
    QTimer::singleShot(0, &w, [&] { menusOff = !main->menuBar()->isEnabled(); });
    generate();
    EXPECT_TRUE(menusOff);
    EXPECT_TRUE(main->menuBar()->isEnabled());
    QWidget* transfer = KOR::OuterWindow(&mdiCCDTransferCurve::get());
    QWidget* linearity = KOR::OuterWindow(&mdiCCDLinearityCurve::get());
    // With centre 600, the transfer chart's x + width is 599 and the linearity chart's x is 601,
    // so the two stand on either side of the centre line.
    EXPECT_EQ(transfer->x() + transfer->width() + 1, centre);
    EXPECT_EQ(linearity->x(), centre + 1);
    // The transfer chart is vertically centred in the main window.
    EXPECT_EQ(transfer->y() + transfer->height() / 2, main->frameGeometry().height() / 2);
}

}  // namespace
