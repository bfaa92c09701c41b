// The Pixel Tool: regions, membership and statistics of its samples, the
// location labels, the radius boxes and the stored parameters, the histogram
// with its readout and the data-log report. Planes hold x + 100 y unless said.
#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <cmath>

#include "fileio/documenttypes.h"
#include <QMouseEvent>
#include "pixeltools/mdipixeltool.h"
#include "pixeltools/pixelsample.h"
#include "repairfixture.h"
#include "settings/settingsstore.h"
#include "settings/toolparameters.h"
#include "shell/dispatch.h"
#include "settings/frmmlog.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "settings/placement.h"

using namespace PixelTools;
using ToolManagement::ttPixelTool;

namespace {

// Each value records its pixel: v % 100 is x and v / 100 is y for any x below 100, which is what
// the annulus test decodes.
VBArray<float> xy100(int w, int h) { return planeOf(w, h, [](int x, int y) { return x + 100 * y; }); }

struct RegionCase {
    const char* name;
    int16_t shape;
    float XD, YD, XU, YU, outer, inner;
    int64_t count;
    const char* xy;
    const char* size;
};

// The click circle's radius sqrt 8 covers the 5 x 5 block, since its corners lie exactly at sqrt
// 8. The hollow square's outer side is 2r + 1, 31 for 15, and its hole is 2r - 1, so 17 for 9
// gives 961 - 289 = 672, 1 for 1 gives 960, and 0 removes nothing. The entire image ignores the
// drag.
const RegionCase kRegions[] = {
    {"circle click", shCircleFromCenter, 20, 20, 20, 20, 0, 0, 25, " 20,  20", "2.82843 radius"},
    {"centred rectangle click", shRectangleFromCenter, 20, 20, 20, 20, 0, 0, 25, " 20,  20", " 5 x  5"},
    {"corner rectangle click", shRectangleFromCorner, 20, 20, 20, 20, 0, 0, 9, " 21,  21", " 3 x  3"},
    {"annulus 9..15", shAnnulus, 32, 32, 32, 32, 15, 9, 460, " 32,  32", "15.0 radius"},
    {"hollow square 15/9", shHollowSquare, 32, 32, 32, 32, 15, 9, 31 * 31 - 17 * 17, " 32,  32", " 31 x  31"},
    {"hollow square 15/1", shHollowSquare, 32, 32, 32, 32, 15, 1, 960, " 32,  32", " 31 x  31"},
    {"hollow square 15/0", shHollowSquare, 32, 32, 32, 32, 15, 0, 961, " 32,  32", " 31 x  31"},
    // Radius 5 at (2, 2): the disc's pixels with dx, dy >= -2 (counted by hand).
    {"clipped circle", shCircleFromCenter, 2, 2, 5, 6, 0, 0, 50, " 2,  2", "5.0 radius"},
    {"entire image", shEntireImage, 5, 5, 9, 9, 0, 0, 4096, " 0,  0", " 64 x  64"},
};

// Each case computes the region on a 64 x 64 image (last index 63 both ways), gathers the sample,
// and checks the count, the sample's size and the three location texts.
TEST(PixelSample, RegionsOfEveryShape) {
    const VBArray<float> plane = xy100(64, 64);
    for (const RegionCase& c : kRegions) {
        SCOPED_TRACE(c.name);
        SampleRegion r;
        ComputeRegion(c.shape, c.XD, c.YD, c.XU, c.YU, c.outer, c.inner, 63, 63, r);
        VBArray<float> sample;
        const int64_t n = GatherSample(plane, c.shape, r, sample);
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(int64_t(sample.size()), c.count);
        const LocationTexts t = DescribeLocation(c.shape, r, n);
        EXPECT_EQ(t.XY, c.xy);
        EXPECT_EQ(t.Size, c.size);
        // NumPix is expected to be the count formatted by NumberFormat::Str.
        EXPECT_EQ(t.NumPix, NumberFormat::Str(c.count));
    }
}

// Every sampled pixel lies between distances 9 and 15 of (32, 32), and some pixel lies exactly on
// each edge, for instance (41, 32) and (47, 32), so both bounds are inclusive.
TEST(PixelSample, AnnulusKeepsBothEdgesAndNothingOutside) {
    const VBArray<float> plane = xy100(64, 64);
    SampleRegion r;
    ComputeRegion(shAnnulus, 32, 32, 32, 32, 15, 9, 63, 63, r);
    VBArray<float> sample;
    ASSERT_EQ(GatherSample(plane, shAnnulus, r, sample), 460);
    bool atInner = false, atOuter = false;
    for (float v : sample.vec()) {
        const int x = int(v) % 100, y = int(v) / 100;
        const double d = std::hypot(x - 32, y - 32);
        EXPECT_TRUE(d >= 9 && d <= 15) << x << "," << y;
        // Exact equality can hold because hypot of integer offsets such as (9, 0) or (12, 9) is
        // exact.
        atInner |= d == 9;
        atOuter |= d == 15;
    }
    EXPECT_TRUE(atInner);
    EXPECT_TRUE(atOuter);

    // The corner rectangle starts at the press pixel; the hollow square's
    // inner square of radius 0 is a point and excludes nothing.
    ComputeRegion(shRectangleFromCorner, 20, 20, 20, 20, 0, 0, 63, 63, r);
    // A click at 20 gives a 3 x 3 box that starts at the press pixel, 20..22.
    EXPECT_EQ(std::vector<int32_t>({r.X1, r.Y1, r.X2, r.Y2}), std::vector<int32_t>({20, 20, 22, 22}));
    // A drag right to left and upwards gives the same box.
    ComputeRegion(shRectangleFromCorner, 22.4f, 22.4f, 19.6f, 19.6f, 0, 0, 63, 63, r);
    EXPECT_EQ(std::vector<int32_t>({r.X1, r.Y1, r.X2, r.Y2}), std::vector<int32_t>({20, 20, 22, 22}));
}

// One value makes every level equal to it with zero variance and deviation. An empty sample
// returns Max 0 instead of failing.
TEST(PixelSample, StatisticsOfOneValueAndOfNone) {
    VBArray<float> one(0, 0);
    one(0) = 510;
    const SampleStats s = ComputeStatistics(one, 1);
    EXPECT_EQ(std::vector<float>({s.Min, s.Mean, s.Max, s.Median, s.MMHalf, s.Variance, s.StdDev}),
              std::vector<float>({510, 510, 510, 510, 510, 0, 0}));
    VBArray<float> none;
    EXPECT_EQ(ComputeStatistics(none, 0).Max, 0.0f);
}

// ---- Histogram ----

struct BinCase {
    const char* name;
    std::vector<float> values;
    float black, white, increment;
    int32_t bins;
    int64_t under, over;
    std::vector<std::pair<int32_t, float>> heights;  // bins that must hold these heights
};

// Heights are log10 of counts, so 1 gives 0 and 100 gives 2, and an empty bin holds -0.3. The
// offset (v - black) / increment is rounded half to even: 999.5 gives -0.5, which goes to bin 0,
// while 999.4 is under. 200.5 goes to bin 200, the last bin. 201.5 rounds to 202, past bin 201,
// and counts as over. A span of 0.4 gives 0 bins and one height.
TEST(PixelSample, BinsAndTheirEdges) {
    const BinCase cases[] = {
        {"half below black counts in bin 0", {999.5f, 999.4f}, 1000, 1200, 1, 200, 1, 0, {{0, 0.0f}, {1, -0.3f}}},
        {"half above white, even bin count", {1200.5f}, 1000, 1200, 1, 200, 0, 0, {{200, 0.0f}}},
        {"half above white, odd bin count", {1201.5f}, 1000, 1201, 1, 201, 0, 1, {{201, -0.3f}}},
        {"a hundred values in one bin", std::vector<float>(100, 1100.2f), 1000, 1200, 1, 200, 0, 0, {{100, 2.0f}}},
        {"less than half an increment wide", {5.1f}, 5, 5.4f, 1, 0, 0, 0, {{0, 0.0f}}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleHistogram h;
        ASSERT_TRUE(BinSample(c.values.data(), int64_t(c.values.size()), c.black, c.white, c.increment, h));
        EXPECT_EQ(h.Bins, c.bins);
        EXPECT_EQ(h.Height.size(), size_t(c.bins) + 1);
        EXPECT_EQ(h.Under, c.under);
        EXPECT_EQ(h.Over, c.over);
        for (auto [bin, height] : c.heights) EXPECT_EQ(h.Height[size_t(bin)], height) << bin;
    }
    // Ranges that cannot be drawn leave the histogram as it was.
    const float v = 1;
    SampleHistogram h;
    h.Bins = 7;
    // These ranges are refused: white equal to or below black, an increment of zero, below zero or
    // NaN, 1e8 bins, and a span too wide for a float. Each refusal leaves Bins at 7 and Height
    // empty.
    for (auto [black, white, increment] : std::vector<std::tuple<float, float, float>>{
             {10, 10, 1}, {10, 5, 1}, {0, 10, 0}, {0, 10, -1}, {0, 10, NAN}, {0, 1e8f, 1}, {-3e38f, 3e38f, 1}})
        EXPECT_FALSE(BinSample(&v, 1, black, white, increment, h)) << black << " " << white << " " << increment;
    EXPECT_EQ(h.Bins, 7);
    EXPECT_TRUE(h.Height.empty());
    // Ten million bins is the most drawn.
    EXPECT_TRUE(BinSample(&v, 1, 0, 1e7f, 1, h));
    EXPECT_EQ(h.Bins, 10000000);
}

TEST(PixelSample, GridStepsAndTopDecade) {
    const std::pair<int32_t, float> steps[] = {{0, 2},   {1, 0.2f},   {4, 0.2f},    {5, 2},         {49, 2},
                                               {50, 20}, {499, 20},   {500, 200},   {5000, 2000},   {50000, 20000},
                                               {499999, 20000}, {500000, 2}};
    // The step rises tenfold as the bin count passes 5, 50, 500 and so on: 1..4 give 0.2 and 5..49
    // give 2. Both 0 and 500000 bins give 2.
    for (auto [bins, step] : steps) EXPECT_EQ(GridStep(bins, 2), step) << bins;

    std::vector<float> values(999, 3.0f);
    values.push_back(7);
    SampleHistogram h;
    ASSERT_TRUE(BinSample(values.data(), int64_t(values.size()), 0, 10, 1, h));
    // 999 values in bin 3 give a height of log10(999) = 2.9996.
    EXPECT_FLOAT_EQ(h.Height[3], std::log10(999.0f));
    EXPECT_EQ(h.Top, 3);  // 2.9996 + 1 rounded down
    // With a count of 0 no value is binned, so every bin holds the empty height.
    ASSERT_TRUE(BinSample(values.data(), 0, 0, 10, 1, h));
    EXPECT_EQ(h.Top, 0);  // every bin empty
}

// A readout takes the nearest bin, held to 0..Bins, and returns its count: 1100.4 gives bin 100
// with 100, 1049.6 gives 50 with 1, 1051 gives the empty 51, -5000 gives 0 and 1e9 gives 200.
TEST(PixelSample, ReadoutHeldToTheBins) {
    std::vector<float> values(100, 1100);
    values.push_back(1050);
    SampleHistogram h;
    ASSERT_TRUE(BinSample(values.data(), int64_t(values.size()), 1000, 1200, 1, h));
    const struct {
        float X;
        int32_t bin, count;
    } reads[] = {{1100.4f, 100, 100}, {1049.6f, 50, 1}, {1051, 51, 0}, {-5000, 0, 0}, {1e9f, 200, 0}};
    for (const auto& r : reads) {
        int32_t bin = -1, count = -1;
        ASSERT_TRUE(ReadoutBin(h, r.X, 1000, 1, bin, count));
        EXPECT_EQ(bin, r.bin) << r.X;
        EXPECT_EQ(count, r.count) << r.X;
    }
    int32_t bin = -1, count = -1;
    // A zero or negative increment, or a histogram never binned, returns false and leaves bin at
    // -1.
    EXPECT_FALSE(ReadoutBin(h, 1100, 1000, 0, bin, count));
    EXPECT_FALSE(ReadoutBin(h, 1100, 1000, -2, bin, count));
    EXPECT_FALSE(ReadoutBin(SampleHistogram{}, 1100, 1000, 1, bin, count));
    EXPECT_EQ(bin, -1);
}

// Each level fills a 10-character column. 12345678 is too long for fixed form and is written as
// 1.2346E+07, which fills the column with no space, while a zero deviation shows as 0.0. With no
// pixels the header and value rows are left out.
TEST(PixelSample, ReportWritesLongValuesWhole) {
    SampleRegion r;
    r.X1 = r.X2 = 10;
    r.Y1 = r.Y2 = 5;
    SampleStats s;
    s.Min = s.Mean = s.Max = s.Median = s.MMHalf = 12345678;
    EXPECT_EQ(SampleReport("big.fts", shRectangleFromCorner, r, 1, s),
              "Pixel Statistics Tool: big.fts\r\n"
              "Region = Rectangle (10,5)-(10,5)\r\n"
              "Number of pixels =  1\r\n"
              "Min       Mean      Max       Median    MMHalf    StdDev    \r\n"
              "1.2346E+071.2346E+071.2346E+071.2346E+071.2346E+070.0       \r\n"
              "\r\n");
    r.X2 = 63;
    r.Y1 = 0;
    r.Y2 = 47;
    EXPECT_EQ(SampleReport("e.fts", shEntireImage, r, 0, s),
              "Pixel Statistics Tool: e.fts\r\nRegion = Entire Image (10,0)-(63,47)\r\nNumber of pixels =  0\r\n\r\n");
}

// ---- The window ----

class PixelTool : public RepairTest {
protected:
    // Deleting the three stored keys and clearing the parameters makes each test open with the
    // defaults: the circle, and radii 9 and 15 as checked below.
    void SetUp() override {
        RepairTest::SetUp();
        for (const char* key : {"ShapeChoice", "InsideRadius", "OutsideRadius"})
            Settings::DeleteSetting("PixelTool", key);
        ToolManagement::Parameters.PixelTool = {};
    }
    void TearDown() override {
        mdiPixelTool::unload();
        RepairTest::TearDown();
    }
    mdiPixelTool& open() {
        // The window is opened through the registered menu command, the same path as the menu.
        Dispatch::RegisterBuiltCommands();
        Dispatch::Run("mnuPixelTool");
        return mdiPixelTool::get();
    }
    // A left-button drag on the current image, routed to the tool.
    void drag(float x1, float y1, float x2, float y2) {
        press(x1, y1, x2, y2);
        release();
    }
    // Until the log window has been opened the log reads as empty.
    static QString logText() { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }
    // The last report in the log, from its first line.
    static QString lastReport() {
        const QString t = logText();
        return t.mid(t.lastIndexOf("Pixel Statistics Tool: "));
    }
    // The six labels are taken in the report's order: min, mean, max, median, middle-half mean and
    // deviation.
    static QStringList statistics(const mdiPixelTool& w) {
        return {w.lblMinPV->text(), w.lblMeanPV->text(), w.lblMaxPV->text(),
                w.lblMedianPV->text(), w.lblMMHPV->text(), w.lblStdDev->text()};
    }
};

TEST_F(PixelTool, MeasuresTheDraggedRegionAndMarksIt) {
    source(xy100(64, 64));
    mdiPixelTool& w = open();
    EXPECT_EQ(ToolManagement::ActiveTool, ttPixelTool);
    EXPECT_TRUE(ToolManagement::PixelToolLoaded);
    // The window opens at least 2880 twips wide, with the histogram button disabled until there is
    // a sample.
    EXPECT_GE(w.width(), KOR::TwipsToPixels(2880));
    EXPECT_FALSE(w.cmdShowHistogram->isEnabled());
    EXPECT_EQ(current().CurrentGlyph, cgCircle);

    // A click with the default circle measures the 5 x 5 block about (20, 20) and marks a circle
    // of radius sqrt 8.
    drag(20, 20, 20, 20);
    EXPECT_EQ(w.lblXYoutput->text(), " 20,  20");
    EXPECT_EQ(w.lblNumPixOutput->text(), " 25");
    // The 5 x 5 block around (20, 20): mean of the middle half and spread by hand
    // (sum of squares 50 + 100^2 * 50 over 24).
    EXPECT_EQ(statistics(w), QStringList({"1818.0", "2020.0", "2222.0", "2020.0", "2020.0", "144.3448"}));
    EXPECT_TRUE(w.cmdShowHistogram->isEnabled());
    EXPECT_TRUE(w.cmdSaveInDataLog->isEnabled());
    auto marks = marksOf(ttPixelTool);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Kind, gkCircle);
    EXPECT_EQ(marks[0].Color, 65280);
    EXPECT_FLOAT_EQ(marks[0].Radius, std::sqrt(8.0f));

    // A middle-button release measures the last left-button drag again; the
    // marks of the release before go.
    release(4);
    EXPECT_EQ(marksOf(ttPixelTool).size(), 1u);
    EXPECT_EQ(w.lblNumPixOutput->text(), " 25");

    // Option 3, the hollow square, switches the glyph to the centred rectangle and clears the
    // earlier mark.
    w.opbShapeChoice(3)->click();
    EXPECT_EQ(current().CurrentGlyph, cgCenteredRectangle);
    EXPECT_TRUE(marksOf(ttPixelTool).empty());
    drag(32, 32, 32, 32);
    EXPECT_EQ(w.lblSizeOutput->text(), " 31 x  31");
    // 961 - 289 = 672, as in the region table.
    EXPECT_EQ(w.lblNumPixOutput->text(), " 672");
    marks = marksOf(ttPixelTool);
    ASSERT_EQ(marks.size(), 2u);
    // The inner mark lies on pixel edges: 32 plus or minus 8.5 gives 23.5..40.5, the 17 x 17 hole.
    EXPECT_EQ(std::vector<float>({marks[1].X1, marks[1].Y1, marks[1].X2, marks[1].Y2}),
              std::vector<float>({23.5f, 23.5f, 40.5f, 40.5f}));
    // With inner radius 0 nothing is excluded, so all 961 pixels count and only the outer mark is
    // drawn.
    w.txtRad(0)->setText("0");
    drag(32, 32, 32, 32);
    EXPECT_EQ(w.lblNumPixOutput->text(), " 961");
    EXPECT_EQ(marksOf(ttPixelTool).size(), 1u);  // no inner mark

    w.opbShapeChoice(4)->click();
    EXPECT_EQ(current().CurrentGlyph, cgRectangle);
    // Option 4 measures a 3 x 3 block from the press pixel. Its frame lies on the outer edges
    // 19.5..22.5, in a different colour value from the circle's.
    drag(20, 20, 20, 20);
    EXPECT_EQ(w.lblSizeOutput->text(), " 3 x  3");
    marks = marksOf(ttPixelTool);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(std::vector<float>({marks[0].X1, marks[0].Y1, marks[0].X2, marks[0].Y2, float(marks[0].Color)}),
              std::vector<float>({19.5f, 19.5f, 22.5f, 22.5f, 65535.0f}));

    // The entire image is measured as soon as it is chosen.
    w.opbShapeChoice(5)->click();
    EXPECT_EQ(w.lblNumPixOutput->text(), " 4096");
    EXPECT_EQ(w.lblSizeOutput->text(), " 64 x  64");
    // 6363 is pixel (63, 63), the largest x + 100 y.
    EXPECT_EQ(w.lblMaxPV->text(), "6363.0");
    marks = marksOf(ttPixelTool);
    ASSERT_EQ(marks.size(), 1u);
    // The whole image is framed on its outer edges, -0.5..63.5.
    EXPECT_EQ(std::vector<float>({marks[0].X1, marks[0].Y1, marks[0].X2, marks[0].Y2}),
              std::vector<float>({-0.5f, -0.5f, 63.5f, 63.5f}));
    EXPECT_TRUE(ui.messages().empty());
}

// A click made with the mouse on a 5 x 5 block holding blank pixels: the
// levels are those of its finite pixels (x + 100 y about 2020); the block
// without a blank reads as it always has.
TEST_F(PixelTool, BlankPixelsTakeNoPlaceInTheLevels) {
    // Expected texts pass through float and SingleToText, the same formatting the labels use, so
    // the strings match exactly.
    auto text = [](double v) { return StringOps::SingleToText(float(v)); };
    const struct {
        const char* name;
        std::vector<std::pair<QPoint, float>> blanks;
        QStringList levels;  // min, mean, max, median, middle-half mean, deviation
    } cases[] = {
        {"no blank", {}, {"1818.0", "2020.0", "2222.0", "2020.0", "2020.0", "144.3448"}},
        // 24 left: the upper middle is 2021; the middle half indices 5..17;
        // the squares 500050 over 23.
        {"NaN at the middle", {{{20, 20}, NAN}},
         {"1818.0", "2020.0", "2222.0", "2021.0", text(26158.0 / 13), text(std::sqrt(float(500050.0 / 23)))}},
        // 23 left: the middle is 2020; the middle half indices 5..16; the
        // squares 500050 - 2 x 202^2 over 22.
        {"infinity and NaN at corners", {{{18, 18}, INFINITY}, {{22, 22}, NAN}},
         {"1819.0", "2020.0", "2221.0", "2020.0", text(24139.0 / 12), text(std::sqrt(float(418442.0 / 22)))}},
    };
    // A shown MDI area hosts the image windows so that dragOnPicture can drive the mouse over a
    // real picture. The host is removed after the loop.
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    DocManagement::SetWindowHost(&area);
    for (const auto& c : cases) {
        VBArray<float> p = xy100(64, 64);
        for (const auto& [at, v] : c.blanks) p(at.x(), at.y()) = v;
        source(p);
        current().DisplayImage(true, true, false, 0, 0);
        mdiPixelTool& w = open();
        dragOnPicture(current(), {20, 20}, {20, 20});
        // NumPix stays 25 with blanks present: it counts the box, while the levels use only the
        // finite pixels.
        EXPECT_EQ(w.lblNumPixOutput->text(), " 25") << c.name;
        EXPECT_EQ(statistics(w), c.levels) << c.name;
        // Unloading and closing each time lets the next case bind to its own image.
        mdiPixelTool::unload();
        DocManagement::CloseAllDocs();
    }
    DocManagement::SetWindowHost(nullptr);
}

// A drag with the mouse from one pixel to the pixel nine columns and rows on,
// "Rectangle from Corner", at full size and zoomed in: the 10 x 10 pixels
// between them, framed on their outer edges.
TEST_F(PixelTool, ATenByTenDragTakesTenByTenPixels) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    DocManagement::SetWindowHost(&area);
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        // The zoom is set before the image is shown, so the picture is drawn at that size.
        panel.CurrentZoom = zoom;
        source(xy100(64, 64));
        current().DisplayImage(true, true, false, 0, 0);
        mdiPixelTool& w = open();
        w.opbShapeChoice(4)->click();
        // The drag covers 21..30 by 20..29 inclusive. Its minimum is 21 + 2000 = 2021 and its
        // maximum 30 + 2900 = 2930, and the frame lies half a pixel outside.
        dragOnPicture(current(), {21, 20}, {30, 29});
        EXPECT_EQ(w.lblSizeOutput->text(), " 10 x  10");
        EXPECT_EQ(w.lblNumPixOutput->text(), " 100");
        EXPECT_EQ(w.lblMinPV->text(), "2021.0");
        EXPECT_EQ(w.lblMaxPV->text(), "2930.0");
        const auto marks = marksOf(ttPixelTool);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(std::vector<float>({marks[0].X1, marks[0].Y1, marks[0].X2, marks[0].Y2}),
                  std::vector<float>({20.5f, 19.5f, 30.5f, 29.5f}));
        mdiPixelTool::unload();
        DocManagement::CloseAllDocs();
    }
    DocManagement::SetWindowHost(nullptr);
}

// A drag of 0.2 pixel stays inside pixel (10, 5): one pixel of value 510, with zero spread.
TEST_F(PixelTool, OnePixelAndAnEmptyRegion) {
    source(xy100(100, 100));
    mdiPixelTool& w = open();
    // Outer is raised to 50 before inner is set to 40, since inner is held below outer.
    w.txtRad(1)->setText("50");
    w.txtRad(0)->setText("40");
    w.opbShapeChoice(4)->click();
    drag(10.2f, 5.2f, 10.4f, 5.4f);
    EXPECT_EQ(w.lblNumPixOutput->text(), " 1");
    EXPECT_EQ(statistics(w), QStringList({"510.0", "510.0", "510.0", "510.0", "510.0", "0.0"}));

    // Bound to the 100 x 100 image, released on a 10 x 10 one.
    source(xy100(10, 10));
    current().OriginalFileName = "small.fts";
    // An annulus of 40..50 about (5, 5) reaches no pixel of a 10 x 10 image, whose farthest pixel
    // is about 7 away. The sample is empty, the levels are blank and the drag must not throw.
    w.opbShapeChoice(2)->click();
    EXPECT_NO_THROW(drag(5, 5, 5, 5));
    EXPECT_EQ(w.lblNumPixOutput->text(), " 0");
    EXPECT_EQ(statistics(w), QStringList({"", "", "", "", "", ""}));
    // Saving an empty sample still writes the region lines and the count 0, with no level rows.
    w.cmdSaveInDataLog->click();
    EXPECT_EQ(lastReport(),
              "Pixel Statistics Tool: small.fts\r\nRegion = Annulus\r\nCenter = (5,5)\r\nInner radius = 40.0\r\n"
              "Outer radius = 50.0\r\nNumber of pixels =  0\r\n\r\n");
    EXPECT_TRUE(ui.messages().empty());
}

// Outer is held to at most 100, and the value reaches PixelRadius and TwipRadius. Inner is held to
// Outer - 1, so 20 becomes 14 or 14.5. Outer is raised to Inner + 1, so 3 becomes 15.5. The stored
// radii are whole numbers with halves to even: 14.5 is stored as 14 and 15.5 as 16.
TEST_F(PixelTool, RadiusBoxesAndStoredParameters) {
    source(xy100(300, 300));
    mdiPixelTool& w = open();
    EXPECT_EQ(w.txtRad(0)->text(), "9");
    EXPECT_EQ(w.txtRad(1)->text(), "15");
    w.txtRad(1)->setText("150");
    EXPECT_EQ(w.txtRad(1)->text(), "100");
    EXPECT_EQ(current().PixelRadius, 100.0f);
    EXPECT_EQ(current().TwipRadius, current().PixelsToTwips(100));
    w.txtRad(1)->setText("15");
    w.txtRad(0)->setText("20");
    EXPECT_EQ(w.txtRad(0)->text(), "14");
    w.txtRad(1)->setText("15.5");
    w.txtRad(0)->setText("20");
    EXPECT_EQ(w.txtRad(0)->text(), "14.5");
    // An Outer below Inner + 1 is raised to it.
    w.txtRad(1)->setText("3");
    EXPECT_EQ(w.txtRad(1)->text(), "15.5");
    w.opbShapeChoice(3)->click();
    mdiPixelTool::unload();
    EXPECT_EQ(Settings::GetSetting("PixelTool", "ShapeChoice", ""), "3");
    EXPECT_EQ(Settings::GetSetting("PixelTool", "InsideRadius", ""), "14");
    EXPECT_EQ(Settings::GetSetting("PixelTool", "OutsideRadius", ""), "16");
    // Unloading clears the glyph mode and the active tool.
    EXPECT_EQ(current().CurrentGlyph, 0);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);

    // Reopened on a 120 x 80 image: the stored shape and radii; Outer held to 40.
    source(xy100(120, 80));
    Settings::SaveSetting("PixelTool", "InsideRadius", "1");  // out of range: the default 9
    mdiPixelTool& v = open();
    // The stored shape 3 and outer 16 come back.
    EXPECT_TRUE(v.opbShapeChoice(3)->isChecked());
    EXPECT_EQ(current().CurrentGlyph, cgCenteredRectangle);
    EXPECT_EQ(v.txtRad(0)->text(), "9");
    EXPECT_EQ(v.txtRad(1)->text(), "16");
    // Outer is held to half the image's smaller side, 80 / 2 = 40, just as 10 x 10 allows 5 and 20
    // x 20 allows 10.
    v.txtRad(1)->setText("100");
    EXPECT_EQ(v.txtRad(1)->text(), "40");
    v.opbShapeChoice(5)->click();
    mdiPixelTool::unload();
    EXPECT_EQ(Settings::GetSetting("PixelTool", "ShapeChoice", ""), "5");
    // A stored entire image opens on the circle, without measuring.
    mdiPixelTool& u = open();
    EXPECT_TRUE(u.opbShapeChoice(0)->isChecked());
    EXPECT_EQ(u.lblNumPixOutput->text(), "");
}

TEST_F(PixelTool, OuterLimitOnAnImageNarrowerThanTheInnerRadius) {
    // Inner 9 wants Outer 10, the 10 x 10 image allows 5: the limit stands.
    source(xy100(10, 10));
    mdiPixelTool& w = open();
    // The image limit of 5 wins over Inner + 1, so the inner box keeps 9, above the outer.
    EXPECT_EQ(w.txtRad(1)->text(), "5");
    EXPECT_EQ(w.txtRad(0)->text(), "9");
    w.txtRad(1)->setText("30");
    EXPECT_EQ(w.txtRad(1)->text(), "5");
}

// After its bound image closes, BoundDoc is dead. Radius edits then meet only the cap of 100, and
// a drag still measures the current image without any message.
TEST_F(PixelTool, ClosedBoundImageIsLeftAlone) {
    const int16_t first = source(xy100(64, 64));
    mdiPixelTool& w = open();
    source(xy100(32, 32));
    DocManagement::CloseDoc(first);
    EXPECT_FALSE(w.BoundDoc.alive());
    EXPECT_NO_THROW(w.txtRad(1)->setText("60"));
    EXPECT_EQ(w.txtRad(1)->text(), "60");  // no bound image, no limit below 100
    w.opbShapeChoice(2)->click();
    w.txtRad(1)->setText("12");
    EXPECT_NO_THROW(drag(16, 16, 16, 16));
    EXPECT_EQ(w.lblSizeOutput->text(), "12.0 radius");
    EXPECT_TRUE(ui.messages().empty());
}

// ReinitOpenTools binds the window to the newest image, keeps the first one as PreviousDoc, and
// removes the tool's marks from the first image.
TEST_F(PixelTool, ReinitialisedAfterAnOpenRebindsToTheNewImage) {
    const int16_t first = source(xy100(64, 64));
    mdiPixelTool& w = open();
    w.opbShapeChoice(1)->click();
    drag(20, 20, 24, 23);
    ASSERT_EQ(marksOf(ttPixelTool).size(), 1u);
    const int16_t second = source(xy100(20, 20));
    ToolManagement::ReinitOpenTools();
    EXPECT_EQ(w.BoundDoc.slot(), second);
    EXPECT_EQ(w.PreviousDoc.slot(), first);
    for (const GlyphEntry& g : DocManagement::Docs(first).Glyphs()) EXPECT_FALSE(g.InUse && g.Tool == ttPixelTool);
    // The stored shape (the circle) is selected again; Outer held to the new image.
    EXPECT_TRUE(w.opbShapeChoice(0)->isChecked());
    EXPECT_EQ(current().CurrentGlyph, cgCircle);
    // Outer 15 is held to 10, half of the 20 x 20 image, and PixelRadius follows.
    EXPECT_EQ(w.txtRad(1)->text(), "10");
    EXPECT_EQ(current().PixelRadius, 10.0f);
}

// With no image open, choosing the entire image, showing the histogram and saving all do nothing.
// The buttons are enabled by hand so that their clicks reach the handlers, yet the count, the
// button text and the log stay unchanged.
TEST_F(PixelTool, NoImageOpenDoesNothing) {
    const int16_t only = source(xy100(16, 16));
    mdiPixelTool& w = open();
    DocManagement::CloseDoc(only);
    EXPECT_NO_THROW(w.opbShapeChoice(5)->click());
    const QString log = logText();
    w.cmdShowHistogram->setEnabled(true);
    w.cmdSaveInDataLog->setEnabled(true);
    w.cmdShowHistogram->click();
    w.cmdSaveInDataLog->click();
    EXPECT_EQ(w.lblNumPixOutput->text(), "");
    EXPECT_EQ(w.cmdShowHistogram->text(), "Show Histogram");
    EXPECT_EQ(logText(), log);
}

// Every caption of the strip is shown whole, with the histogram hidden and shown.
TEST_F(PixelTool, CaptionsAreNotCut) {
    source(xy100(64, 64));
    mdiPixelTool& w = open();
    const auto check = [&w](const char* state) {
        SCOPED_TRACE(state);
        // Activating the layout first makes each button's width reflect the current state before
        // it is compared with its size hint.
        w.layout()->activate();
        for (QAbstractButton* b : w.strip->findChildren<QAbstractButton*>())
            if (!b->text().isEmpty()) { EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString(); }
    };
    check("narrow");
    EXPECT_GE(w.width(), KOR::TwipsToPixels(2880));
    // The entire image gives a sample at once, which showing the histogram needs.
    w.opbShapeChoice(5)->click();
    w.cmdShowHistogram->click();
    check("wide");
    EXPECT_GE(w.width(), KOR::TwipsToPixels(12000));
}

// 400 pixels: 100 of 1100, one each of 1050, 999.5, 999.4 and 1200.5, the rest 5000.
VBArray<float> histogramPlane() {
    return planeOf(20, 20, [](int x, int y) {
        const int i = x + 20 * y;
        return i < 100 ? 1100.0f : i == 100 ? 1050.0f : i == 101 ? 999.5f : i == 102 ? 999.4f : i == 103 ? 1200.5f : 5000.0f;
    });
}

// The document's Black and White of 1000 and 1200 fill the boxes, and increment 1 gives 200 bins.
// Only 999.4 is under, because 999.5 rounds into bin 0 and 1200.5 into bin 200. The 296 pixels of
// 5000 are over.
TEST_F(PixelTool, HistogramOfTheSample) {
    source(histogramPlane());
    current().Black = 1000;
    current().White = 1200;
    mdiPixelTool& w = open();
    const int narrow = w.width();
    w.opbShapeChoice(5)->click();
    w.cmdShowHistogram->click();
    EXPECT_EQ(w.cmdShowHistogram->text(), "Hide Histogram");
    EXPECT_GE(w.width(), KOR::TwipsToPixels(12000));
    EXPECT_EQ(w.txtBlackEnd->text(), "1000.0");
    EXPECT_EQ(w.txtWhiteEnd->text(), "1200.0");
    EXPECT_EQ(w.txtIncrement->text(), "1.0");
    EXPECT_EQ(w.SampleHistogram.Bins, 200);
    EXPECT_EQ(w.lblUnderMin->text(), "Under: 1");
    EXPECT_EQ(w.lblOverMax->text(), "Over: 296");

    std::vector<double> grid;
    std::vector<std::array<double, 3>> bars;  // x, bottom, top
    int decades = 0;
    // Marks are sorted by colour: vertical grid lines, decade lines, and bars of width 2 rising
    // from the -0.3 stub.
    for (const PlotBox::Mark& m : w.picHistogram->marks()) {
        if (m.Color == PlotBox::RGB(64, 96, 64) && m.X1 == m.X2) grid.push_back(m.X1);
        if (m.Color == PlotBox::RGB(64, 192, 64)) ++decades;
        if (m.Color == PlotBox::RGB(255, 255, 0)) {
            EXPECT_EQ(m.Width, 2);
            bars.push_back({m.X1, m.Y1, m.Y2});
        }
    }
    ASSERT_EQ(grid.size(), 21u);  // every 10 from 1000 to 1200
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(grid[i], 1000 + 10.0 * double(i));
    EXPECT_EQ(decades, 3);  // counts up to 100: top decade 3
    const double stub = -0.3;
    // Each bar rises to log10 of its count: bins 0, 50 and 200 hold 1 each and reach 0, and bin
    // 100 holds 100 and reaches 2.
    EXPECT_EQ(bars, (std::vector<std::array<double, 3>>{
                        {1000, stub, 0}, {1050, stub, 0}, {1100, stub, 2}, {1200, stub, 0}}));
    EXPECT_EQ(w.picHistogram->ScaleLeft(), 998);
    EXPECT_FLOAT_EQ(float(w.picHistogram->ScaleTop()), 3.03f);

    const struct {
        float X;
        const char *pv, *count;
    } reads[] = {{1100.3f, "PV: 1100.0", "Count: 100"},
                 {1049.8f, "PV: 1050.0", "Count: 1"},
                 {1020, "PV: 1020.0", "Count: 0"},
                 {900, "PV: 1000.0", "Count: 1"},
                 {1300, "PV: 1200.0", "Count: 1"}};
    // The readout is held to the bins, so 900 reads as bin 0 and 1300 as bin 200, each with a
    // count of 1.
    for (const auto& r : reads) {
        w.picHistogram_MouseMove(r.X, 1);
        EXPECT_EQ(w.lblPVBin->text(), r.pv);
        EXPECT_EQ(w.lblPVNum->text(), r.count);
    }

    // A click marks a box as edited; Enter redraws from the boxes, and a new
    // sample keeps their range.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A press in the white box tints it as edited. Enter applies 1201 and removes the tint, giving
    // 201 bins, and Over stays 296.
    QCoreApplication::sendEvent(w.txtWhiteEnd, &click);
    EXPECT_EQ(w.txtWhiteEnd->palette().color(QPalette::Base), QColor(255, 255, 160));
    enter(w.txtWhiteEnd, "1201");
    EXPECT_NE(w.txtWhiteEnd->palette().color(QPalette::Base), QColor(255, 255, 160));
    EXPECT_EQ(w.SampleHistogram.Bins, 201);
    EXPECT_EQ(w.lblOverMax->text(), "Over: 296");
    // The new sample keeps the typed 1201 rather than the document's 3000.
    current().White = 3000;
    w.opbShapeChoice(5)->click();
    EXPECT_EQ(w.txtWhiteEnd->text(), "1201.0");
    EXPECT_EQ(w.SampleHistogram.Bins, 201);

    // Ranges that cannot be drawn: the boxes are written, the picture cleared,
    // the bins and the readout kept.
    w.picHistogram_MouseMove(1100, 1);
    for (auto [box, text, shown] : std::vector<std::tuple<QLineEdit*, QString, QString>>{
             {w.txtIncrement, "0", "0.0"}, {w.txtIncrement, "-1", "-1.0"}}) {
        enter(box, text);
        EXPECT_EQ(box->text(), shown);
        EXPECT_TRUE(w.picHistogram->marks().empty());
        EXPECT_EQ(w.SampleHistogram.Bins, 201);
        w.picHistogram_MouseMove(1050, 1);
        EXPECT_EQ(w.lblPVNum->text(), "Count: 100");
    }
    // White 900 below black is refused as well: the box shows 900.0 and the picture is cleared.
    enter(w.txtIncrement, "1");
    enter(w.txtWhiteEnd, "900");
    EXPECT_TRUE(w.picHistogram->marks().empty());
    EXPECT_EQ(w.txtWhiteEnd->text(), "900.0");

    // Hidden again, then opened on an image whose black equals its white.
    w.cmdShowHistogram->click();
    // Hiding the histogram returns the window to its opening width.
    EXPECT_EQ(w.width(), narrow);
    EXPECT_EQ(w.cmdShowHistogram->text(), "Show Histogram");
    // Valid boxes are restored while the histogram is hidden.
    enter(w.txtIncrement, "1");
    enter(w.txtWhiteEnd, "1200");
    // Showing the histogram again takes the document's levels into the boxes, here 7 and 7, a
    // range that draws nothing and raises no message.
    current().Black = current().White = 7;
    w.cmdShowHistogram->click();
    EXPECT_EQ(w.txtBlackEnd->text(), "7.0");
    EXPECT_TRUE(w.picHistogram->marks().empty());
    EXPECT_TRUE(ui.messages().empty());
}

// The circle report gives the centre and the radius, then one row of levels in 10-character
// columns.
TEST_F(PixelTool, ReportBlocks) {
    source(xy100(64, 64));
    current().OriginalFileName = "m31.fts";
    mdiPixelTool& w = open();
    drag(20, 20, 20, 20);
    w.cmdSaveInDataLog->click();
    EXPECT_EQ(lastReport(),
              "Pixel Statistics Tool: m31.fts\r\n"
              "Region = Circle (20,20), 2.82843\r\n"
              "Number of pixels =  25\r\n"
              "Min       Mean      Max       Median    MMHalf    StdDev    \r\n"
              "1818.0    2020.0    2222.0    2020.0    2020.0    144.3448  \r\n"
              "\r\n");

    // The hollow square report lists the centre, both radii and their regions: 32 plus or minus 9
    // gives (23,23)-(41,41), and plus or minus 15 gives (17,17)-(47,47).
    w.opbShapeChoice(3)->click();
    drag(32, 32, 32, 32);
    w.cmdSaveInDataLog->click();
    const QString squareRegion =
        "Center = (32,32)\r\nInner radius = 9.0\r\nInner region = (23,23)-(41,41)\r\n"
        "Outer radius = 15.0\r\nOuter region = (17,17)-(47,47)\r\nNumber of pixels =  672\r\n";
    EXPECT_TRUE(lastReport().startsWith("Pixel Statistics Tool: m31.fts\r\nRegion = Annular Square\r\n" +
                                        squareRegion + "Min       Mean"))
        << qPrintable(lastReport());

    // The option changed after the sample: its lines with the old numbers,
    // and the file of the image current at the click.
    w.opbShapeChoice(0)->click();
    source(xy100(8, 8));
    current().OriginalFileName = "other.fts";
    // The region lines follow the newly chosen circle but keep the old numbers, centre (32,32),
    // outer 15.0 and 672 pixels. The file name comes from the image current at the click.
    w.cmdSaveInDataLog->click();
    EXPECT_TRUE(lastReport().startsWith(
        "Pixel Statistics Tool: other.fts\r\nRegion = Circle (32,32), 15.0\r\nNumber of pixels =  672\r\n"));
}

}  // namespace
