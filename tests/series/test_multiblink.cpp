// The multi-blink window through its controls: lists built by the scripted
// open dialog, frames read from files the tests write, stars picked by
// setting the release position a click would record.
#include "multiblinkfixture.h"

#include "series/multiblinkregister.h"
#include "series/multiblinksets.h"
#include "settings/toolregistry.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "userclick.h"

namespace {

// Expected message boxes, written as title, bar, text.
const QString kMultiblinkSize = QStringLiteral("KOR for Windows|Images are not the same size");
const QString kEnd = QStringLiteral("KOR for Windows: Multiblink|End of list reached.");
const QString kGone = QStringLiteral("KORVANE|Image is no longer open");

}  // namespace

// ---- The arithmetic ----

TEST(MultiBlinkArithmetic, PairAngleByQuadrantAndAxis) {
    // The direction of (dx, dy) less 90 degrees, in 0..360, on the axes too.
    struct Case {
        float dx, dy, angle;
    };
    // PairAngle is the direction of (dx, dy) less 90 degrees, wrapped into 0..360. For example,
    // (1, 1) points at 45, less 90 is -45, which wraps to 315; (1, 0) gives 0 less 90, wrapped to
    // 270.
    for (const Case& c : std::vector<Case>{{1, 1, 315}, {-1, 1, 45}, {-1, -1, 135}, {1, -1, 225}, {1, 0, 270},
                                           {-1, 0, 90}, {0, 1, 0}, {0, -1, 180}}) {
        EXPECT_NEAR(MultiBlink::PairAngle(c.dx, c.dy), c.angle, 1e-3) << c.dx << "," << c.dy;
    }
}

TEST(MultiBlinkArithmetic, RotateIsTheTurnBetweenThePairsOnAndAcrossEachAxis) {
    // A pair of length 100 in direction dir + a on the first image and
    // dir + b on the second: Rotate is b - a whichever star comes first,
    // the pair lying on an axis or leaning across it.
    const double rad = 3.14159265358979 / 180.0;
    // Builds a pair whose first star lies 100 from (60, 70) in direction deg and whose second star
    // is (60, 70) itself.
    const auto pair = [rad](double deg) {
        // On an axis the other difference is exactly 0.
        const auto exact = [](double v) { return std::abs(v) < 1e-3 ? 0.0f : float(v); };
        return MultiBlink::StarPair{60 + exact(100 * std::cos(deg * rad)), 70 + exact(100 * std::sin(deg * rad)), 60, 70};
    };
    for (double dir : {0.0, 90.0, 180.0, 270.0}) {
        // Splits of the 1.5 degree turn, including -0.75/+0.75, which puts the first pair on one
        // side of the axis and the second on the other. With dir 0 that crosses the 0/360 seam of
        // the pair angle.
        for (const auto& [a, b] : {std::pair{0.0, 1.5}, {0.0, -1.5}, {-0.75, 0.75}, {0.75, -0.75}, {1.5, 0.0}}) {
            MultiBlink::Offsets o;
            // With aspect 1 and both pairs 100 long, the scale must come out 1.
            ASSERT_TRUE(MultiBlink::PairOffsets(pair(dir + a), pair(dir + b), 1, o));
            EXPECT_NEAR(o.Rotate, b - a, 2e-3) << dir << " " << a << " " << b;
            EXPECT_NEAR(o.ScaleFactor, 1, 1e-5);
        }
    }
}

TEST(MultiBlinkArithmetic, OffsetsScaleByAspectAndRefuseUndefinedPairs) {
    using MultiBlink::Offsets;
    using MultiBlink::StarPair;
    Offsets o;
    // With AspectRatio 2 the y differences are halved before the angle and
    // the distance: master (4, 2) -> (2, 1)... a master pair of (0, 8) reads
    // as (0, 4), a slave pair of (3, 0) as distance 3.
    ASSERT_TRUE(MultiBlink::PairOffsets({10, 18, 10, 10}, {20, 30, 17, 30}, 2, o));
    EXPECT_FLOAT_EQ(o.Xtrans, 10 - 18.5f);
    EXPECT_FLOAT_EQ(o.Ytrans, 14 - 30);
    EXPECT_FLOAT_EQ(o.Rotate, 0 - 90);
    EXPECT_FLOAT_EQ(o.ScaleFactor, 4.0f / 3.0f);
    // The aspect halves dy before the arctangent: (1, 2) at AR 2 is (1, 1), 315.
    ASSERT_TRUE(MultiBlink::PairOffsets({1, 2, 0, 0}, {1, 2, 0, 0}, 2, o));
    EXPECT_FLOAT_EQ(o.ScaleFactor, 1);
    ASSERT_TRUE(MultiBlink::PairOffsets({0, 0, 1, 2}, {1, 2, 0, 0}, 2, o));
    EXPECT_NEAR(o.Rotate, 315 - 135, 1e-3);

    // Refused: a slave pair whose two stars coincide has no length or angle, and an aspect of 0 or
    // NaN cannot scale the y differences.
    const StarPair pair{1, 2, 5, 7};
    EXPECT_FALSE(MultiBlink::PairOffsets(pair, {3, 3, 3, 3}, 1, o));
    EXPECT_FALSE(MultiBlink::PairOffsets(pair, pair, 0, o));
    EXPECT_FALSE(MultiBlink::PairOffsets(pair, pair, std::nanf(""), o));
}

TEST(MultiBlinkArithmetic, LogLineUsesTheTwoPlacePicture) {
    // The C locale makes the decimal point a full stop whatever the host's locale.
    QLocale::setDefault(QLocale::c());
    // The picture drops leading zeros, so 0 prints as "." and 1 as "1.". No separator comes
    // between the dY value and "Rotate", and the line ends in CRLF.
    EXPECT_EQ(MultiBlink::OffsetsLogText({0, 0, 0, 1}), "dX = ., dY = .Rotate = . DegScale = 1.\r\n");
    // Two places, rounded: -357.125 gives -357.13 and 1.0204 gives 1.02, while 0.25 loses its
    // leading zero.
    EXPECT_EQ(MultiBlink::OffsetsLogText({2, 0.25f, -357.125f, 1.0204f}),
              "dX = 2., dY = .25Rotate = -357.13 DegScale = 1.02\r\n");
}

TEST(MultiBlinkArithmetic, EachHalfTurnsAboutItsOwnMidpoint) {
    const MultiBlink::StarPair master{10, 20, 30, 40}, slave{50, 60, 70, 90};
    const MultiBlink::Offsets o{-40, -45, 6, 0.9f};
    const MultiBlink::HalfTransform a = MultiBlink::MasterHalf(master, o);
    const MultiBlink::HalfTransform b = MultiBlink::SlaveHalf(slave, o);
    // The master's midpoint is (20, 30) and it takes half the shift and half the turn with the
    // sign reversed: 40/2 = 20, 45/2 = 22.5, -6/2 = -3. The scale of 0.9 is split into 1.05 on the
    // master's side and 0.95 on the slave's.
    EXPECT_EQ((std::vector<float>{a.CentreX, a.CentreY, a.dX, a.dY, a.Angle, a.Scale}),
              (std::vector<float>{20, 30, 20, 22.5f, -3, 1.05f}));
    // The slave turns about its own midpoint, ((50 + 70) / 2, (60 + 90) / 2) = (60, 75), by the
    // other half of each value.
    EXPECT_EQ((std::vector<float>{b.CentreX, b.CentreY, b.dX, b.dY, b.Angle, b.Scale}),
              (std::vector<float>{60, 75, -20, -22.5f, 3, 0.95f}));
}

TEST(MultiBlinkSets, StoreFollowsTheSetThatBecameLonger) {
    MultiBlink::FileSets s;
    const auto list = [](int n, const QString& stem) {
        // Index 0 holds an empty placeholder and the entries follow from 1, so the lists given to
        // Load count from 1.
        QStringList l{QString()};
        for (int i = 1; i <= n; ++i) l << stem + QString::number(i);
        return l;
    };
    s.Load(1, list(5, "b"));
    EXPECT_EQ(s.PairMax, 5);
    // PairMax follows the longer set: 5 from B, then 8 once A holds 8. Reloading A with 3 leaves
    // it at 8, although the longest set now holds 5.
    s.Load(0, list(8, "a"));
    EXPECT_EQ(s.PairMax, 8);
    s.Load(0, list(3, "c"));
    EXPECT_EQ(s.PairMax, 8);
    EXPECT_EQ(s.Entries(0), (QStringList{"c1", "c2", "c3"}));
    // Entries past the new count of 3 are not cleared by Load, so a4 can still be read.
    EXPECT_EQ(s.Entry(0, 4), "a4");  // beyond the count, not cleared
    try {
        // A list with only the placeholder throws KorError 9, and set B keeps its count of 5.
        s.Load(1, {QString()});
        FAIL();
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(s.NumFiles[1], 5);
    // Unlike Load, after Edit the entry past the new count reads empty.
    s.Edit(1, {QString(), "x"});
    EXPECT_EQ(s.Entries(1), QStringList{"x"});
    EXPECT_EQ(s.Entry(1, 2), "");
}

// ---- The window and the sets ----

TEST_F(MultiBlinkTest, FreshWindowWaitsForTwoListsWithThreeHiddenDocuments) {
    mdiMultiBlink& w = open();
    EXPECT_EQ(w.windowTitle(), "MultiBlink");
    EXPECT_TRUE(ToolManagement::MultiBlinkLoaded);
    EXPECT_FALSE(w.cmdBlink->isEnabled());
    EXPECT_FALSE(w.cmdAuto->isEnabled());
    EXPECT_EQ(w.tabBlink->currentIndex(), 0);
    EXPECT_EQ(w.tabBlink->tabText(0), "Image Set A");
    EXPECT_EQ(w.txtPair->text(), "0");
    EXPECT_EQ(w.lblIndex_0->text(), "List contains 0 files");
    EXPECT_EQ(w.txtFile_1->toPlainText(), "(none)\n");
    EXPECT_TRUE(w.chkRegister->isChecked());
    EXPECT_EQ(w.Radius, 6.0f);
    EXPECT_EQ(w.tmrBlink->interval(), 500);
    // Three documents made by the window: the display document and one per set, all frames, none
    // shown.
    EXPECT_EQ(DocManagement::DocCounter, 3);
    for (int16_t slot : {displaySlot(w), pairSlot(w, 0), pairSlot(w, 1)}) {
        EXPECT_EQ(doc(slot).ImageType, itImageFrame);
        EXPECT_FALSE(shown(slot));
    }
    // Its own documents are no image of the user's: with none open, none is current.
    EXPECT_EQ(DocManagement::CurrentDoc, 0);
    // UnloadAllTools leaves this window loaded; only its own unload clears the flag and its
    // documents.
    ToolManagement::UnloadAllTools();
    EXPECT_TRUE(mdiMultiBlink::loaded());
    mdiMultiBlink::unload();
    EXPECT_FALSE(ToolManagement::MultiBlinkLoaded);
    EXPECT_FALSE(DocManagement::DocsExist);
}

TEST_F(MultiBlinkTest, AddedListsSortTogetherAndBothSetsLoadThePairForStarPicking) {
    mdiMultiBlink& w = open();
    // c, A and b are sorted case-blind into A, b, c. The file box shows the first entry, and the
    // tab moves on to set B.
    add(w, 0, {frame("c.fit"), frame("A.fit", 1), frame("b.fit", 2)});
    EXPECT_EQ(w.lblIndex_0->text(), "List contains 3 file(s)");
    EXPECT_EQ(w.txtFile_0->toPlainText(), path("A.fit"));
    EXPECT_EQ(w.tabBlink->currentIndex(), 1);
    EXPECT_FALSE(w.cmdAuto->isEnabled());
    EXPECT_EQ(w.Sets.PairIndex, 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(ui.calls[0].title, "Select Images for Blinking");

    // Once both sets hold files, Manual and Auto are enabled, the tab moves to 2, and pair 1 is
    // loaded from each sorted set: A.fit and d.fit.
    add(w, 1, {frame("e.fit", 3), frame("d.fit", 4), frame("f.fit", 5)});
    EXPECT_TRUE(w.cmdBlink->isEnabled());
    EXPECT_TRUE(w.cmdAuto->isEnabled());
    EXPECT_EQ(w.tabBlink->currentIndex(), 2);
    EXPECT_EQ(w.Sets.PairIndex, 1);
    const mdiDoc& a = doc(pairSlot(w, 0));
    // The caption is the document number in brackets followed directly by the full path.
    EXPECT_EQ(a.Caption(), QStringLiteral("[%1]").arg(a.Number) + path("A.fit"));
    EXPECT_EQ(doc(pairSlot(w, 1)).FileName, path("d.fit"));
    // Star picking begins on the set A image.
    EXPECT_TRUE(shown(pairSlot(w, 0)));
    EXPECT_FALSE(shown(pairSlot(w, 1)));
    EXPECT_EQ(w.Active, pairSlot(w, 0));
    // Star picking puts the aperture circle on the set A image, at the window's radius of 6.
    EXPECT_EQ(a.CurrentGlyph, int(cgApertureCircle));
    EXPECT_EQ(a.PixelRadius, 6.0f);
    EXPECT_FALSE(w.cmdOK->isEnabled());
    EXPECT_TRUE(w.cmdStar_0->isEnabled());
    EXPECT_TRUE(w.cmdStar_2->isEnabled());
    EXPECT_TRUE(marks(pairSlot(w, 0)).empty());
    EXPECT_TRUE(boxes().empty());

    // Adding to a set merges and re-sorts all of its entries, giving five.
    add(w, 0, {frame("B2.fit"), frame("a2.fit")});
    EXPECT_EQ(w.Sets.Entries(0),
              (QStringList{path("A.fit"), path("a2.fit"), path("b.fit"), path("B2.fit"), path("c.fit")}));
    EXPECT_EQ(w.lblIndex_0->text(), "List contains 5 file(s)");
}

TEST_F(MultiBlinkTest, LoadListKeepsFileOrderAndTheUpDownFollowsTheLongerSet) {
    mdiMultiBlink& w = open();
    // Registration off, so loading pairs starts no star picking.
    w.chkRegister->setChecked(false);
    QStringList five, eight, three;
    for (int i = 0; i < 8; ++i) {
        // Files named z7 down to z0 in list order; a loaded list keeps that order instead of
        // sorting it.
        const QString f = frame(QStringLiteral("z%1.fit").arg(7 - i), i);
        if (i < 5) five << f;
        eight << f;
        if (i < 3) three << f;
    }
    load(w, 0, listFile("five.lst", five));
    EXPECT_EQ(w.Sets.Entries(0), five);
    EXPECT_EQ(w.lblIndex_0->text(), "List contains 5 file(s)");
    // Loading into set A alone keeps the tab on A, where adding moves on to B.
    EXPECT_EQ(w.tabBlink->currentIndex(), 0);
    EXPECT_TRUE(boxes().empty());

    load(w, 1, listFile("b.lst", five));
    load(w, 0, listFile("eight.lst", eight));
    // The up-down's maximum follows the longer set; reloading A with 3 leaves it at 8, as in the
    // FileSets test.
    EXPECT_EQ(w.updPair->maximum(), 8);
    load(w, 0, listFile("three.lst", three));
    EXPECT_EQ(w.updPair->maximum(), 8);
    EXPECT_TRUE(boxes().empty());

    // A file without one complete line is error 9 of this window; the set stays.
    fitstest::writeBytes(path("none.lst"), "no line feed");
    // A file with no complete line is reported through the error report box with error 9, and set
    // A keeps its three entries.
    load(w, 0, path("none.lst"));
    EXPECT_EQ(boxes(), (std::vector<QString>{QString(KOR::ErrorReportTitle) + "|" + KOR::ErrorReportText(9, 42020)}));
    EXPECT_EQ(w.Sets.Entries(0), three);
}

TEST_F(MultiBlinkTest, EditListOnAnEmptySetAndCancelThatLoadsTheNextPair) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    w.cmdEdit_Click(0);
    EXPECT_EQ(boxes(), (std::vector<QString>{"KOR for Windows|List is empty"}));

    add(w, 0, {frame("a1.fit"), frame("a2.fit")});
    add(w, 1, {frame("b1.fit"), frame("b2.fit")});
    ASSERT_EQ(w.Sets.PairIndex, 1);
    // The editor is cancelled: the list stays as it was, but the next pair still loads.
    cancelEditor();
    w.cmdEdit_Click(0);
    EXPECT_EQ(KOR::DialogMessage, "Edit Image List");
    EXPECT_EQ(w.Sets.Entries(0), (QStringList{path("a1.fit"), path("a2.fit")}));
    EXPECT_EQ(w.txtPair->text(), "1");
    // PairIndex goes from 1 to 2, and the set A image becomes a2.fit, while the pair box still
    // shows 1.
    EXPECT_EQ(w.Sets.PairIndex, 2);  // advances from its value although the box shows 1
    EXPECT_EQ(doc(pairSlot(w, 0)).FileName, path("a2.fit"));
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(MultiBlinkTest, PairsOfDifferentSizesLoadButDoNotBlink) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    // Images of 24x16 and 20x16 load as a pair without complaint; Auto and Manual then each give
    // the size box.
    add(w, 0, {frame("a.fit", 0, 24, 16)});
    add(w, 1, {frame("b.fit", 1, 20, 16)});
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(doc(displaySlot(w)).Caption(), "Blink: " + path("a.fit"));
    w.cmdAuto_Click();
    EXPECT_EQ(boxes(), (std::vector<QString>{kMultiblinkSize}));
    EXPECT_EQ(w.cmdAuto->text(), "Auto");
    EXPECT_FALSE(w.tmrBlink->isActive());
    w.cmdBlink_Click();
    EXPECT_EQ(boxes().size(), 2u);
    // Manual refused, so the display keeps its set A caption.
    EXPECT_EQ(doc(displaySlot(w)).Caption(), "Blink: " + path("a.fit"));
}

TEST_F(MultiBlinkTest, TypedRadiusIsLimitedAndMovesTheBar) {
    mdiMultiBlink& w = open();
    struct Case {
        const char* typed;
        const char* text;
        int bar;
        float radius;
    };
    // 25 is capped at 20 and 1 raised to 2. 6.4 keeps its text and radius while the bar rounds to
    // 6; 11.6 becomes 12 in the text, the bar and the radius alike.
    for (const Case& c : {Case{"25", "20", 20, 20}, Case{"1", "2", 2, 2}, Case{"6", "6", 6, 6},
                          Case{"6.4", "6.4", 6, 6.4f}, Case{"11.6", "12", 12, 12}}) {
        w.txtRadius->setText(c.typed);
        w.txtRadius_Enter();
        EXPECT_EQ(w.txtRadius->text(), c.text) << c.typed;
        EXPECT_EQ(w.hsbRadius->value(), c.bar) << c.typed;
        EXPECT_EQ(w.Radius, c.radius) << c.typed;
    }
}

// ---- Loading pairs ----

TEST_F(MultiBlinkTest, ShorterListWrapsToPairOneAndPairsShowInTurn) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    QStringList a, b;
    for (int i = 1; i <= 5; ++i) {
        if (i <= 3) a << frame(QStringLiteral("a%1.fit").arg(i), i);
        b << frame(QStringLiteral("b%1.fit").arg(i), 10 + i);
    }
    add(w, 0, a);
    add(w, 1, b);
    // Adding both sets loaded pair 1; two more calls reach 3, the last pair set A holds.
    w.LoadNextPair();
    w.LoadNextPair();
    EXPECT_EQ(w.Sets.PairIndex, 3);
    EXPECT_TRUE(boxes().empty());
    // Set A has no fourth entry, so the end box appears and the pair wraps back to 1.
    w.LoadNextPair();
    EXPECT_EQ(boxes(), (std::vector<QString>{kEnd}));
    EXPECT_EQ(w.Sets.PairIndex, 1);
    EXPECT_EQ(doc(pairSlot(w, 0)).FileName, a[0]);
    EXPECT_EQ(doc(pairSlot(w, 1)).FileName, b[0]);
    EXPECT_EQ(w.txtFile_1->toPlainText(), b[0]);

    // Manual alternates the set B and set A images in the display document.
    const int16_t shownSlot = displaySlot(w);
    // The display starts with the set A plane; Manual shows set B's, and a tick of the blink timer
    // returns to A.
    EXPECT_EQ(plane(shownSlot).vec(), plane(pairSlot(w, 0)).vec());
    w.cmdBlink_Click();
    EXPECT_EQ(plane(shownSlot).vec(), plane(pairSlot(w, 1)).vec());
    EXPECT_EQ(doc(shownSlot).Caption(), "Blink: " + b[0]);
    EXPECT_TRUE(shown(shownSlot));
    w.tmrBlink_Timer();
    EXPECT_EQ(plane(shownSlot).vec(), plane(pairSlot(w, 0)).vec());
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(MultiBlinkTest, UnreadableFirstImageLeavesThePairAsItWas) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    fitstest::writeBytes(path("b.txt"), "text");
    add(w, 0, {frame("a.fit", 1)});
    add(w, 1, {frame("b1.fit", 2), frame("b2.fit", 3)});
    const std::vector<float> before = plane(displaySlot(w)).vec();
    // The list's second entry, a text file, fails as pair 2's set A image. The pair documents and
    // the display keep pair 1, yet PairIndex stands at 2.
    load(w, 0, listFile("a.lst", {path("a.fit"), path("b.txt")}));
    EXPECT_EQ(boxes(), (std::vector<QString>{"KORVANE|Unable to load first image in image pair."}));
    EXPECT_EQ(w.Sets.PairIndex, 2);
    EXPECT_EQ(doc(pairSlot(w, 0)).FileName, path("a.fit"));
    EXPECT_EQ(doc(pairSlot(w, 1)).FileName, path("b1.fit"));
    EXPECT_EQ(plane(displaySlot(w)).vec(), before);
    EXPECT_TRUE(w.cmdBlink->isEnabled());  // the pair loaded before is still held

    // A fresh window whose first load fails keeps Manual and Auto disabled.
    mdiMultiBlink::unload();
    mdiMultiBlink& again = open();
    again.chkRegister->setChecked(false);
    load(again, 0, listFile("t.lst", {path("b.txt")}));
    // This window's first pair never loaded, so Manual and Auto stay disabled. The two boxes are
    // the earlier failure and this one.
    add(again, 1, {path("b1.fit")});
    EXPECT_EQ(again.Sets.PairIndex, 1);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_FALSE(again.cmdBlink->isEnabled());
    EXPECT_FALSE(again.cmdAuto->isEnabled());
}

TEST_F(MultiBlinkTest, UpDownChoosesAPairAndStopsBlinking) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    add(w, 0, {frame("a1.fit", 1), frame("a2.fit", 2), frame("a3.fit", 3)});
    add(w, 1, {frame("b1.fit", 4), frame("b2.fit", 5)});
    // Registration tab chosen first, to show that changing the pair returns to tab 2.
    w.tabBlink->setCurrentIndex(3);
    w.cmdAuto_Click();
    ASSERT_TRUE(w.tmrBlink->isActive());

    // Choosing pair 2 stops Auto, resets its caption, loads a2/b2 and moves back to tab 2.
    w.updPair->setValue(2);
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.cmdAuto->text(), "Auto");
    EXPECT_TRUE(w.cmdBlink->isEnabled());
    EXPECT_EQ(w.txtPair->text(), "2");
    EXPECT_EQ(w.Sets.PairIndex, 2);
    EXPECT_EQ(doc(pairSlot(w, 0)).FileName, path("a2.fit"));
    EXPECT_EQ(doc(pairSlot(w, 1)).FileName, path("b2.fit"));
    EXPECT_EQ(w.tabBlink->currentIndex(), 2);

    // Pair 3 is not held by set B; 0 loads nothing.
    w.updPair->setValue(3);
    EXPECT_EQ(boxes(), (std::vector<QString>{kEnd}));
    EXPECT_EQ(doc(pairSlot(w, 0)).FileName, path("a2.fit"));
    w.cmdAuto_Click();
    // 0 stops the blinking but loads nothing, leaving pair 2.
    w.updPair->setValue(0);
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.Sets.PairIndex, 2);
    EXPECT_EQ(doc(pairSlot(w, 0)).FileName, path("a2.fit"));
}

TEST_F(MultiBlinkTest, CameraFileGetsABuiltHeaderAndBothFilesJoinTheRecentFiles) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    // A file that is not FITS: its document is marked as not FITS and carries the conversion
    // comment in its header.
    add(w, 0, {sbig("a.st7", 24, 16)});
    add(w, 1, {frame("b.fit")});
    const mdiDoc& a = doc(pairSlot(w, 0));
    const mdiDoc& b = doc(pairSlot(w, 1));
    EXPECT_FALSE(a.FITSFile);
    EXPECT_EQ(a.FITSComment.trimmed(), "Converted Using KOR for Windows");
    EXPECT_TRUE(b.FITSFile);
    EXPECT_EQ(b.FITSComment, "");
    // Both files join the recent list, the one loaded later first.
    EXPECT_EQ(DocManagement::RecentFiles.mid(0, 2), (QStringList{path("b.fit"), path("a.st7")}));
}

TEST_F(MultiBlinkTest, ClosedPairDocumentIsReportedThenMadeAgain) {
    mdiMultiBlink& w = open();
    w.chkRegister->setChecked(false);
    add(w, 0, {frame("a1.fit", 1), frame("a2.fit", 2)});
    add(w, 1, {frame("b1.fit", 3), frame("b2.fit", 4)});
    const int32_t oldNumber = doc(pairSlot(w, 1)).Number;
    // The set B document is closed behind the window's back; Manual and the star button each
    // report it is gone.
    DocManagement::CloseDoc(pairSlot(w, 1));
    w.cmdBlink_Click();
    w.cmdStar_Click(0);
    EXPECT_EQ(boxes(), (std::vector<QString>{kGone, kGone}));
    // The next pair makes a fresh set B document, with a new number, hidden and holding b2.fit,
    // which Manual then shows.
    w.LoadNextPair();
    const mdiDoc& b = doc(pairSlot(w, 1));
    EXPECT_NE(b.Number, oldNumber);
    EXPECT_EQ(b.FileName, path("b2.fit"));
    EXPECT_FALSE(shown(pairSlot(w, 1)));
    w.cmdBlink_Click();
    EXPECT_EQ(plane(displaySlot(w)).vec(), plane(pairSlot(w, 1)).vec());
    EXPECT_EQ(boxes().size(), 2u);
}

// The window's hidden documents never become the current image: the user's
// image (or none, when none is open) stays current while the window opens
// and loads a pair it does not show, and the display document is current
// once Manual shows it.
TEST_F(MultiBlinkTest, TheUsersImageStaysCurrentUntilAPairIsShown) {
    // Run once with an image of the user's open and once with none, so mine is 0 on the second
    // run.
    for (const bool withImage : {true, false}) {
        const int16_t mine = withImage ? make(7, 5, 4, [](int x, int y) { return float(10 * x + y); }) : int16_t(0);
        mdiMultiBlink& w = open();
        EXPECT_EQ(DocManagement::CurrentDoc, mine);
        w.chkRegister->setChecked(false);
        add(w, 0, {frame("a.fit", 1)});
        add(w, 1, {frame("b.fit", 2)});
        ASSERT_TRUE(w.Session.PairHeld());
        EXPECT_EQ(DocManagement::CurrentDoc, mine) << withImage;
        // The last menu set up matches the user's image, or none, not the hidden pair.
        EXPECT_EQ(menus.back(), withImage ? itImageFrame : itNone);
        EXPECT_FALSE(shown(pairSlot(w, 1)));
        QTest::mouseClick(w.cmdBlink, Qt::LeftButton);
        EXPECT_TRUE(shown(displaySlot(w)));
        // Clicking Manual shows the display document and makes it current.
        EXPECT_EQ(DocManagement::CurrentDoc, displaySlot(w));
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        mdiMultiBlink::unload();
        // Cleanup, so the second run starts with no documents.
        if (mine) DocManagement::CloseDoc(mine);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Closing the user's last image while the window is open leaves no current
// image: none of the window's hidden documents takes its place, they stay
// open, and the next image opened is current.
TEST_F(MultiBlinkTest, ClosingTheLastImageLeavesNoneOfTheHiddenDocumentsCurrent) {
    const int16_t mine = make(7, 5, 4, [](int x, int y) { return float(10 * x + y); });
    mdiMultiBlink& w = open();
    ASSERT_EQ(DocManagement::CurrentDoc, mine);
    menus.clear();
    // Closing the user's only image leaves none current and sets up the no-image menu once.
    DocManagement::CloseDoc(mine);
    EXPECT_EQ(DocManagement::CurrentDoc, 0);
    EXPECT_EQ(menus, std::vector<int32_t>{itNone});
    EXPECT_TRUE(w.Session.AllOpen());
    EXPECT_TRUE(DocManagement::DocsExist);
    for (int16_t slot : {displaySlot(w), pairSlot(w, 0), pairSlot(w, 1)}) EXPECT_FALSE(shown(slot));
    // A new image becomes current, while the window's three documents stay open.
    const int16_t next = make(8, 5, 4, [](int x, int y) { return float(x + y); });
    EXPECT_EQ(DocManagement::CurrentDoc, next);
    EXPECT_TRUE(w.Session.AllOpen());
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
}

// The star buttons and OK act on the loaded pair's images: before a pair
// star picking takes no click (no error box, no pair image brought
// forward), and a pair loaded with "Register Images" ticked opens them.
TEST_F(MultiBlinkTest, StarButtonsWaitForAPairToPickOn) {
    for (const bool registering : {false, true}) {
        mdiMultiBlink& w = open();
        ASSERT_TRUE(w.isVisible());
        w.chkRegister->setChecked(registering);
        ASSERT_TRUE(userclick::Tab(w.tabBlink, w.tabRegistration));
        const std::array<QPushButton*, 4> buttons{w.cmdStar_0, w.cmdStar_1, w.cmdStar_2, w.cmdOK};
        // Reads whether each of the three star buttons and OK is enabled, in that order.
        const auto reachable = [&buttons] {
            std::array<bool, 4> r{};
            for (size_t i = 0; i < buttons.size(); ++i) r[i] = buttons[i]->isEnabled();
            return r;
        };
        using Reach = std::array<bool, 4>;
        EXPECT_EQ(reachable(), (Reach{false, false, false, false})) << registering;
        // Clicking disabled buttons must raise no box and bring no document forward.
        for (QPushButton* b : buttons) userclick::On(b);
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        for (int16_t slot : {displaySlot(w), pairSlot(w, 0), pairSlot(w, 1)}) EXPECT_FALSE(shown(slot));
        EXPECT_EQ(w.RegImage, 0);

        add(w, 0, {frame("a.fit", 1)});
        EXPECT_EQ(reachable(), (Reach{false, false, false, false})) << registering;
        add(w, 1, {frame("b.fit", 2)});
        ASSERT_EQ(w.tabBlink->currentWidget(), w.tabRegistration);
        // With a pair loaded, the star buttons are enabled only when registering; OK stays
        // disabled until stars are picked.
        EXPECT_EQ(reachable(), (Reach{registering, registering, registering, false})) << registering;
        // Clear Stars on the set A image asks nothing.
        userclick::On(w.cmdStar_2);
        EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
        mdiMultiBlink::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- Registration ----

class MultiBlinkRegistrationTest : public MultiBlinkTest {
protected:
    // Two copies of one field of three stars loaded as pair 1.
    mdiMultiBlink& openPair(const std::vector<Star>& first, const std::vector<Star>& second) {
        mdiMultiBlink& w = open();
        add(w, 0, {starField("a.fit", first)});
        add(w, 1, {starField("b.fit", second)});
        return w;
    }
    // Each star is peak, x, y: three stars of falling brightness.
    const std::vector<Star> field{{1000, 30, 30}, {800, 80, 60}, {600, 50, 75}};
};

TEST_F(MultiBlinkRegistrationTest, StarsPickedOnBothImagesRegisterAnIdenticalPair) {
    mdiMultiBlink& w = openPair(field, field);
    const int16_t a = pairSlot(w, 0), b = pairSlot(w, 1);
    const qsizetype logStart = logText().size();
    // Star 2 is picked near (80, 60) first; OK stays disabled with one star.
    pick(w, 2, 81, 59);
    EXPECT_FALSE(w.cmdOK->isEnabled());
    EXPECT_FALSE(w.cmdStar_1->isEnabled());
    // Picking star 1 on star 2's confirmed position is refused as the same star.
    pick(w, 1, w.AStar2X, w.AStar2Y);  // on star 2 as confirmed
    EXPECT_EQ(boxes(), (std::vector<QString>{"KOR for Windows|You have chosen the same star"}));
    EXPECT_FALSE(w.cmdOK->isEnabled());
    // (29, 31) centroids onto the star at (30, 30). With both stars confirmed, OK is enabled, the
    // glyph is cleared and the image holds four marks.
    pick(w, 1, 29, 31);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_EQ(doc(a).CurrentGlyph, 0);
    EXPECT_NEAR(w.AStar1X, 30, 0.05);
    EXPECT_NEAR(w.AStar2Y, 60, 0.05);
    EXPECT_EQ(marks(a).size(), 4u);

    // OK moves on to the set B image, which becomes active and shown with guide marks drawn.
    w.cmdOK_Click();
    EXPECT_EQ(w.RegImage, 1);
    EXPECT_EQ(w.Active, b);
    EXPECT_TRUE(shown(b));
    EXPECT_TRUE(w.cmdOK->isEnabled());
    // Two marks per master star, the second placed 6 to the right of the star and carrying the
    // star's number.
    const std::vector<QString> guides{QStringLiteral("2 65280 %1 %2").arg(double(w.Star1X)).arg(double(w.Star1Y)),
                                      QStringLiteral("6 65280 %1 %2 1").arg(double(w.Star1X + 6)).arg(double(w.Star1Y)),
                                      QStringLiteral("2 65280 %1 %2").arg(double(w.Star2X)).arg(double(w.Star2Y)),
                                      QStringLiteral("6 65280 %1 %2 2").arg(double(w.Star2X + 6)).arg(double(w.Star2Y))};
    EXPECT_EQ(marks(b), guides);

    // Clear Stars on the second image takes the yellow marks off both images
    // and draws the guides again.
    pick(w, 1, 30, 30);
    EXPECT_EQ(marks(b).size(), 6u);
    // Clearing on the second image removes the yellow marks from both images, redraws the guides
    // and restarts picking.
    w.cmdStar_Click(2);
    EXPECT_TRUE(marks(a).empty());
    EXPECT_EQ(marks(b), guides);
    EXPECT_EQ(doc(b).CurrentGlyph, int(cgApertureCircle));
    EXPECT_TRUE(w.cmdStar_0->isEnabled());

    pick(w, 1, 31, 29);
    pick(w, 2, 79, 61);
    const std::vector<float> planeA = plane(a).vec();
    w.cmdOK_Click();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(w.tabBlink->currentIndex(), 3);
    EXPECT_FALSE(w.BlinkPhase);
    // Every confirmed star's entry (the one cleared too) and the offsets run
    // together on one line.
    const QString line = logText().mid(logStart);
    const auto entry = [](int n, float x, float y) {
        return QStringLiteral("Star%1-> X:").arg(n) + NumberFormat::General(x) + " Y:" + NumberFormat::General(y);
    };
    EXPECT_EQ(line.toStdString(), (entry(2, w.Star2X, w.Star2Y) + entry(1, w.Star1X, w.Star1Y) +
                                   entry(1, w.SlaveStar1X, w.SlaveStar1Y) +
                                   entry(1, w.SlaveStar1X, w.SlaveStar1Y) + entry(2, w.SlaveStar2X, w.SlaveStar2Y) +
                                   "dX = ., dY = .Rotate = . DegScale = 1.\r\n")
                                      .toStdString());
    // Both images went through the transform: an identity that only resamples.
    const std::vector<float> after = plane(a).vec();
    ASSERT_EQ(after.size(), planeA.size());
    EXPECT_EQ(plane(displaySlot(w)).vec(), after);
    // Row 30, column 30 of a 120-wide plane, the brightest star: resampling may move its value by
    // at most 1.
    EXPECT_NEAR(after[size_t(30 * 120 + 30)], planeA[size_t(30 * 120 + 30)], 1.0);
}

TEST_F(MultiBlinkRegistrationTest, APairOnOrNearAnAxisTurnsTheImagesByTheSmallTurnBetweenThem) {
    // The second image is the first turned by a few degrees about (100, 80).
    // Twin stars on a row centroid to exactly one y: a pair along x. A pair
    // along y with star 1 below star 2, turned the other way, leans across
    // the 0/360 seam of the pair angle; and the same pair in the other order.
    struct Case {
        const char* name;
        Star one, two;
        double turn;
    };
    // Star pairs along x and along y, the second case giving star 1 below star 2 and the third the
    // same pair in the other order. The second image turns by the turn given.
    const std::vector<Case> cases{{"along x", {1000, 50.3f, 80}, {1000, 150.3f, 80}, 1.5},
                                  {"star 1 below star 2", {1000, 90, 130}, {1000, 90, 30}, -1.5},
                                  {"star 1 above star 2", {1000, 90, 30}, {1000, 90, 130}, -1.5}};
    const std::vector<Star> others{{800, 40, 40}, {700, 150, 130}, {600, 145, 35}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each star of the first field is turned about (100, 80) by the case's angle to make the
        // second field.
        const double t = c.turn * 3.14159265358979 / 180.0;
        std::vector<Star> first{c.one, c.two}, second;
        first.insert(first.end(), others.begin(), others.end());
        for (const Star& s : first) {
            const double dx = s.x - 100.0, dy = s.y - 80.0;
            second.push_back({s.peak, float(100 + dx * std::cos(t) - dy * std::sin(t)),
                              float(80 + dx * std::sin(t) + dy * std::cos(t))});
        }
        const QString a = QStringLiteral("a%1.fit").arg(n), b = QStringLiteral("b%1.fit").arg(n++);
        mdiMultiBlink& w = open();
        add(w, 0, {starField(a, first, 200, 160)});
        add(w, 1, {starField(b, second, 200, 160)});
        // Real clicks on the first image's pair, then on the turned positions in the second image.
        clickStar(w, 1, c.one.x, c.one.y);
        clickStar(w, 2, c.two.x, c.two.y);
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        ASSERT_EQ(w.RegImage, 1);
        clickStar(w, 1, second[0].x, second[0].y);
        clickStar(w, 2, second[1].x, second[1].y);
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        ASSERT_TRUE(boxes().empty()) << boxes()[0].toStdString();
        // The logged rotation must match the turn within 0.03 degrees.
        EXPECT_NEAR(loggedRotate(), c.turn, 0.03);
        // Each image took half the turn: the other stars lie on each other.
        mdiDoc& da = doc(pairSlot(w, 0));
        mdiDoc& db = doc(pairSlot(w, 1));
        // Each of the other stars stays within 1.5 of its place on image A and, after both halves
        // of the turn, lies within 0.15 of its place on image B.
        for (const Star& s : others) {
            float ax = s.x, ay = s.y;
            ASSERT_TRUE(da.Photometry_Centroid(6, ax, ay)) << s.x;
            float bx = ax, by = ay;
            ASSERT_TRUE(db.Photometry_Centroid(6, bx, by)) << s.x;
            EXPECT_NEAR(ax, s.x, 1.5) << s.x;
            EXPECT_NEAR(bx, ax, 0.15) << s.x;
            EXPECT_NEAR(by, ay, 0.15) << s.x;
        }
        mdiMultiBlink::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MultiBlinkRegistrationTest, SlaveStarsOnOnePointOrAStarAtTheBorderFail) {
    mdiMultiBlink& w = openPair(field, field);
    // Nothing has been clicked yet, so the star is sought at (0, 0) and not found; (2, 2) fails
    // too, giving two boxes.
    w.cmdStar_Click(0);  // no click recorded yet: (0, 0)
    pick(w, 1, 2, 2);
    EXPECT_EQ(boxes(), (std::vector<QString>(2, "KOR for Windows|No star found!, Try again")));
    pick(w, 1, 30, 30);
    pick(w, 2, 80, 60);
    w.cmdOK_Click();
    // Both slave stars start beside the first star and centroid onto it.
    pick(w, 1, 29, 30);
    pick(w, 2, 31, 31);
    const QString logged = logText();
    w.cmdOK_Click();
    EXPECT_EQ(boxes().back().toStdString(), "KOR for Windows: MultiBlink|Unable to register images.");
    EXPECT_EQ(logText(), logged);
    EXPECT_FALSE(w.cmdOK->isEnabled());
    EXPECT_EQ(w.tabBlink->currentIndex(), 2);
}
