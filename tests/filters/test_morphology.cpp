// Dilation, erosion, opening and closing, and the "How Many Times?" dialog
// that gives opening and closing their repeat count.
#include "morphologyfixture.h"

namespace {

// A lone 10 at (3, 3): each of its eight neighbours has one positive neighbour, so it gets 10 / 1
// = 10. The centre's own neighbours are all zero, so their sum is not positive and it becomes 0.
TEST_F(MorphologyTest, DilationOfOnePixelIsARingAroundZero) {
    const VBArray<float> r = Edge::Dilated(zerosWith(7, 7, {{3, 3, 10}}));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // ring is true for the eight pixels next to (3, 3), and false for (3, 3) itself.
            const bool ring = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 && !(x == 3 && y == 3);
            EXPECT_EQ(r(x, y), ring ? 10 : 0) << x << "," << y;
        }
}

// The expectations read the block as the 3 x 3 of 10 at 3..5. Dilation reaches one pixel further,
// since (2, 2) sees only the 10 at (3, 3) and gets 10 / 1. Both erosions keep just (4, 4), the one
// block pixel with no zero neighbour.
TEST_F(MorphologyTest, BlockGrowsByOneAndErodesToItsCentre) {
    const VBArray<float> b = block(9, 9, 3, 10);
    const VBArray<float> grown = Edge::Dilated(b);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(grown(x, y), x >= 2 && x <= 6 && y >= 2 && y <= 6 ? 10 : 0) << x << "," << y;
    // Every neighbour here is exactly 0 or 10, so the rounded and the exact erosion must agree.
    for (bool rounded : {true, false}) {
        SCOPED_TRACE(rounded);
        const VBArray<float> e = Edge::Eroded(b, rounded);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) EXPECT_EQ(e(x, y), x == 4 && y == 4 ? 10 : 0) << x << "," << y;
    }
}

TEST_F(MorphologyTest, DilationDividesTheSignedSumByThePositiveCount) {
    struct Case {
        float a, b, centre, expected;
    };
    // The expected values follow the sum of the eight neighbours over the number of positive ones,
    // and 0 when that sum is not positive. The neighbours are a, b and six zeros.
    const Case cases[] = {
        {10, -4, 0, 6},       // 6 / 1
        {3, -5, 0, 0},        // sum -2: not positive
        {3, -3, 7, 0},        // sum 0; the centre takes no part
        {2, 5, -9, 3.5f},     // (2 + 5) / 2
        {1, 1, 100, 1},       // the mean of the positive neighbours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // (2, 2)'s neighbours: a above it, b to its lower left, six zeros.
        const VBArray<float> r = Edge::Dilated(zerosWith(5, 5, {{2, 1, c.a}, {1, 3, c.b}, {2, 2, c.centre}}));
        EXPECT_EQ(r(2, 2), c.expected);
    }
}

TEST_F(MorphologyTest, TheTwoErosionsCountDifferentNeighboursAsZero) {
    struct Case {
        float neighbour, rounded, exact;  // the centre 5 after either erosion
    };
    // The rounded erosion counts a neighbour as zero when it rounds to 0: 0.4, 0.5, -0.5 and 1e-30
    // do, 0.6 and 1.5 do not. The exact one counts only 0 and -0.0, so 1e-30 keeps the 5.
    const Case cases[] = {
        {0.4f, 0, 5},  {0.5f, 0, 5}, {-0.5f, 0, 5}, {0.6f, 5, 5},   {-0.6f, 5, 5},
        {1.5f, 5, 5},  {0, 0, 0},    {-0.0f, 0, 0}, {1e-30f, 0, 5}, {40000, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neighbour);
        const VBArray<float> s = planeOf(5, 5, [&](int x, int y) { return x == 2 && y == 2 ? 5 : c.neighbour; });
        EXPECT_EQ(Edge::Eroded(s, true)(2, 2), c.rounded);
        // ErodeArray works in place, so it gets a copy and s stays the input for the rounded case.
        VBArray<float> inside = s;
        Edge::ErodeArray(inside);
        EXPECT_EQ(inside(2, 2), c.exact);
    }
}

TEST_F(MorphologyTest, DilateArrayAndErodeArrayReplaceTheirArgument) {
    VBArray<float> a = zerosWith(7, 7, {{3, 3, 10}});
    Edge::DilateArray(a);
    EXPECT_EQ(a.vec(), Edge::Dilated(zerosWith(7, 7, {{3, 3, 10}})).vec());
    // After dilation the centre is 0 and each ring pixel borders a zero outside the ring, so the
    // exact erosion clears them all.
    Edge::ErodeArray(a);
    EXPECT_EQ(a.vec(), std::vector<float>(49, 0.0f));  // every ring pixel touches a zero
}

TEST_F(MorphologyTest, CommandsMakeCaptionedCopiesWithZeroFrames) {
    struct Case {
        const char* name;
        void (*command)();
        const char* history;
        bool asks;  // shows "How Many Times?"
    };
    const Case cases[] = {
        {"Dilation", Edge::ApplyDilation, "Dilation applied", false},
        {"Erosion", Edge::ApplyErosion, "Erosion applied", false},
        {"Opening", Edge::ApplyOpening, "Opening applied 3 times", true},
        {"Closing", Edge::ApplyClosing, "Closing applied 3 times", true},
    };
    // The values run from 5 to 15 with no zeros. The exact erosion keeps every interior pixel, so
    // (5, 4) stays non-zero and only the frame is 0.
    const VBArray<float> plane = planeOf(12, 9, [](int x, int y) { return 5 + (x * 7 + y * 3) % 11; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is a dark frame, so the check on ImageType shows the kind is carried to the
        // copy.
        const int16_t src = source(plane, itDarkFrame);
        const int32_t srcNumber = DocManagement::Docs(src).Number;
        // The count is queued before the command runs, because the dialog opens during the
        // command. Only opening and closing ask for it.
        if (c.asks) answer("3");
        c.command();
        ASSERT_NE(DocManagement::CurrentDoc, src);
        // The caption is the new document's number in brackets, the command name, then the
        // source's number in brackets.
        EXPECT_EQ(current().Caption(), QString("[%1] %2: [%3]").arg(current().Number).arg(c.name).arg(srcNumber));
        EXPECT_EQ(DocManagement::DocSlots[size_t(DocManagement::CurrentDoc)].Caption, current().Caption());
        EXPECT_EQ(lastHistory(current()), c.history);
        EXPECT_EQ(current().ImageType, itDarkFrame);  // the copy carries the source's kind
        const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
        EXPECT_TRUE(frameIsZero(r));
        EXPECT_NE(r(5, 4), 0);
        // The command makes a new document and leaves the source plane as it was.
        EXPECT_EQ(planeOfDoc(src).vec(), plane.vec());
    }
}

// Opening dilates to a ring with a zero centre, and the erosion then clears the ring. Closing
// erodes the lone pixel to nothing, and dilating zeros stays zero.
TEST_F(MorphologyTest, OpeningOrClosingOnePixelOnceLeavesZeros) {
    for (void (*command)() : {Edge::ApplyOpening, Edge::ApplyClosing}) {
        source(zerosWith(7, 7, {{3, 3, 10}}));
        answer("1");
        command();
        EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), std::vector<float>(49, 0.0f));
    }
}

TEST_F(MorphologyTest, OpeningDilatesFirstAndClosingErodesFirst) {
    // A block of 10 beside a 3: dilation mixes them before the erosion keeps
    // what has no zero neighbour; erosion first leaves only the block's centre.
    const VBArray<float> s = planeOf(11, 9, [](int x, int y) {
        if (y >= 3 && y <= 5 && x >= 3 && x <= 5) return 10.0;
        return x == 6 && y == 4 ? 3.0 : 0.0;
    });
    // The reference is built by chaining the in-place calls in each order.
    VBArray<float> open = s, close = s;
    Edge::DilateArray(open);
    Edge::ErodeArray(open);
    Edge::ErodeArray(close);
    Edge::DilateArray(close);

    const int16_t src = source(s);
    answer("1");
    Edge::ApplyOpening();
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), open.vec());
    // Current goes back to the source, so closing runs on the same plane and not on the opening's
    // result.
    DocManagement::CurrentDoc = src;
    answer("1");
    Edge::ApplyClosing();
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), close.vec());
    // The two orders must give different planes, or the two checks above could not tell them
    // apart.
    EXPECT_NE(open.vec(), close.vec());
}

TEST_F(MorphologyTest, ClosingSevenTimesShowsItsStatusAndHistory) {
    // A checkerboard of 4 x 3 cells of 100 and 0, so zeros border almost every cell.
    const VBArray<float> plane = planeOf(30, 20, [](int x, int y) { return (x / 4 + y / 3) % 2 ? 100.0 : 0.0; });
    const int16_t src = source(plane);
    VBArray<float> expected = plane;
    // Seven rounds of erosion then dilation, the closing order shown by the test above.
    for (int i = 0; i < 7; ++i) {
        Edge::ErodeArray(expected);
        Edge::DilateArray(expected);
    }
    answer("7");
    watchStatus();
    Edge::ApplyClosing();
    EXPECT_EQ(statusCaption, "Performing Closing Operation");
    // The status window shows no cancel button during the run, and it is gone and Busy is cleared
    // once the command returns.
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(mdiStat::ifLoaded(), nullptr);
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(lastHistory(current()), "Closing applied 7 times");
    EXPECT_EQ(current().Caption(), QString("[%1] Closing: [%2]").arg(current().Number).arg(DocManagement::Docs(src).Number));
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());

    // Back on the source, opening with a count of 2 shows its own status caption.
    DocManagement::CurrentDoc = src;
    answer("2");
    watchStatus();
    Edge::ApplyOpening();
    EXPECT_EQ(statusCaption, "Performing Opening Operation");
}

TEST_F(MorphologyTest, DialogDeliversACountFrom1To100) {
    struct Case {
        const char* typed;
        int16_t count;
    };
    // The typed text becomes a rounded number clamped to 1..100. "2.5" gives 2 and "3.5" gives 4,
    // and "99.5" rounds to 100. A leading number is read from "12abc", and the spaces in " 4 2"
    // are dropped, giving 42. Text with no number, "0.4" and "-7" all end at 1.
    const Case cases[] = {{"250", 100}, {"2.5", 2},   {"3.5", 4},  {"abc", 1},  {"", 1},    {"0.4", 1},
                          {"100.4", 100}, {"12abc", 12}, {"-7", 1}, {" 4 2", 42}, {"1e2", 100}, {"99.5", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The count is preset to 55, so the check shows the dialog overwrites it. countOnLoad
        // shows the box opens at 1, not at the old count.
        KOR::RepeatCount = 55;
        answer(c.typed);
        EXPECT_TRUE(frmHowMany::Ask());
        EXPECT_EQ(shownText, "1");
        EXPECT_EQ(shownTitle, "How Many Times?");
        EXPECT_EQ(countOnLoad, 1);
        EXPECT_EQ(typedKept, c.typed);  // the text is not corrected
        EXPECT_EQ(KOR::RepeatCount, c.count);
    }
}

TEST_F(MorphologyTest, CancelCloseBoxAndEscapeMakeNothing) {
    const int16_t src = source(zerosWith(6, 6, {{2, 2, 4}}));
    for (const char* how : {"cancel", "close", "escape"}) {
        for (void (*command)() : {Edge::ApplyOpening, Edge::ApplyClosing}) {
            SCOPED_TRACE(how);
            // DialogOK is preset true, so the check shows each way of dismissing clears it.
            KOR::DialogOK = true;
            answer("5", how);
            command();
            EXPECT_FALSE(KOR::DialogOK);
            // No document is made, and the source stays current.
            EXPECT_EQ(openDocuments(), 1);
            EXPECT_EQ(DocManagement::CurrentDoc, src);
        }
    }
}

}  // namespace
