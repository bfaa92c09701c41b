// Defect correction: each class code's rule on small planes whose expected
// values are worked by hand, the untouched corners and codes, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calibration/defectcorrect.h"
#include "fileio/masterstore.h"
#include "planes.h"
#include "ui/scriptedui.h"

using namespace Calibration;
using caltest::filled;

namespace {

// Both hooks call InitializeMasterStore, so each test starts from the store that call sets up and
// leaves it that way for the next test, whatever it wrote into DefectMap.
class DefectCorrect : public ::testing::Test {
protected:
    void SetUp() override { InitializeMasterStore(); }
    void TearDown() override { InitializeMasterStore(); }
    // The tests read its messages() and isBusy() afterwards to see what DefectCorrectImage
    // reported and whether it left the busy state on.
    ScriptedUi ui;
};

// One worked example. The plane is w x h of background and the map is all dcGood; setup then edits
// both before the correction runs.
struct Case {
    std::string name;
    int w, h;
    float background;
    std::function<void(VBArray<float>& P, VBArray<float>& map)> setup;
    // The pixels expected to change, with their new values; every other pixel
    // must keep its value.
    std::vector<std::tuple<int, int, float>> changed;
};

// Each expected value is the whole part of the rounded sum of the rule's terms divided by their
// count. The defect's own value is never a term.
std::vector<Case> cases() {
    return {
        {"isolated pixel among 100.4 gives 803.2 -> 803 / 8", 5, 5, 100.4f,
         [](auto& P, auto& map) {
             // The defect's 7 is not read. 803 / 8 = 100.375, and its whole part gives the
             // expected 100.
             P(2, 2) = 7;
             map(2, 2) = dcSingle;
         },
         {{2, 2, 100.0f}}},
        {"column code divides a negative sum toward zero", 5, 5, 0,
         [](auto& P, auto& map) {
             // The column code reads the pixels left and right: -3 + -4 = -7, and -7 / 2 cut
             // toward zero is -3, not the floor -4. The defect's own 50 is not read.
             P(1, 2) = -3.0f;
             P(3, 2) = -4.0f;
             P(2, 2) = 50;
             map(2, 2) = dcColumn;
         },
         {{2, 2, -3.0f}}},
        {"row code takes the pixels above and below", 5, 5, 0,
         [](auto& P, auto& map) {
             P(2, 1) = 10.5f;  // 10.5 + 12 = 22.5 rounds to 22
             P(2, 3) = 12;
             // The zeros left and right are not terms here. The rounded 22 halved gives the
             // expected 11.
             map(2, 2) = dcRow;
         },
         {{2, 2, 11.0f}}},
        {"column code on the left edge takes columns 1 and 2", 6, 5, 0,
         [](auto& P, auto& map) {
             // 10 + 21 = 31, and 31 / 2 cut to its whole part is 15.
             P(1, 2) = 10;
             P(2, 2) = 21;
             P(0, 1) = P(0, 3) = 999;  // its own column is not read
             map(0, 2) = dcColumn;
         },
         {{0, 2, 15.0f}}},
        {"column code on the right edge takes columns X-1 and X-2", 6, 5, 0,
         [](auto& P, auto& map) {
             // On a 6-wide plane x 5 is the right edge, so columns 4 and 3 are read: 10 + 31 = 41,
             // and 41 / 2 gives 20.
             P(4, 2) = 10;
             P(3, 2) = 31;
             map(5, 2) = dcColumn;
         },
         {{5, 2, 20.0f}}},
        {"row code on the top edge takes rows 1 and 2", 5, 6, 0,
         [](auto& P, auto& map) {
             // 10 + 13 = 23, and 23 / 2 gives 11.
             P(2, 1) = 10;
             P(2, 2) = 13;
             map(2, 0) = dcRow;
         },
         {{2, 0, 11.0f}}},
        {"row code on the bottom edge takes rows Y-2 and Y-1", 5, 6, 0,
         [](auto& P, auto& map) {
             // On a 6-high plane y 5 is the bottom row, so rows 3 and 4 are read: 7 + 2 = 9, and 9
             // / 2 gives 4.
             P(2, 3) = 7;
             P(2, 4) = 2;
             map(2, 5) = dcRow;
         },
         {{2, 5, 4.0f}}},
        {"isolated pixel on the left edge: the five neighbours", 5, 5, 10,
         [](auto& P, auto& map) {
             P(0, 1) = 20;  // 20 + 10 + 10 + 10 + 10 = 60 -> 12
             P(2, 2) = 999;  // two columns in: not a neighbour
             // On the left edge the five neighbours are (0, 1), (0, 3), (1, 1), (1, 2) and (1, 3).
             map(0, 2) = dcSingle;
         },
         {{0, 2, 12.0f}}},
        {"a half rounds to even before the division", 5, 5, 5,
         [](auto& P, auto& map) {
             P(1, 0) = 4.5f;  // 4.5 + 4 x 5 = 24.5 -> 24 -> 4 (25 would give 5)
             // A top-edge pixel of a single code, so there are five terms: (1, 0), (3, 0) and the
             // three pixels of row 1 below it.
             map(2, 0) = dcSingle;
         },
         {{2, 0, 4.0f}}},
        {"isolated pixel on the bottom edge: the five neighbours", 5, 5, 10,
         [](auto& P, auto& map) {
             P(1, 3) = 15;  // 10 + 10 + 15 + 10 + 10 = 55 -> 11
             map(2, 4) = dcSingle;
         },
         {{2, 4, 11.0f}}},
        {"cluster at (0, 5) averages the good pixels of x 0..3, y 2..8", 10, 12, 10000,
         [](auto& P, auto& map) {
             // The 28 window pixels sum to 7 x (0 + 1 + 2 + 3) + 4 x 10 x (2 + ... + 8) = 1442.
             // The defect (0, 5) holds 50 and is not a good pixel, which leaves 27 terms. The
             // 10000 background lies outside the window.
             for (int v = 2; v <= 8; ++v)
                 for (int u = 0; u <= 3; ++u) P(u, v) = float(u + 10 * v);
             map(0, 5) = dcCluster;
         },
         // (42 + 1400 - 50) / 27 = 51.5..., whole part 51
         {{0, 5, 51.0f}}},
        {"cluster whose whole window is defective keeps its value", 5, 5, 3,
         [](auto& P, auto& map) {
             // With every map entry 65535, no pixel of the window counts as good. There is nothing
             // to average, so (2, 2) keeps its 42.
             map.fill(65535);
             map(2, 2) = dcCluster;
             P(2, 2) = 42;
         },
         {}},
        {"an unclassified map of 65535 changes nothing", 5, 5, 3,
         [](auto& P, auto& map) {
             // No pixel carries a correction code, so even the 42 at (2, 2) stays as it is.
             map.fill(65535);
             P(2, 2) = 42;
         },
         {}},
        {"corners never change, whatever their code", 4, 4, 8,
         [](auto& P, auto& map) {
             // Edge pixel (1, 0) reads 1 + 4 x 8 = 33, and 33 / 5 gives 6. Interior pixel (1, 1)
             // reads 1 + 7 x 8 = 57, and 57 / 8 gives 7. The corners keep their 1 although they
             // are coded dcSingle.
             map.fill(dcSingle);
             P(0, 0) = P(3, 0) = P(0, 3) = P(3, 3) = 1;
         },
         // every other pixel has some corner among its neighbours or none:
         // edges (5 terms) and interior (8 terms) of 8 and 1
         {{1, 0, 6}, {2, 0, 6}, {0, 1, 6}, {3, 1, 6}, {0, 2, 6}, {3, 2, 6}, {1, 3, 6}, {2, 3, 6},
          {1, 1, 7}, {2, 1, 7}, {1, 2, 7}, {2, 2, 7}}},
        {"neighbouring corrected pixels read the uncorrected plane", 6, 5, 8,
         [](auto& P, auto& map) {
             // Had (3, 2) been corrected first and then read, (2, 2) would not be 207. Matching
             // both values shows each mean is taken from the plane as it was before any change.
             P(2, 2) = 800;
             P(3, 2) = 1600;
             map(2, 2) = map(3, 2) = dcSingle;
         },
         // 7 x 8 + 1600 = 1656 -> 207; 7 x 8 + 800 = 856 -> 107
         {{2, 2, 207.0f}, {3, 2, 107.0f}}},
    };
}

// Runs the case and checks every pixel: the changed ones take their values,
// the others (a blank among them) keep theirs.
void expectCorrected(const Case& c, const ScriptedUi& ui) {
    // DefectMap is the store's global, which DefectCorrectImage reads. Setup receives it by
    // reference, so its edits are the map used.
    VBArray<float> P = filled(c.w, c.h, c.background);
    DefectMap = filled(c.w, c.h, dcGood);
    c.setup(P, DefectMap);
    // The copy is taken after setup, so every value setup wrote, blanks included, is expected to
    // stay unless it is listed in changed.
    VBArray<float> expected = P;
    for (auto [x, y, v] : c.changed) expected(x, y) = v;
    DefectCorrectImage(P);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // A NaN never equals itself under EXPECT_EQ, so a pixel expected to be blank is
            // checked with isnan.
            if (std::isnan(expected(x, y))) EXPECT_TRUE(std::isnan(P(x, y))) << "at " << x << ", " << y;
            else EXPECT_EQ(P(x, y), expected(x, y)) << "at " << x << ", " << y;
        }
    // A correction that succeeds shows no message and leaves the busy state off.
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(ui.isBusy());
}

TEST_F(DefectCorrect, EachCodeAndPlaceByItsRule) {
    for (const Case& c : cases()) {
        // Tags any failure inside the loop with the case's name.
        SCOPED_TRACE(c.name);
        expectCorrected(c, ui);
    }
}

// Each rule with a blank (NaN) or infinite pixel among its terms, and the
// same plane without it: a mean takes the finite terms in their order and
// divides by their number; with none the pixel keeps its value.
TEST_F(DefectCorrect, TermsThatAreNotFiniteAreLeftOutOfTheMean) {
    const float nan = std::nanf("");
    // The same case run twice: once clean, and once with the blanks written over the plane after
    // setup.
    struct Twin {
        std::string name;
        int w, h;
        float background;
        std::function<void(VBArray<float>& P, VBArray<float>& map)> setup;
        // Pixel values written only in the blank run. They may be NaN or either infinity.
        std::vector<std::tuple<int, int, float>> blanks;
        std::vector<std::tuple<int, int, float>> clean, blank;  // the changed pixels
    };
    const Twin twins[] = {
        {"isolated pixel: seven of its eight", 5, 5, 100.4f,
         [](auto& P, auto& map) {
             P(2, 2) = 7;
             P(1, 1) = 200;
             map(2, 2) = dcSingle;
         },
         {{3, 2, nan}},
         {{2, 2, 112.0f}},   // 200 + 7 x 100.4 = 902.8 -> 903 / 8
         {{2, 2, 114.0f}}},  // 200 + 6 x 100.4 = 802.4 -> 802 / 7
        {"isolated pixel on the left edge: four of its five", 5, 5, 10,
         [](auto& P, auto& map) {
             P(0, 1) = 40;
             map(0, 2) = dcSingle;
         },
         {{1, 2, INFINITY}},
         {{0, 2, 16.0f}},   // 80 / 5
         {{0, 2, 17.0f}}},  // 70 / 4
        {"column code: the one finite neighbour, rounded", 5, 5, 0,
         [](auto& P, auto& map) {
             // In the blank run (3, 2) is NaN, so the one term 10.6 rounds to 11 and is divided by
             // 1.
             P(1, 2) = 10.6f;
             P(3, 2) = 21;
             P(2, 2) = 50;
             map(2, 2) = dcColumn;
         },
         {{3, 2, nan}},
         {{2, 2, 16.0f}},  // 31.6 -> 32 / 2
         {{2, 2, 11.0f}}},
        {"row code on the top edge: the one finite of rows 1 and 2", 5, 6, 0,
         [](auto& P, auto& map) {
             // In the blank run (2, 1) is -INFINITY, leaving 13 as the only term.
             P(2, 1) = 10;
             P(2, 2) = 13;
             map(2, 0) = dcRow;
         },
         {{2, 1, -INFINITY}},
         {{2, 0, 11.0f}},
         {{2, 0, 13.0f}}},
        {"column code with no finite neighbour keeps its value", 5, 5, 4,
         [](auto& P, auto& map) {
             // Clean, the two background terms give (4 + 4) / 2 = 4. Blank, both terms are NaN, so
             // the 50 stays.
             P(2, 2) = 50;
             map(2, 2) = dcColumn;
         },
         {{1, 2, nan}, {3, 2, nan}},
         {{2, 2, 4.0f}},
         {}},
        {"isolated pixel with no finite neighbour keeps its value", 5, 5, 6,
         [](auto& P, auto& map) {
             P(2, 2) = 50;
             map(2, 2) = dcSingle;
         },
         {{1, 1, nan}, {2, 1, nan}, {3, 1, nan}, {1, 2, nan}, {3, 2, nan}, {1, 3, nan}, {2, 3, nan}, {3, 3, nan}},
         {{2, 2, 6.0f}},
         {}},
        {"cluster: the finite good pixels of its window", 10, 12, 10000,
         [](auto& P, auto& map) {
             // Blanking (3, 8) removes 3 + 10 x 8 = 83 from the 27 terms, leaving 1309 over 26.
             for (int v = 2; v <= 8; ++v)
                 for (int u = 0; u <= 3; ++u) P(u, v) = float(u + 10 * v);
             map(0, 5) = dcCluster;
         },
         {{3, 8, nan}},
         {{0, 5, 51.0f}},   // 1392 / 27
         {{0, 5, 50.0f}}},  // (1392 - 83) / 26
        {"a blank defect is replaced like any other", 5, 5, 100.4f,
         [](auto& P, auto& map) {
             P(2, 2) = 7;
             map(2, 2) = dcSingle;
         },
         {{2, 2, nan}},
         {{2, 2, 100.0f}},
         {{2, 2, 100.0f}}},
    };
    for (const Twin& t : twins) {
        for (bool blank : {false, true}) {
            SCOPED_TRACE(t.name + (blank ? " (blank)" : " (clean)"));
            // Setup starts as nullptr and is replaced just below. The expected list is chosen by
            // the run.
            Case c{t.name, t.w, t.h, t.background, nullptr, blank ? t.blank : t.clean};
            // t is captured by reference; it names an element of twins, which outlives this call.
            // blank is copied.
            c.setup = [&t, blank](VBArray<float>& P, VBArray<float>& map) {
                t.setup(P, map);
                if (blank)
                    for (auto [x, y, v] : t.blanks) P(x, y) = v;
            };
            expectCorrected(c, ui);
        }
    }
}

// A sum past the 32-bit range is still an overflow, blank terms or not: the
// message, and the plane as it was.
TEST_F(DefectCorrect, ASumOutOfRangeGivesError6AndChangesNothing) {
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "with a blank term" : "all finite");
        ui.calls.clear();
        // Eight terms of 1e9 sum to 8e9 and seven to 7e9. Both lie past the 2147483647 a signed
        // 32-bit integer holds.
        VBArray<float> P = filled(5, 5, 1e9f);  // seven or eight of 1e9
        P(2, 2) = 3;
        if (blank) P(3, 3) = std::nanf("");
        DefectMap = filled(5, 5, dcGood);
        DefectMap(2, 2) = dcSingle;
        // Even this correction, which fits the range, is not applied: the whole plane is expected
        // as it was.
        DefectMap(0, 2) = dcColumn;  // a correction that alone would succeed
        const VBArray<float> before = P;
        DefectCorrectImage(P);
        // The pixels are compared one by one, with isnan for the blank, because the vectors would
        // never compare equal with a NaN inside.
        for (size_t i = 0; i < P.size(); ++i) {
            if (std::isnan(before.vec()[i])) EXPECT_TRUE(std::isnan(P.vec()[i])) << i;
            else EXPECT_EQ(P.vec()[i], before.vec()[i]) << i;
        }
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, "Error number 6 occurred.Overflow");
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: DefectCorrectImage");
        EXPECT_FALSE(ui.isBusy());
    }
}

TEST_F(DefectCorrect, RulesReachingOutsideANarrowMapGiveError9AndChangeNothing) {
    struct Narrow {
        int w, h, x, y;
        float code;
    };
    // Each entry puts one code where its rule reads outside the map. At x 0 of a 2-wide map the
    // column rule needs column 2. At x 1, the right edge, it needs columns 0 and -1. At y 0 of a
    // 2-high map the row rule needs row 2.
    const Narrow narrow[] = {
        {2, 5, 0, 2, dcColumn},  // two columns inward on a 2-wide map
        {2, 5, 1, 2, dcColumn},
        {5, 2, 2, 0, dcRow},     // two rows inward on a 2-high map
        {1, 5, 0, 2, dcSingle},  // a single column has no neighbour column
        {5, 1, 2, 0, dcSingle},
    };
    for (const Narrow& n : narrow) {
        SCOPED_TRACE(testing::Message() << n.w << " x " << n.h << " code " << n.code);
        ui.calls.clear();
        VBArray<float> P(0, n.w - 1, 0, n.h - 1);
        // Every pixel gets a different value (its index), so any pixel that changed or moved would
        // show.
        for (size_t i = 0; i < P.size(); ++i) P.vec()[i] = float(i);
        DefectMap = filled(n.w, n.h, dcGood);
        DefectMap(n.x, n.y) = n.code;
        const VBArray<float> before = P;
        DefectCorrectImage(P);
        EXPECT_EQ(P.vec(), before.vec());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, "Error number 9 occurred.Subscript out of range");
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: DefectCorrectImage");
        EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
        EXPECT_FALSE(ui.isBusy());
    }
}

TEST_F(DefectCorrect, MapOfAnotherSizeIsRefused) {
    VBArray<float> P = filled(5, 4, 1);
    // Twenty entries like the plane's, but 4 wide and 5 high. The refusal therefore rests on the
    // dimensions, not on the count.
    DefectMap = filled(4, 5, dcSingle);
    DefectCorrectImage(P);
    EXPECT_EQ(P.vec(), filled(5, 4, 1).vec());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Cannot process an Image with a Defect Map of a different size!");
    // This title has no method name, unlike the error messages' "KOR for Windows:
    // DefectCorrectImage".
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
}

}  // namespace
