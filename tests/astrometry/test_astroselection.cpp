// "Select as Reference", "Select as Target", the Clear commands, the target
// name dialog, the coordinate display and the residuals window on the
// Astrometry Tool window.
#include <QLabel>
#include <QPlainTextEdit>

#include "astrometry/frmtargetname.h"
#include "astrometry/mdiastrotarg.h"
#include "selectionfixture.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {

using Astrometry::AstrometryStar;
// kGreen and kYellow are the colours the assertions look for on reference and target marks;
// overlay star circles are counted separately under colour 255.
constexpr int32_t kGreen = 65280, kYellow = 65535;
// Every refusal checked in the first test must carry this message-box title.
const QString kAdvisory = QStringLiteral("Korvane advisory.");

// Five catalogue stars and one star (the target) the catalogue lacks.
std::vector<FieldStar> fieldStars() {
    // The third field is the peak used in the photometry check below (1000 for the first star);
    // the sixth star, at (250.5, 150.5), is the one later chosen as target and the one with no
    // overlay marker near it.
    return {{100.3f, 80.6f, 1000, 1100},  {300.2f, 90.4f, 2000, 1025}, {210.7f, 240.2f, 4000, 950},
            {90.5f, 220.8f, 1500, 1056},  {320.1f, 230.3f, 3000, 981}, {250.5f, 150.5f, 2500, 0}};
}

// Each refusal must show exactly one advisory and leave everything as it was: both counts, both
// list sizes, the image's glyph count, and no target number recorded for naming.
TEST_F(SelectionTest, MessagesLeaveListsAndMarksAsTheyWere) {
    const struct {
        const char* what;
        bool reference, hidden;
        // The lists are one-based, so a list holding count stars has count + 1 entries, which is
        // how the case sizes them.
        int32_t count;  // references or targets already selected
        float x, y;
        const char* text;
    } cases[] = {
        {"hidden overlay", true, true, 0, 100, 80, "Turn on the ref star overlay."},
        {"24 references, before any centroid", true, false, 24, 30, 30, "Maximum of 24 reference stars."},
        {"no centroid on flat sky", true, false, 0, 30, 30, "Try again: No centroid obtained."},
        {"no overlay star near", true, false, 0, 250, 150, "No astrometric data for this star. Try again"},
        {"24 targets", false, false, 24, 250, 150, "Maximum number of targets is 24."},
        {"target without centroid", false, false, 0, 30, 30, "Try again: No centroid obtained."},
    };
    // Each case reloads the tool so that selections or overlay toggling from an earlier case
    // cannot leak in.
    for (const auto& c : cases) {
        mdiAstroTool::unload();
        mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
        Astrometry::AstroTool& t = w.Tool();
        // One toggle from the freshly opened state hides the overlay, which is what the "Turn on"
        // message needs.
        if (c.hidden) t.overlay.ToggleOverlay();
        if (c.reference) {
            t.RefSelected = c.count;
            t.RefStars.resize(size_t(c.count) + 1);
        } else {
            t.TargSelected = c.count;
            t.TargStars.resize(size_t(c.count) + 1);
        }
        // Glyph count before the click, compared afterwards because a refused selection must add
        // no mark.
        const size_t glyphs = image().Glyphs().size();
        // Cleared so that messages() holds only what this one click produced.
        ui.calls.clear();
        if (c.reference)
            reference(c.x, c.y);
        else
            target(c.x, c.y, QStringLiteral("X"));
        // ASSERT ends the case here so that messages()[0] below is always valid.
        ASSERT_EQ(ui.messages().size(), 1u) << c.what;
        EXPECT_EQ(ui.messages()[0].text, QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(ui.messages()[0].title, kAdvisory);
        // Only the list the case filled keeps its count; the other list stays at zero.
        EXPECT_EQ(t.RefSelected, c.reference ? c.count : 0) << c.what;
        EXPECT_EQ(t.RefStars.size(), size_t(c.reference ? c.count : 0) + 1);
        EXPECT_EQ(t.TargSelected, c.reference ? 0 : c.count);
        EXPECT_EQ(image().Glyphs().size(), glyphs) << c.what;
        // names collects the target numbers passed on for naming; a refused click must add none.
        EXPECT_TRUE(names.empty()) << c.what;
    }
}

// MatchOverlayStar returns the one-based index of the nearest marker inside a square of half-width
// TargRadius around the click, the later marker on a tie, and 0 when none qualifies; a marker
// exactly r away on either axis is outside.
TEST_F(SelectionTest, TheNearestMarkerInTheSquareWindowMatches) {
    mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
    Astrometry::AstroTool& t = w.Tool();
    Astrometry::AstroOverlay& ov = t.overlay;
    const float x = 180.25f, y = 120.5f, r = t.TargRadius;
    // Markers placed at image offsets from (x, y).
    auto place = [&](const std::vector<std::pair<double, double>>& offsets) {
        // Dimension sets the marker count; entries are written from index 1 because the list is
        // one-based.
        ov.List.Dimension(int32_t(offsets.size()));
        for (size_t i = 0; i < offsets.size(); ++i) {
            // The sample and line offsets are removed and the result divided by the overlay scale,
            // so that once the tool maps markers back, each lands at the requested image offset.
            ov.List.OverlayX[i + 1] = (x + offsets[i].first - ov.hsamoff) / ov.OverlayScaleX();
            ov.List.OverlayY[i + 1] = (y + offsets[i].second - ov.hlinoff) / ov.OverlayScaleY();
        }
        return t.MatchOverlayStar(x, y);
    };
    // "0.9 r diagonal" lies 1.27 r from the click yet matches, which shows the window is square
    // rather than round; "outside, then inside" needs r between 5.5 and 7.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> offsets;
        int32_t match;
    } cases[] = {{"nearer second", {{3, 0}, {1, -1}}, 2},
                 {"nearer first", {{1, -1}, {3, 0}}, 1},
                 {"tie: the later", {{2, 0}, {0, -2}}, 2},
                 {"0.9 r diagonal", {{0.9 * r, -0.9 * r}}, 1},
                 {"exactly r in x", {{r, 0}}, 0},
                 {"exactly r in y", {{0, -r}}, 0},
                 {"outside, then inside", {{7, 7}, {-5.5, 5.5}}, 2},
                 {"none", {{20, 0}, {0, 30}}, 0}};
    // Each case re-dimensions the same list, so markers from the previous case do not linger.
    for (const auto& c : cases) EXPECT_EQ(place(c.offsets), c.match) << c.what;
}

// Each reference is measured, labelled and drawn as it is added; only the third triggers a solve,
// and residuals appear only from five references on.
TEST_F(SelectionTest, ReferencesAreMeasuredShownAndTheThirdSolves) {
    mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
    Astrometry::AstroTool& t = w.Tool();
    const std::vector<FieldStar> s = fieldStars();
    // The click is two pixels off the star, so finding R1 within 0.05 of the true position shows
    // the tool centroids rather than keeping the click.
    reference(s[0].x + 2, s[0].y - 1);
    ASSERT_EQ(t.RefSelected, 1);
    const AstrometryStar& r1 = t.RefStars[1];
    EXPECT_EQ(r1.Name, QStringLiteral("R1"));
    EXPECT_NEAR(r1.X, s[0].x, 0.05);
    EXPECT_NEAR(r1.Y, s[0].y, 0.05);
    EXPECT_EQ(r1.RA, t.overlay.List.OverlayRA[1]);
    // Mcat comes from the overlay's catalogue entry, while Mpho is the tool's own measurement.
    EXPECT_EQ(r1.Mcat, 11.0f);
    // Net signal of the Gaussian: 2π σ² × peak, at 60 s and zero point 20.
    EXPECT_NEAR(r1.Mpho, 20 - 2.5 * std::log10(2 * M_PI * 1.5 * 1.5 * 1000 / 60), 0.01);
    EXPECT_EQ(w.txtNumRef->text(), QStringLiteral("1"));
    // The RA label carries a leading space before the HMS text; the Dec label has none.
    EXPECT_EQ(w.lblLoc_0->text(), QStringLiteral(" ") + StringOps::HoursToHMS(r1.RA));
    EXPECT_EQ(w.lblLoc_1->text(), StringOps::DeclinationToDMS(r1.Dec));
    EXPECT_EQ(w.lblRefMag->text(), QStringLiteral("11"));
    EXPECT_EQ(w.lblPhoMag->text(), NumberFormat::Format(r1.Mpho, QStringLiteral("#00.00")));
    // Each reference gets one circle of radius TargRadius and one text label.
    ASSERT_EQ(marks(gkCircle, kGreen).size(), 1u);
    ASSERT_EQ(marks(gkText, kGreen).size(), 1u);
    EXPECT_EQ(marks(gkText, kGreen)[0].Text, QStringLiteral("R1"));
    EXPECT_EQ(marks(gkCircle, kGreen)[0].Radius, t.TargRadius);

    // Two references are not enough: no stored solution, and both the focal-length and target
    // buttons stay disabled.
    reference(s[1].x - 1, s[1].y + 1);
    EXPECT_EQ(t.RefSelected, 2);
    EXPECT_FALSE(image().AstrometrySet);
    EXPECT_FALSE(enabled(w.cmdFocal));
    EXPECT_FALSE(enabled(w.cmdTarg));

    // The third reference solves, enabling focal-length and target selection; the Data Log report
    // still waits for a target.
    reference(s[2].x, s[2].y + 2);
    EXPECT_EQ(t.RefSelected, 3);
    EXPECT_TRUE(image().AstrometrySet);
    EXPECT_TRUE(enabled(w.cmdFocal));
    EXPECT_TRUE(enabled(w.cmdTarg));
    EXPECT_FALSE(enabled(w.cmdDataLogReport));
    // The field is drawn at the tool's scale, north up: nothing to refine.
    EXPECT_NEAR(t.overlay.focal, 2000, 2);
    EXPECT_EQ(w.Panel()->txtFL->text(), NumberFormat::Format(t.overlay.focal, QStringLiteral("#0.0#")));
    // The rotate slider holds the angle in hundredths, rounded to a 16-bit integer.
    EXPECT_EQ(w.Panel()->hsbRotate->value(), NumberFormat::RoundToInt16(double(t.overlay.Angle) * 100));
    // The marks were redrawn after the overlay: three references, five stars.
    EXPECT_EQ(marks(gkCircle, kGreen).size(), 3u);
    // The circles in colour 255 are the overlay's five catalogue stars, redrawn along with the
    // three references.
    EXPECT_EQ(marks(gkCircle, 255).size(), 5u);
    // The residuals window stays hidden with three references.
    w.DisplayResiduals();
    // The check passes if the residuals window was never created or is not visible.
    EXPECT_TRUE(!mdiAstroTarg::loaded() || !KOR::OuterWindow(&mdiAstroTarg::get())->isVisible());

    reference(s[3].x, s[3].y);
    reference(s[4].x, s[4].y);
    EXPECT_EQ(t.RefSelected, 5);
    w.DisplayResiduals();
    // With five references, the window exists and each line reads "Rn  RA: …  Dec: …" using
    // ResidualText; lines[4] is R5.
    ASSERT_TRUE(mdiAstroTarg::loaded());
    const QStringList lines = mdiAstroTarg::get().txtD->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("R1  RA: ")));
    EXPECT_EQ(lines[4], QStringLiteral("R5  RA: ") + t.ResidualText(t.RefStars[5].RAResidual) +
                            QStringLiteral("  Dec: ") + t.ResidualText(t.RefStars[5].DecResidual));
    // Unloaded so later tests start without a residuals window.
    mdiAstroTarg::unload();
}

// Targets picked before a solution get a name and a mark but RA 0.0 and Mcat 99; once a solution
// exists, they get real positions and a catalogue-scale magnitude.
TEST_F(SelectionTest, TargetsGetPositionsOnlyFromThreeReferences) {
    mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
    Astrometry::AstroTool& t = w.Tool();
    const std::vector<FieldStar> s = fieldStars();
    reference(s[0].x, s[0].y);
    reference(s[1].x, s[1].y);
    // cmdTarg is disabled with two references, as the previous test shows, so it is enabled by
    // hand to pick a target before any solution.
    w.cmdTarg->setEnabled(true);
    target(s[5].x + 1, s[5].y, QStringLiteral("Comet C/2026 X1"));
    ASSERT_EQ(t.TargSelected, 1);
    EXPECT_EQ(names, std::vector<int32_t>{1});
    EXPECT_EQ(t.TargStars[1].Name, QStringLiteral("Comet C/2026 X1"));  // longer than twelve: whole
    EXPECT_EQ(t.TargStars[1].RA, 0.0);
    EXPECT_EQ(t.TargStars[1].Mcat, 99.0f);
    EXPECT_EQ(w.txtNumTarg->text(), QStringLiteral("1"));
    EXPECT_EQ(marks(gkCircle, kYellow).size(), 1u);
    ASSERT_EQ(marks(gkText, kYellow).size(), 1u);
    EXPECT_EQ(marks(gkText, kYellow)[0].Text, QStringLiteral("Comet C/2026 X1"));
    // With no solution, none of the three report buttons is enabled.
    for (QPushButton* b : {w.cmdDataLogReport, w.cmdDiskFileReport, w.cmdMPCReport}) EXPECT_FALSE(enabled(b));
    EXPECT_FALSE(image().AstrometrySet);

    reference(s[2].x, s[2].y);
    reference(s[3].x, s[3].y);
    // After four references, the second target is placed with a solution, and all three report
    // buttons come on.
    target(s[5].x, s[5].y - 1, QStringLiteral("T2"));
    ASSERT_EQ(t.TargSelected, 2);
    EXPECT_EQ(names, (std::vector<int32_t>{1, 2}));
    for (QPushButton* b : {w.cmdDataLogReport, w.cmdDiskFileReport, w.cmdMPCReport}) EXPECT_TRUE(enabled(b));
    const AstrometryStar& t2 = t.TargStars[2];
    double ra = 0, dec = 0;
    // field_.sky gives the true sky position of the star's pixel; agreement within 0.05″ despite
    // the one-pixel click offset shows the target is centroided.
    field_.sky(s[5].x, s[5].y, ra, dec);
    EXPECT_LT(arcsecApart(t2.RA, t2.Dec, ra, dec), 0.05);
    EXPECT_EQ(w.lblLoc_0->text(), QStringLiteral(" ") + StringOps::HoursToHMS(t2.RA));
    // Entry 0 of the target list holds the image centre, Xmax / 2 by Ymax / 2.
    EXPECT_EQ(t.TargStars[0].X, float(image().Xmax / 2.0));
    EXPECT_EQ(t.TargStars[0].Y, float(image().Ymax / 2.0));
    // Every target is put on the catalogue scale by the references' fit;
    // both targets are the same star.
    EXPECT_NE(t.TargStars[2].Mcat, 99.0f);
    EXPECT_NEAR(t.TargStars[1].Mcat, t.TargStars[2].Mcat, 1e-3);
    // The reference-magnitude label shows the target's catalogue-scale value in General format.
    EXPECT_EQ(w.lblRefMag->text(), NumberFormat::General(t2.Mcat));
}

// Clearing targets keeps the references' solution and the Data Log report; clearing references
// keeps the targets and cmdTarg.
TEST_F(SelectionTest, ClearingAListKeepsTheOtherAndItsButtons) {
    mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
    Astrometry::AstroTool& t = w.Tool();
    const std::vector<FieldStar> s = fieldStars();
    for (int i = 0; i < 3; ++i) reference(s[size_t(i)].x, s[size_t(i)].y);
    target(s[5].x, s[5].y, QStringLiteral("T1"));
    ASSERT_TRUE(enabled(w.cmdDataLogReport));

    // The target list drops back to its single entry 0; the disk-file and MPC reports, which need
    // targets, go off, and only the yellow marks are removed.
    w.cmdClrTarg_Click();
    EXPECT_EQ(t.TargSelected, 0);
    EXPECT_EQ(t.TargStars.size(), 1u);
    EXPECT_EQ(w.txtNumTarg->text(), QStringLiteral("0"));
    EXPECT_TRUE(enabled(w.cmdDataLogReport));
    EXPECT_FALSE(enabled(w.cmdDiskFileReport));
    EXPECT_FALSE(enabled(w.cmdMPCReport));
    EXPECT_TRUE(marks(gkCircle, kYellow).empty());
    EXPECT_EQ(marks(gkCircle, kGreen).size(), 3u);
    EXPECT_EQ(marks(gkCircle, 255).size(), 5u);

    // A target is added back first, to show that clearing references leaves it in place.
    target(s[5].x, s[5].y, QStringLiteral("T1"));
    w.cmdClrRef_Click();
    EXPECT_EQ(t.RefSelected, 0);
    EXPECT_EQ(w.txtNumRef->text(), QStringLiteral("0"));
    // Without references, every report and cmdFocal is disabled, yet cmdTarg stays enabled.
    for (QPushButton* b : {w.cmdDataLogReport, w.cmdDiskFileReport, w.cmdMPCReport, w.cmdFocal})
        EXPECT_FALSE(enabled(b));
    EXPECT_TRUE(enabled(w.cmdTarg));
    EXPECT_TRUE(marks(gkCircle, kGreen).empty());
    EXPECT_EQ(marks(gkCircle, kYellow).size(), 1u);
    // The five overlay circles survive both clears.
    EXPECT_EQ(marks(gkCircle, 255).size(), 5u);
}

// A third reference that is the same star as the first gives only two distinct stars, so the solve
// is refused until a fourth, distinct star is added.
TEST_F(SelectionTest, OneStarChosenTwiceAmongThreeIsRefused) {
    mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
    Astrometry::AstroTool& t = w.Tool();
    const std::vector<FieldStar> s = fieldStars();
    reference(s[0].x, s[0].y);
    reference(s[1].x, s[1].y);
    const float focal = t.overlay.focal;
    ui.calls.clear();
    // One pixel off s[0], this click centroids onto the first star again.
    reference(s[0].x + 1, s[0].y);
    ASSERT_EQ(ui.messages().size(), 1u);
    // The message is the error-report text for code 5 with the tool's help context.
    EXPECT_EQ(ui.messages()[0].text, KOR::ErrorReportText(5, mdiAstroTool::HelpContextID));
    EXPECT_EQ(t.RefSelected, 3);  // the reference just added stays
    EXPECT_FALSE(image().AstrometrySet);
    // The refused solve leaves the focal length untouched.
    EXPECT_EQ(t.overlay.focal, focal);
    // A fourth, distinct star solves.
    reference(s[2].x, s[2].y);
    EXPECT_TRUE(image().AstrometrySet);
}

TEST_F(SelectionTest, MagnitudeIsOnTheToolsOwnScale) {
    // A box of four pixels 1500 above a sky of 100: net 6000.
    const int16_t slot = create(itImageFrame, 60, 60);
    doc(slot).CopyToFPDImage(planeOf(60, 60, [](int x, int y) { return (x == 30 || x == 31) && (y == 30 || y == 31) ? 1600.0 : 100.0; }));
    doc(slot).AspectRatio = 1;
    // Initform runs before the constants are set, so the values below are the ones in force.
    tool.Initform();
    tool.IntegrationTime = 1;
    tool.Zconstant = 25;
    // Measured at (30.5, 30.5), the centre of the four bright pixels; the same value formats as
    // "15.00".
    EXPECT_FLOAT_EQ(tool.MeasureMagnitude(doc(slot), 30.5f, 30.5f), 15.0f);
    EXPECT_EQ(NumberFormat::Format(tool.MeasureMagnitude(doc(slot), 30.5f, 30.5f), QStringLiteral("#00.00")),
              QStringLiteral("15.00"));
    // The annulus leaves the image: no measurement.
    EXPECT_EQ(tool.MeasureMagnitude(doc(slot), 2, 2), -999.0f);
}

TEST_F(SelectionTest, TargetNameDialog) {
    QString name = QStringLiteral("before");
    {
        // The dialog writes to name through a reference and proposes "T" plus the target number,
        // here "T3".
        frmTargetName dialog(name, 3);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Target Name"));
        EXPECT_EQ(dialog.txtTargName->text(), QStringLiteral("T3"));
        EXPECT_EQ(dialog.cmdOK->text(), QStringLiteral("Done"));
        EXPECT_EQ(dialog.lblAdvice->text(), QStringLiteral("Twelve or fewer characters."));
        EXPECT_EQ(dialog.txtTargName->toolTip(), QStringLiteral("Enter name of selected target."));
        dialog.txtTargName->setText(QStringLiteral(" (433) Eros 2026 Dec "));
        // Accepting stores the text exactly as typed: leading and trailing spaces and more than
        // twelve characters are all kept.
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(name, QStringLiteral(" (433) Eros 2026 Dec "));
    {
        frmTargetName dialog(name, 4);
        dialog.txtTargName->setText(QStringLiteral("ignored"));
        // Rejecting leaves name as it was, whatever the box holds.
        dialog.reject();  // the close box
    }
    EXPECT_EQ(name, QStringLiteral(" (433) Eros 2026 Dec "));
}

// The labels follow the mouse only on the tool's own image, and only within it: they show a
// position from a stored solution, " ?" when one is expected but missing, and otherwise stay as
// they are.
TEST_F(SelectionTest, CoordinatesUnderTheMouse) {
    mdiAstroTool& w = open(fieldStars(), TanField::turned(150, 30, kScale, 0));
    Astrometry::AstroTool& t = w.Tool();
    mdiDoc& d = image();
    const int16_t other = create(itImageFrame, 50, 50);
    // move sets the pixel position on the given slot, makes the Astrometry Tool active, sends it a
    // Move, and returns both labels joined by '|'.
    auto move = [&](int16_t slot, float x, float y) {
        doc(slot).PixelX = x;
        doc(slot).PixelY = y;
        ToolManagement::ActiveTool = ToolManagement::ttAstroTool;
        ToolManagement::CallMouseEntry(ToolManagement::ttAstroTool, ToolManagement::MouseEvent::Move,
                                       DocHandle::ofSlot(slot), 0, 0);
        return w.lblLoc_0->text() + '|' + w.lblLoc_1->text();
    };
    const int16_t mine = t.Active.slot();
    // Marker text that stays in place whenever a move leaves the labels alone.
    w.lblLoc_0->setText(QStringLiteral("a"));
    w.lblLoc_1->setText(QStringLiteral("b"));
    // No solution and fewer than three references: the labels keep their text.
    EXPECT_EQ(move(mine, 100, 100), QStringLiteral("a|b"));
    // Three references, no solution yet.
    t.RefSelected = 3;
    // Three references, with list size 4 for the one-based list, are enough to make the labels
    // show " ?".
    t.RefStars.resize(4);
    EXPECT_EQ(move(mine, 100, 100), QStringLiteral(" ?| ?"));
    // A stored solution: tangent point 10 h 00 m 36 s, +30° at pixel (120, 80).
    d.AstrometrySet = true;
    d.FocalLength = 2000;
    // RA0 is in degrees: 150.15 / 15 = 10.01 h, which is 10 h 00 m 36 s.
    d.RA0 = 150.15, d.DEC0 = 30;
    d.AstromA = d.AstromE = 1;
    d.AstromB = d.AstromD = 0;
    // C and F are minus 0.009 × 120 / 2000 and 0.009 × 80 / 2000, so with A and E at 1 the offsets
    // cancel at pixel (120, 80).
    d.AstromC = -0.009 * 120 / 2000;
    d.AstromF = -0.009 * 80 / 2000;
    t.DocHasSolution = true;
    // With no references left, the stored solution alone drives the display.
    t.RefSelected = 0;
    EXPECT_EQ(move(mine, 120, 80), QStringLiteral(" 10 00 36.00|+30 00 00.0"));
    w.lblLoc_0->setText(QStringLiteral("a"));
    w.lblLoc_1->setText(QStringLiteral("b"));
    // Outside the image: unchanged; over another image: no position.
    EXPECT_EQ(move(mine, 401, 80), QStringLiteral("a|b"));
    EXPECT_EQ(move(mine, 120, -1), QStringLiteral("a|b"));
    EXPECT_EQ(move(other, 20, 20), QStringLiteral(" ?| ?"));
}

}  // namespace
