// The rank operators: the elliptical offset list, extreme value, local
// adaptive sharpening, the rank filter's five kinds with their border copies,
// the multiplicative rank and the faults that leave the caller's plane alone.
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <random>

#include "errorof.h"
#include "filterfixture.h"
#include "filters/rankproc.h"
#include "base/mdistat.h"

using namespace RankProc;

namespace {

class RankProcTest : public FilterTest {};

// A fixed seed gives the same uniform plane in [lo, hi) on every run.
VBArray<float> randomPlane(int w, int h, unsigned seed, float lo = 0, float hi = 1000) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    return planeOf(w, h, [&](int, int) { return d(gen); });
}

// The plus shape of radius 1 on a 3 x 3 plane: above, left, centre, right, below.
VBArray<float> plus(float above, float left, float centre, float right, float below) {
    // Every pixel outside the plus stays 0.
    VBArray<float> p = planeOf(3, 3, [](int, int) { return 0; });
    p(1, 0) = above;
    p(0, 1) = left;
    p(1, 1) = centre;
    p(2, 1) = right;
    p(1, 2) = below;
    return p;
}

// The k-th smallest (1-based) of the plus-shaped neighbourhood of (x, y).
float plusRank(const VBArray<float>& p, int x, int y, int k) {
    // The values are listed in the same order as the radius-1 offsets: above, left, centre, right,
    // below.
    std::vector<float> v{p(x, y - 1), p(x - 1, y), p(x, y), p(x + 1, y), p(x, y + 1)};
    std::sort(v.begin(), v.end());
    return v[size_t(k - 1)];
}

TEST(RankOffsets, CountsOrderAndRadiusRaise) {
    // Pairs of radius and point count for the ellipse at aspect 1. Radius 1 gives the plus of 5
    // points.
    const std::pair<int16_t, size_t> counts[] = {{1, 5}, {2, 13}, {7, 149}, {25, 1961}, {50, 7845}};
    for (auto [r, n] : counts) {
        int16_t radius = r;
        EXPECT_EQ(BuildOffsets(radius, 1).n(), n) << r;
    }
    using Offsets = std::vector<std::pair<int, int>>;
    // Gives the offsets as (dx, dy) pairs in the order they are stored.
    auto list = [](const Neighbourhood& nb) {
        Offsets o;
        for (size_t k = 0; k < nb.n(); ++k) o.emplace_back(nb.dx[k], nb.dy[k]);
        return o;
    };
    int16_t radius = 1;
    // The offsets run row by row from top to bottom and left to right in each row, so the centre
    // is preceded by the whole upper half and the left part of its row.
    EXPECT_EQ(list(BuildOffsets(radius, 1)), (Offsets{{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}));
    // Aspect 2 sets the vertical half-height c to 2, so radius 1 reaches two rows up and down but
    // only one column sideways.
    const Neighbourhood tall = BuildOffsets(radius, 2);
    EXPECT_EQ(tall.c, 2);
    EXPECT_EQ(list(tall), (Offsets{{0, -2}, {0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}, {0, 2}}));
    // Aspect 0.5 makes c 0, which leaves a single row of three.
    const Neighbourhood flat = BuildOffsets(radius, 0.5f);
    EXPECT_EQ(flat.c, 0);
    EXPECT_EQ(list(flat), (Offsets{{-1, 0}, {0, 0}, {1, 0}}));
    // The radius is taken by reference: 0 and -4 are raised to 1, and the offsets are built for
    // that.
    int16_t zero = 0, negative = -4;
    EXPECT_EQ(BuildOffsets(zero, 1).n(), 5u);
    EXPECT_EQ(zero, 1);
    BuildOffsets(negative, 1);
    EXPECT_EQ(negative, 1);
    // At aspect 1 the vertical half-height c equals the radius.
    EXPECT_EQ(BuildOffsets(radius = 7, 1).c, 7);
}

TEST_F(RankProcTest, ExtremeValueRules) {
    struct Case {
        int16_t op;
        VBArray<float> plane;
        float centre;
    };
    // Op 1 takes whichever of min and max is nearer the centre value, and min on a tie. Op 2 also
    // weighs an integer average: for 0, 9, 6, 4, 6 the sum 25 gives 5, which is 1 from the centre
    // 6, against 3 for the max and 6 for the min.
    const Case cases[] = {
        {2, plus(0.5f, 1.0f, 1.5f, 2.0f, 2.5f), 1.0f},  // avg = round(7.5) \ 5 = 1
        {1, plus(0.5f, 1.0f, 1.5f, 2.0f, 2.5f), 0.5f},  // midway goes to min
        {1, plus(3, 3, 3, 3, 3), 3},                    // flat
        {1, plus(0, 9, 8, 4, 5), 9},                    // nearer the max
        {2, plus(0, 9, 8, 4, 5), 9},                    // avg 5: max still nearest
        {2, plus(0, 9, 6, 4, 6), 5},                    // avg 25 \ 5 = 5 nearest
    };
    for (const Case& c : cases) {
        VBArray<float> p = c.plane;
        int16_t radius = 1;
        ExtremeValue(p, c.op, radius, 1);
        EXPECT_EQ(p(1, 1), c.centre) << c.op << " " << c.plane(1, 0);
        // On a 3 x 3 plane only the centre is interior, so after clearing it the whole plane must
        // be zero, frame included.
        p(1, 1) = 0;
        EXPECT_TRUE(std::all_of(p.vec().begin(), p.vec().end(), [](float v) { return v == 0; }));
    }
}

TEST_F(RankProcTest, ExtremeValueFrameAndSumOverflow) {
    VBArray<float> p = randomPlane(8, 6, 3, 1, 100);
    int16_t radius = 1;
    // The inputs lie in 1..100, so every interior min or max is positive and a zero marks exactly
    // the frame.
    ExtremeValue(p, 1, radius, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool frame = x == 0 || y == 0 || x == 7 || y == 5;
            EXPECT_EQ(p(x, y) == 0, frame) << x << "," << y;
        }
    // Five neighbours of 1e9 sum to 5e9 under op 2. The call raises error 6, the plane stays as
    // before and no status window is left open.
    VBArray<float> big = planeOf(3, 3, [](int, int) { return 1e9f; });
    const VBArray<float> before = big;
    EXPECT_EQ(errorOf([&] { ExtremeValue(big, 2, radius, 1); }), 6);
    EXPECT_EQ(big.vec(), before.vec());
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(RankProcTest, LocalAdaptiveSharpenGainAndBorder) {
    const VBArray<float> src = randomPlane(9, 8, 5, 10, 50);
    VBArray<float> p = src;
    int16_t radius = 2;
    // With contrast 0 the interior keeps its values, and the band of width radius around the edge
    // becomes 0.
    LocalAdaptiveSharpen(p, radius, 0, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool interior = x >= 2 && x <= 6 && y >= 2 && y <= 5;
            EXPECT_EQ(p(x, y), interior ? src(x, y) : 0.0f) << x << "," << y;
        }
    // Plus shape 2, 2, 7, 2, 2 at contrast 4: mean 3, variance 4, gain 3 / 3.
    p = plus(2, 2, 7, 2, 2);
    radius = 1;
    LocalAdaptiveSharpen(p, radius, 4, 1);
    EXPECT_FLOAT_EQ(p(1, 1), 11.0f);
    // Values near 1e30 overflow in the variance, which raises error 6 and leaves the plane
    // untouched.
    p = plus(1e30f, 1e30f, 3e30f, 1e30f, 1e30f);
    const VBArray<float> before = p;
    EXPECT_EQ(errorOf([&] { LocalAdaptiveSharpen(p, radius, 10, 1); }), 6);
    EXPECT_EQ(p.vec(), before.vec());
}

TEST_F(RankProcTest, RankKindsOnThePlus) {
    // Proc 4 on five equal values: (0 + 5 \ 2) / 5.
    VBArray<float> p = planeOf(4, 4, [](int, int) { return 7; });
    int16_t radius = 1;
    // Proc 4 divides the count below the centre, plus half the equal count (by integer division),
    // by n.
    EXPECT_TRUE(RankFilter(p, 4, radius, 0.5f, 1));
    EXPECT_FLOAT_EQ(p(1, 1), 0.4f);
    // Proc 5 with n = 5: the 1st to 4th smallest.
    p = planeOf(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 100 : x * 10 + y; });
    const VBArray<float> src = p;
    RankFilter(p, 5, radius, 0.5f, 1);
    const float mean = (plusRank(src, 2, 2, 1) + plusRank(src, 2, 2, 2) + plusRank(src, 2, 2, 3) +
                        plusRank(src, 2, 2, 4)) / 4;
    EXPECT_FLOAT_EQ(p(2, 2), mean);
    // A Proc outside 1..5 writes nothing.
    p = src;
    // For a Proc outside 1..5 the call still returns true, and the whole plane comes back zero.
    EXPECT_TRUE(RankFilter(p, 9, radius, 0.5f, 1));
    EXPECT_TRUE(std::all_of(p.vec().begin(), p.vec().end(), [](float v) { return v == 0; }));
}

TEST_F(RankProcTest, OrderStatisticRanksOnlyThePixelsOwnValues) {
    // Fraction 0.5 with n = 5 picks the second smallest everywhere, from the
    // first pixel the border copies leave on, with negative values too.
    const VBArray<float> src = randomPlane(12, 10, 11, -50, 50);
    VBArray<float> p = src;
    int16_t radius = 1;
    RankFilter(p, 3, radius, 0.5f, 1);
    // The checks stay one line inside the interior, at R + 1, because the border copies overwrite
    // the outermost interior lines.
    for (int y = 2; y <= 7; ++y)
        for (int x = 2; x <= 9; ++x) EXPECT_EQ(p(x, y), plusRank(src, x, y, 2)) << x << "," << y;
    // Fractions that round to 0 or beyond n pick the smallest and the largest.
    for (auto [fraction, k] : {std::pair{0.0f, 1}, {0.05f, 1}, {1.0f, 5}, {0.7f, 4}}) {
        p = src;
        RankFilter(p, 3, radius, fraction, 1);
        EXPECT_EQ(p(4, 4), plusRank(src, 4, 4, k)) << fraction;
    }
    // Many equal values, a wider ellipse and -0.0 beside 0.0: the j-th
    // smallest of a sorted copy of each neighbourhood.
    std::mt19937 gen(9);
    // Values in steps of 0.5 with frequent repeats, so many neighbourhoods hold ties.
    const VBArray<float> ties = planeOf(23, 19, [&](int, int) { return float(int(gen() % 4)) - 1.5f + (gen() % 9 == 0 ? 1.5f : 0); });
    int16_t r3 = 3;
    const Neighbourhood nb = BuildOffsets(r3, 1.3f);
    for (float fraction : {0.5f, 0.1f, 0.9f}) {
        p = ties;
        RankFilter(p, 3, r3, fraction, 1.3f);
        // j follows the rule above, with n taken from the ellipse of radius 3 at aspect 1.3.
        const size_t j = size_t(std::clamp(std::nearbyint(fraction * float(nb.n())), 1.0f, float(nb.n())));
        // The rows run from c + 1 and the columns from R + 1 = 4, skipping the lines the border
        // copies overwrite.
        for (int y = nb.c + 1; y <= 18 - nb.c - 1; ++y)
            for (int x = 4; x <= 22 - 4; ++x) {
                std::vector<float> v;
                for (size_t k = 0; k < nb.n(); ++k) v.push_back(ties(x + nb.dx[k], y + nb.dy[k]));
                std::sort(v.begin(), v.end());
                ASSERT_EQ(p(x, y), v[j - 1]) << fraction << " " << x << "," << y;
            }
    }
    // NaN ranks above every number.
    p = plus(1, 2, 3, NAN, 4);
    // Puts the 3 x 3 plus inside a 5 x 5 zero frame, so (2, 2) is interior and its plus is 1, 2,
    // 3, NaN, 4.
    auto framed = [&] {
        return planeOf(5, 5, [&](int x, int y) { return x && y && x < 4 && y < 4 ? p(x - 1, y - 1) : 0; });
    };
    VBArray<float> wide = framed();
    // Fraction 1 picks the 5th smallest, the NaN. Fraction 0.8 gives rank 4, the largest number,
    // 4.
    RankFilter(wide, 3, radius, 1.0f, 1);
    EXPECT_TRUE(std::isnan(wide(2, 2)));
    wide = framed();
    RankFilter(wide, 3, radius, 0.8f, 1);
    EXPECT_EQ(wide(2, 2), 4.0f);
}

TEST_F(RankProcTest, BordersCopyTheLineJustInside) {
    const VBArray<float> src = randomPlane(11, 13, 2);
    VBArray<float> p = src;
    int16_t radius = 2;
    // Aspect 1.5 at radius 2 makes c = 3, so the footprint reaches three rows up and down.
    RankFilter(p, 1, radius, 0.5f, 1.5f);  // c = 3
    const int R = 2, c = 3, X = 10, Y = 12;
    // Recomputes the minimum over the same ellipse test, dy² / 1.5² + dx² ≤ R².
    auto minimumAt = [&](int x, int y) {
        float m = 1e30f;
        for (int dy = -c; dy <= c; ++dy)
            for (int dx = -R; dx <= R; ++dx)
                if (float(dy * dy) / 2.25f + float(dx * dx) <= 4.0f) m = std::min(m, src(x + dx, y + dy));
        return m;
    };
    for (int y = c + 1; y <= Y - c - 1; ++y)
        for (int x = R + 1; x <= X - R - 1; ++x) EXPECT_EQ(p(x, y), minimumAt(x, y));
    for (int y = 0; y <= Y; ++y)
        for (int x = 0; x <= X; ++x) {
            // Each pixel outside the computed block must equal the nearest pixel of the block,
            // found by clamping x to R + 1..X − R − 1 and y to c + 1..Y − c − 1.
            const int sx = std::clamp(x, R + 1, X - R - 1), sy = std::clamp(y, c + 1, Y - c - 1);
            EXPECT_EQ(p(x, y), p(sx, sy)) << x << "," << y;
        }
}

TEST_F(RankProcTest, TooSmallImagesAreRefusedUntouched) {
    struct Case {
        int w, h;
        bool multiplicative;
    };
    // Radius 2, aspect 1: the rank filter needs 6 x 6, the multiplicative rank 5 x 5.
    for (const Case& c : {Case{5, 9, false}, Case{9, 5, false}, Case{4, 9, true}, Case{9, 4, true}}) {
        VBArray<float> p = randomPlane(c.w, c.h, 4);
        const VBArray<float> before = p;
        int16_t radius = 2;
        const int e = errorOf([&] {
            c.multiplicative ? MultiplicativeRank(p, radius, 0.5f, 1, 1000) : RankFilter(p, 1, radius, 0.5f, 1);
        });
        EXPECT_EQ(e, 9) << c.w << "x" << c.h;
        EXPECT_EQ(p.vec(), before.vec());
    }
    VBArray<float> p = randomPlane(6, 6, 4);
    int16_t radius = 2;
    // 6 x 6 is the smallest size the rank filter accepts at radius 2.
    EXPECT_TRUE(RankFilter(p, 2, radius, 0.5f, 1));
}

TEST_F(RankProcTest, CancelSkipsTheRestButFinishesBorders) {
    const VBArray<float> src = randomPlane(20, 400, 8, 1, 2);
    VBArray<float> p = src;
    int16_t radius = 1;
    // The timer fires once the event loop runs during the filter, so the cancel button is clicked
    // part-way through the 400 rows.
    QTimer::singleShot(0, [] { mdiStat::get().cmdCancel->click(); });
    EXPECT_FALSE(RankFilter(p, 2, radius, 0.5f, 1, QStringLiteral("Rank-Processing Image")));
    EXPECT_FALSE(mdiStat::loaded());
    // Rows near the top are done before the cancel, and Proc 2 gives the plus maximum there.
    EXPECT_EQ(p(5, 2), std::max({src(5, 1), src(4, 2), src(5, 2), src(6, 2), src(5, 3)}));
    EXPECT_EQ(p(5, 390), 0.0f);
    // Rows after the cancel stay 0, and the border copy of row 399 copies that 0 from the line
    // just inside.
    EXPECT_EQ(p(5, 399), 0.0f);
}

TEST_F(RankProcTest, MultiplicativeRankMixesRankBrightness) {
    const VBArray<float> src = randomPlane(9, 8, 6, 1, 500);
    VBArray<float> p = src;
    int16_t radius = 2;
    // Contrast 0 gives back the source plane unchanged.
    EXPECT_TRUE(MultiplicativeRank(p, radius, 0, 1, 500));
    EXPECT_EQ(p.vec(), src.vec());
    p = planeOf(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 10 : 1; });
    radius = 1;
    // Radius 1 leaves the corners without a neighbour: 0 / 0.
    const VBArray<float> before = p;
    EXPECT_EQ(errorOf([&] { MultiplicativeRank(p, radius, 1, 1, 10); }), 6);
    EXPECT_EQ(p.vec(), before.vec());
    // Radius 2: the corners see a diagonal; the brightest of 13 has r = 12 / 13.
    radius = 2;
    p = planeOf(7, 7, [](int x, int y) { return x == 3 && y == 3 ? 10 : 1; });
    EXPECT_TRUE(MultiplicativeRank(p, radius, 1, 1, 10));
    // The bright centre ranks 12 / 13 in its 13-point ellipse, so it scales to 10 × √(12 / 13).
    EXPECT_FLOAT_EQ(p(3, 3), float(10 * std::sqrt(12.0 / 13)));
    // A zero maximum divides by zero; a negative pixel with a rank takes a negative root.
    radius = 2;
    p = src;
    // A maximum of 0 raises error 11. A negative pixel with a rank raises error 5, and both leave
    // the plane untouched.
    EXPECT_EQ(errorOf([&] { MultiplicativeRank(p, radius, 0.5f, 1, 0); }), 11);
    p(3, 3) = -5;
    p(4, 3) = -6;
    const VBArray<float> negative = p;
    EXPECT_EQ(errorOf([&] { MultiplicativeRank(p, radius, 0.5f, 1, 500); }), 5);
    EXPECT_EQ(p.vec(), negative.vec());
    EXPECT_FALSE(mdiStat::loaded());
}

}  // namespace
