// The distance tool: separation and position angle from the user's values
// and from a plate solution, the reports, the boxes' limits, the stops and
// the clean-up on close.
#include "geometry/distancetool.h"
#include "geometry/mdidisttool.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"
#include "starfieldfixture.h"

namespace {

using DistanceTool::Measure;
using DistanceTool::UserValues;

// Focal length, parallactic angle, pixel width and pixel height, in that order, as box text. The
// first test reads these same strings back from an image without a plate solution.
const UserValues kDefaults{"1000.000", "0.000", "0.0090", "0.0090"};

class DistToolTest : public StarFieldTest {
protected:
    // The tool window is unloaded before the base fixture tears down the images, so each test's
    // open() starts with no window.
    void TearDown() override {
        mdiDistTool::unload();
        StarFieldTest::TearDown();
    }
    // Open() must leave the window loaded, because the pointer from ifLoaded() is dereferenced
    // without a check.
    mdiDistTool& open() {
        mdiDistTool::Open();
        return *mdiDistTool::ifLoaded();
    }
    // "Set" of star k after a release at (x, y) on the bound image.
    void set(mdiDistTool& w, int k, float x, float y) {
        // The release comes first so that the Set click finds the released position on the current
        // image. k indexes cmdStar directly, and the tests use slots 0 and 1.
        releaseAt(current(), x, y);
        w.cmdStar[size_t(k)]->click();
    }
    // A plate solution with its tangent point (RA0 180, DEC0 0) on pixel
    // (100, 100) and its x axis pointing at position angle pa on the sky;
    // 9-micron pixels at 5000 mm, so that a pair 100 pixels apart is small
    // enough for the tool's flat-sky formula to be exact to 0.0001 degree.
    static void plateSolution(mdiDoc& d, double pa) {
        // u is 100 pixels of 0.009 mm over 5000 mm, or 1.8e-4 radian. A, B, D and E form a
        // rotation by pa, and C and F take minus the sums A + B and D + E times u, which puts the
        // tangent point on pixel (100, 100).
        const double t = pa * DistanceTool::DegToRad, u = 9.0 / 1000 * 100 / 5000;
        d.AstrometrySet = true;
        d.RA0 = 180;
        d.DEC0 = 0;
        d.FocalLength = 5000;
        // This value is read back later: the locked box shows it as 12.5000, and the pixel-based
        // angle in the report adds it.
        d.ParralacticAngle = 12.5;
        d.AstromA = std::sin(t);
        d.AstromB = -std::cos(t);
        d.AstromD = std::cos(t);
        d.AstromE = std::sin(t);
        d.AstromC = -(d.AstromA + d.AstromB) * u;
        d.AstromF = -(d.AstromD + d.AstromE) * u;
    }
};

TEST_F(DistToolTest, UserDefaultsGiveTheSeparationInPixelsMicronsAndArcseconds) {
    // The stars are 100 pixels apart on one row, so the separation lies along x only.
    field(starField(200, 100, {{50, 50}, {150, 50}}));
    current().OriginalFileName = "m57.fts";
    current().FITSDate = "2026-12-01";
    current().FITSTime = "21:04:05";
    mdiDistTool& w = open();
    // Opening the tool puts the aperture-circle glyph on the image. With AstrometrySet unset, the
    // boxes take the kDefaults text and stay editable.
    EXPECT_EQ(current().CurrentGlyph, cgApertureCircle);
    EXPECT_EQ(w.lblAstrometryStatus->text(), "No astrometry available.");
    EXPECT_EQ(w.fraFL->title(), "Enter focal length of telescope");
    EXPECT_EQ(w.txtFL->text(), "1000.000");
    EXPECT_EQ(w.txtPixelX->text(), "0.0090");
    EXPECT_TRUE(w.txtFL->isEnabled());
    set(w, 0, 51, 49);
    // The release at (51, 49) is a pixel off the star, and the label shows the found position (50,
    // 50), not the release point.
    EXPECT_EQ(w.lblPos[0]->text(), "X: 50.000,  Y: 50.000");
    // A set star's button stays disabled until New Stars empties the slot. One set star leaves two
    // of the tool's marks on the image.
    EXPECT_FALSE(w.cmdStar[0]->isEnabled());
    EXPECT_EQ(marksOf(current(), ToolManagement::ttDistTool), 2);
    set(w, 1, 149, 52);
    // 100 pixels of 9 microns give 900 microns. Over the 1000 mm focal length that is 9e-4 radian,
    // about 185.64 arcseconds, so only the leading digits are matched.
    EXPECT_EQ(w.lblDist->text(), "Separation = 100.000 pixels");
    EXPECT_EQ(w.lblMicrons->text(), "Separation = 900.000 microns");
    EXPECT_TRUE(w.lblArcSec->text().startsWith("Separation = 185.63")) << w.lblArcSec->text().toStdString();
    // Star 2 lies to the right of star 1 at parallactic angle 0, which the tool reports as 270
    // degrees.
    EXPECT_EQ(w.lblpa->text(), "Position angle = 270.000 degrees");
    const QString v = KOR::VersionNumber();
    // Each report line ends in CR LF and the block closes with an empty line. Without a plate
    // solution, the user's box values are logged as they stand.
    EXPECT_EQ(logText(), "Korvane v." + v + " Distance Tool\r\n"
                         "Filename: m57.fts\r\n"
                         "Date / Time: 2026-12-01 / 21:04:05\r\n"
                         "No plate solution available for this image.\r\n"
                         "Output values based on user input values.\r\n"
                         "User supplied focal length: 1000.000\r\n"
                         "User supplied parallactic angle: 0.000 deg\r\n"
                         "User supplied pixel width: 0.0090 mm\r\n"
                         "User supplied pixel height: 0.0090 mm\r\n"
                         "Sep and PA from (x,y) Coordinates:\r\n"
                         "Star 1 (x,y) = 50.000, 50.000\r\n"
                         "Star 2 (x,y) = 150.000, 50.000\r\n"
                         "Separation  = 185.639 arcsec\r\n"
                         "Pos'n Angle = 270.000 degrees\r\n\r\n");
    // A complete measurement raises no message box.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DistToolTest, PositionAngleFromPixelsTurnsWithTheParallacticAngle) {
    // Measure works on the document alone, without the window, so the star positions used below
    // need not lie inside this 10 x 10 plane.
    const int16_t s = field(planeOf(10, 10, [](int, int) { return 0; }));
    const struct {
        float dx, dy;
        const char* parAngle;
        double pa;
    } cases[] = {
        {0, -10, "30", 30}, {10, 0, "30", 300}, {-10, -10, "350", 35}, {0, 10, "0", 180},
    };
    // Pixel angles run up 0, left 90, down 180 and right 270, and then the parallactic angle is
    // added modulo 360. For example, right with 30 gives 300, and up-left (45) with 350 gives 395,
    // shown as 35.
    for (const auto& c : cases) {
        const UserValues user{"1000", c.parAngle, "0.009", "0.009"};
        const auto m = Measure(DocManagement::Docs(s), 50, 50, 50 + c.dx, 50 + c.dy, user);
        // The values are compared as text at three decimals, so float noise below 0.0005 degree
        // does not count.
        EXPECT_EQ(NumberFormat::Format(m.PixelPA, "##0.000"), NumberFormat::Format(c.pa, "##0.000"))
            << c.dx << "," << c.dy << " " << c.parAngle;
    }
}

TEST_F(DistToolTest, NonSquarePixelsScaleEachAxisByItsOwnSize) {
    const int16_t s = field(planeOf(10, 10, [](int, int) { return 0; }));
    // The pixels are 0.009 mm wide and 0.006 mm high.
    const UserValues user{"1000", "0", "0.009", "0.006"};
    // Star 2 is 100 pixels straight above star 1, and 100 x 0.006 mm is 600 microns at angle 0.
    const auto up = Measure(DocManagement::Docs(s), 50, 150, 50, 50, user);
    EXPECT_EQ(NumberFormat::Format(up.Microns, "####0.000"), "600.000");
    EXPECT_EQ(NumberFormat::Format(up.PixelPA, "##0.000"), "0.000");
    // Equal offsets across and down: the longer pixel side turns the angle.
    const auto diagonal = Measure(DocManagement::Docs(s), 0, 100, 100, 0, user);
    EXPECT_NEAR(diagonal.Microns, std::sqrt(900.0 * 900 + 600.0 * 600), 1e-3);
    EXPECT_NEAR(diagonal.PixelPA, std::atan2(600.0, 900.0) * DistanceTool::RadToDeg + 270, 1e-9);
}

TEST_F(DistToolTest, SkyAngleOf250IsShownAs70) {
    const int16_t s = field(planeOf(10, 10, [](int, int) { return 0; }));
    // The plate's x axis points at sky angle 70, and the pair below lies along x, starting from
    // the tangent pixel.
    plateSolution(DocManagement::Docs(s), 70);
    // The 37.128 arcsec checked below comes from the plate's 5000 mm, not from the 1000 mm in
    // kDefaults: 0.9 mm / 5000 mm is 1.8e-4 radian.
    const auto m = Measure(DocManagement::Docs(s), 100, 100, 200, 100, kDefaults);
    double sep = 0, angle = 0;
    // The raw angle from the two sky positions is 250. The measurement reports it turned by 180,
    // as 70, through both ShownPA and SkyPA.
    DistanceTool::SepAndPAofStars(m.RA1, m.Dec1, m.RA2, m.Dec2, sep, angle);
    EXPECT_EQ(NumberFormat::Format(angle, "##0.0000"), "250.0000");
    EXPECT_EQ(NumberFormat::Format(m.ShownPA(), "##0.000"), "70.000");
    EXPECT_EQ(NumberFormat::Format(m.SkyPA, "##0.0000"), "70.0000");
    // 100 pixels of 9 microns at 5000 mm.
    EXPECT_NEAR(m.SkyArcSec, 37.1277, 1e-3);
}

TEST_F(DistToolTest, PairOnEitherSideOfZeroHoursIsTwentyArcsecondsApart) {
    // Ten arcseconds of RA on the equator is 10 / 15 seconds of time, written here in hours.
    const double tenArcsecInHours = 10.0 / 15 / 3600;
    double sep = 0, pa = 0;
    // The pair straddles 0h, about 0.67 s of time either side. The separation must take the short
    // way across the wrap, 20 arcsec, not nearly 24 hours.
    DistanceTool::SepAndPAofStars(24 - tenArcsecInHours, 0, tenArcsecInHours, 0, sep, pa);
    EXPECT_EQ(NumberFormat::Format(sep, "###0.000"), "20.000");
    EXPECT_NEAR(pa, 270, 1e-9);  // star 1 lies west of star 2
    // Swapping the stars turns the angle by 180, to 90.
    DistanceTool::SepAndPAofStars(tenArcsecInHours, 0, 24 - tenArcsecInHours, 0, sep, pa);
    EXPECT_EQ(NumberFormat::Format(sep, "###0.000"), "20.000");
    EXPECT_NEAR(pa, 90, 1e-9);
}

TEST_F(DistToolTest, PlateSolutionFillsTheBoxesAndReportsBothWays) {
    // One star sits on the plate solution's tangent pixel and the other 100 pixels along its x
    // axis.
    field(starField(300, 200, {{100, 100}, {200, 100}}));
    plateSolution(current(), 70);
    current().OriginalFileName = "pair.fts";
    mdiDistTool& w = open();
    // With a plate solution, the boxes show the document's own values and are all disabled.
    EXPECT_EQ(w.lblAstrometryStatus->text(), "Plate solution is available.");
    EXPECT_EQ(w.fraPixelSize->title(), "Pixel size used in astrometry");
    EXPECT_EQ(w.txtFL->text(), "5000.000");
    EXPECT_EQ(w.txtParAngle->text(), "12.5000");
    EXPECT_EQ(w.txtPixelX->text(), "0.0090");
    for (QLineEdit* box : {w.txtFL, w.txtParAngle, w.txtPixelX, w.txtPixelY}) EXPECT_FALSE(box->isEnabled());
    set(w, 0, 100, 101);
    // RA0 of 180 degrees is 12 hours, so the star on the tangent pixel reads 12 00 in RA.
    EXPECT_TRUE(w.lblRADEC[0]->text().startsWith("ra,dec = 12 00 ")) << w.lblRADEC[0]->text().toStdString();
    set(w, 1, 201, 100);
    // The window shows the sky angle of 70, as in the earlier test, not the pixel angle.
    EXPECT_EQ(w.lblpa->text(), "Position angle = 70.000 degrees");
    const QStringList lines = logText().split("\r\n");
    // The log holds fourteen report lines, followed by three empty strings that come from the
    // trailing line ends.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[1], "Measurement based on astrometric plate solution.");
    EXPECT_EQ(lines[2], "Filename: pair.fts");
    // No FITS date or time was set, so both fields are empty around the slash.
    EXPECT_EQ(lines[3], "Date / Time:  / ");
    EXPECT_EQ(lines[4], "Sep and PA from (x,y) Coordinates:");
    EXPECT_EQ(lines[5], "Star 1 (x,y) = 100.000, 100.000");
    EXPECT_TRUE(lines[7].startsWith("Separation  = 37.12")) << lines[7].toStdString();
    EXPECT_EQ(lines[8], "Pos'n Angle = 282.500");  // 0 - 90 + 12.5, plus 360
    // The second block measures from the stars' sky coordinates and prints its angle with four
    // decimals, where the pixel block uses three.
    EXPECT_EQ(lines[9], "Sep and PA from (RA,Dec) Coordinates:");
    EXPECT_TRUE(lines[10].startsWith("Star 1 (ra,dec) = 12 00 "));
    EXPECT_TRUE(lines[12].startsWith("Separation  = 37.12")) << lines[12].toStdString();
    EXPECT_EQ(lines[13], "Pos'n angle = 70.0000");
    EXPECT_EQ(lines.mid(14), QStringList({"", "", ""}));
}

TEST_F(DistToolTest, BoxesHoldTheirLimits) {
    field(starField(100, 100, {{50, 50}}));
    mdiDistTool& w = open();
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {w.txtFL, "5", "10"}, {w.txtFL, "500000", "100000"}, {w.txtRadius, "1", "2"}, {w.txtRadius, "25", "20"},
        {w.txtParAngle, "12", "12.0"},
    };
    // Out-of-range entries snap to the limit: focal length 10 to 100000, and radius 2 to 20. The
    // parallactic angle is rewritten with one decimal.
    for (const auto& c : cases) {
        enter(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shown) << c.typed;
    }
    // The last radius entry, 25 clamped to 20, is passed on to both the slider and the image's
    // PixelRadius.
    EXPECT_EQ(w.hsbRadius->value(), 20);
    EXPECT_EQ(current().PixelRadius, 20);
    // Leaving the box rounds a fractional radius, so 7.5 becomes 8 in both the Radius field and
    // the text.
    leave(w.txtRadius, "7.5");
    EXPECT_EQ(w.Radius, 8);
    EXPECT_EQ(w.txtRadius->text(), "8");
}

TEST_F(DistToolTest, SetStopsWithoutAStarOrWithoutTheImage) {
    // Of the two images, the second is current when the tool opens.
    field(starField(100, 100, {{50, 50}}));
    const int16_t bound = field(starField(100, 100, {{50, 50}}));
    mdiDistTool& w = open();
    set(w, 0, 90, 10);
    // A release at (90, 10) finds no star. The message is shown, and the slot stays empty with its
    // button enabled.
    EXPECT_EQ(messageTexts(), QStringList{"No star found!, Try again"});
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_TRUE(w.cmdStar[0]->isEnabled());
    EXPECT_EQ(w.lblPos[0]->text(), "X: , Y:");
    // The bound image is closed, and a new one is opened in its freed slot.
    DocManagement::CloseDoc(bound);
    field(starField(100, 100, {{50, 50}}));  // takes the slot the closed image had
    // The new image must take the freed slot number for the check below to test anything.
    ASSERT_EQ(DocManagement::CurrentDoc, bound);
    w.cmdStar[0]->click();
    // Set pressed on the new image in that slot, with no release on it, reports that no region is
    // selected.
    EXPECT_EQ(messageTexts().last(), "No region selected.");
}

TEST_F(DistToolTest, CloseLeavesNoMarkAndNoMouseModeOnAnyImage) {
    // Image a has two stars. The star at (50, 50) is set on it before a second image appears.
    const int16_t a = field(starField(100, 100, {{50, 50}, {30, 30}}));
    mdiDistTool& w = open();
    set(w, 0, 50, 50);
    const int16_t b = field(starField(100, 100, {{50, 50}}));
    w.Form_Activate();  // another image is current: the tool binds it
    EXPECT_EQ(w.Bound.slot(), b);
    // On the newly bound image, star 0's button is enabled again, while image a keeps its two
    // marks, as checked below.
    EXPECT_TRUE(w.cmdStar[0]->isEnabled());
    set(w, 0, 50, 50);
    EXPECT_EQ(marksOf(DocManagement::Docs(a), ToolManagement::ttDistTool), 2);
    // Cancel clears the marks and the glyph on every image, including a, which is no longer bound.
    // It also resets the tool's loaded flag and the active tool.
    w.cmdCancel->click();
    for (int16_t s : {a, b}) {
        EXPECT_EQ(marksOf(DocManagement::Docs(s), ToolManagement::ttDistTool), 0);
        EXPECT_EQ(DocManagement::Docs(s).CurrentGlyph, 0);
    }
    EXPECT_FALSE(ToolManagement::DistToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(DistToolTest, NewStarsEmptiesTheSlotsAndTheMarks) {
    field(starField(200, 100, {{50, 50}, {150, 50}}));
    mdiDistTool& w = open();
    set(w, 0, 50, 50);
    set(w, 1, 150, 50);
    // New Stars empties both slots, the position labels and the separation, and removes all of the
    // tool's marks.
    w.cmdClear->click();
    EXPECT_TRUE(w.cmdStar[0]->isEnabled() && w.cmdStar[1]->isEnabled());
    EXPECT_EQ(w.lblPos[1]->text(), "X: , Y:");
    EXPECT_EQ(w.lblDist->text(), "");
    EXPECT_EQ(marksOf(current(), ToolManagement::ttDistTool), 0);
    EXPECT_FALSE(w.Stars[0].Set || w.Stars[1].Set);
}

}  // namespace
