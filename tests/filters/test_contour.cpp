// Contour lines and contour maps, and the Contour Map window.
#include <QTimer>
#include <set>

#include "filterfixture.h"
#include "filters/edge.h"
#include "filters/mdicontour.h"
#include "base/mdistat.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {

std::set<float> valuesOf(const VBArray<float>& a) { return {a.vec().begin(), a.vec().end()}; }

class ContourTest : public FilterTest {
protected:
    void TearDown() override {
        mdiContour::unload();
        FilterTest::TearDown();
    }
    // A document of the plane with its statistics (extremes, big histogram).
    int16_t measured(const VBArray<float>& plane) {
        const int16_t slot = source(plane);
        DocManagement::Docs(slot).ImageStatistics();
        return slot;
    }
    // Presses the status window's Cancel at the run's first yield.
    void cancelAtFirstYield(int tries = 200) {
        // If the status window has not appeared yet, another zero timer is queued. This allows up
        // to `tries` retries before giving up silently.
        QTimer::singleShot(0, [this, tries] {
            if (mdiStat* s = mdiStat::ifLoaded()) {
                statusCaption = s->windowTitle();
                // The visibility is recorded before the click, because clicking may close the
                // window.
                cancelShown = s->cmdCancel->isVisibleTo(s);
                s->cmdCancel->click();
            } else if (tries > 0) {
                cancelAtFirstYield(tries - 1);
            }
        });
    }
    QString statusCaption;
    bool cancelShown = false;
};

TEST_F(ContourTest, StepIsMarkedOnThePixelThatFollowsIt) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        // In both directions the step lies between x = 9 and x = 10, and x = 10 is marked. Row 0
        // is never marked.
        const VBArray<float> s = planeOf(16, 8, [&](int x, int) { return (x >= 10) != mirrored ? 100 : 0; });
        const int16_t src = measured(s);
        float level = 50;
        ASSERT_TRUE(Edge::MakeContourLine(level));
        const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) EXPECT_EQ(r(x, y), x == 10 && y >= 1 ? 65535 : 0) << x << "," << y;
        // The caption names the new document's number and the source document's number.
        EXPECT_EQ(current().Caption(),
                  QString("[%1] Contour Line: [%2]").arg(current().Number).arg(DocManagement::Docs(src).Number));
        EXPECT_EQ(lastHistory(current()), "Contour Line at 50");
    }
}

TEST_F(ContourTest, LevelOnAPixelValueMarksThatValueAndTheCrossings) {
    const float rows[4][5] = {{20, 20, 10, 10, 30}, {10, 20, 10, 30, 30}, {10, 10, 20, 10, 10}, {30, 10, 10, 10, 20}};
    const VBArray<float> s = planeOf(5, 4, [&](int x, int y) { return rows[y][x]; });
    // The output covers the same 5 × 4 extent as the source.
    VBArray<float> r(0, 4, 0, 3);
    Edge::MarkContour(s, r, 20, 65535, 1, 3);
    // Pixels equal to 20 and pixels beside a crossing are marked. None are marked in row 0 or
    // column 0, and the only values written are 0 and the 65535 passed in.
    EXPECT_EQ(lit(r), (QStringList{"1,1", "3,1", "4,1", "2,2", "3,2", "4,2", "1,3", "4,3"}));
    EXPECT_EQ(valuesOf(r), (std::set<float>{0, 65535}));

    // A neighbour equal to the level does not mark: 20 beside 20.5 marks nothing.
    VBArray<float> q(0, 2, 0, 2);
    const VBArray<float> t = planeOf(3, 3, [](int x, int) { return x == 2 ? 20.5 : 20; });
    Edge::MarkContour(t, q, 20.25f, 7, 1, 2);
    EXPECT_EQ(lit(q), (QStringList{"2,1", "2,2"}));
    VBArray<float> none(0, 2, 0, 2);
    // 20.75 is above every value in the plane, so no crossing exists.
    Edge::MarkContour(t, none, 20.75f, 7, 1, 2);
    EXPECT_EQ(lit(none), QStringList{});
}

TEST_F(ContourTest, LevelOutsideTheValuesMarksNothingAndConstantPlaneMarksAll) {
    measured(planeOf(9, 7, [](int x, int y) { return 100 + x * y; }));
    float level = 0;
    // Level 0 is below every value, from 100 upward, so the new plane holds only 0.
    ASSERT_TRUE(Edge::MakeContourLine(level));
    EXPECT_EQ(valuesOf(planeOfDoc(DocManagement::CurrentDoc)), std::set<float>{0});

    source(planeOf(9, 7, [](int, int) { return 42.5; }));
    current().MinFPD = current().MaxFPD = 42.5f;  // what the statistics hold for it
    const int16_t constant = DocManagement::CurrentDoc;
    int32_t lines = 5;
    EXPECT_FALSE(Edge::MakeContourMap(lines));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Image contains only one pixel values!");
    EXPECT_EQ(ui.messages()[0].title, "Contour Map");
    EXPECT_EQ(DocManagement::CurrentDoc, constant);
    // The three documents are the first plane, its contour line and the constant plane. The
    // refused map added none.
    EXPECT_EQ(openDocuments(), 3);
    // The refusal must also clear the busy state it may have set.
    EXPECT_FALSE(ui.isBusy());

    level = 42.5f;
    ASSERT_TRUE(Edge::MakeContourLine(level));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(r(x, y), x >= 1 && y >= 1 ? 65535 : 0) << x << "," << y;
    EXPECT_EQ(lastHistory(current()), "Contour Line at 42.5");
}

TEST_F(ContourTest, MapLevelsFollowTheRunningCount) {
    // MinFPD 0 and MaxFPD 100000: bin j is level j.
    VBArray<int32_t> H(0, 100000);
    H(10) = 20;
    H(30) = 29;
    H(70) = 1;
    H(99) = 100;
    struct Case {
        int32_t P, N;
        std::vector<float> levels;
    };
    // Target k is k·P/(N+1) for k = 1..N. The level is the first bin whose running count reaches
    // the target. Negative or zero targets are met at bin 0.
    const Case cases[] = {
        {100, 1, {70}},               // target 50: 20, 49, 50 at bin 70
        {98, 1, {30}},                // target 49
        {150, 2, {70, 99}},           // targets 50 and 100
        {300, 2, {99, 99}},           // 200 is never reached: the level before stays
        {1000, 3, {0, 0, 0}},         // none is reached: 0
        {0, 3, {0, 0, 0}},            // the first bin reaches 0
        {-30, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.P);
        std::vector<float> levels;
        for (const Edge::MapLine& l : Edge::MapLines(H, 0, 100000, c.P, c.N)) levels.push_back(l.Level);
        EXPECT_EQ(levels, c.levels);
    }
    // Levels from MinFPD in steps of Range / 100000.
    const std::vector<Edge::MapLine> shifted = Edge::MapLines(H, -50, 950, 100, 1);
    // Bin 70 over a range of 1000 is −50 + 70 · 1000/100000 = −49.3.
    EXPECT_FLOAT_EQ(shifted[0].Level, -50 + 70 * 0.01f);
    // With P = 0 every target is met at the first bin, which is MinFPD, 7 here.
    EXPECT_EQ(Edge::MapLines(H, 7, 9, 0, 2)[1].Level, 7);
}

TEST_F(ContourTest, MapLineValuesRoundHalvesToEven) {
    VBArray<int32_t> H(0, 100000);
    H(0) = 1;
    struct Case {
        int32_t N;
        std::vector<float> values;
    };
    // Line k of N takes 65535·k/N. Only N = 2 hits a half: 32767.5 goes to the even 32768.
    const Case cases[] = {
        {1, {65535}},
        {2, {32768, 65535}},
        {5, {13107, 26214, 39321, 52428, 65535}},
        {3, {21845, 43690, 65535}},
    };
    for (const Case& c : cases) {
        std::vector<float> values;
        for (const Edge::MapLine& l : Edge::MapLines(H, 0, 1, 10, c.N)) values.push_back(l.Value);
        EXPECT_EQ(values, c.values) << c.N;
    }
}

TEST_F(ContourTest, MapOfARampDrawsItsLinesInOrder) {
    // 0, 1000, .. 100000 along x on 101 x 20: bin j holds the value j, so
    // the levels fall on pixel values. P = 93 x 12 = 1116, the targets 372
    // and 744; each column holds 20 pixels, so the running count reaches
    // them at columns 18 and 37.
    const int16_t src = measured(planeOf(101, 20, [](int x, int) { return x * 1000; }));
    // Two lines give the values 32768 and 65535, per the rounding test, at the two columns found
    // from the running count.
    int32_t lines = 2;
    ASSERT_TRUE(Edge::MakeContourMap(lines));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 101; ++x) {
            const float expected = y == 0 ? 0 : x == 18 ? 32768 : x == 37 ? 65535 : 0;
            ASSERT_EQ(r(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(current().Caption(),
              QString("[%1] Contour Map: [%2]").arg(current().Number).arg(DocManagement::Docs(src).Number));
    EXPECT_EQ(lastHistory(current()), "Contour map generated");
}

TEST_F(ContourTest, EightPixelSidePutsEveryLineAtTheMinimum) {
    // P = 0: every line lies at MinFPD, so only pixels of the minimum are
    // marked, and the last line's value remains.
    measured(planeOf(8, 20, [](int x, int y) { return (x + y) % 3 == 0 ? 5 : 6 + x; }));
    int32_t lines = 4;
    ASSERT_TRUE(Edge::MakeContourMap(lines));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(r(x, y), x >= 1 && y >= 1 && (x + y) % 3 == 0 ? 65535 : 0) << x << "," << y;
}

TEST_F(ContourTest, CancelInTheStatusWindowMakesNothing) {
    const VBArray<float> plane = planeOf(20, 12, [](int x, int y) { return x * y; });
    measured(plane);
    float level = 30;
    cancelAtFirstYield();
    // A line and a map both return false when cancelled, and both show the same status caption.
    EXPECT_FALSE(Edge::MakeContourLine(level));
    EXPECT_EQ(statusCaption, "Creating Contour Map");
    EXPECT_TRUE(cancelShown);
    int32_t lines = 5;
    cancelAtFirstYield();
    EXPECT_FALSE(Edge::MakeContourMap(lines));
    EXPECT_EQ(statusCaption, "Creating Contour Map");
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_EQ(mdiStat::ifLoaded(), nullptr);
    // Both busy flags must be cleared after a cancelled run, or later tools would still see the
    // program as busy.
    EXPECT_FALSE(KOR::Busy);
    EXPECT_FALSE(ui.isBusy());
}

class ContourWindowTest : public ContourTest {
protected:
    void SetUp() override {
        ContourTest::SetUp();
        // The window opens before any document is measured, so its boxes show their defaults.
        mdiContour::Open();
        win = mdiContour::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    mdiContour* win = nullptr;
};

TEST_F(ContourWindowTest, OpensOnTheMapWithFiveLines) {
    EXPECT_EQ(win->windowTitle(), "Contour Map");
    EXPECT_TRUE(ToolManagement::ContourLoaded);
    EXPECT_TRUE(win->optContour_1->isChecked());
    EXPECT_TRUE(win->fraCon_1->isVisibleTo(win));
    EXPECT_FALSE(win->fraCon_0->isVisibleTo(win));
    EXPECT_EQ(win->fraCon_1->title(), "How Many Contour Lines?");
    EXPECT_EQ(win->fraCon_0->title(), "Pixel Value");
    EXPECT_EQ(win->txtCon_1->text(), "5");
    EXPECT_EQ(win->hsbCon->value(), 5);
    EXPECT_EQ(win->txtCon_0->text(), "0");
    EXPECT_EQ(win->LineCount, 5);
    EXPECT_EQ(win->Level, 0);

    // Choosing a mode shows and enables its own frame and hides and disables the other.
    win->optContour_0->click();
    EXPECT_TRUE(win->fraCon_0->isVisibleTo(win));
    EXPECT_TRUE(win->fraCon_0->isEnabled());
    EXPECT_FALSE(win->fraCon_1->isVisibleTo(win));
    EXPECT_FALSE(win->fraCon_1->isEnabled());
    win->optContour_1->click();
    EXPECT_TRUE(win->fraCon_1->isVisibleTo(win));
    EXPECT_FALSE(win->fraCon_0->isVisibleTo(win));
}

TEST_F(ContourWindowTest, CountBoxAndSlider) {
    struct Case {
        const char* typed;
        const char* text;  // the box afterwards
        int count;
    };
    // The count is clamped to 1..25, and text that is not a number counts as 1. "7.0" stays as
    // typed because the bar was already at 7; every other case moves the bar, which rewrites the
    // box.
    const Case cases[] = {
        {"30", "25", 25}, {"0", "1", 1}, {"abc", "1", 1}, {"2.5", "2", 2}, {"7.0", "7.0", 7}, {"25.4", "25", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The bar is reset to 7 before each case, so whether the typed value moves it is fixed per
        // case.
        win->hsbCon->setValue(7);
        enter(win->txtCon_1, c.typed);
        EXPECT_EQ(win->txtCon_1->text(), c.text);
        EXPECT_EQ(win->LineCount, c.count);
        EXPECT_EQ(win->hsbCon->value(), c.count);
    }
    leave(win->txtCon_1, "12");
    EXPECT_EQ(win->LineCount, 12);
    win->hsbCon->setValue(20);
    EXPECT_EQ(win->txtCon_1->text(), "20");
    EXPECT_EQ(win->LineCount, 20);
}

TEST_F(ContourWindowTest, LevelBoxIsHeldToTheImageRange) {
    measured(planeOf(10, 10, [](int x, int y) { return 100 + x + 10 * y; }));  // 100..199
    struct Case {
        const char* typed;
        QString text;
        float level;
    };
    // Out of range the box shows the limit as the program writes numbers in boxes.
    const QString top = StringOps::SingleToText(199), bottom = StringOps::SingleToText(100);
    // The statistics give 100..199 for this plane. A level outside that is clamped, and the box
    // shows the limit written with SingleToText.
    const Case cases[] = {{"150", "150", 150}, {"1000", top, 199}, {"-5", bottom, 100}, {"123.5", "123.5", 123.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        leave(win->txtCon_0, c.typed);
        EXPECT_EQ(win->txtCon_0->text(), c.text);
        EXPECT_EQ(win->Level, c.level);
    }
}

TEST_F(ContourWindowTest, InitformAfterAnOpenResetsTheBoxesNotTheSlider) {
    measured(planeOf(60, 30, [](int x, int) { return x; }));
    win->hsbCon->setValue(12);
    win->optContour_0->click();
    leave(win->txtCon_0, "20");
    win->optContour_1->click();
    ASSERT_EQ(win->LineCount, 12);
    // Reinitialising resets both boxes, LineCount, Level and the mode, but not the slider, which
    // stays at 12.
    ToolManagement::ReinitOpenTools();
    EXPECT_EQ(win->txtCon_1->text(), "5");
    EXPECT_EQ(win->hsbCon->value(), 12);
    EXPECT_EQ(win->LineCount, 5);
    EXPECT_EQ(win->txtCon_0->text(), "0");
    EXPECT_EQ(win->Level, 0);
    EXPECT_TRUE(win->optContour_1->isChecked());

    // OK draws 5 lines, the count from the box, not the slider's 12, so the values are the N = 5
    // set plus 0.
    win->cmdOK->click();
    EXPECT_EQ(valuesOf(planeOfDoc(DocManagement::CurrentDoc)),
              (std::set<float>{0, 13107, 26214, 39321, 52428, 65535}));
    EXPECT_FALSE(mdiContour::loaded());
    EXPECT_FALSE(ToolManagement::ContourLoaded);
}

TEST_F(ContourWindowTest, ApplyDrawsTheSingleLineAndCloses) {
    measured(planeOf(16, 8, [](int x, int) { return x >= 10 ? 100 : 0; }));
    win->optContour_0->click();
    enter(win->txtCon_0, "50");
    win->cmdOK->click();
    EXPECT_EQ(lastHistory(current()), "Contour Line at 50");
    // Column 10 is marked in rows 1..7, which gives 7 pixels.
    EXPECT_EQ(lit(planeOfDoc(DocManagement::CurrentDoc)).size(), 7);
    EXPECT_FALSE(mdiContour::loaded());
}

TEST_F(ContourWindowTest, CancelledOrRefusedApplyClosesTheWindowWithoutADocument) {
    measured(planeOf(16, 8, [](int x, int y) { return x * y; }));
    // Cancelling inside OK closes the window without making a document.
    cancelAtFirstYield();
    win->cmdOK->click();
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_FALSE(mdiContour::loaded());

    source(planeOf(9, 9, [](int, int) { return 3; }));
    // MinFPD equal to MaxFPD makes the map refuse with a message, and the window closes here too.
    current().MinFPD = current().MaxFPD = 3;
    mdiContour::Open();
    mdiContour::ifLoaded()->cmdOK->click();
    EXPECT_EQ(openDocuments(), 2);
    EXPECT_EQ(ui.messages().back().text, "Image contains only one pixel values!");
    EXPECT_FALSE(mdiContour::loaded());

    mdiContour::Open();
    mdiContour::ifLoaded()->cmdCancel->click();
    EXPECT_FALSE(mdiContour::loaded());
    EXPECT_EQ(openDocuments(), 2);
}

TEST_F(ContourWindowTest, RunTimeErrorIsReportedAndTheWindowStays) {
    // No image open: the document table has nothing in the current slot.
    win->cmdOK->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    // The error text carries error 9 and module 9000, and the window stays open and enabled.
    EXPECT_EQ(ui.messages()[0].title, KOR::ErrorReportTitle);
    EXPECT_EQ(ui.messages()[0].text, KOR::ErrorReportText(9, 9000));
    EXPECT_TRUE(mdiContour::loaded());
    EXPECT_TRUE(win->isEnabled());
    EXPECT_EQ(openDocuments(), 0);
}

}  // namespace
