// The region statistics window: the disc and square with their holes, the
// statistics, the block around the release point and its bounds, the radius
// boxes, the data-log report with its headings, and the bound image.
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QLineEdit>
#include <QRadioButton>

#include "pixeltools/mdipixtool.h"
#include "pixeltools/regionstats.h"
#include "repairfixture.h"
#include "settings/frmmlog.h"
#include "base/reporterror.h"
#include "base/stringops.h"

using namespace PixelTools;
using ToolManagement::ttPixTool;

namespace {

// Each pixel holds x + 1000 y, so a value names its position: (100, 50) holds 50100.
VBArray<float> ramp(int w, int h) { return planeOf(w, h, [](int x, int y) { return x + 1000 * y; }); }

TEST(RegionStats, CountsOfDiscAndSquare) {
    const struct {
        bool square;
        int R, I;
        int32_t n;
    } cases[] = {{false, 6, 0, 113}, {true, 6, 0, 169}, {false, 6, 2, 104}, {true, 6, 2, 160}, {false, 6, 6, 4},
                 {true, 6, 6, 48},   {false, 5, 5, 12}, {false, 0, 0, 1},   {true, 0, 0, 1},   {true, 1, 1, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.square ? "square" : "disc") << " R " << c.R << " I " << c.I);
        // A constant 3 makes the total exactly 3 n in float.
        const VBArray<float> block = planeOf(2 * c.R + 1, 2 * c.R + 1, [](int, int) { return 3.0f; });
        VBArray<float> sample;
        const float total = GatherRegion(block, c.R, c.I, c.square, sample);
        EXPECT_EQ(int32_t(sample.size()), c.n);
        EXPECT_EQ(total, 3.0f * c.n);
    }
}

TEST(RegionStats, TheOutlineHoldsOnlyPixelsAtTheRadius) {
    // In = Out = 5: the twelve points of the 3-4-5 triangles and the axes.
    const VBArray<float> block = planeOf(11, 11, [](int x, int y) { return float((x - 5) * (x - 5) + (y - 5) * (y - 5)); });
    VBArray<float> sample;
    GatherRegion(block, 5, 5, false, sample);
    for (float d2 : sample.vec()) EXPECT_EQ(d2, 25.0f);
}

TEST(RegionStats, StatisticsOfFourAndOfOne) {
    // Disc In = Out = 1 keeps the four neighbours: 10, 10, 20, 20.
    VBArray<float> block = planeOf(3, 3, [](int, int) { return 999.0f; });
    block(0, 1) = 10;
    block(1, 0) = 20;
    block(1, 2) = 10;
    block(2, 1) = 20;
    VBArray<float> sample;
    float total = GatherRegion(block, 1, 1, false, sample);
    RegionStats s = RegionStatistics(sample, total);
    EXPECT_EQ(s.n, 4);
    // Variance 25 is the mean squared deviation over all four, 100 / 4, and Median 20 is the upper
    // of the two middle values of 10, 10, 20, 20.
    EXPECT_EQ(std::vector<float>({s.Total, s.Mean, s.Variance, s.StdDev, s.Median, s.Min, s.Max}),
              std::vector<float>({60, 15, 25, 5, 20, 10, 20}));
    // 50 / 3 is the mean of 10, 20 and 20.
    EXPECT_FLOAT_EQ(s.MeanMedianHalf, 50.0f / 3);

    // A single pixel gives every statistic its own value and a variance of 0.
    VBArray<float> one = planeOf(1, 1, [](int, int) { return 510.0f; });
    total = GatherRegion(one, 0, 0, false, sample);
    s = RegionStatistics(sample, total);
    EXPECT_EQ(std::vector<float>({float(s.n), s.Mean, s.Median, s.MeanMedianHalf, s.Min, s.Max, s.Variance, s.StdDev}),
              std::vector<float>({1, 510, 510, 510, 510, 510, 0, 0}));
}

TEST(RegionStats, BlockEdgesRoundHalvesToEven) {
    const struct {
        float x, y;
        int R;
        RegionBlock b;
    } cases[] = {{100.5f, 40, 1, {100, 39, 102, 41}}, {100.5f, 40, 2, {98, 38, 102, 42}}, {6, 6, 6, {0, 0, 12, 12}}};
    for (const auto& c : cases) {
        const RegionBlock b = RegionBlockAround(c.x, c.y, c.R);
        EXPECT_EQ(std::vector<int>({b.X0, b.Y0, b.X1, b.Y1}), std::vector<int>({c.b.X0, c.b.Y0, c.b.X1, c.b.Y1}));
    }
    // 100.5 and 40.5 both round to the even 100 and 40.
    EXPECT_EQ(CenterLabel(100.5f, 40.5f), "Central Pixel:  X: 100,  Y: 40");
}

// ---- The window ----

class PixTool : public RepairTest {
protected:
    // The log as a newly opened one: empty, its heading record cleared.
    void SetUp() override {
        // Clearing Last and LastTool makes the first report write both the image caption and the
        // Pixel Tool heading.
        RepairTest::SetUp();
        if (frmMLog::loaded()) {
            frmMLog& log = frmMLog::get();
            log.clearText();
            log.Last = 0;
            log.LastTool = 0;
        }
    }
    void TearDown() override {
        // Unloading before the base teardown closes the window whichever way the test left it.
        mdiPixTool::unload();
        RepairTest::TearDown();
    }
    mdiPixTool& open() {
        // Form_Activate binds the window to the current image and sets the centre, radii and
        // aperture glyph that the tests then read.
        mdiPixTool& w = mdiPixTool::get();
        w.Form_Activate();
        return w;
    }
    // A left release at (x, y) on the current image, routed to tool 6.
    void releaseAt(float x, float y) {
        // The tool reads the release point from the image, so it is set before release() is sent.
        current().XPixelUp = x;
        current().YPixelUp = y;
        release();
    }
    // A log that is not loaded counts as empty.
    static QString logText() { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }
    static QStringList labels(const mdiPixTool& w) {
        QStringList out;
        // The nine labels in order: count, total, mean, variance, deviation, median, median-half
        // mean, minimum, maximum.
        for (int i = 0; i < 9; ++i) out << w.lblStats(i)->text();
        return out;
    }
};

TEST_F(PixTool, LoadsCentredAndMeasuresTheRelease) {
    source(ramp(765, 301));
    current().SetCaption("[1] m57.fts");
    mdiPixTool& w = open();
    EXPECT_TRUE(ToolManagement::PixToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ttPixTool);
    EXPECT_EQ(w.windowTitle(), "Pixel Tool");
    EXPECT_EQ(w.txtRad(1)->text(), "6");
    EXPECT_EQ(w.txtRad(0)->text(), "0");
    // The 765 by 301 image's midpoint is (382.5, 150.5); the window starts at (382, 150).
    EXPECT_EQ(w.PixelX, 382.0f);
    EXPECT_EQ(w.PixelY, 150.0f);
    EXPECT_EQ(current().CurrentGlyph, cgApertureCircle);
    EXPECT_EQ(current().PixelRadius, 6.0f);

    // The radius-6 disc holds 113 pixels, and 113 × 50100 = 5661300; the minimum and maximum come
    // from rows 44 and 56 of column 100.
    releaseAt(100, 50);
    // The disc of radius 6 around (100, 50) on x + 1000 y: symmetric, so the
    // mean is the centre's value.
    EXPECT_EQ(labels(w), QStringList({"Number of Pixels: 113", "Total Pixel Value: 5661300", "Mean: 50100.0",
                                      "Variance: " + StringOps::SingleToText(w.Stats.Variance),
                                      "Standard Deviation: " + StringOps::SingleToText(w.Stats.StdDev),
                                      "Median: 50100", "Mean of Median Half: 50100.0",
                                      "Minimum Pixel Value: 44100.0", "Maximum Pixel Value: 56100.0"}));
    EXPECT_EQ(w.lblCenter->text(), "Central Pixel:  X: 100,  Y: 50");
    std::vector<GlyphEntry> marks;
    for (const GlyphEntry& g : current().Glyphs())
        if (g.InUse && g.Tool == ttPixTool) marks.push_back(g);
    // There is one mark per radius: the inner circle of radius 0 and the outer of 6.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].Kind, gkCircle);
    EXPECT_EQ(marks[0].Radius, 0.0f);
    EXPECT_EQ(marks[1].Radius, 6.0f);
    EXPECT_EQ(marks[1].Color, 65280);
    // The report opens with the caption and the heading, since SetUp cleared the log's record, and
    // ends with a blank line.
    EXPECT_EQ(logText(),
              "Image: [1] m57.fts\r\nPixel Tool\r\n"
              "  Outside Radius       6\r\n"
              "  Inside Radius        0\r\n"
              "  Number of Pixels     113\r\n"
              "  Total Pixel Value    " + StringOps::SingleToText(5661300.0f) + "\r\n"
              "  Mean                 50100.0\r\n"
              "  Variance             " + StringOps::SingleToText(w.Stats.Variance) + "\r\n"
              "  Standard Deviation   " + StringOps::SingleToText(w.Stats.StdDev) + "\r\n"
              "  Median               50100.0\r\n"
              "  Mean of Median Half  50100.0\r\n"
              "  Minimum Pixel Value  44100.0\r\n"
              "  Maximum Pixel Value  56100.0\r\n"
              "  Central Pixel (X,Y)  100.0,50\r\n\r\n");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PixTool, RegionsNearTheEdgesAndHalfwayCentres) {
    source(ramp(300, 200));
    mdiPixTool& w = open();
    // Opening the log means the empty text below shows that nothing was written, not that the log
    // is absent.
    frmMLog::get();
    // Column 5 with radius 6 reaches column -1, outside the image.
    releaseAt(5, 50);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Selected region extends beyond image boundaries!");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: PixTool");
    EXPECT_TRUE(logText().isEmpty());
    // The marks stay although nothing was measured.
    int marks = 0;
    for (const GlyphEntry& g : current().Glyphs()) marks += g.InUse && g.Tool == ttPixTool;
    EXPECT_EQ(marks, 2);
    // Exactly R from the left edge measures; so does R from the bottom.
    releaseAt(6, 193);
    // Still one message: the second release raised none.
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(w.Stats.n, 113);
    // 193 + 6 = 199 is the last row; the disc's lowest value is at (6, 187), which holds 187006.
    EXPECT_EQ(w.Stats.Min, 187000.0f + 6);

    // An Out of 150 comes down to 100, which half the smaller side allows here.
    w.txtRad(1)->setText("150");
    EXPECT_EQ(w.txtRad(1)->text(), "100");

    // Centre 100.5 with R 1: columns 100..102, the label showing 100.
    w.txtRad(1)->setText("1");
    releaseAt(100.5f, 40);
    EXPECT_EQ(w.lblCenter->text(), "Central Pixel:  X: 100,  Y: 40");
    // These are the five pixels of a radius-1 disc centred on column 101, the block's middle, so
    // the mean is 40101 although the label shows 100.
    EXPECT_EQ(w.Stats.n, 5);
    EXPECT_EQ(w.Stats.Mean, 40101.0f);
    EXPECT_EQ(w.Stats.Min, 39101.0f);
    EXPECT_EQ(w.Stats.Max, 41101.0f);
}

TEST_F(PixTool, RadiusBoxesCorrectThemselves) {
    source(ramp(120, 80));
    mdiPixTool& w = open();
    const struct {
        int box;
        const char* typed;
        const char* out;
        const char* in;
    } cases[] = {
        {1, "150", "40", "0"},  // 100 first, then half of the smaller side
        {1, "12", "12", "0"},   {0, "30", "12", "12"},  // In above Out becomes Out
        {0, "3", "12", "3"},    {1, "2", "3", "3"},     // Out below In becomes In
        {1, "6.5", "6.5", "3"}, {0, "-4", "6.5", "-4"},  // negatives pass
    };
    for (const auto& c : cases) {
        w.txtRad(c.box)->setText(c.typed);
        EXPECT_EQ(w.txtRad(1)->text(), c.out) << c.typed;
        EXPECT_EQ(w.txtRad(0)->text(), c.in) << c.typed;
    }
    EXPECT_EQ(w.OutsideRadius, 6);  // 6.5 halves to even
    EXPECT_EQ(current().PixelRadius, 6.0f);
    // TwipRadius follows the rounded 6 through the image's own conversion.
    EXPECT_EQ(current().TwipRadius, current().PixelsToTwips(6));
    // The up-down steps from the box's number, within 0..100.
    w.updRad_0->UpClick();
    // Stepping up from -4 is held within 0..100, giving 0.
    EXPECT_EQ(w.txtRad(0)->text(), "0");
    w.txtRad(1)->setText("7.6");
    w.updRad_1->DownClick();
    // Down from 7.6 gives the whole number 7.
    EXPECT_EQ(w.txtRad(1)->text(), "7");

    // Out 6.5 measures with 6; the report shows the text.
    w.txtRad(0)->setText("0");
    w.txtRad(1)->setText("6.5");
    releaseAt(60, 40);
    EXPECT_EQ(w.Stats.n, 113);
    EXPECT_TRUE(logText().contains("  Outside Radius       6.5\r\n"));
}

TEST_F(PixTool, AnInsideRadiusAboveTheCapOfAShrunkImageComesDown) {
    source(ramp(300, 300));
    mdiPixTool& w = open();
    w.txtRad(1)->setText("60");
    w.txtRad(0)->setText("50");
    // Once the image shrinks to 40 by 40, 70 comes down to half its side, 20, and the In of 50,
    // now above Out, is lowered to 20.
    current().InitDoc(40, 40, 0);  // the bound image made smaller in place
    w.txtRad(1)->setText("70");
    EXPECT_EQ(w.txtRad(1)->text(), "20");
    EXPECT_EQ(w.txtRad(0)->text(), "20");
    EXPECT_EQ(w.OutsideRadius, 20);
    EXPECT_EQ(w.InsideRadius, 20);
}

TEST_F(PixTool, ReportHeadingsFollowTheLogsRecord) {
    const int16_t first = source(ramp(100, 100));
    current().SetCaption("[1] a.fts");
    mdiPixTool& w = open();
    releaseAt(50, 50);
    // OK writes the same measurement again without either heading: two Outside Radius rows, one of
    // each heading.
    w.cmdOK->click();
    QString log = logText();
    EXPECT_EQ(log.count("Image: [1] a.fts\r\n"), 1);
    EXPECT_EQ(log.count("Pixel Tool\r\n"), 1);
    EXPECT_EQ(log.count("  Outside Radius"), 2);
    // Another tool's heading in between brings "Pixel Tool" back, not the image.
    frmMLog::get().LastTool = ToolManagement::ttPixelTool;
    w.cmdOK->click();
    log = logText();
    EXPECT_EQ(log.count("Pixel Tool\r\n"), 2);
    EXPECT_EQ(log.count("Image: "), 1);
    // The tail is a blank line, the heading, then the rows from Outside Radius to the end.
    EXPECT_TRUE(log.endsWith("\r\n\r\nPixel Tool\r\n  Outside Radius       6\r\n" + log.mid(log.lastIndexOf("  Inside"))));

    // A new image re-binds the window: its caption comes first.
    source(ramp(100, 100));
    current().SetCaption("[2] b.fts");
    // Initform binds the window to the new image, while PrevDoc still names the first slot.
    w.Initform();
    EXPECT_EQ(w.PrevDoc.slot(), first);
    releaseAt(50, 50);
    log = logText();
    // The record changed image, so the caption is written again before the heading.
    EXPECT_TRUE(log.contains("\r\n\r\nImage: [2] b.fts\r\nPixel Tool\r\n  Outside Radius"));
}

TEST_F(PixTool, SquareOptionWithTheCircleMode) {
    source(ramp(100, 100));
    mdiPixTool& w = open();
    // Option 1 is the square, and 169 is its 13 by 13 count for radius 6.
    w.optShape(1)->click();
    EXPECT_EQ(current().CurrentGlyph, cgApertureSquare);
    releaseAt(50, 50);
    EXPECT_EQ(w.Stats.n, 169);
    // Re-initialised on a new image: the circle mode, the Square option kept.
    source(ramp(100, 100));
    // Re-binding sets the glyph back to the circle, yet the checked Square option still decides
    // the measured shape.
    w.Initform();
    EXPECT_EQ(current().CurrentGlyph, cgApertureCircle);
    EXPECT_TRUE(w.optShape(1)->isChecked());
    releaseAt(50, 50);
    EXPECT_EQ(w.Stats.n, 169);
    std::vector<GlyphEntry> marks;
    for (const GlyphEntry& g : current().Glyphs())
        if (g.InUse && g.Tool == ttPixTool) marks.push_back(g);
    ASSERT_EQ(marks.size(), 2u);
    // The marks are drawn as circles even in square mode.
    EXPECT_EQ(marks[0].Kind, gkCircle);
    EXPECT_EQ(marks[1].Kind, gkCircle);
}

TEST_F(PixTool, ClosedImageNegativeRadiusAndUnload) {
    const int16_t slot = source(ramp(100, 100));
    mdiPixTool& w = open();
    // Out cannot go below In: both negative.
    w.txtRad(0)->setText("-5");
    w.txtRad(1)->setText("-2");
    // -2 is kept: only an Out below In is raised, and -2 is above -5.
    EXPECT_EQ(w.txtRad(1)->text(), "-2");
    // Negative radii pass the boxes, but the measurement reports error 9, 5000 and logs nothing.
    releaseAt(50, 50);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, KOR::ErrorReportText(9, 5000));
    EXPECT_EQ(ui.messages()[0].title, KOR::ErrorReportTitle);
    EXPECT_TRUE(logText().isEmpty());

    // A second image opens before the first closes, so the window is left bound to a closed image.
    source(ramp(50, 50));
    DocManagement::CloseDoc(slot);
    EXPECT_NO_THROW(w.txtRad(1)->setText("4"));
    // No measurement has succeeded, so OK reports that no region is selected.
    w.cmdOK->click();
    EXPECT_EQ(ui.messages().back().text, "No region selected.");
    EXPECT_EQ(ui.messages().back().title, "KOR for Windows");

    // Setting the glyph first shows that Cancel clears it to 0.
    current().CurrentGlyph = cgApertureCircle;
    w.cmdCancel->click();
    EXPECT_FALSE(ToolManagement::PixToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(current().CurrentGlyph, 0);
}

}  // namespace

TEST_F(PixTool, MeasuresAStarOnAShownImage) {
    // A shown MDI area gives the image a real window, so DisplayImage and the screenshot have
    // something to draw on.
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    DocManagement::SetWindowHost(&area);
    // Clears the host at scope exit, also when an assertion returns early.
    struct Unhost {
        ~Unhost() { DocManagement::SetWindowHost(nullptr); }
    } unhost;
    // A sigma-2 star of flux 40000 at (110, 80) on a sky of 500.
    source(starPlane(240, 180, 110, 80, 2.0, 40000, 500));
    current().SetCaption("[1] star.fts");
    current().DisplayImage(true, true, false, 0, 0);
    mdiPixTool& w = open();
    w.txtRad(1)->setText("12");
    w.txtRad(0)->setText("4");
    releaseAt(110, 80);
    // The ring 4 <= d <= 12 holds almost only sky; the star's own pixels lie within 4.
    EXPECT_EQ(w.Stats.n, 396);
    EXPECT_NEAR(w.Stats.Median, 500, 1);
    // The inner edge at 4 still catches some starlight, so the maximum lies above the sky.
    EXPECT_GT(w.Stats.Max, 500);
    int marks = 0;
    for (const GlyphEntry& g : current().Glyphs()) marks += g.InUse && g.Tool == ttPixTool;
    EXPECT_EQ(marks, 2);

    // The picture is saved only when KOR_SHOT_DIR is set.
    if (const QByteArray shots = qgetenv("KOR_SHOT_DIR"); !shots.isEmpty()) {
        w.show();
        QApplication::processEvents();
        saveSideBySide(current().Window()->grab(), w.grab(), QString::fromUtf8(shots) + "/region-statistics.png");
    }
    // Unloaded and closed here, before Unhost clears the host.
    mdiPixTool::unload();
    DocManagement::CloseDoc(DocManagement::CurrentDoc);
}
