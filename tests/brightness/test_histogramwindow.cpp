// The histogram window: binning, the under/over counts, the plot's scale and
// bars, the readout under the pointer and the data log table.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <limits>

#include "../document/inspectionfixture.h"
#include "brightness/mdihistogram.h"
#include "base/plotbox.h"
#include "userclick.h"

namespace {

// The pointer moving over a widget to a point of it.
void moveTo(QWidget* w, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

class HistogramTest : public InspectionTest {
protected:
    void TearDown() override {
        mdiHistogram::unload();
        InspectionTest::TearDown();
    }
    template <typename F>
    mdiDoc& image(int16_t w, int16_t h, F f) {
        mdiDoc& d = doc(create(itImageFrame, w, h));
        d.CopyToFPDImage(planeOf(w, h, f));
        d.DisplayImage(true, false, false, 0, 0);
        return d;
    }
    static mdiHistogram& custom(const QString& lo, const QString& hi) {
        mdiHistogram& h = mdiHistogram::showForm();
        h.txtUserMin_Click();
        h.txtUserMin->setText(lo);
        h.txtUserMax->setText(hi);
        h.txtUser_Enter();
        return h;
    }
};

TEST_F(HistogramTest, NoImageGivesTheAdvisoryAndComputesNothing) {
    mdiHistogram& h = mdiHistogram::showForm();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane advisory.|No images loaded."});
    EXPECT_TRUE(ToolManagement::HistogramLoaded);
    EXPECT_FALSE(h.Computed);
    h.cmdSaveInDataLog_Click();
    EXPECT_EQ(logText(), "");
    h.cmdClose_Click();
    EXPECT_FALSE(ToolManagement::HistogramLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(HistogramTest, PresetBinsEndsInclusiveAndCountsOverMax) {
    // Columns 0..511: the preset 0..255 has Inc 0.255, a pixel at 255 lands
    // exactly on bin 1000 and the 256 columns above are over.
    image(512, 512, [](int x, int) { return float(x); });
    mdiHistogram& h = mdiHistogram::showForm();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttHistogram);
    h.opbSelectMinMax(3)->click();
    EXPECT_FLOAT_EQ(h.Inc, 0.255f);
    EXPECT_EQ(h.lblPixelCount->text(), "262144");
    EXPECT_EQ(h.lblUnderMin->text(), "0");
    EXPECT_EQ(h.lblOverMax->text(), "131072");
    EXPECT_EQ(h.Counts[0], 512);
    EXPECT_EQ(h.Counts[1000], 512);
    EXPECT_EQ(h.PixelTotal, 262144);
    EXPECT_FLOAT_EQ(h.Cumulative[1000], 0.5f);
    EXPECT_TRUE(h.windowTitle().startsWith("  Histogram of:  "));
}

TEST_F(HistogramTest, NanPixelsAreCountedNowhereButThePixelTotalIsTheImage) {
    image(4, 3, [](int x, int y) { return x == 1 && y == 1 ? std::numeric_limits<float>::quiet_NaN() : float(x); });
    mdiHistogram& h = custom("0", "2");
    EXPECT_EQ(h.lblPixelCount->text(), "12");
    EXPECT_EQ(h.lblOverMax->text(), "3");
    EXPECT_EQ(h.Counts[0] + h.Counts[500] + h.Counts[1000], 8);
    EXPECT_EQ(h.Counts[500], 2);
    EXPECT_EQ(h.PixelTotal, 11);
}

TEST_F(HistogramTest, ZeroWidthRangesAreWidenedByHalfAUnit) {
    image(25, 20, [](int, int) { return 7.0f; });
    mdiHistogram& h = custom("100", "100");
    EXPECT_FLOAT_EQ(h.Min, 99.5f);
    EXPECT_FLOAT_EQ(h.Max, 100.5f);
    EXPECT_FLOAT_EQ(h.Inc, 0.001f);
    EXPECT_EQ(h.txtUserMin->text(), "100");
    EXPECT_TRUE(h.opbSelectMinMax(5)->isChecked());
    // Every pixel under Min: no percentile has a denominator.
    EXPECT_EQ(h.PixelTotal, 0);
    h.picHistogram_MouseMove(0, 0);
    EXPECT_EQ(h.lblCumulative->text(), "0.0000");

    // A flat image's "Min and Max" preset: 500 pixels in the middle bin.
    h.opbSelectMinMax(1)->click();
    EXPECT_FLOAT_EQ(h.Min, 6.5f);
    EXPECT_FLOAT_EQ(h.Max, 7.5f);
    EXPECT_EQ(h.Counts[500], 500);
}

TEST_F(HistogramTest, PlotScaleGridAndBars) {
    // 500 pixels in one bin: height 2.7, Y = 3, grid for the decades 0..2.
    image(25, 21, [](int x, int y) { return y == 20 ? (x == 0 ? 20.0f : 30.0f) : 10.0f; });
    mdiHistogram& h = custom("0", "100");
    EXPECT_EQ(h.Counts[100], 500);
    EXPECT_EQ(h.Counts[200], 1);
    EXPECT_EQ(h.YTop, 3);
    const auto& m = h.picHistogram->marks();
    ASSERT_EQ(m.size(), 27u + 3u);
    EXPECT_DOUBLE_EQ(m[0].Y1, 0.301);
    EXPECT_EQ(m[8].Color, PlotBox::RGB(64, 192, 64));
    EXPECT_DOUBLE_EQ(m[26].Y1, 2.0);
    // Bars from -0.3 up to log10 of the count; one pixel makes a bar to 0.
    EXPECT_EQ(m[27].Width, 2);
    EXPECT_EQ(m[27].X1, 100);
    EXPECT_NEAR(m[27].Y2, std::log10(500.0), 1e-6);
    EXPECT_DOUBLE_EQ(m[28].Y1, -0.3);
    EXPECT_DOUBLE_EQ(m[28].Y2, 0.0);
    EXPECT_EQ(m[29].Color, PlotBox::RGB(255, 255, 0));
}

TEST_F(HistogramTest, ReadoutUnderThePointerClampsAndBorrowsNeighbourCounts) {
    image(10, 10, [](int x, int y) { return float(x + 10 * y); });  // 0..99
    mdiHistogram& h = custom("0", "100");  // Inc 0.1: value v in bin 10 v
    struct Case { double x; QString pv, count, percent; };
    for (const Case& c : {Case{-40, "0.0", "1", "1.0000"}, Case{2000, "100.0", "0", "100.0000"},
                          Case{11, "1.1", "1", "2.0000"}, Case{990, "99.0", "1", "100.0000"}}) {
        h.picHistogram_MouseMove(c.x, 0);
        EXPECT_EQ(h.lblPVBin->text(), c.pv) << c.x;
        EXPECT_EQ(h.lblPVNum->text(), c.count) << c.x;
        EXPECT_EQ(h.lblCumulative->text(), c.percent) << c.x;
    }
}

// 16,800,000 pixels, all but two in one bin: more than a Single counts one by
// one, so the counts, the totals, the percentiles, the readout and the data
// log are whole numbers kept exactly.
TEST_F(HistogramTest, CountsPastTwoToTheTwentyFourStayExact) {
    image(4200, 4000, [](int x, int y) { return x == 0 && y == 0 ? 0.0f : x == 1 && y == 0 ? 2000.0f : 1000.0f; });
    mdiHistogram& h = mdiHistogram::showForm();
    ASSERT_TRUE(userclick::On(h.opbSelectMinMax(1)));
    ASSERT_TRUE(h.opbSelectMinMax(1)->isChecked());
    ASSERT_EQ(h.Inc, 2.0f);
    EXPECT_EQ(h.Counts[0], 1);
    EXPECT_EQ(h.Counts[500], 16799998);
    EXPECT_EQ(h.Counts[1000], 1);
    EXPECT_EQ(h.PixelTotal, 16800000);
    EXPECT_EQ(h.lblPixelCount->text(), "16800000");
    EXPECT_EQ(h.Cumulative[0], float(1.0 / 16800000));
    EXPECT_EQ(h.Cumulative[500], float(16799999.0 / 16800000));
    EXPECT_EQ(h.Cumulative[1000], 1.0f);
    EXPECT_NEAR(h.Heights[500], std::log10(16799998.0), 1e-6);

    const QPointF at = h.picHistogram->toPixel(500, 0);
    moveTo(h.picHistogram, at);
    EXPECT_EQ(h.lblPVBin->text(), "1000.0");
    EXPECT_EQ(h.lblPVNum->text(), "16799998");

    h.cmdSaveInDataLog->click();
    const QStringList lines = logText().split("\r\n");
    const int first = lines.indexOf("Number of pixels = 16800000");
    ASSERT_GE(first, 0);
    ASSERT_GE(lines.size(), first + 5 + 1001);
    EXPECT_EQ(lines[first + 5], "       0.000           1      0.0000");
    EXPECT_EQ(lines[first + 5 + 500], "    1000.000    16799998    100.0000");
    EXPECT_EQ(lines[first + 5 + 1000], "    2000.000           1    100.0000");
}

TEST_F(HistogramTest, DataLogTableHas1001LinesFromMinInStepsOfInc) {
    mdiDoc& d = image(512, 4, [](int x, int) { return float(x); });
    d.OriginalFileName = "m31.fts";
    mdiHistogram& h = custom("100", "1100");
    h.cmdSaveInDataLog_Click();
    const QStringList lines = logText().split("\r\n");
    ASSERT_GE(lines.size(), 1008);
    const int first = lines.indexOf("Histogram Tool: m31.fts");
    ASSERT_GE(first, 0);
    // Pixels at or above Min: columns 100..511 of four rows.
    EXPECT_EQ(lines[first + 1], "Number of pixels = 1648");
    EXPECT_EQ(lines[first + 2], "Minimum pixel value = 100.0");
    EXPECT_EQ(lines[first + 4], "Width of histogram bin = 1.0");
    EXPECT_EQ(lines[first + 5], "    PV            Count  Percentile");
    EXPECT_EQ(lines[first + 6], "     100.000           4      0.2427");
    EXPECT_EQ(lines[first + 6 + 1000], "    1100.000           0    100.0000");
    EXPECT_EQ(lines[first + 6 + 1001], "");
}

}  // namespace
