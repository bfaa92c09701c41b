// The rolling pin: the region a drag leaves, the passes' medians, levels and
// bridge without a window; then the window's check box, options and its one
// level of Undo into the flattened image.
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "pixeltools/mdirollingpintool.h"
#include "pixeltools/rollingpin.h"
#include "repairfixture.h"
#include "userclick.h"

using namespace PixelTools;

namespace {

TEST(RollRegion, KeepsTheRegionInsideTheCentralNinetyPercent) {
    const struct {
        float x1, y1, x2, y2;
        QStringList messages;
        int32_t zx1, zx2, zy1, zy2;
    } cases[] = {
        // Wholly inside the left and top margins: the near limits move in,
        // the far ones stay, so nothing will be bridged.
        {10, 10, 20, 20, {"Region is too close to left side.", "Region is too close to image top."}, 50, 20, 50, 20},
        {200, 300, 100, 100, {}, 100, 200, 100, 300},  // corners exchanged
        {100, 900, 960, 980, {"Region is too close to right side.", "Region is too close to image bottom."}, 100,
         949, 900, 949},
    };
    for (const auto& c : cases) {
        const RollRegion r = IndicatedRegion(c.x1, c.y1, c.x2, c.y2, 999, 999);
        EXPECT_EQ(r.Messages, c.messages);
        EXPECT_EQ((std::vector<int32_t>{r.ZoneX1, r.ZoneX2, r.ZoneY1, r.ZoneY2}),
                  (std::vector<int32_t>{c.zx1, c.zx2, c.zy1, c.zy2}))
            << c.x1 << " " << c.y1;
    }
    const RollRegion r = IndicatedRegion(10, 10, 20, 20, 999, 999);
    EXPECT_EQ(r.X1, float(999 * 0.05));
    EXPECT_EQ(r.Y1, 49.95f);
}

TEST(RollingPin, RowMediansEndAtOneLevel) {
    // Medians 10, 20, 30: S = 60 / 2 = 30, offsets -20, -10, 0.
    VBArray<float> p = planeOf(3, 3, [](int x, int y) { return 10 * (y + 1) + (x - 1) * 5; });
    FlattenVertical(p, false, 0, 0);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(p(1, y), 30.0f);
        EXPECT_EQ(p(0, y), 25.0f);
    }
}

TEST(RollingPin, TakesTheMedianAtHalfTheLastIndexRoundedToEven) {
    // Row 0 holds 0 .. n-1 shuffled, row 1 zeros: the level is the median of
    // row 0, so row 1 comes out at the median's value.
    const struct {
        int n, index;
    } cases[] = {{4, 2}, {6, 2}, {8, 4}, {5, 2}};
    for (const auto& c : cases) {
        VBArray<float> p = planeOf(c.n, 2, [&](int x, int y) { return y == 0 ? (x * 7) % c.n : 0; });
        FlattenVertical(p, false, 0, 0);
        EXPECT_EQ(p(0, 1), float(c.index)) << c.n;
    }
}

TEST(RollingPin, ColumnsLevelByTheirMediansOverXmax) {
    VBArray<float> p = planeOf(3, 5, [](int x, int y) { return 100 * x + y; });
    FlattenHorizontal(p, false, 0, 0);
    // Medians 2, 102, 202: S = 306 / 2 = 153, so every column median is 153.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(p(x, 2), 153.0f);
}

TEST(RollingPin, TheBridgeReplacesTheOffsetsInsideTheZoneOnly) {
    // Row y holds y² everywhere; rows 2 .. 6 bridged.
    const VBArray<float> source = planeOf(4, 10, [](int, int y) { return y * y; });
    VBArray<float> plain = source, bridged = source;
    FlattenVertical(plain, false, 2, 6);
    FlattenVertical(bridged, true, 2, 6);
    const float S = 285.0f / 9;
    for (int y = 0; y < 10; ++y) {
        if (y > 2 && y < 6) {
            // offset(y) = a + (y - 2) / 4 (b - a), a = 4 - S, b = 36 - S
            const float offset = 4 - S + (y - 2) * 8.0f;
            EXPECT_FLOAT_EQ(bridged(0, y), float(y * y) - offset) << y;
        } else {
            EXPECT_EQ(bridged(0, y), plain(0, y)) << y;
            EXPECT_FLOAT_EQ(plain(0, y), S);
        }
    }
}

TEST(RollingPin, EdgeZonesAndSingleLinesLeaveWhatTheyCannotLevel) {
    const VBArray<float> source = planeOf(4, 10, [](int x, int y) { return y * y + x; });
    VBArray<float> plain = source;
    FlattenVertical(plain, false, 0, 0);
    const struct {
        int32_t z1, z2;
    } nothingBridged[] = {{5, 5}, {6, 2}};
    for (const auto& z : nothingBridged) {
        VBArray<float> p = source;
        FlattenVertical(p, true, z.z1, z.z2);
        EXPECT_EQ(p.vec(), plain.vec()) << z.z1 << ".." << z.z2;
    }
    // A zone from a larger image is clipped: 5 .. 40 bridges 5 .. 9, the
    // same as 5 .. 9.
    VBArray<float> clipped = source, inside = source;
    FlattenVertical(clipped, true, 5, 40);
    FlattenVertical(inside, true, 5, 9);
    EXPECT_EQ(clipped.vec(), inside.vec());

    VBArray<float> row = planeOf(7, 1, [](int x, int) { return x * x; }), column = planeOf(1, 7, [](int, int y) {
                                                                                  return y;
                                                                              });
    const VBArray<float> row0 = row, column0 = column;
    FlattenVertical(row, false, 0, 0);
    FlattenHorizontal(column, false, 0, 0);
    EXPECT_EQ(row.vec(), row0.vec());
    EXPECT_EQ(column.vec(), column0.vec());
}

// A line's median is taken over its finite pixels; a line without one (all
// blank) takes no part in the common level and keeps its pixels, while the
// other lines level as if it were not there.
TEST(RollingPin, BlankLinesStayOutOfTheLevelAndKeepTheirPixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 12 x 10, pixel 10 y + x: row medians 10 y + 6, column medians 40 + x.
    const auto blankRow = [&](int x, int y) { return y == 4 ? nan : float(10 * y + x); };
    const auto mostlyBlankRow = [&](int x, int y) { return y == 4 && x < 7 ? nan : float(10 * y + x); };
    const auto blankColumn = [&](int x, int y) { return x == 6 ? nan : float(10 * y + x); };
    const auto oneFiniteRow = [&](int x, int y) { return y == 2 ? float(x) : nan; };
    const struct {
        const char* name;
        std::function<float(int, int)> source;
        bool vertical;
        // The level of the other lines: their medians' sum over their count less one.
        std::function<float(int, int)> levelled;
        std::function<bool(int, int)> kept;
    } cases[] = {
        // (464 / 8 = 58): row y becomes x + 52.
        {"row", blankRow, true, [](int x, int) { return float(x + 52); }, [](int, int y) { return y == 4; }},
        // Row 4's median is that of its five finite pixels, 49: S = 513 / 9 = 57.
        {"most of a row", mostlyBlankRow, true, [](int x, int y) { return float(y == 4 ? x + 48 : x + 51); },
         [](int x, int y) { return y == 4 && x < 7; }},
        // (500 / 10 = 50): column x becomes 10 y + 10.
        {"column", blankColumn, false, [](int, int y) { return float(10 * y + 10); },
         [](int x, int) { return x == 6; }},
        // One line with a median: its level is its own, as for an image of one line.
        {"all rows but one", oneFiniteRow, true, nullptr, [](int, int) { return true; }},
    };
    for (const auto& c : cases) {
        const VBArray<float> source = planeOf(12, 10, c.source);
        VBArray<float> p = source;
        c.vertical ? FlattenVertical(p, false, 0, 0) : FlattenHorizontal(p, false, 0, 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const float want = c.kept(x, y) ? source(x, y) : c.levelled(x, y);
                if (std::isnan(want))
                    ASSERT_TRUE(std::isnan(p(x, y))) << c.name << " " << x << "," << y;
                else
                    ASSERT_EQ(p(x, y), want) << c.name << " " << x << "," << y;
            }
    }
}

// One blank pixel takes no place in its line's order: the line's median is
// the element at nearest((m - 1) / 2) of its m finite pixels, whichever of
// them are blank (the quicksort cannot place a NaN).
TEST(RollingPin, ALineMedianIsTheMiddleOfItsFinitePixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Row 1 holds 0 .. 8 in a scattered order with blanks among them, row 0
    // zeros: the level S = median(row 1) / 1, so row 0 comes out at S.
    const struct {
        std::vector<float> row;
        float median;
    } cases[] = {
        {{5, nan, 1, 7, 3, 0, 8, 2, 6, 4}, 4},       // m = 9: index 4
        {{5, 1, 7, 3, nan, 0, 8, 2, nan, 6}, 5},     // m = 8: 3.5 rounds to 4, of 0,1,2,3,5,6,7,8
        {{nan, 5, 1, 7, 3, 0, 8, 2, nan, nan}, 3},   // m = 7: index 3 of 0,1,2,3,5,7,8
        {{nan, nan, nan, nan, nan, nan, nan, 9, nan, nan}, 9},
        {{6, 2, nan, 4, 0, 8}, 4},                    // m = 5: index 2 of 0,2,4,6,8
    };
    for (const auto& c : cases) {
        const int n = int(c.row.size());
        VBArray<float> p = planeOf(n, 2, [&](int x, int y) { return y == 1 ? c.row[size_t(x)] : 0.0f; });
        FlattenVertical(p, false, 0, 0);
        for (int x = 0; x < n; ++x) ASSERT_EQ(p(x, 0), c.median) << c.median << " " << x;
    }
}

// ---- The window ----

class RollingPinTest : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        mdiRollingPinTool::Open();
        win = mdiRollingPinTool::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();  // its activation
    }
    void TearDown() override {
        mdiRollingPinTool::unload();
        RepairTest::TearDown();
    }
    void drag(float x1, float y1, float x2, float y2) {
        press(x1, y1, x2, y2);
        release();
    }
    std::vector<GlyphEntry> marks() { return marksOf(ToolManagement::ttRollingPinTool); }
    // Banded rows and columns with a bright blob in the middle.
    static VBArray<float> banded() {
        return planeOf(60, 40, [](int x, int y) {
            return 100 + 7 * (y % 3) + 5 * (x % 4) + ((x - 30) * (x - 30) + (y - 20) * (y - 20) < 50 ? 500 : 0);
        });
    }
    mdiRollingPinTool* win = nullptr;
};

TEST_F(RollingPinTest, OpensGreyedOnBothAxes) {
    source(banded());
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttRollingPinTool);
    win->Form_Activate();
    EXPECT_EQ(current().CurrentGlyph, cgRectangle);
    EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Grayed);
    EXPECT_TRUE(win->opbRollAxis[2]->isChecked());
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    // The user's clicks tick and clear it.
    win->chbInterpolate->click();
    EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Ticked);
    win->chbInterpolate->click();
    EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Clear);
    win->chbInterpolate->click();
    EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Ticked);
}

TEST_F(RollingPinTest, ADragDrawsAndKeepsTheRegionAndClearsTheBox) {
    source(planeOf(1000, 1000, [](int, int) { return 0; }));
    drag(10, 10, 20, 20);
    EXPECT_EQ(messageTexts(), (QStringList{"Region is too close to left side.", "Region is too close to image top."}));
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisory.");
    EXPECT_EQ((std::vector<int32_t>{win->ZoneX1, win->ZoneX2, win->ZoneY1, win->ZoneY2}),
              (std::vector<int32_t>{50, 20, 50, 20}));
    EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Clear);

    ui.calls.clear();
    drag(200, 300, 100, 100);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ((std::vector<int32_t>{win->ZoneX1, win->ZoneX2, win->ZoneY1, win->ZoneY2}),
              (std::vector<int32_t>{100, 200, 100, 300}));
    const std::vector<GlyphEntry> m = marks();
    ASSERT_EQ(m.size(), 1u);  // the earlier region's rectangle went
    EXPECT_EQ(m[0].Color, 255);
    EXPECT_EQ((std::vector<float>{m[0].X1, m[0].Y1, m[0].X2, m[0].Y2}), (std::vector<float>{100, 100, 200, 300}));

    // A middle release draws it again from the last left-button points.
    win->setInterpolate(mdiRollingPinTool::Ticked);
    release(4);
    EXPECT_EQ(marks().size(), 1u);
    EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Clear);
    EXPECT_EQ(win->ZoneY2, 300);
}

TEST_F(RollingPinTest, OptionsChooseThePassesAndOnlyATickedBoxBridges) {
    const VBArray<float> source0 = banded();
    VBArray<float> vertical = source0, horizontal = source0, both = source0, bridged = source0;
    FlattenVertical(vertical, false, 0, 0);
    FlattenHorizontal(horizontal, false, 0, 0);
    FlattenVertical(both, false, 0, 0);
    FlattenHorizontal(both, false, 0, 0);
    FlattenVertical(bridged, true, 10, 30);
    FlattenHorizontal(bridged, true, 20, 40);
    ASSERT_NE(both.vec(), horizontal.vec());

    const struct {
        int axis;
        bool tick;
        const VBArray<float>& expected;
    } cases[] = {{0, false, vertical}, {1, false, horizontal}, {2, false, both}, {2, true, bridged}};
    for (const auto& c : cases) {
        const int16_t slot = source(source0);
        drag(20, 10, 40, 30);
        win->opbRollAxis[c.axis]->setChecked(true);
        if (c.tick) win->chbInterpolate->click();
        win->cmdFlatten->click();
        EXPECT_EQ(planeOfDoc(slot).vec(), c.expected.vec()) << c.axis << c.tick;
        EXPECT_EQ(win->interpolate(), mdiRollingPinTool::Grayed);
        EXPECT_TRUE(marks().empty());
        EXPECT_TRUE(win->cmdUndo->isEnabled());
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(RollingPinTest, UndoRestoresTheFlattenedImageWhicheverIsCurrent) {
    const int16_t flat = source(banded());
    const VBArray<float> original = planeOfDoc(flat);
    win->cmdFlatten->click();
    ASSERT_GT(changed(planeOfDoc(flat), original), 0);
    const VBArray<float> small = planeOf(8, 8, [](int x, int y) { return 3 * x - y; });
    const int16_t other = source(small);
    win->cmdUndo->click();
    EXPECT_EQ(planeOfDoc(flat).vec(), original.vec());
    EXPECT_EQ(planeOfDoc(other).vec(), small.vec());
    EXPECT_FALSE(win->cmdUndo->isEnabled());

    win->cmdFlatten->click();  // on the small one now
    const int32_t number = current().Number;
    DocManagement::CloseDoc(other);
    win->cmdUndo->click();
    EXPECT_EQ(messageTexts(), QStringList{QString("Image [%1] has been closed.").arg(number)});
    EXPECT_FALSE(win->cmdUndo->isEnabled());
}

// Each option's passes level the finite pixels of an image with a blank row
// or column and leave the blank line as it was.
TEST_F(RollingPinTest, ABlankLineIsKeptAndTheRestLevelled) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const VBArray<float> blankRow = planeOf(12, 10, [&](int x, int y) { return y == 4 ? nan : float(10 * y + x); });
    const VBArray<float> blankColumn = planeOf(12, 10, [&](int x, int y) { return x == 5 ? nan : float(10 * y + x); });
    VBArray<float> both = blankRow;
    FlattenVertical(both, false, 0, 0);
    FlattenHorizontal(both, false, 0, 0);
    const struct {
        int axis;
        const VBArray<float>& source;
        std::function<float(int, int)> expected;
    } cases[] = {
        {0, blankRow, [](int x, int) { return float(x + 52); }},
        // Column medians 40 + x without x = 5: 501 / 10.
        {1, blankColumn, [](int x, int y) { return float(10 * y + x) - (float(40 + x) - 50.1f); }},
        {2, blankRow, [&](int x, int y) { return both(x, y); }},
    };
    for (const auto& c : cases) {
        const int16_t slot = source(c.source);
        ASSERT_TRUE(userclick::On(win->opbRollAxis[c.axis]));
        ASSERT_TRUE(win->opbRollAxis[c.axis]->isChecked());
        ASSERT_TRUE(userclick::On(win->cmdFlatten));
        const VBArray<float> out = planeOfDoc(slot);
        int blank = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                if (std::isnan(c.source(x, y))) {
                    ASSERT_TRUE(std::isnan(out(x, y))) << c.axis << " " << x << "," << y;
                    ++blank;
                } else {
                    ASSERT_EQ(out(x, y), c.expected(x, y)) << c.axis << " " << x << "," << y;
                }
            }
        EXPECT_EQ(blank, c.axis == 1 ? 10 : 12);
        EXPECT_TRUE(win->cmdUndo->isEnabled());
    }
    EXPECT_NEAR(both(0, 0), 690.0 / 11, 1e-4);
    EXPECT_TRUE(ui.messages().empty());
}

// Rows with a gradient, odd rows 50 above even ones, and one blank pixel at
// the bright end of row 3: Vertical Only brings every row's median over its
// finite pixels to one level, row 3's included, and the blank stays.
TEST_F(RollingPinTest, ARowWithOneBlankPixelIsLevelledByItsFinitePixels) {
    std::mt19937 gen(152);
    std::normal_distribution<float> noise(0, 0.5f);
    VBArray<float> banded(0, 39, 0, 29);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) banded(x, y) = 1000 + (y % 2 ? 50 : 0) + 2 * (39 - x) + noise(gen);
    banded(0, 3) = std::numeric_limits<float>::quiet_NaN();
    const int16_t slot = source(banded);
    ASSERT_TRUE(userclick::On(win->opbRollAxis[0]));
    ASSERT_TRUE(userclick::On(win->cmdFlatten));
    const VBArray<float> out = planeOfDoc(slot);
    // The median of each row's finite pixels, sorted independently of the tool.
    std::vector<float> medians;
    for (int y = 0; y < 30; ++y) {
        std::vector<float> v;
        for (int x = 0; x < 40; ++x)
            if (!std::isnan(out(x, y))) v.push_back(out(x, y));
        std::sort(v.begin(), v.end());
        medians.push_back(v[size_t(std::nearbyint((v.size() - 1) / 2.0))]);
    }
    for (int y = 0; y < 30; ++y) EXPECT_NEAR(medians[size_t(y)], medians[0], 1e-3) << "row " << y;
    EXPECT_TRUE(std::isnan(out(0, 3)));
    // Row 3 lost only its own offset: its pixels keep their differences.
    EXPECT_NEAR(out(39, 3) - out(1, 3), banded(39, 3) - banded(1, 3), 1e-3);
    EXPECT_TRUE(win->cmdUndo->isEnabled());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(RollingPinTest, WithNoImageNothingHappens) {
    win->cmdFlatten->click();
    win->Form_Activate();
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
