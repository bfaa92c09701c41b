// The quick-look plots of the multi-image photometry tool in the plot
// window (scales, labels, grid lines, bars and points as the plot boxes
// recorded them) and the Measure menu's command that opens the tool.
#include <QLabel>
#include <array>
#include <cmath>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "../photometry/photfixture.h"
#include "base/childwindow.h"
#include "document/openimagedocs.h"
#include "planefits.h"
#include "seriesfixture.h"
#include "seriesphot/mdiphotoplot.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"

namespace {

using SeriesPhot::MultiImageRun;

constexpr int32_t kGrid = PlotBox::RGB(32, 128, 32);
constexpr int32_t kYellow = PlotBox::RGB(255, 255, 0);
constexpr int32_t kOrange = PlotBox::RGB(255, 127, 0);
constexpr int32_t kRed = PlotBox::RGB(255, 0, 0);

class PhotoPlotTest : public SeriesTest {
protected:
    void TearDown() override {
        mdiPhotoPlot::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SeriesTest::TearDown();
    }
    // n images; star s of image i gets magnitude mags[s][i - 1] and
    // signal-to-noise ratio snr (Electrons snr x 100, Noise 100).
    static MultiImageRun& runOf(int n, const std::vector<std::vector<float>>& mags, float snr) {
        MultiImageRun& r = run();
        r.FileCount = n;
        r.StarCount = int32_t(mags.size()) - 1;
        r.StarData.Extend(n);
        for (int i = 1; i <= n; ++i) {
            r.StarData(0, i).Okay = true;
            for (size_t s = 1; s < mags.size(); ++s) {
                StarCandidate& c = r.StarData(int32_t(s), i);
                c.Mag = mags[s][size_t(i - 1)];
                c.Electrons = snr * 100;
                c.Noise = 100;
                c.Okay = true;
            }
        }
        return r;
    }
    static mdiPhotoPlot& plot() { return mdiPhotoPlot::get(); }
    static std::vector<double> gridLines(const PlotBox* box) {
        std::vector<double> ys;
        for (const PlotBox::Mark& m : box->marks())
            if (!m.point && m.Color == kGrid) ys.push_back(m.Y1);
        return ys;
    }
    // The bars (x, lower end, upper end) of colour c, and the points (x, y).
    static std::vector<std::array<double, 3>> bars(const PlotBox* box, int32_t c) {
        std::vector<std::array<double, 3>> out;
        for (const PlotBox::Mark& m : box->marks())
            if (!m.point && m.Color == c) out.push_back({m.X1, m.Y1, m.Y2});
        return out;
    }
    static std::vector<std::pair<double, double>> points(const PlotBox* box) {
        std::vector<std::pair<double, double>> out;
        for (const PlotBox::Mark& m : box->marks())
            if (m.point) {
                EXPECT_EQ(m.Color, kYellow);
                EXPECT_EQ(m.Width, 3);
                out.emplace_back(m.X1, m.Y1);
            }
        return out;
    }
};

// Signal-to-noise ratio 153.54 on both stars: bars of 1.0857 * sqrt(2) / 153.54 = 0.0100 magnitudes.
constexpr float kSnr001 = 153.54f;

TEST_F(PhotoPlotTest, DifferentialScaleLabelsAndGrid) {
    // V - C1 from 1.234 to 1.567 on four images; one comparison star.
    MultiImageRun& r = runOf(4, {{}, {11.234f, 11.4f, 11.5f, 11.567f}, {10, 10, 10, 10}}, kSnr001);
    SeriesPhot::PlotDifferentialData(r);
    mdiPhotoPlot& w = plot();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "\"Quick Look\" Photometry Data");
    EXPECT_EQ(w.lblLabel->text(), "Differential Magnitudes");
    EXPECT_EQ(w.lblVminusC1->text(), "V - C1");
    EXPECT_EQ(w.lblHorMin->text(), "1.20");
    EXPECT_EQ(w.lblHorMax->text(), "1.60");
    EXPECT_TRUE(w.lblVerMin->text().isEmpty());
    EXPECT_TRUE(w.lblVerMax->text().isEmpty());
    const PlotBox* box = w.picVminusC1;
    EXPECT_DOUBLE_EQ(box->ScaleLeft(), 0.5);
    EXPECT_DOUBLE_EQ(box->ScaleWidth(), 4.0);
    EXPECT_FLOAT_EQ(float(box->ScaleTop()), 1.2f);
    EXPECT_FLOAT_EQ(float(box->ScaleTop() + box->ScaleHeight()), 1.6f);
    EXPECT_EQ(box->BackColor, PlotBox::RGB(32, 48, 32));
    const std::vector<double> grid = gridLines(box);
    ASSERT_EQ(grid.size(), 4u);  // the fifth Single step lands just above 1.6
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(grid[k], 1.2 + 0.1 * double(k), 1e-6);
    const auto b = bars(box, kOrange);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_DOUBLE_EQ(b[0][0], 1.0);
    EXPECT_NEAR(b[0][1], 1.224, 1e-4);
    EXPECT_NEAR(b[0][2], 1.244, 1e-4);
    const auto p = points(box);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(p[3].second, 1.567, 1e-5);
    EXPECT_TRUE(w.picC2minusC1->isHidden());
}

TEST_F(PhotoPlotTest, NegativeValuesRoundDown) {
    // V - C1 of -0.34 with a bar of 0.01: the lowest bar end is -0.35.
    MultiImageRun& r = runOf(2, {{}, {9.66f, 9.8f}, {10, 10}}, kSnr001);
    SeriesPhot::PlotDifferentialData(r);
    EXPECT_EQ(plot().lblHorMin->text(), "-0.40");
    EXPECT_EQ(plot().lblHorMax->text(), "-0.10");
}

TEST_F(PhotoPlotTest, LowerBoxCentredOnTheMeanWithTheUpperSpan) {
    // V - C1 1.2 .. 1.4; C2 - C1 0.5, 0.6, 0.7 (mean 0.6).
    MultiImageRun& r = runOf(3, {{}, {11.2f, 11.3f, 11.4f}, {10, 10, 10}, {10.5f, 10.6f, 10.7f}}, kSnr001);
    SeriesPhot::PlotDifferentialData(r);
    mdiPhotoPlot& w = plot();
    EXPECT_FALSE(w.picC2minusC1->isHidden());
    EXPECT_EQ(w.lblC2minusC1->text(), "C2-C1");
    // Upper: m 1.19, M 1.41, h 0.11. Lower: 0.6 -+ (0.11 + 0.1) gives 0.40 .. 0.80.
    EXPECT_EQ(w.lblHorMin->text(), "1.10");
    EXPECT_EQ(w.lblHorMax->text(), "1.50");
    EXPECT_EQ(w.lblHorMin2->text(), "0.40");
    EXPECT_EQ(w.lblHorMax2->text(), "0.80");
    EXPECT_NEAR(w.picC2minusC1->ScaleHeight(), w.picVminusC1->ScaleHeight(), 1e-6);
    ASSERT_EQ(points(w.picC2minusC1).size(), 3u);
}

TEST_F(PhotoPlotTest, EnsembleAfterDifferentialAndSkippedImages) {
    MultiImageRun& r = runOf(3, {{}, {11.2f, 11.3f, 11.4f}, {10, 10.1f, 10}}, 100);
    SeriesPhot::PlotDifferentialData(r);
    ASSERT_TRUE(plot().picC2minusC1->isHidden());
    r.StarData(0, 2).Okay = false;  // image 2 lost
    SeriesPhot::PlotEnsembleData(r);
    mdiPhotoPlot& w = plot();
    EXPECT_EQ(w.lblVminusC1->text(), "Var");
    EXPECT_EQ(w.lblC2minusC1->text(), "C1");
    EXPECT_EQ(w.lblLabel->text(), "Raw Instrumental Magnitude");
    EXPECT_FALSE(w.picC2minusC1->isHidden());
    // Bars of 1.0857 / 100 on images 1 and 3 only, red, in both boxes.
    for (const PlotBox* box : {w.picVminusC1, w.picC2minusC1}) {
        const auto b = bars(box, kRed);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_DOUBLE_EQ(b[0][0], 1.0);
        EXPECT_DOUBLE_EQ(b[1][0], 3.0);
        EXPECT_NEAR(b[0][2] - b[0][1], 2 * 0.010857, 1e-6);
        EXPECT_TRUE(bars(box, kOrange).empty());
    }
    // V 11.2 .. 11.4 (h 0.11), C1 10 on both images: 9.79 .. 10.21.
    EXPECT_EQ(w.lblHorMin->text(), "11.10");
    EXPECT_EQ(w.lblHorMax->text(), "11.50");
    EXPECT_EQ(w.lblHorMin2->text(), "9.80");
    EXPECT_EQ(w.lblHorMax2->text(), "10.20");
}

TEST_F(PhotoPlotTest, OneImageSpansHalfToOneAndAHalf) {
    MultiImageRun& r = runOf(1, {{}, {11.5f}, {10}}, kSnr001);
    SeriesPhot::PlotDifferentialData(r);
    const PlotBox* box = plot().picVminusC1;
    EXPECT_DOUBLE_EQ(box->ScaleLeft(), 0.5);
    EXPECT_DOUBLE_EQ(box->ScaleLeft() + box->ScaleWidth(), 1.5);
    const auto p = points(box);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_DOUBLE_EQ(p[0].first, 1.0);
    EXPECT_EQ(bars(box, kOrange).size(), 1u);
}

TEST_F(PhotoPlotTest, NothingToPlotDrawsNoGrid) {
    MultiImageRun& r = runOf(2, {{}, {11, 11}, {10, 10}, {10, 10}}, 100);
    SeriesPhot::PlotEnsembleData(r);  // an earlier plot leaves its labels
    for (int i = 1; i <= 2; ++i) r.StarData(0, i).Okay = false;
    SeriesPhot::PlotDifferentialData(r);
    mdiPhotoPlot& w = plot();
    EXPECT_TRUE(w.isVisible());
    for (const PlotBox* box : {w.picVminusC1, w.picC2minusC1}) EXPECT_TRUE(box->marks().empty());
    for (const QLabel* l : {w.lblHorMin, w.lblHorMax, w.lblHorMin2, w.lblHorMax2}) EXPECT_TRUE(l->text().isEmpty());
}

TEST_F(PhotoPlotTest, ABarWithoutFiniteEndsDrawsThePointOnly) {
    // Image 2's V has no signal: its error is infinite and it does not widen the scale.
    MultiImageRun& r = runOf(3, {{}, {11.2f, 11.3f, 11.4f}, {10, 10, 10}}, kSnr001);
    r.StarData(1, 2).Electrons = 0;
    SeriesPhot::PlotDifferentialData(r);
    const PlotBox* box = plot().picVminusC1;
    EXPECT_EQ(bars(box, kOrange).size(), 2u);
    EXPECT_EQ(points(box).size(), 3u);
    EXPECT_EQ(plot().lblHorMin->text(), "1.10");
    EXPECT_EQ(plot().lblHorMax->text(), "1.50");
}

TEST_F(PhotoPlotTest, DoneAndTheToolsCloseUnloadTheWindow) {
    MultiImageRun& r = runOf(1, {{}, {11.5f}, {10}}, kSnr001);
    SeriesPhot::PlotDifferentialData(r);
    plot().cmdDone_Click();
    EXPECT_FALSE(mdiPhotoPlot::loaded());
    SeriesPhot::PlotDifferentialData(r);
    tool().cmdCancel_Click();
    EXPECT_FALSE(mdiPhotoPlot::loaded());
}

// Inside the main window every finished run leaves its plot in front of the
// image windows and active, also when the plot is already open from the run
// before and closing the run's image brings another image up.
TEST_F(PhotoPlotTest, EveryFinishedRunLeavesThePlotInFront) {
    frmKOR main;
    main.resize(1200, 800);
    main.show();
    DocManagement::SetWindowHost(main.mdiArea);
    QTemporaryDir files;
    QStringList paths;
    constexpr float kStars[3][2] = {{30.3f, 40.6f}, {62.3f, 38.6f}, {95.3f, 42.6f}};
    for (int i = 1; i <= 3; ++i) {
        VBArray<float> p = photfix::Plane(130, 80, 200);
        for (const auto& st : kStars) photfix::AddStar(p, st[0], st[1], 3000 + 500 * i, 1.5, 1.5);
        paths << files.filePath(QStringLiteral("frame%1.fits").arg(i));
        WritePlaneFITS(paths.back(), p, 60);
    }
    // An image of the user's, open before the tool.
    ASSERT_TRUE(FileIO::OpenImageAsDocument(files.path(), "frame1.fits").alive());
    SeriesPhot::seams().IdentifyStars = [](MultiImageRun& r, int32_t k) {
        for (int32_t st = 1; st <= r.StarCount; ++st) {
            r.StarData(st, k) = r.StarData(st, 1);
            r.StarData(st, k).Okay = true;
        }
    };
    ScriptedUi ui;
    for (int n = 1; n <= 2; ++n) {
        ui.answers.push_back(Ui::No);  // no calibration
        ui.opens.push_back({paths, files.path(), 1});
        tool().cmdSelectFiles_Click();
        ASSERT_TRUE(run().Doc.alive()) << "run " << n;
        run().StarCount = 3;
        for (int st = 1; st <= 3; ++st) {
            StarCandidate& c = run().StarData(st, 1);
            c.X = kStars[st - 1][0];
            c.Y = kStars[st - 1][1];
            c.Okay = true;
        }
        tool().cmdExecute->setEnabled(true);
        // The click on Execute makes the tool the active window.
        KOR::ActivateChild(&tool());
        QApplication::processEvents();
        tool().cmdExecute_Click();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        ASSERT_TRUE(mdiPhotoPlot::loaded()) << "run " << n;
        EXPECT_EQ(plot().lblLabel->text(), "Differential Magnitudes") << "run " << n;
        QWidget* outer = KOR::OuterWindow(mdiPhotoPlot::ifLoaded());
        EXPECT_EQ(main.mdiArea->activeSubWindow(), outer) << "run " << n;
        EXPECT_EQ(main.mdiArea->subWindowList(QMdiArea::StackingOrder).last(), outer) << "run " << n;
    }
    mdiPhotoPlot::unload();
    tool().cmdCancel_Click();
    DocManagement::CloseAllDocs();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PhotoPlotTest, MenuCommandAsksFirst) {
    Dispatch::RegisterBuiltCommands();
    ScriptedUi ui;
    ui.answers = {Ui::No, Ui::Yes, Ui::Yes};
    ASSERT_TRUE(Dispatch::Run("mnuMultiPhot"));
    EXPECT_FALSE(mdiMultipleImagePhotometry::loaded());
    Dispatch::Run("mnuMultiPhot");
    ASSERT_TRUE(mdiMultipleImagePhotometry::loaded());
    mdiMultipleImagePhotometry* first = mdiMultipleImagePhotometry::ifLoaded();
    EXPECT_TRUE(first->isVisible());
    Dispatch::Run("mnuMultiPhot");
    EXPECT_EQ(mdiMultipleImagePhotometry::ifLoaded(), first);
    const QStringList asked = messageTexts(ui);
    ASSERT_EQ(asked.size(), 3);
    for (const QString& t : asked)
        EXPECT_EQ(t, "Although it still works as well as it always has, the Multi-Image Photometry Tool is obsolete. "
                     "Do you wish to use it anyway?");
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
}

}  // namespace
