// The generators on bare planes: the sky, the star stamp and the grid, with
// the shared generator's draws fixed where they matter.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <numeric>

#include "error/korerror.h"
#include "shell/random.h"
#include "synthetic/syntheticimages.h"

using namespace SyntheticImages;

namespace {

VBArray<float> zeros(int w, int h) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    a.fill(0);
    return a;
}

double total(const VBArray<float>& a) { return std::accumulate(a.vec().begin(), a.vec().end(), 0.0); }

int nonZero(const VBArray<float>& a) {
    int n = 0;
    for (float v : a.vec()) n += v != 0;
    return n;
}

// Draws the given numbers, then 0.5 for ever; the generator back at the end.
class FixedDraws {
public:
    explicit FixedDraws(std::deque<float> d) : draws_(std::move(d)) {
        Random::SetSource([this] {
            if (draws_.empty()) return 0.5f;
            const float v = draws_.front();
            draws_.pop_front();
            return v;
        });
    }
    ~FixedDraws() { Random::SetSource({}); }

private:
    std::deque<float> draws_;
};

TEST(SyntheticSky, FillsANewPlaneOfTheGivenSize) {
    VBArray<float> sky(0, 3, 0, 3);
    Synthetic_CreateSky(sky, 300, 7, -12.5f);
    EXPECT_EQ(sky.lbound(1), 0);
    EXPECT_EQ(sky.ubound(1), 299);
    EXPECT_EQ(sky.ubound(2), 6);
    for (float v : sky.vec()) ASSERT_EQ(v, -12.5f);
    Synthetic_CreateSky(sky, 1, 1, 100);
    EXPECT_EQ(sky.size(), 1u);
    EXPECT_EQ(sky(0, 0), 100.0f);
}

TEST(SyntheticSky, ASideBelowOneIsASubscriptErrorAndChangesNothing) {
    VBArray<float> sky = zeros(2, 2);
    for (auto [w, h] : {std::pair<int16_t, int16_t>{0, 5}, {5, 0}, {-3, 5}}) {
        try {
            Synthetic_CreateSky(sky, w, h, 1);
            ADD_FAILURE() << w << " x " << h;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 9);
        }
        EXPECT_EQ(sky.size(), 4u);
    }
}

TEST(SyntheticStar, HalfWidthIsTheFirstRadiusBelowOneMillionth) {
    // exp(-r²/c) < 1e-6 first at r = ceil(sqrt(c ln 1e6)): for sigma 1.6, c = 5.12, R = 9.
    EXPECT_EQ(StarHalfWidth(5.12f), 9);
    EXPECT_EQ(StarHalfWidth(2.0f * 0.5f * 0.5f), 3);
    EXPECT_EQ(StarHalfWidth(2.0f * 0.011f * 0.011f), 1);
    // Past the 16 bits of r² (sigma 100: R = 526), and larger still.
    EXPECT_EQ(StarHalfWidth(2.0f * 100 * 100), 526);
    EXPECT_EQ(StarHalfWidth(2.0f * 350 * 350), 1840);
    EXPECT_EQ(StarHalfWidth(2.0f * 1000 * 1000), 5257);
    // Beyond 32 bits: an overflow, not an endless search.
    for (float c : {2e20f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        try {
            StarHalfWidth(c);
            ADD_FAILURE() << c;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST(SyntheticStar, WideStarsPeakAtPhotonsOverTwoPiSigmaSquared) {
    // Sigma 100 sums its box weight by weight (R = 526), in a float as every
    // star does (a million terms: a little off); sigma 450 (R = 2366) takes the
    // axis integrals. Both are the continuous Gaussian at this width.
    for (auto [sigma, tolerance] : {std::pair{100.0f, 2e-3}, {450.0f, 1e-5}}) {
        VBArray<float> a = zeros(129, 129);
        Synthetic_AddOneStar(a, 64, 64, sigma, 1e6f);
        const double peak = 1e6 / (2 * std::acos(-1.0) * double(sigma) * sigma);
        EXPECT_NEAR(a(64, 64) / peak, 1, tolerance) << sigma;
        EXPECT_NEAR(a(0, 64) / a(64, 64), std::exp(-64.0 * 64 / (2.0 * sigma * sigma)), 1e-6) << sigma;
    }
}

TEST(SyntheticStar, ACentredStarSumsToItsPhotonsWithItsPeakAtTheCentre) {
    VBArray<float> a = zeros(128, 128);
    Synthetic_AddOneStar(a, 64, 64, 1.6f, 1000);
    EXPECT_NEAR(total(a), 1000.0, 0.01);
    EXPECT_EQ(nonZero(a), 19 * 19);  // the box of R = 9
    EXPECT_NE(a(55, 55), 0.0f);
    EXPECT_NE(a(73, 73), 0.0f);
    EXPECT_EQ(a(54, 64), 0.0f);
    EXPECT_EQ(a(64, 74), 0.0f);
    const auto peak = std::max_element(a.vec().begin(), a.vec().end()) - a.vec().begin();
    EXPECT_EQ(peak, 64 * 128 + 64);
    // The peak of a unit Gaussian sampled on the grid: 1000 / sum of exp(-d²/5.12).
    double s = 0;
    for (int i = -9; i <= 9; ++i)
        for (int j = -9; j <= 9; ++j) s += std::exp(-(i * i + j * j) / 5.12);
    EXPECT_NEAR(a(64, 64), 1000 / s, 1e-3);
}

TEST(SyntheticStar, AStarHalfWayBetweenTwoPixelsFillsThemEqually) {
    VBArray<float> a = zeros(64, 64);
    Synthetic_AddOneStar(a, 10.5f, 40, 1.6f, 1000);
    EXPECT_EQ(a(10, 40), a(11, 40));
    EXPECT_EQ(a(9, 40), a(12, 40));
    EXPECT_GT(a(10, 40), a(10, 41));
    EXPECT_NEAR(total(a), 1000.0, 0.01);
}

TEST(SyntheticStar, OnlyThePartOfTheBoxInsideThePlaneIsAdded) {
    struct Case {
        float x, y;
        double low, high;  // the total added
    } cases[] = {
        // On the left edge: the columns 0..9 of the star, (1 + S) / (1 + 2 S) of
        // it with S = sum of exp(-i²/5.12) for i = 1..9 = 1.5053.
        {0, 20, 624.4, 624.8},
        {63, 63, 390.0, 390.4},  // in the corner: that fraction squared
        {-9, 20, 1e-6, 1e-3},    // the box reaches column 0 only by its last weights
        {-20, 20, 0, 0},        // wholly outside
        {20, 1e30f, 0, 0},      // too far to hold as a whole number
    };
    for (const Case& c : cases) {
        VBArray<float> a = zeros(64, 64);
        Synthetic_AddOneStar(a, c.x, c.y, 1.6f, 1000);
        EXPECT_GE(total(a), c.low) << c.x << ", " << c.y;
        EXPECT_LE(total(a), c.high) << c.x << ", " << c.y;
    }
}

TEST(SyntheticStar, TinySigmasAddNothing) {
    for (float sigma : {0.01f, 0.005f, 0.0f, -1.6f}) {
        VBArray<float> a = zeros(16, 16);
        Synthetic_AddOneStar(a, 8, 8, sigma, 1000);
        EXPECT_EQ(nonZero(a), 0) << sigma;
    }
    // Just above the limit between pixel centres every weight underflows to 0:
    // nothing is added rather than a division by zero.
    VBArray<float> a = zeros(16, 16);
    Synthetic_AddOneStar(a, 8.5f, 8.5f, 0.0101f, 1000);
    EXPECT_EQ(nonZero(a), 0);
    // On a pixel centre the same sigma puts everything into that pixel.
    Synthetic_AddOneStar(a, 8, 8, 0.0101f, 1000);
    EXPECT_EQ(a(8, 8), 1000.0f);
    EXPECT_EQ(nonZero(a), 1);
}

TEST(SyntheticStar, AStarAddsToWhatIsThere) {
    VBArray<float> a(0, 31, 0, 31);
    a.fill(100);
    Synthetic_AddOneStar(a, 16, 16, 1.6f, 1000);
    EXPECT_NEAR(total(a), 100.0 * 32 * 32 + 1000, 0.1);
    EXPECT_EQ(a(0, 0), 100.0f);
}

// The centres of the grid's stars: the weighted centroid of each 19 x 19 box.
std::vector<std::pair<double, double>> centroids(const VBArray<float>& a, const std::vector<int>& xs,
                                                 const std::vector<int>& ys) {
    std::vector<std::pair<double, double>> out;
    for (int gx : xs)
        for (int gy : ys) {
            double s = 0, sx = 0, sy = 0;
            for (int x = gx - 9; x <= gx + 9; ++x)
                for (int y = gy - 9; y <= gy + 9; ++y) {
                    s += a(x, y);
                    sx += a(x, y) * x;
                    sy += a(x, y) * y;
                }
            out.push_back({sx / s, sy / s});
        }
    return out;
}

TEST(SyntheticGrid, DefaultsOn512PutElevenByElevenStarsOnTheSpacing) {
    VBArray<float> a = zeros(512, 512);
    FixedDraws draws({});  // every draw 0.5: no jitter
    Synthetic_AddStarGrid(a, 10, 10, 1.6f, 1000);
    EXPECT_NEAR(total(a), 121000.0, 0.5);
    std::vector<int> points;
    for (int p = 45; p <= 465; p += 42) points.push_back(p);
    ASSERT_EQ(points.size(), 11u);
    for (auto [cx, cy] : centroids(a, points, points)) {
        EXPECT_NEAR(cx - std::nearbyint(cx), 0, 1e-4);
        EXPECT_NEAR(cy - std::nearbyint(cy), 0, 1e-4);
    }
    EXPECT_EQ(a(44, 45), a(46, 45));  // each centred on its point
    EXPECT_GT(a(465, 465), 0.0f);
    EXPECT_EQ(a(45, 475), 0.0f);      // no twelfth row
}

TEST(SyntheticGrid, DrawsMoveEachStarXThenYColumnByColumn) {
    VBArray<float> a = zeros(64, 64);
    // Counts 1 and 1 on 64 x 64: dx = 63 \ 3 = 21, ox = whole(63 - 21) \ 2 = 21:
    // points 21 and 42. Stars in order (21,21), (21,42), (42,21), (42,42).
    FixedDraws draws({0.9f, 0.1f, 0.5f, 0.5f, 0.0f, 0.75f, 0.3f, 0.6f});
    Synthetic_AddStarGrid(a, 1, 1, 1.6f, 1000);
    const auto c = centroids(a, {21, 42}, {21, 42});
    const double want[][2] = {{21.4, 20.6}, {21, 42}, {41.5, 21.25}, {41.8, 42.1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(c[k].first, want[k][0], 1e-4) << k;
        EXPECT_NEAR(c[k].second, want[k][1], 1e-4) << k;
    }
}

TEST(SyntheticGrid, CountsAtAndBelowZero) {
    struct Case {
        float countX, countY;
        int stars;
    } cases[] = {
        {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {-2, -2, 0}, {-2.4f, 3, 0}, {-5, -5, 0}, {2, 0, 3},
    };
    for (const Case& c : cases) {
        VBArray<float> a = zeros(512, 512);
        FixedDraws draws({});
        EXPECT_NO_THROW(Synthetic_AddStarGrid(a, c.countX, c.countY, 1.6f, 1000));
        EXPECT_NEAR(total(a), 1000.0 * c.stars, 0.1) << c.countX << " x " << c.countY;
    }
    // One star at whole(511 - 0) \ 2 = 255 each way.
    VBArray<float> a = zeros(512, 512);
    FixedDraws draws({});
    Synthetic_AddStarGrid(a, 0, 0, 1.6f, 1000);
    const auto c = centroids(a, {255}, {255});
    EXPECT_NEAR(c[0].first, 255, 1e-4);
    EXPECT_NEAR(c[0].second, 255, 1e-4);
}

TEST(SyntheticGrid, SigmaLimitIsInclusiveForTheGrid) {
    VBArray<float> a = zeros(64, 64);
    FixedDraws draws({});
    Synthetic_AddStarGrid(a, 0, 0, 0.01f, 1000);  // passes the grid's test; the star lands on (31, 31)
    EXPECT_EQ(a(31, 31), 1000.0f);
    VBArray<float> b = zeros(64, 64);
    Synthetic_AddStarGrid(b, 0, 0, 0.0099f, 1000);
    EXPECT_EQ(nonZero(b), 0);
}

TEST(SyntheticGenerator, ANegativeSeedRestartsAndZeroContinues) {
    RestartGenerator(-12345);
    const float a1 = Random::Rnd(), a2 = Random::Rnd();
    RestartGenerator(-12345);
    EXPECT_EQ(Random::Rnd(), a1);
    RestartGenerator(0);  // continues: the draw after a1
    EXPECT_EQ(Random::Rnd(), a2);
    RestartGenerator(-12346);
    EXPECT_NE(Random::Rnd(), a1);

    EXPECT_EQ(SeedFromText("12345"), -12345);
    EXPECT_EQ(SeedFromText("-7"), -7);
    EXPECT_EQ(SeedFromText("0"), 0);
    for (auto [text, number] : {std::pair{"abc", 13}, {"-32768", 6}, {"40000", 6}}) {
        try {
            SeedFromText(text);
            ADD_FAILURE() << text;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), number) << text;
        }
    }
}

}  // namespace
