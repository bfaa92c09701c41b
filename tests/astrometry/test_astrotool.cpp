// The Astrometry Tool window: image parameters and epoch, the radii, constants
// and search radius with their settings, binding and re-binding, the click
// cross, the reference and target marks, closing.
#include <QFile>
#include <QSpinBox>

#include "../document/inspectionfixture.h"
#include "astrometry/mdiastrotool.h"
#include "astrometry/overlay/overlaypanel.h"
#include "document/dochandle.h"
#include "fileio/documenttypes.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "shell/dispatch.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "base/numberformat.h"
#include "ui/textfit.h"

namespace {

using Astrometry::AstrometryStar;
using ToolManagement::ttAstroTool;
// Settings section under which the photometry keys are read back in the assertions.
const QString kPhot = QStringLiteral("PhotometryConstants");

// Each test starts with no settings file, so defaults are not affected by earlier runs, and ends
// with the tool unloaded, so the next test opens a fresh window.
class AstroToolTest : public InspectionTest {
protected:
    void SetUp() override {
        InspectionTest::SetUp();
        QFile::remove(Settings::StorePath());
    }
    void TearDown() override {
        mdiAstroTool::unload();
        InspectionTest::TearDown();
    }
    // A 200 × 150 image with 9 µm pixels; its slot.
    int16_t image() {
        const int16_t s = create(itImageFrame, 200, 150);
        // Pixel width 9 gives the 0.009 mm pixel size checked in ImageParametersAndEpoch.
        doc(s).PixelWidth = doc(s).PixelHeight = 9;
        return s;
    }
    // The tests call this to bring up the window the first time and to reach it afterwards.
    static mdiAstroTool& tool() { return mdiAstroTool::get(); }
    static QStringList radii(mdiAstroTool& w) { return {w.txtStarD->text(), w.txtInner->text(), w.txtOuter->text()}; }
    static std::vector<int> updowns(mdiAstroTool& w) {
        return {w.updStarD->value(), w.updInner->value(), w.updOuter->value()};
    }
    // Sets the text and then emits returnPressed, so the box's own Enter handling runs as it would
    // for real typing.
    static void type(QLineEdit* box, const QString& text) {
        box->setText(text);
        emit box->returnPressed();
    }
    // Collects glyphs that are in use and owned by the Astrometry Tool, optionally of one kind; -1
    // means any kind.
    static std::vector<GlyphEntry> marks(const mdiDoc& d, int32_t kind = -1) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == ttAstroTool && (kind < 0 || g.Kind == kind)) out.push_back(g);
        return out;
    }
    // A release of the given button bits at (x, y) on the current document;
    // only a left release stores the position.
    void release(int16_t button, float x, float y) {
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        if (button == 1) {
            d.XPixelUp = x;
            d.YPixelUp = y;
            ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                           DocHandle::ofSlot(DocManagement::CurrentDoc), 1, 0);
        } else {
            // Other buttons go through the picture view's mouse-up handler instead of straight to
            // the tool.
            d.picView_MouseUp(button, 0, 0, 0);
        }
    }
    // Writes one string value into the settings store.
    static void store(const char* section, const char* key, const char* value) {
        Settings::SaveSetting(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
    }
};

TEST_F(AstroToolTest, ImageParametersAndEpoch) {
    // Saved here and restored at the end, because the global carries over into later tests.
    const float userFocal = KOR::UserFocalLength;
    KOR::UserFocalLength = 1234.5f;
    // CDRA is the centre RA in hours: RACenter when it is nonzero (45 → 3), otherwise RA0 (150 →
    // 10). The focal length is the image's own when nonzero, otherwise the user's 1234.5.
    struct {
        const char* date;
        double RACenter, RA0, FocalLength;
        float epoch;
        const char* epochText;
        double CDRA;
        float focal;
    } cases[] = {
        {"2004-07-15", 0, 150, 0, 2004.54f, "2004.54", 10, 1234.5f},
        {"", 0, 0, 2000, -0.0847f, nullptr, 0, 2000},
        {"2010-01-01", 45, 150, 0, 2010.0f, "2010.", 3, 1234.5f},
    };
    for (const auto& c : cases) {
        const int16_t s = image();
        mdiDoc& d = doc(s);
        d.ImageDateMidpoint = QString::fromLatin1(c.date);
        d.RACenter = c.RACenter;
        d.RA0 = c.RA0;
        d.FocalLength = c.FocalLength;
        d.OriginalFileName = QStringLiteral("m57.fts");
        mdiAstroTool& w = tool();
        const Astrometry::AstroTool& t = w.Tool();
        SCOPED_TRACE(c.date);
        if (c.epochText) {
            EXPECT_EQ(t.ImageEpoch, c.epoch);
            EXPECT_EQ(w.lblEpoch->text(), QString::fromLatin1(c.epochText));
        } else {
            EXPECT_NEAR(t.ImageEpoch, c.epoch, 1e-4);
        }
        EXPECT_EQ(w.lblDate->text(), QString::fromLatin1(c.date));
        EXPECT_EQ(t.epoch, QString::fromLatin1(c.date));
        EXPECT_EQ(w.lblName->text(), "m57.fts");
        EXPECT_DOUBLE_EQ(t.overlay.Field.CDRA, c.CDRA);
        // CDField is 0.5 in every case.
        EXPECT_EQ(t.overlay.Field.CDField, 0.5);
        EXPECT_EQ(t.overlay.focal, c.focal);
        EXPECT_EQ(w.lblFL->text(), StringOps::SingleToText(c.focal));
        EXPECT_EQ(w.Panel()->txtFL->text(), StringOps::SingleToText(c.focal));
        EXPECT_EQ(t.PixelWidthMM, 0.009f);
        EXPECT_EQ(w.lblXPixelSize->text(), StringOps::SingleToText(0.009f) + " [mm]");
        EXPECT_FALSE(t.DocHasSolution);
        // Opening the tool sets the image's current glyph to cgPoint.
        EXPECT_EQ(d.CurrentGlyph, cgPoint);
        mdiAstroTool::unload();
    }
    KOR::UserFocalLength = userFocal;
}

TEST_F(AstroToolTest, LoadRecallsTheRadiiInThreePasses) {
    store("PhotometryConstants", "PhotomDiaphragm", "6");
    store("PhotometryConstants", "PhotomInnerAnnulus", "9");
    store("PhotometryConstants", "PhotomOuterAnnulus", "15");
    image();
    mdiAstroTool& w = tool();
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "15.0"}));
    // The up-downs hold tenths, so 6.0, 9.0 and 15.0 read 60, 90 and 150.
    EXPECT_EQ(updowns(w), (std::vector<int>{60, 90, 150}));
    EXPECT_EQ(w.txtRad->text(), "6.0");
    EXPECT_EQ(w.txtZconstant->text(), "25.00");
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(ToolManagement::ActiveTool, ttAstroTool);
    EXPECT_TRUE(ToolManagement::AstroToolLoaded);

    // From the design values each pass lets one more radius stand.
    {
        // The blockers set 1.0, 2.0 and 3.0 without running the change handlers, leaving radii
        // that are too small for the stored values to apply at once.
        const QSignalBlocker b1(w.updStarD), b2(w.updInner), b3(w.updOuter);
        w.updStarD->setValue(10);
        w.updInner->setValue(20);
        w.updOuter->setValue(30);
    }
    // The first Recall gives outer 15.0, while inner stays at 2.0 and the diameter is capped at
    // it; the second brings inner to 9.0; the third brings the diameter to 6.0.
    const std::vector<std::vector<int>> passes = {{20, 20, 150}, {20, 90, 150}, {60, 90, 150}};
    for (const auto& expected : passes) {
        w.cmdRecall_Click();
        EXPECT_EQ(updowns(w), expected);
    }
}

TEST_F(AstroToolTest, EmptyStoreAndRadiiAboveTheBoxes) {
    image();
    mdiAstroTool& w = tool();
    // With an empty store, the outer radius comes up as 18, where Defaults gives 15.
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "18.0"}));
    EXPECT_EQ(w.Tool().outer, 18);

    store("PhotometryConstants", "PhotomDiaphragm", "150");
    store("PhotometryConstants", "PhotomInnerAnnulus", "200");
    store("PhotometryConstants", "PhotomOuterAnnulus", "300");
    // The stored 150, 200 and 300 are capped at 100 for both the diameter and the outer radius.
    w.cmdRecall_Click();
    EXPECT_EQ(w.Tool().StarD, 100);
    EXPECT_EQ(w.Tool().outer, 100);
    EXPECT_EQ(w.txtStarD->text(), "100.0");
}

// Typed values are clamped within their row: 12 is cut to the inner 9.0, 9.5 is raised to inner +
// 1 = 10.0, 5000 for the outer becomes the 100.0 cap, and 5000 for the diameter becomes 9.0.
TEST_F(AstroToolTest, TypedRadiiKeepTheirRowsRules) {
    image();
    struct {
        const char* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"txtStarD", "12", "9.0"},    // no larger than the inner radius
        {"txtOuter", "9.5", "10.0"},  // at least 1.0 beyond the inner radius
        {"txtOuter", "5000", "100.0"},
        {"txtStarD", "5000", "9.0"},
    };
    for (const auto& c : cases) {
        mdiAstroTool& w = tool();
        // Defaults runs before each case, so every typed value is judged against 6, 9 and 15.
        w.cmdDefaults_Click();
        QLineEdit* box = w.findChild<QLineEdit*>(c.box);
        type(box, c.typed);
        EXPECT_EQ(box->text(), c.shown) << c.box << " " << c.typed;
        // Only Save takes the boxes.
        EXPECT_EQ(w.Tool().StarD, 6);
        EXPECT_EQ(w.Tool().inner, 9);
        EXPECT_EQ(w.Tool().outer, 15);
    }
}

TEST_F(AstroToolTest, DefaultSaveRecall) {
    store("PhotometryConstants", "PhotomDiaphragm", "4");
    store("PhotometryConstants", "ZeroPoint", "20");
    image();
    mdiAstroTool& w = tool();
    EXPECT_EQ(radii(w)[0], "4.0");
    // Defaults resets the boxes and the zero point to 25 but leaves the store alone, as the next
    // check shows.
    w.cmdDefaults_Click();
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "15.0"}));
    EXPECT_EQ(w.txtZconstant->text(), StringOps::SingleToText(25));
    EXPECT_EQ(Settings::GetSetting(kPhot, "PhotomDiaphragm", ""), "4");
    w.cmdRecall_Click();
    EXPECT_EQ(radii(w)[0], "4.0");
    // The stored zero point of 20 is shown with two decimals.
    EXPECT_EQ(w.txtZconstant->text(), "20.00");

    // Save takes the boxes as typed and stores all six keys.
    type(w.txtInner, "12");
    w.txtIntegrationTime->setText("30");
    w.cmdSave_Click();
    EXPECT_EQ(w.Tool().inner, 12);
    // Stored values are written as plain text, "12" rather than "12.0".
    EXPECT_EQ(Settings::GetSetting(kPhot, "PhotomInnerAnnulus", ""), "12");
    EXPECT_EQ(Settings::GetSetting(kPhot, "IntegrationTime", ""), "30");
}

TEST_F(AstroToolTest, SearchRadius) {
    image();
    mdiAstroTool& w = tool();
    type(w.txtRad, "50");
    // A typed search radius takes effect at once and keeps its text as typed.
    EXPECT_EQ(w.Tool().TargRadius, 50);
    EXPECT_EQ(w.txtRad->text(), "50");
    w.cmdSave_Click();
    EXPECT_EQ(Settings::GetSetting("AstrometryTool", "SearchAnnulus", ""), "50");
    w.cmdRecall_Click();  // 50 lies outside 0.5 … 20
    EXPECT_EQ(w.Tool().TargRadius, 6);
    EXPECT_EQ(w.txtRad->text(), "6.0");

    // A step up from 6 gives 7, shown without a decimal.
    w.upfRad_Change(1);
    EXPECT_EQ(w.txtRad->text(), "7");
    EXPECT_EQ(w.Tool().TargRadius, 7);
    w.txtRad->setText("40");
    // From 40, outside the range, the step leaves the text at 40.
    w.upfRad_Change(1);
    EXPECT_EQ(w.txtRad->text(), "40");
}

TEST_F(AstroToolTest, MenuCommandOpensOnceAndLeavesAnOpenWindowAlone) {
    image();
    Dispatch::RegisterBuiltCommands();
    EXPECT_TRUE(Dispatch::Run("mnuAstrometry", 0));
    mdiAstroTool* w = mdiAstroTool::ifLoaded();
    ASSERT_NE(w, nullptr);
    w->Tool().RefSelected = 2;
    w->txtStarD->setText("7.5");
    w->SSTab1->setCurrentIndex(1);
    // Running the command again returns true and keeps the same window, with its selections, typed
    // text and tab as they were.
    EXPECT_TRUE(Dispatch::Run("mnuAstrometry", 0));
    EXPECT_EQ(mdiAstroTool::ifLoaded(), w);
    EXPECT_EQ(w->Tool().RefSelected, 2);
    EXPECT_EQ(w->txtStarD->text(), "7.5");
    EXPECT_EQ(w->SSTab1->currentIndex(), 1);
}

TEST_F(AstroToolTest, StoredSolutionLeavesOnlyTheTargetControlsUntilReboundToAnUnsolvedImage) {
    const int16_t solved = image();
    doc(solved).AstrometrySet = true;
    mdiAstroTool& w = tool();
    // Controls that work on reference stars; on a solved image all of them must be disabled.
    const std::vector<QPushButton*> reference = {w.cmdClrRef, w.cmdLoadRefData, w.Panel()->cmdOverlay,
                                                 w.Panel()->cmdMirror_0, w.Panel()->cmdMirror_1};
    auto expectSolved = [&](const char* when) {
        EXPECT_TRUE(w.Tool().DocHasSolution) << when;
        for (QPushButton* b : {w.cmdTarg, w.cmdClrTarg, w.cmdDataLogReport})
            EXPECT_TRUE(b->isEnabled()) << when << " " << b->objectName().toStdString();
        for (QPushButton* b : reference) EXPECT_FALSE(b->isEnabled()) << when << " " << b->objectName().toStdString();
        for (QPushButton* b : {w.cmdRef, w.cmdFocal, w.cmdDiskFileReport, w.cmdMPCReport})
            EXPECT_FALSE(b->isEnabled()) << when << " " << b->objectName().toStdString();
    };
    expectSolved("opened on the solved image");

    const int16_t unsolved = image();
    // Form_Activate rebinds the tool to the current document, which is now the newly created
    // image.
    w.Form_Activate();
    EXPECT_EQ(w.Tool().Active.slot(), unsolved);
    EXPECT_FALSE(w.Tool().DocHasSolution);
    for (QPushButton* b : reference) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.cmdClrTarg->isEnabled());
    // Select as Reference waits for reference stars; the target side for a solution.
    for (QPushButton* b : {w.cmdRef, w.cmdTarg, w.cmdDataLogReport}) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // Making the solved image current again and reactivating must restore the solved-image layout.
    DocManagement::CurrentDoc = solved;
    w.Form_Activate();
    expectSolved("re-bound to the solved image");
}

// The focal length and position angle boxes show the whole of the widest
// values the tool writes into them: the image's own focal length, and a
// solution's or a refinement's focal length and angle.
TEST_F(AstroToolTest, FocalLengthAndPositionAngleBoxesShowTheirWholeValues) {
    const int16_t s = image();
    doc(s).FocalLength = 1237.592;
    mdiAstroTool& w = tool();
    w.show();
    OverlayPanel& p = *w.Panel();
    // The image's focal length is shown with all three decimals.
    EXPECT_EQ(p.txtFL->text(), "1237.592");
    EXPECT_TRUE(TextFit::Holds(p.txtFL, p.txtFL->text()));
    using StringOps::SingleToText;
    // The widest focal-length texts the tool writes, in both its formats.
    for (const QString& text : {SingleToText(19999.99f), NumberFormat::Format(19999.99f, QStringLiteral("#0.0#"))})
        EXPECT_TRUE(TextFit::Holds(p.txtFL, text)) << text.toStdString();
    // The widest angle texts the tool writes into the rotate box.
    for (const QString& text : {SingleToText(-0.99938f), SingleToText(-179.9994f), SingleToText(-1.999999f),
                                NumberFormat::Format(-179.99f, QStringLiteral("##0.00"))})
        EXPECT_TRUE(TextFit::Holds(p.txtRotate, text)) << text.toStdString();
}

TEST_F(AstroToolTest, ReleasesDrawTheCrossAtTheLastLeftRelease) {
    const int16_t s = image();
    tool();
    release(1, 100, 50);
    std::vector<GlyphEntry> m = marks(doc(s));
    ASSERT_EQ(m.size(), 2u);
    for (const GlyphEntry& g : m) {
        EXPECT_EQ(g.Kind, gkLine);
        EXPECT_EQ(g.Color, 255);
    }
    // A left release draws a cross of two lines in colour 255, whose arms reach 2 pixels each way
    // from the release point.
    EXPECT_EQ((std::vector<float>{m[0].X1, m[0].Y1, m[0].X2, m[0].Y2}), (std::vector<float>{98, 50,102, 50}));
    EXPECT_EQ((std::vector<float>{m[1].X1, m[1].Y1, m[1].X2, m[1].Y2}), (std::vector<float>{100, 48, 100, 52}));

    release(4, 10, 10);  // middle: at the last left release
    m = marks(doc(s));
    // The middle release adds a second cross at (100, 50) and keeps the first, giving four lines.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[2].X1, 98);
    EXPECT_EQ(m[3].Y2, 52);
    release(2, 10, 10);  // right: routed nowhere
    EXPECT_EQ(marks(doc(s)).size(), 4u);
}

TEST_F(AstroToolTest, ActivationRebindsToTheNewCurrentImage) {
    const int16_t a = image();
    mdiAstroTool& w = tool();
    release(1, 20, 20);
    w.Tool().RefSelected = 1;
    w.Tool().RefStars.resize(2);
    doc(a).GlyphExists = true;

    // Reactivating on the same image must keep the selections.
    w.Form_Activate();  // same image: nothing happens
    EXPECT_EQ(w.Tool().RefSelected, 1);

    const int16_t b = image();
    w.Form_Activate();
    EXPECT_EQ(w.Tool().Active.slot(), b);
    // Rebinding to a new image empties both lists down to their entry 0 and resets the count box.
    EXPECT_EQ(w.Tool().RefSelected, 0);
    EXPECT_EQ(w.Tool().RefStars.size(), 1u);
    EXPECT_EQ(w.Tool().TargStars.size(), 1u);
    EXPECT_EQ(w.txtNumRef->text(), "0");
    EXPECT_EQ(marks(doc(a)).size(), 2u);  // still listed on the old image
    // The old image keeps its marks listed, but its GlyphExists flag is cleared.
    EXPECT_FALSE(doc(a).GlyphExists);
    EXPECT_EQ(ToolManagement::ActiveTool, ttAstroTool);

    // Its document closed while another stays open: the click ends with the
    // handle's message.
    DocManagement::CloseDoc(b);
    // Lets the document close finish before the next click.
    QApplication::processEvents();
    ToolManagement::ActiveTool = ttAstroTool;
    release(1, 30, 30);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().title, KOR::ErrorReportTitle);
    // The message is expected to mention 91.
    EXPECT_TRUE(ui.messages().back().text.contains("91")) << ui.messages().back().text.toStdString();
    // The failed click adds no mark to the old image.
    EXPECT_EQ(marks(doc(a)).size(), 2u);
}

TEST_F(AstroToolTest, CloseAndCloseBoxClearTheMarks) {
    // The Cancel button and the window's close box must each remove only the tool's marks, reset
    // the glyph mode, and unload the tool.
    for (bool closeBox : {false, true}) {
        const int16_t s = image();
        mdiAstroTool& w = tool();
        release(1, 40, 40);
        // Tool id 99 marks a glyph owned by another tool, which must survive.
        doc(s).Draw_Line(0, 0, 5, 5, 255, 99);  // another tool's glyph stays
        if (closeBox)
            w.close();
        else
            w.cmdCancel_Click();
        // Runs the pending events so the close handling completes before the checks.
        QApplication::processEvents();
        EXPECT_TRUE(marks(doc(s)).empty());
        EXPECT_EQ(doc(s).CurrentGlyph, 0);
        EXPECT_FALSE(ToolManagement::AstroToolLoaded);
        EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
        EXPECT_FALSE(mdiAstroTool::loaded());
        int others = 0;
        for (const GlyphEntry& g : doc(s).Glyphs()) others += g.InUse && g.Tool == 99;
        EXPECT_EQ(others, 1);
    }
}

TEST_F(AstroToolTest, ReferenceAndTargetMarks) {
    const int16_t s = image();
    mdiAstroTool& w = tool();
    Astrometry::AstroTool& t = w.Tool();
    // With empty lists, nothing is drawn.
    t.DrawRef();
    t.DrawTarg();
    EXPECT_TRUE(marks(doc(s)).empty());

    t.RefSelected = 2;
    t.RefStars.resize(3);
    t.RefStars[1].X = 10, t.RefStars[1].Y = 20;
    t.RefStars[2].X = 50, t.RefStars[2].Y = 60;
    t.TargSelected = 1;
    t.TargStars.resize(2);
    // Entry 0 holds the centre and is not drawn; only entries 1 onward get marks, two each, giving
    // six in all.
    t.TargStars[0] = AstrometryStar{"centre", 99.5f, 74.5f};
    t.TargStars[1] = AstrometryStar{"2004 XY", 120, 30};
    // Two radii show that both the circle radius and the label's x offset follow TargRadius.
    for (float radius : {6.0f, 10.0f}) {
        // The tool's glyphs are cleared each pass, so only this radius's marks are counted.
        doc(s).Draw_ClearMyGlyphs(ttAstroTool);
        t.TargRadius = radius;
        w.DrawRef();
        w.DrawTarg();
        const std::vector<GlyphEntry> m = marks(doc(s));
        ASSERT_EQ(m.size(), 6u);
        struct {
            int32_t kind;
            float x, y;
            int32_t color;
            const char* text;
        } expected[] = {{gkCircle, 10, 20, 65280, ""},         {gkText, 10 + radius, 20, 65280, "R1"},
                        {gkCircle, 50, 60, 65280, ""},         {gkText, 50 + radius, 60, 65280, "R2"},
                        {gkCircle, 120, 30, 65535, ""},        {gkText, 120 + radius, 30, 65535, "2004 XY"}};
        for (size_t i = 0; i < m.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m[i].Kind, expected[i].kind);
            EXPECT_EQ(m[i].X1, expected[i].x);
            EXPECT_EQ(m[i].Y1, expected[i].y);
            EXPECT_EQ(m[i].Color, expected[i].color);
            // Text glyphs carry 10 in their radius field whatever TargRadius is.
            EXPECT_EQ(m[i].Radius, expected[i].kind == gkCircle ? radius : 10.0f);
            if (expected[i].kind == gkText) { EXPECT_EQ(m[i].Text, expected[i].text); }
        }
    }
}

TEST_F(AstroToolTest, OverlayRedrawsKeepTheMarks) {
    const int16_t s = image();
    mdiAstroTool& w = tool();
    Astrometry::AstroTool& t = w.Tool();
    t.TargSelected = 1;
    t.TargStars.resize(2);
    t.TargStars[1] = AstrometryStar{"T", 30, 30};
    // An overlay redraw must keep the target circle and leave the overlay bound to image s.
    t.overlay.Redraw();
    EXPECT_EQ(marks(doc(s), gkCircle).size(), 1u);
    EXPECT_EQ(t.overlay.Active.slot(), s);
}

}  // namespace
