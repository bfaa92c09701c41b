// Skeletonization (thinning against the centre value) and skeleton pruning,
// and their menu commands.
#include "morphologyfixture.h"
#include "shell/dispatch.h"

namespace {

// Lists "x,y" for x0..x1 on row y in rising x, in the form the tests compare against lit().
QStringList row(int y, int x0, int x1) {
    QStringList out;
    for (int x = x0; x <= x1; ++x) out << QString("%1,%2").arg(x).arg(y);
    return out;
}

// A w x h plane holding v inside the inclusive box x0..x1, y0..y1 and 0 elsewhere.
VBArray<float> rect(int w, int h, int x0, int x1, int y0, int y1, float v = 1) {
    return planeOf(w, h, [&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 ? v : 0; });
}

class SkeletonTest : public MorphologyTest {};

TEST_F(SkeletonTest, ThinningTable) {
    struct Case {
        const char* name;
        VBArray<float> plane;
        QStringList expected;
        int iterations;
    };
    // The 9 x 3 block at x 2..10, y 2..4 thins to row 3, x 3..8, in 2 passes. The 3 x 3 block
    // shrinks to its centre, and the 2 x 2 block vanishes. The single pixel and the one-pixel line
    // come back unchanged with a count of 1, so the count includes a pass that deletes nothing.
    const Case cases[] = {
        {"9 x 3 block", rect(13, 7, 2, 10, 2, 4), row(3, 3, 8), 2},
        {"3 x 3 block", rect(9, 9, 3, 5, 3, 5), {"4,4"}, 2},
        {"2 x 2 block", rect(8, 8, 3, 4, 3, 4), {}, 2},
        {"single pixel", rect(7, 7, 3, 3, 3, 3), {"3,3"}, 1},
        {"one-pixel line", rect(12, 5, 2, 9, 2, 2), row(2, 2, 9), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VBArray<float> s = c.plane;
        EXPECT_EQ(Edge::ThinPlane(s), c.iterations);
        EXPECT_EQ(lit(s), c.expected);
        // Every pixel still lit must hold 1, the block value.
        for (int y = 0; y <= s.ubound(2); ++y)
            for (int x = 0; x <= s.ubound(1); ++x)
                if (s(x, y) != 0) {
                    EXPECT_EQ(s(x, y), 1);  // survivors keep their value
                }
    }
}

TEST_F(SkeletonTest, FlatPlanesAndBrightCentresStay) {
    // On a plane of all ones nothing is deleted, one pass is counted and every value is unchanged.
    VBArray<float> ones = planeOf(9, 8, [](int, int) { return 1; });
    EXPECT_EQ(Edge::ThinPlane(ones), 1);
    EXPECT_EQ(ones.vec(), planeOf(9, 8, [](int, int) { return 1; }).vec());

    // A 5 among 3s has no neighbour as bright as itself: its bits are all 0.
    VBArray<float> peak = planeOf(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 5 : 3; });
    // Only (4,4) is checked, and it keeps 5.
    Edge::ThinPlane(peak);
    EXPECT_EQ(peak(4, 4), 5);
}

TEST_F(SkeletonTest, ThinningNeverTouchesZeroOrNegativePixelsNorTheFrame) {
    // Built so that each rule is exercised: a frame of 7, an inner block of 2..4 varying with x +
    // y, and elsewhere alternating -1.5 and 0.
    const VBArray<float> plane = planeOf(16, 12, [](int x, int y) {
        if (x == 0 || y == 0 || x == 15 || y == 11) return 7.0;  // a bright frame
        if (x >= 3 && x <= 12 && y >= 3 && y <= 8) return 2.0 + (x + y) % 3;
        return (x + y) % 2 ? -1.5 : 0.0;
    });
    VBArray<float> s = plane;
    Edge::ThinPlane(s);
    int deleted = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // Zero, negative and frame pixels must come back unchanged. Every other pixel is
            // either deleted to 0 or keeps its exact value.
            if (plane(x, y) <= 0 || x == 0 || y == 0 || x == 15 || y == 11)
                EXPECT_EQ(s(x, y), plane(x, y)) << x << "," << y;
            else if (s(x, y) == 0)
                ++deleted;
            else
                EXPECT_EQ(s(x, y), plane(x, y));
        }
    // Requires at least one deletion, so the checks above are not passing on an untouched plane.
    EXPECT_GT(deleted, 0);
}

TEST_F(SkeletonTest, PruningRemovesEndsAndIsolatedPixels) {
    const VBArray<float> line = rect(12, 5, 2, 9, 2, 2);
    // The line x 2..9 loses one pixel from each end per pass: 3..8 after one pass, 4..7 after two.
    // A lone pixel disappears.
    EXPECT_EQ(lit(Edge::PrunedPlane(line, 1)), row(2, 3, 8));
    EXPECT_EQ(lit(Edge::PrunedPlane(line, 2)), row(2, 4, 7));
    EXPECT_EQ(lit(Edge::PrunedPlane(rect(7, 7, 3, 3, 3, 3), 1)), QStringList{});

    // An L: row 2, columns 2..6, then column 6 down to row 6.
    const VBArray<float> ell = planeOf(10, 10, [](int x, int y) {
        return (y == 2 && x >= 2 && x <= 6) || (x == 6 && y >= 2 && y <= 6) ? 1.0 : 0.0;
    });
    // The L has its ends at (2,2) and (6,6). One pass drops both ends, two passes also drop (3,2)
    // and (6,5), and the corner (6,2) stays both times.
    EXPECT_EQ(lit(Edge::PrunedPlane(ell, 1)), (QStringList{"3,2", "4,2", "5,2", "6,2", "6,3", "6,4", "6,5"}));
    EXPECT_EQ(lit(Edge::PrunedPlane(ell, 2)), (QStringList{"4,2", "5,2", "6,2", "6,3", "6,4"}));
}

TEST_F(SkeletonTest, PruningTestsOnlyTheNeighbours) {
    // Negative pixels: (3,2) has the two positive neighbours (2,2) and (4,2)
    // and keeps its value; (7,4) has one and becomes 0. The zero at (3,3)
    // has positive neighbours and stays 0. The frame becomes 0.
    VBArray<float> s = planeOf(10, 7, [](int x, int y) {
        // A frame of 9 around a zero interior. The test pixels are set just below.
        if (x == 0 || y == 0 || x == 9 || y == 6) return 9.0;
        return 0.0;
    });
    s(2, 2) = 4;
    s(4, 2) = 6;
    s(3, 2) = -2;
    s(7, 4) = -3;
    s(8, 4) = 1;
    // One pruning pass.
    const VBArray<float> r = Edge::PrunedPlane(s, 1);
    EXPECT_EQ(r(3, 2), -2);
    EXPECT_EQ(r(7, 4), 0);
    EXPECT_EQ(r(3, 3), 0);
    EXPECT_EQ(r(2, 2), 0);  // its only neighbours: -2 and the zeros
    EXPECT_EQ(r(8, 4), 1);  // three frame neighbours keep it
    // Frame pixels become 0 in the result even though they held 9 and were counted as neighbours.
    EXPECT_TRUE(frameIsZero(r));
}

TEST_F(SkeletonTest, CommandsCaptionAndHistory) {
    Dispatch::RegisterBuiltCommands();
    // The skeleton commands and the other morphology commands must all be registered.
    for (const char* name : {"mnuSkeletonize", "mnuSkeletonPruning", "mnuDilation", "mnuErosion", "mnuOpening",
                             "mnuClosing", "mnuContour"})
        EXPECT_TRUE(Dispatch::Available(name)) << name;

    const VBArray<float> plane = rect(13, 7, 2, 10, 2, 4);
    const int16_t src = source(plane);
    // The source number is kept for the caption, which names it in brackets.
    const int32_t n = DocManagement::Docs(src).Number;
    Dispatch::Run("mnuSkeletonize");
    EXPECT_EQ(current().Caption(), QString("[%1] Skeletonized: [%2]").arg(current().Number).arg(n));
    EXPECT_EQ(lastHistory(current()), "Skeletonization applied");
    // The same block as the first table case gives row 3, x 3..8, and the source keeps its pixels.
    EXPECT_EQ(lit(planeOfDoc(DocManagement::CurrentDoc)), row(3, 3, 8));
    EXPECT_EQ(planeOfDoc(src).vec(), plane.vec());

    const int16_t skeleton = DocManagement::CurrentDoc;
    // Scripts the answer 2 for the prompt opened by the pruning command, so two passes take x 3..8
    // down to 5..6.
    answer("2");
    Dispatch::Run("mnuSkeletonPruning");
    EXPECT_EQ(current().Caption(),
              QString("[%1] Skeleton Pruning: [%2]").arg(current().Number).arg(DocManagement::Docs(skeleton).Number));
    EXPECT_EQ(lastHistory(current()), "Skeleton pruning applied");
    EXPECT_EQ(lit(planeOfDoc(DocManagement::CurrentDoc)), row(3, 5, 6));

    // Cancelling or closing the prompt creates nothing, so the count stays at source, skeleton and
    // pruned, which is 3.
    for (const char* how : {"cancel", "close"}) {
        DocManagement::CurrentDoc = skeleton;
        answer("3", how);
        Dispatch::Run("mnuSkeletonPruning");
        EXPECT_EQ(openDocuments(), 3) << how;
    }
}

}  // namespace
