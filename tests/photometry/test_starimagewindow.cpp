// The star image tool: size and shape texts, the failure displays, the plot
// and its zero-height error, and the header written once per program run.
#include "photometry/mdistarimagetool.h"
#include "photometry/starimage.h"
#include "base/plotbox.h"
#include "starwindowfixture.h"

namespace {

// Each test starts with the once-per-run header flag cleared and ends with the tool unloaded, so
// log text and the open window never carry over from one test to the next.
class StarImageTest : public StarWindowTest {
protected:
    // The flag is cleared after the base SetUp. If an earlier test had already written the header,
    // a later test would find no "Star Data Tool" line, and the count checked below would be 0
    // instead of 1.
    void SetUp() override {
        StarWindowTest::SetUp();
        mdiStarImageTool::HeaderWritten = false;
    }
    // Unloads the tool window before the base fixture tears down, so no star image window outlives
    // the test that opened it.
    void TearDown() override {
        mdiStarImageTool::unload();
        StarWindowTest::TearDown();
    }
    // Goes through showForm each time, so a call after the window has closed and been deleted
    // returns the reopened window rather than a stale reference.
    static mdiStarImageTool& tool() { return mdiStarImageTool::showForm(); }
};

// SizeTexts gives two texts with two decimals each: sigma itself, and the width derived from it
// (2.00 gives 4.70).
TEST(StarImageNumbers, SizeAndShapeTexts) {
    EXPECT_EQ(StarImage::SizeTexts(1.5f), (std::pair<QString, QString>{"1.50", "3.53"}));
    EXPECT_EQ(StarImage::SizeTexts(2.0f), (std::pair<QString, QString>{"2.00", "4.70"}));
    // The expected values agree with |x−y|/(x+y) for the axes, |ss−os|/(ss+os) for the diagonal,
    // and the hypotenuse of the two for unroundness. Row 4 gives 2/4 = 0.5 twice, and hypot(0.5,
    // 0.5) = 0.707.
    struct {
        float x, y, ss, os;
        const char *axes, *diagonal, *unround;
    } cases[] = {
        {2, 1, 1.5f, 1.5f, "0.333", "0.000", "0.333"},
        {1.7f, 1.7f, 1.7f, 1.7f, "0.000", "0.000", "0.000"},
        {1, 1, 1, 3, "0.000", "0.500", "0.500"},
        {3, 1, 1, 3, "0.500", "0.500", "0.707"},
    };
    for (const auto& c : cases) {
        const StarImage::Shape s = StarImage::ShapeOf(c.x, c.y, c.ss, c.os);
        EXPECT_EQ(NumberFormat::Format(s.OnAxes, "#0.000"), c.axes);
        EXPECT_EQ(NumberFormat::Format(s.Diagonal, "#0.000"), c.diagonal);
        EXPECT_EQ(NumberFormat::Format(s.Unround, "#0.000"), c.unround);
    }
    // Returns the number of the KorError that ShapeOf throws, or 0 when nothing is thrown, so a
    // missing error fails both checks below.
    auto raised = [](float x, float y) {
        try {
            StarImage::ShapeOf(x, y, 1, 1);
        } catch (const KorError& e) {
            return e.number();
        }
        return 0;
    };
    // Two degenerate width pairs each raise their own error number.
    EXPECT_EQ(raised(1, -1), 11);
    EXPECT_EQ(raised(0, 0), 6);
}

TEST_F(StarImageTest, AMeasuredStarIsReportedUnderOneHeaderPerRun) {
    image(StarField());
    mdiStarImageTool& w = tool();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttStarImageTool);
    // Clicks the star's position in the current document; the tool measures on that release.
    click(61, 50);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    // These radii (6, 9, 15) are the ones the log header reports, so the labels must equal what
    // these direct document calls return.
    float x = 61, y = 50, sigma = 0;
    ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    ASSERT_TRUE(d.Photometry_Sigma(x, y, 6, 9, 15, sigma));
    EXPECT_EQ(w.lblStarX->text(), NumberFormat::Format(x, "###0.000"));
    EXPECT_EQ(w.lblSigma->text(), StarImage::SizeTexts(sigma).first);
    EXPECT_EQ(w.lblFWHM->text(), StarImage::SizeTexts(sigma).second);
    // The "#0.000" form of a value below 10 is five characters long, for example "0.333".
    EXPECT_EQ(w.lblOnAxes->text().size(), 5);
    EXPECT_TRUE(w.lblPeakPV->text().startsWith("Max minus Sky:  "));
    EXPECT_FALSE(w.picStarProfile->marks().empty());
    // Yellow aperture, blue annulus.
    std::vector<int32_t> colours;
    // Gathers the colours of the glyphs still in use, in table order: one aperture circle and the
    // two circles of the annulus.
    for (const GlyphEntry& g : d.Glyphs())
        if (g.InUse) colours.push_back(g.Color);
    EXPECT_EQ(colours, (std::vector<int32_t>{PlotBox::RGB(255, 255, 0), PlotBox::RGB(0, 0, 255), PlotBox::RGB(0, 0, 255)}));

    click(61, 50);
    w.cmdCancel_Click();
    // Runs the pending deleteLater of the cancelled window. Without this, the window would still
    // exist and tool() could hand back the closing one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing removes the circles.
    for (const GlyphEntry& g : d.Glyphs()) EXPECT_FALSE(g.InUse);
    // The window closed above is gone: read the reopened one.
    mdiStarImageTool& again = tool();
    click(61, 50);
    const QString log = logText();
    // The header appears once across three measurements, even though the window was closed and
    // reopened between them, because HeaderWritten lives beyond a single window.
    EXPECT_EQ(count(log, "Star Data Tool"), 1);
    EXPECT_TRUE(log.startsWith("\r\nStar Data Tool\r\n     Image: [1] stars.fts\r\n"
                               "     Radius of star diaphragm: 6\r\n"
                               "     Sky annulus inner radius: 9\r\n"
                               "     Sky annulus outer radius: 15\r\n"
                               "       X\t       Y\t   Sigma\t    FWHM\t   Star-Sky\t Sky ADU\r\n"));
    // All three clicks measured the same star, so the report line built from the reopened window's
    // labels must appear once for each of them.
    const QString line = StarImage::ReportLine(again.lblStarX->text(), again.lblStarY->text(), again.lblSigma->text(),
                                               again.lblFWHM->text(), again.lblStarADUs->text(),
                                               again.lblSkyADUs->text());
    EXPECT_EQ(count(log, line), 3);
}

TEST_F(StarImageTest, NoCentroidShowsNotAvailableAndReportsNothing) {
    image(photfix::Plane(60, 60, 100));
    mdiStarImageTool& w = tool();
    click(30.26f, 20);
    EXPECT_EQ(w.lblStarX->text(), "~30.3");
    for (QLabel* l : {w.lblSigma, w.lblFWHM, w.lblSkyADUs, w.lblUnround, w.lblPeakPV}) EXPECT_EQ(l->text(), "n/a");
    EXPECT_TRUE(w.picStarProfile->marks().empty());
    // An empty log shows that not even the header is written when no centroid is found.
    EXPECT_EQ(logText(), "");
}

TEST_F(StarImageTest, APeakEqualToTheSkyCannotBePlotted) {
    // Bright inside radius 3 and outside radius 7, dark between: the aperture's
    // peak equals the sky of the annulus.
    VBArray<float> p = photfix::Plane(60, 60, 100);
    // Zeroes every pixel whose distance from (30, 30) lies in (3, 7], leaving 100 both inside and
    // outside that ring.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const double r = std::hypot(x - 30.0, y - 30.0);
            if (r > 3 && r <= 7) p(x, y) = 0;
        }
    image(p);
    mdiStarImageTool& w = tool();
    click(30, 30);
    // The peak and the sky both read 100.0, so the profile plot has zero height.
    EXPECT_EQ(w.lblMaxPixelValue->text(), "100.0");
    EXPECT_EQ(w.lblSkyADUs->text(), "100.0");
    // Exactly one error box appears, so the failed plot is reported once and not for each label.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows Error");
    EXPECT_TRUE(ui.messages()[0].text.contains("In module # 8203")) << ui.messages()[0].text.toStdString();
    EXPECT_TRUE(ui.messages()[0].text.contains("Error number 11")) << ui.messages()[0].text.toStdString();
}

TEST_F(StarImageTest, NothingIsPlottedBeforeABrightnessMeasurement) {
    // A star whose annulus leaves the plane: the centroid and the profile
    // succeed, the brightness does not.
    VBArray<float> p = photfix::Plane(40, 40, 100);
    // The star sits at x = 12 on a plane 40 wide, so an annulus reaching out to radius 15 would
    // cross the left edge.
    photfix::AddStar(p, 12, 20, 3000, 1.5, 1.5);
    image(p);
    mdiStarImageTool& w = tool();
    click(12, 20);
    EXPECT_EQ(w.lblSkyADUs->text(), "n/a");
    // No "~" means the centroid did succeed, even though the brightness failed.
    EXPECT_NE(w.lblStarX->text().front(), QChar('~'));
    EXPECT_TRUE(w.picStarProfile->marks().empty());
    // No message here, unlike the zero-height case: with no brightness measurement the plot is
    // skipped rather than attempted.
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
