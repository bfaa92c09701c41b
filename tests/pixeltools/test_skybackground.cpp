// The sky background fixer: the Auto-Spot grid, the hit test, a spot's level,
// the offsets and the correction's rounding without a window; then the
// window's clicks, boxes, Execute and its one level of Undo.
#include <QTest>
#include <QFocusEvent>
#include <algorithm>
#include <limits>
#include <set>

#include "../base/shelltest.h"
#include "pixeltools/mdiskybackgroundfixer.h"
#include "pixeltools/skybackground.h"
#include "base/mdistat.h"
#include "repairfixture.h"

using namespace PixelTools;

namespace {

// The list holds one X and one Y per spot in the order it was laid. Judging by the indexes checked
// below, the grid fills each column top to bottom before moving right.
TEST(AutoSpot, LaysTheGridColumnByColumn) {
    SpotList s;
    ASSERT_TRUE(AutoSpotGrid(999, 799, 10, 2500, s));
    // 20 columns times 15 rows gives 300 spots.
    ASSERT_EQ(s.count(), 300);
    // 20 columns 51 apart, 15 rows 769/14 apart, each column from the top down.
    EXPECT_EQ(s.X[0], 15);
    // Indexes 0 to 14 are the 15 rows of the first column, so they share its X. Index 15 starts
    // the second column, 51 further right.
    EXPECT_EQ(s.X[14], 15);
    EXPECT_EQ(s.X[15], 66);
    // The last column lies at 15 + 19 × 51 = 984, which is 15 inside the right edge, just as the
    // first is 15 inside the left.
    EXPECT_EQ(s.X[299], 984);
    // The first 15 entries of Y are the first column's rows, from 15 down to 15 + 769 = 784.
    const std::vector<float> firstColumn(s.Y.begin(), s.Y.begin() + 15);
    // 7 x 54.928574 is 384.5 in single precision and rounds to even.
    EXPECT_EQ(firstColumn, (std::vector<float>{15, 70, 125, 180, 235, 290, 345, 399, 454, 509, 564, 619, 674,
                                               729, 784}));
    // The second column starts again at the top row.
    EXPECT_EQ(s.Y[15], 15);

    // The same list is reused, and the count is 90 rather than 300 + 90, so the list is refilled
    // and not appended to.
    ASSERT_TRUE(AutoSpotGrid(511, 511, 10, 2500, s));
    EXPECT_EQ(s.count(), 90);
    // Ten distinct X values make ten columns, so 90 spots means nine rows per column.
    EXPECT_EQ(std::set<float>(s.X.begin(), s.X.end()).size(), 10u);
    // With nine rows, index 9 is the top of the second column. The column step is 481 / 9 = 53.44,
    // which rounds to 53.
    EXPECT_EQ(s.X[9], 15 + 53);         // step 53.44
    // Index 8 is the last row of the first column: 15 + 8 × 60.125 = 496.
    EXPECT_EQ(s.Y[8], 15 + 481);        // step 60.125
    // 4 × 60.125 = 240.5 ties, and rounding to even gives 240.
    EXPECT_EQ(s.Y[4], 15 + 240);        // 240.5 rounds to even
}

TEST(AutoSpot, RefusesAGridWithoutTwoColumnsOrRows) {
    const struct {
        int32_t Xmax, Ymax;
        float r, P;
    } cases[] = {
        {29, 799, 10, 2500},       // narrower than 2m + 1 = 31
        {999, 29, 10, 2500},       // lower than 31
        {999, 799, 10, 800000},    // one column
        {999, 60, 10, 1000},       // one row: (60 - 30) / 31.7 rounds to 1
    };
    // Each case starts from a fresh, empty list.
    for (const auto& c : cases) {
        SpotList s;
        EXPECT_FALSE(AutoSpotGrid(c.Xmax, c.Ymax, c.r, c.P, s)) << c.Xmax << " " << c.Ymax << " " << c.P;
        // A refused grid leaves the list empty.
        EXPECT_EQ(s.count(), 0);
    }
}

// A spot contains a point only when the point is closer than r. A distance exactly equal to r is a
// miss.
TEST(SpotHit, ContainsOnlyStrictlyInsideTheRadius) {
    SpotList s;
    s.append(50, 50);
    s.append(58, 50);
    // The point (40, 50) is exactly 10 from (50, 50) and 18 from (58, 50).
    EXPECT_EQ(SpotsContaining(s, 40, 50, 10), std::vector<int32_t>{});  // exactly r from the first
    // A distance of 9.99 is under r, so only spot 0 is hit.
    EXPECT_EQ(SpotsContaining(s, 40.01f, 50, 10), std::vector<int32_t>{0});
    // The point is 4 from each spot, so both indexes come back, in list order.
    EXPECT_EQ(SpotsContaining(s, 54, 50, 10), (std::vector<int32_t>{0, 1}));
    // From the second spot the squared distance is 1 + 56.25 = 57.25, which is inside. From the
    // first it is 49 + 56.25 = 105.25, which is outside.
    EXPECT_EQ(SpotsContaining(s, 57, 57.5f, 10), (std::vector<int32_t>{1}));  // 7² + 7.5² > 100 from the first
}

TEST(SpotLevel, TakesTheMiddleOfThePixelsOnOrOutsideTheCircle) {
    // Distinct values in no order related to the position.
    const VBArray<float> plane = planeOf(40, 40, [](int x, int y) { return (x * 7919 + y * 104729) % 10007; });
    std::vector<float> outside;
    std::set<float> all;
    for (int x = 10; x <= 30; ++x)
        for (int y = 5; y <= 25; ++y) {
            all.insert(plane(x, y));
            // This mirrors the level's rule: pixels of the 21 × 21 box around (20, 15) count when
            // their squared distance is at least r², so pixels on the circle itself are included.
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) >= 100) outside.push_back(plane(x, y));
        }
    // 21 × 21 = 441, and every value is different.
    ASSERT_EQ(all.size(), 441u);
    ASSERT_EQ(outside.size(), 136u);
    std::sort(outside.begin(), outside.end());
    float level = 0;
    ASSERT_TRUE(SpotLevel(plane, 20, 15, 10, level));
    // Of 136 values the level is sorted index 136 / 2 = 68, the upper of the two middle ones.
    EXPECT_EQ(level, outside[68]);

    // Blank pixels take no place in the order: the middle of the 133 others.
    VBArray<float> blanks = plane;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> finite;
    for (int x = 10; x <= 30; ++x)
        for (int y = 5; y <= 25; ++y)
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) >= 100) {
                // These three pixels lie exactly on the circle, 10 from the centre. They would
                // count, but they are blanked instead.
                if (((x == 10 || x == 30) && y == 15) || (x == 20 && y == 5))
                    blanks(x, y) = nan;
                else
                    finite.push_back(plane(x, y));
            }
    ASSERT_EQ(finite.size(), 133u);
    std::sort(finite.begin(), finite.end());
    ASSERT_TRUE(SpotLevel(blanks, 20, 15, 10, level));
    // With 133 finite values, index 133 / 2 = 66 is the exact middle.
    EXPECT_EQ(level, finite[66]);

    // A box from centre − r to centre + r must fit within columns and rows 0 to 39.
    EXPECT_TRUE(SpotLevel(plane, 10, 10, 10, level));    // the box 0..20 fits
    // 9.4 − 10 = −0.6 rounds to −1, so the box falls off the left edge and no level is given.
    EXPECT_FALSE(SpotLevel(plane, 9.4f, 20, 10, level)); // starts at -1
    // 29.6 + 10 = 39.6 rounds to 40, which is one past the last row.
    EXPECT_FALSE(SpotLevel(plane, 20, 29.6f, 10, level)); // ends at 40
}

// Each offset is that spot's level minus a mean taken from the running total. The total is rounded
// after each addition, and the result has one entry per level, in the order given.
TEST(SpotOffsets, RoundTheRunningTotalAtEachSpot) {
    // 0.5 three times: each running sum rounds to 0, so the mean is 0 (1 had
    // the sum been rounded once).
    EXPECT_EQ(SpotOffsets({0.5f, 0.5f, 0.5f}), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    // totals 10, 31, 62; mean 62 / 3 rounds to 21.
    EXPECT_EQ(SpotOffsets({10.4f, 20.6f, 30.5f}), (std::vector<float>{10.4f - 21, 20.6f - 21, 30.5f - 21}));
}

TEST(SkyCorrection, MovesAPixelByWholeStepsOf1Point2) {
    // One spot on the pixel with P = 4: its weight there is 0.25, so T / S is
    // exactly the offset.
    const struct {
        float offset;
        int c;
    } cases[] = {{0.4f, 0}, {0.6f, 1}, {-1.5f, -2}, {2.5f, 2}};
    // A flat plane shows nothing but the correction, with the single spot at its centre (2, 2).
    const VBArray<float> source = planeOf(5, 5, [](int, int) { return 100; });
    SpotList s;
    s.append(2, 2);
    for (const auto& k : cases) {
        VBArray<float> result;
        // result is filled by the call and source is left as it is. The offsets list has one
        // entry, matching the one spot.
        CorrectSkyBackground(source, result, s, {k.offset}, 4);
        // The expected value is worked out in double from the float 1.2 and then narrowed, as the
        // test expects the correction to be.
        EXPECT_EQ(result(2, 2), float(100.0 - double(1.2f) * k.c)) << k.offset;
    }
    VBArray<float> result;
    CorrectSkyBackground(source, result, s, {0.6f}, 4);
    // 100 − 1.2 × 1 = 98.8, within float rounding.
    EXPECT_FLOAT_EQ(result(2, 2), 98.8f);
}

TEST(SkyCorrection, ReportsEachGroupOfColumnsInOrder) {
    const VBArray<float> source = planeOf(300, 3, [](int x, int) { return x; });
    SpotList s;
    s.append(1, 1);
    std::vector<int32_t> done;
    VBArray<float> result;
    // The callback receives the highest column finished so far, so the values only ever rise.
    CorrectSkyBackground(source, result, s, {0}, 1, [&](int32_t x) { done.push_back(x); });
    ASSERT_FALSE(done.empty());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    // The final report is the last column, 299 of 0 to 299.
    EXPECT_EQ(done.back(), 299);
    // An offset of 0 rounds to 0 steps, so every pixel comes through unchanged.
    EXPECT_EQ(result.vec(), source.vec());
}

// ---- The window ----

class SkyFixerTest : public RepairTest {
protected:
    // The window is opened before any image exists. Events are processed so that its activation
    // has run before each test body.
    void SetUp() override {
        RepairTest::SetUp();
        mdiSkyBackgroundFixer::Open();
        win = mdiSkyBackgroundFixer::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();  // its activation
    }
    void TearDown() override {
        // The window is unloaded before the base teardown, while the documents it refers to still
        // exist.
        mdiSkyBackgroundFixer::unload();
        RepairTest::TearDown();
    }
    void clickAt(float x, float y, int16_t button = 1) {
        // Only the left button (1) presses before releasing, so other buttons act at the last
        // left-button point.
        if (button == 1) press(x, y, x, y);
        release(button);
    }
    std::vector<GlyphEntry> marks() { return marksOf(ToolManagement::ttSkyBackgroundFixer); }
    // n spots across the middle of a 200 x 150 image, 12 apart, Execute
    // enabled as after clicks.
    void spots(int n) {
        // Writing the list directly skips the click handling, which is why Execute is enabled by
        // hand on the next lines.
        win->Spots.clear();
        // For n = 10 the spots run from x = 30 to 138 at y = 75, all at least r = 10 from the
        // edges of a 200 × 150 image.
        for (int i = 0; i < n; ++i) win->Spots.append(30.0f + 12 * i, 75);
        win->cmdExecute->setEnabled(n > 0);
    }
    void loseFocus(QWidget* w) {
        // Sending the event directly runs the box's focus-out handling, which is where its range
        // is applied.
        QFocusEvent e(QEvent::FocusOut);
        QCoreApplication::sendEvent(w, &e);
    }
    // The HISTORY lines of the current document that say text.
    int historyCount(const QString& text) {
        int n = 0;
        // The index runs up to and including the bound, and each exact match adds 1.
        for (int16_t i = 0; i <= current().FITSHistoryBound(); ++i) n += current().GetFITSHistory(i) == text;
        return n;
    }
    // A sky with a gradient across it, so the fix changes pixels.
    VBArray<float> skyPlane() {
        // The term (x × 31 + y × 17) % 7 adds a small 0..6 ripple on top of the left-to-right
        // rise.
        return planeOf(200, 150, [](int x, int y) { return 1000 + x + ((x * 31 + y * 17) % 7); });
    }
    // This is null until SetUp finds the loaded window.
    mdiSkyBackgroundFixer* win = nullptr;
};

TEST_F(SkyFixerTest, OpensWithItsDefaults) {
    source(rampPlane(20, 20));
    // Opening the window has already made the fixer the active tool.
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttSkyBackgroundFixer);
    // Activation also selects the circular aperture glyph for the current image.
    win->Form_Activate();
    EXPECT_EQ(current().CurrentGlyph, cgApertureCircle);
    EXPECT_EQ(win->txtRad->text(), "10");
    EXPECT_EQ(win->txtSpread->text(), "2500");
    EXPECT_EQ(win->lblNumSpots->text(), "0");
    EXPECT_FALSE(win->cmdExecute->isEnabled());
    EXPECT_FALSE(win->cmdUndo->isEnabled());
}

TEST_F(SkyFixerTest, AClickAddsASpotAndAClickInsideRemovesIt) {
    source(planeOf(100, 100, [](int, int) { return 7.5; }));
    current().PixelVal = 7.5f;
    // The coordinates shown are rounded half to even: 50.5 becomes 50 and 45.5 becomes 46.
    clickAt(50.5f, 45.5f);
    EXPECT_EQ(win->lblCurrentCoordinates->text(), "(50,46) = 7.5");
    EXPECT_EQ(win->lblNumSpots->text(), "1");
    EXPECT_TRUE(win->cmdExecute->isEnabled());
    // 60.5 − 50.5 = 10, which is not strictly inside, so a second spot is added.
    clickAt(60.5f, 45.5f);  // exactly r away: a second spot
    EXPECT_EQ(win->Spots.count(), 2);
    // 55.5 is 5 from both spots. Only the later spot, index 1, is removed.
    clickAt(55.5f, 45.5f);  // inside both: only the later one goes
    EXPECT_EQ(win->Spots.X, std::vector<float>{50.5f});
    std::vector<int32_t> colours;
    for (const GlyphEntry& g : marks()) colours.push_back(g.Color);
    // Three yellow circles from the clicks; for each of the two spots hit,
    // black circles at the spot and the click and a red cross.
    EXPECT_EQ(colours, (std::vector<int32_t>{65535, 65535, 65535, 0, 0, 255, 255, 0, 0, 255, 255}));
    // (50, 50) lies within 10 of the remaining spot at (50.5, 45.5), so the list empties and
    // Execute turns off.
    clickAt(50, 50);
    EXPECT_EQ(win->Spots.count(), 0);
    EXPECT_FALSE(win->cmdExecute->isEnabled());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SkyFixerTest, ACircleMayTouchTheEdgeButNotCrossIt) {
    // On a 100 × 80 image, the accepted cases show a spot needs x − r ≥ 0 and x + r ≤ 99. So x =
    // 10 and x = 89 pass, while 9.99 and 89.01 fail.
    source(planeOf(100, 80, [](int, int) { return 0; }));
    const struct {
        float x, y;
        const char* message;
    } cases[] = {
        {10, 40, nullptr},        {9.99f, 40, "Spot too close to left side!"},
        {89, 40, nullptr},        {89.01f, 40, "Spot too close to right side!"},
        {50, 9.5f, "Spot too close to top edge!"},
        {50, 69.5f, "Spot too close to bottom!"},
    };
    // This counts only the accepted clicks, which are the spots the list should hold.
    int expected = 0;
    for (const auto& c : cases) {
        // Clearing the recorded calls means messageTexts shows only the message from this click.
        ui.calls.clear();
        clickAt(c.x, c.y);
        if (c.message) {
            EXPECT_EQ(messageTexts(), QStringList{c.message});
            EXPECT_EQ(ui.messages()[0].title, "Korvane advisory");
            // The redraw leaves only the listed spots, yellow.
            EXPECT_EQ(marks().size(), size_t(expected));
        } else {
            ++expected;
            EXPECT_TRUE(ui.messages().empty());
        }
        // A refused click leaves the list as it was.
        EXPECT_EQ(win->Spots.count(), expected) << c.x << " " << c.y;
    }
}

// The middle button (4) acts at the last left-button point. The first release removes the spot at
// (30, 30) and the second adds it back.
TEST_F(SkyFixerTest, AMiddleReleaseTogglesASpotAtTheLastLeftPoint) {
    source(planeOf(100, 100, [](int, int) { return 0; }));
    clickAt(30, 30);
    release(4);
    EXPECT_EQ(win->Spots.count(), 0);
    release(4);
    EXPECT_EQ(win->Spots.X, std::vector<float>{30});
}

TEST_F(SkyFixerTest, BoxesKeepTheirRangesWhenTheyLoseTheFocus) {
    // A point separator fixes the thousands grouping as a comma in the expected texts.
    LocaleScope english(Sep::Point);
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    } cases[] = {{win->txtRad, "3", "5"},        {win->txtRad, "45", "40"},     {win->txtRad, "12.4", "12"},
                 {win->txtSpread, "0", "1"},     {win->txtSpread, "123456", "99,999"},
                 {win->txtSpread, "2500", "2,500"}};
    // The cases show the radius held to 5..40 and rounded to a whole number, and the spread held
    // to 1..99,999 and shown with grouping.
    for (const auto& c : cases) {
        c.box->setText(c.typed);
        loseFocus(c.box);
        EXPECT_EQ(c.box->text(), c.shown) << c.typed;
    }
}

TEST_F(SkyFixerTest, AutoSpotLaysOrangeSpotsAndRefreshRedrawsThemYellow) {
    // 1000 × 800 gives Xmax 999 and Ymax 799, the grid of the first test, so there are 300 spots.
    source(planeOf(1000, 800, [](int, int) { return 0; }));
    // This click's spot is replaced by the grid, but its circle stays drawn.
    clickAt(500, 400);
    win->cmdTile->click();
    EXPECT_EQ(win->Spots.count(), 300);
    EXPECT_EQ(win->lblNumSpots->text(), "300");
    EXPECT_EQ(win->lblCurrentCoordinates->text(), "Automatic");
    EXPECT_TRUE(win->cmdExecute->isEnabled());
    std::vector<GlyphEntry> m = marks();
    // The 300 grid spots plus the clicked circle make 301 marks.
    ASSERT_EQ(m.size(), 301u);  // the dropped click's circle stays
    EXPECT_EQ(m.back().Color, 33023);
    // Refresh redraws only the spots in the list.
    win->cmdRefresh->click();
    m = marks();
    ASSERT_EQ(m.size(), 300u);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](const GlyphEntry& g) { return g.Color == 65535; }));
}

TEST_F(SkyFixerTest, AutoSpotOnAnImageTooSmallKeepsTheSpots) {
    // 25 pixels wide is narrower than the 31 the grid needs at r = 10, so Auto-Spot refuses.
    source(planeOf(25, 200, [](int, int) { return 0; }));
    clickAt(12, 100);
    win->cmdTile->click();
    EXPECT_EQ(messageTexts(), QStringList{"Image too small for Auto-Spot with this radius and spacing."});
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory");
    // The refused grid leaves the earlier clicked spot in place.
    EXPECT_EQ(win->Spots.count(), 1);
}

TEST_F(SkyFixerTest, ClearEmptiesTheListButLeavesExecute) {
    source(planeOf(100, 100, [](int, int) { return 0; }));
    clickAt(30, 30);
    win->cmdClear->click();
    EXPECT_EQ(win->Spots.count(), 0);
    EXPECT_EQ(win->lblNumSpots->text(), "0");
    EXPECT_EQ(win->lblCurrentCoordinates->text(), "");
    EXPECT_TRUE(marks().empty());
    // Clear does not disable Execute, so the ten-spot check on Execute is the guard.
    EXPECT_TRUE(win->cmdExecute->isEnabled());
    win->cmdExecute->click();
    EXPECT_EQ(messageTexts(), QStringList{"For a good result, select at least ten spots."});
}

TEST_F(SkyFixerTest, ExecuteNeedsTenSpots) {
    const int16_t slot = source(skyPlane());
    const VBArray<float> before = planeOfDoc(slot);
    spots(9);
    win->cmdExecute->click();
    // Nine spots is one short of the ten needed.
    EXPECT_EQ(messageTexts(), QStringList{"For a good result, select at least ten spots."});
    EXPECT_EQ(ui.messages()[0].title, "Korvane dvisory");
    // A refused Execute leaves the pixels as they were and offers no Undo.
    EXPECT_EQ(planeOfDoc(slot).vec(), before.vec());
    EXPECT_FALSE(win->cmdUndo->isEnabled());

    ui.calls.clear();
    spots(10);
    win->cmdExecute->click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_GT(changed(planeOfDoc(slot), before), 0);
    EXPECT_TRUE(win->cmdUndo->isEnabled());
    EXPECT_EQ(historyCount("Sky Background Fixer."), 1);
    // The statistics window is not left open after the fix.
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(SkyFixerTest, UndoRestoresThePlaneBeforeTheLastExecute) {
    const int16_t slot = source(skyPlane());
    spots(10);
    win->cmdExecute->click();
    const VBArray<float> first = planeOfDoc(slot);
    // A second Execute on the fixed plane changes it again. Undo then reaches back only to the
    // state before this one.
    win->cmdExecute->click();
    ASSERT_GT(changed(planeOfDoc(slot), first), 0);
    win->cmdUndo->click();
    EXPECT_EQ(planeOfDoc(slot).vec(), first.vec());
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    // One line per Execute; Undo leaves them.
    EXPECT_EQ(historyCount("Sky Background Fixer."), 2);
    EXPECT_EQ(lastHistory(current()), "Sky Background Fixer.");
}

TEST_F(SkyFixerTest, UndoGoesIntoTheFixedImageWhicheverIsCurrent) {
    const int16_t fixed = source(skyPlane());
    const VBArray<float> original = planeOfDoc(fixed);
    spots(10);
    win->cmdExecute->click();
    const VBArray<float> small = planeOf(8, 8, [](int x, int y) { return 3 * x - y; });
    // The second image becomes the current one, but Undo should still go to the image that was
    // fixed.
    const int16_t other = source(small);
    win->cmdUndo->click();
    EXPECT_EQ(planeOfDoc(fixed).vec(), original.vec());
    // The current image is left untouched.
    EXPECT_EQ(planeOfDoc(other).vec(), small.vec());
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SkyFixerTest, UndoAfterTheFixedImageClosedShowsTheHandleMessage) {
    const int16_t fixed = source(skyPlane());
    // The number is read while the fixed image is still current, because the next source call
    // changes the current image.
    const int32_t number = current().Number;
    spots(10);
    win->cmdExecute->click();
    source(skyPlane());
    // With the fixed image gone, Undo can only report it. The message uses the number captured
    // above.
    DocManagement::CloseDoc(fixed);
    win->cmdUndo->click();
    EXPECT_EQ(messageTexts(), QStringList{QString("Image [%1] has been closed.").arg(number)});
    EXPECT_FALSE(win->cmdUndo->isEnabled());
}

TEST_F(SkyFixerTest, ASpotOutsideASmallerImageStopsExecute) {
    source(skyPlane());
    spots(10);
    // The spots reach x = 138 + 10 = 148, past the last column (99) of this 100-wide image, which
    // is current when Execute runs.
    const int16_t small = source(planeOf(100, 150, [](int, int) { return 5; }));
    win->cmdExecute->click();
    EXPECT_EQ(messageTexts(), QStringList{"Spot outside image boundaries."});
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory");
    EXPECT_EQ(planeOfDoc(small).vec(), std::vector<float>(15000, 5.0f));
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    // The refused Execute leaves the window enabled again.
    EXPECT_TRUE(win->isEnabled());
    EXPECT_FALSE(mdiStat::loaded());
}

// The close of the image asked for during Execute waits for it: the fix is
// made, and the image closes once it has returned.
TEST_F(SkyFixerTest, AnImageClosedDuringExecuteWaitsForIt) {
    source(skyPlane());
    const int16_t doomed = DocManagement::CurrentDoc;
    spots(10);
    bool enabledDuring = true;
    // The queued call runs while Execute is processing events, so it sees the window as it is
    // mid-fix.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            enabledDuring = win->isEnabled();
            DocManagement::CloseDoc(doomed);
        },
        Qt::QueuedConnection);
    // Execute disables the window while it runs, which is what enabledDuring records.
    win->cmdExecute->click();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(messageTexts().isEmpty());
    EXPECT_TRUE(win->cmdUndo->isEnabled());
    EXPECT_TRUE(win->isEnabled());
    // The close asked for during Execute has not happened by the time the click returns.
    ASSERT_NE(DocManagement::DocOrNull(doomed), nullptr);
    // The test waits up to 50 × 10 ms for the deferred close to happen.
    for (int i = 0; i < 50 && DocManagement::DocOrNull(doomed); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(doomed), nullptr);
}

TEST_F(SkyFixerTest, WithNoImageTheCommandsDoNothing) {
    // No image has been sourced, so every command below has nothing to act on.
    spots(10);
    win->cmdUndo->setEnabled(true);
    for (QPushButton* b : {win->cmdTile, win->cmdClear, win->cmdRefresh, win->cmdUndo, win->cmdExecute}) b->click();
    // Clear did nothing either, so the ten spots remain.
    EXPECT_EQ(win->Spots.count(), 10);
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
