// The generators on bare planes: the sky, the star stamp and the grid, with
// the shared generator's draws fixed where they matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>
#include <vector>

#include "error/korerror.h"
#include "fixeddraws.h"
#include "safearray/safearray.h"
#include "base/random.h"
#include "synthetic/syntheticimages.h"
#include "ui/scriptedui.h"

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
    EXPECT_EQ(SeedFromText("-32768"), -32768);
    for (auto [text, number] : {std::pair{"abc", 13}, {"40000", 6}}) {
        try {
            SeedFromText(text);
            ADD_FAILURE() << text;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), number) << text;
        }
    }
}

// ---- Random star fields ----

// The sum of the sampled unit-peak Gaussian of sigma 1.6 over its 19 x 19
// box, computed by hand from the axis sum: 16.0849 (2 pi 1.6² = 16.0850).
constexpr double kS16 = 16.08495;

// Counts the draws and answers each star's three from a list of (u, x, y).
class StarDraws {
public:
    explicit StarDraws(std::vector<std::array<float, 3>> stars) : stars_(std::move(stars)) {
        Random::SetSource([this] {
            const std::array<float, 3>& s = stars_[(count / 3) % stars_.size()];
            return s[count++ % 3];
        });
    }
    ~StarDraws() { Random::SetSource({}); }
    size_t count = 0;

private:
    std::vector<std::array<float, 3>> stars_;
};

// What a generator tells its status window.
struct RecordedProgress : Progress {
    void start(const QString& c, float m) override {
        caption = c;
        maximum = m;
    }
    void set(float v) override {
        last = v;
        ++sets;
    }
    QString caption;
    float maximum = -1, last = -1;
    int sets = 0;
};

// The stars as points: the blur's lock fails, so the library changes nothing.
void addUnblurredStars(VBArray<float>& a, int32_t number, float sigma, float photons, int32_t seed = 0) {
    safearray_test::failNextLock(a.psa());
    Synthetic_AddManyStars(a, number, sigma, photons, seed);
}

TEST(SyntheticStars, AFailingBlurShowsItsBoxAndKeepsThePointStars) {
    ScriptedUi ui;
    VBArray<float> a = zeros(64, 64);
    StarDraws draws({{0.9999f, 10.25f / 63, 20.5f / 63}});
    addUnblurredStars(a, 0, 1.6f, 100);
    EXPECT_EQ(draws.count, 3u);  // Number 0: one star
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "Synthetic_AddManyStars");
    EXPECT_EQ(ui.calls[0].title, "Korvane Error.");
    EXPECT_EQ(ui.calls[0].buttons, Ui::OKOnly);
    EXPECT_EQ(ui.calls[0].icon, Ui::NoIcon);
    // The faintest class carries S x Photons, shared bilinearly.
    const double F = kS16 * 100;
    EXPECT_NEAR(a(10, 20), 0.75 * 0.5 * F, 0.01);
    EXPECT_NEAR(a(11, 20), 0.25 * 0.5 * F, 0.01);
    EXPECT_NEAR(a(10, 21), 0.75 * 0.5 * F, 0.01);
    EXPECT_NEAR(a(11, 21), 0.25 * 0.5 * F, 0.01);
    EXPECT_EQ(nonZero(a), 4);
}

TEST(SyntheticStars, TheBrightnessDrawPicksTheClassAndSTheScale) {
    struct Case {
        float u, sigma;
        double flux;  // by hand
        double tolerance;
    } cases[] = {
        {0.9999f, 1.6f, kS16, 1e-5},                        // m = 0
        {0.0f, 1.6f, kS16 * std::pow(2.5, 10), 1e-5},       // m = 10, 9537 times brighter
        // R = 215, past 16 bits: 2 pi sigma², less the drift of 185,761 terms
        // added in a float.
        {0.9999f, 40.0f, 2 * std::acos(-1.0) * 40 * 40, 3e-4},
        {0.9999f, 0.0f, 0, 0},                              // no flux
        {0.9999f, -2.0f, 0, 0},
    };
    for (const Case& c : cases) {
        VBArray<float> a = zeros(32, 32);
        StarDraws draws({{c.u, 0.5f, 0.5f}});
        addUnblurredStars(a, 0, c.sigma, 1);
        EXPECT_NEAR(total(a), c.flux, c.flux * c.tolerance) << c.u << " " << c.sigma;
    }
}

TEST(SyntheticStars, NumberPlusOneStarsCarryTheirTotalFlux) {
    ScriptedUi ui;
    for (int32_t number : {0, 1000}) {
        VBArray<float> a = zeros(100, 100);
        StarDraws draws({{0.9999f, 0.3f, 0.6f}, {0.0f, 0.55f, 0.25f}, {0.9999f, 0.7f, 0.45f}});
        addUnblurredStars(a, number, 1.6f, 10);
        EXPECT_EQ(draws.count, size_t(number + 1) * 3) << number;
        // Stars in turn of the faintest, brightest and faintest class.
        double expected = 0;
        for (int32_t k = 0; k <= number; ++k) expected += (k % 3 == 1 ? std::pow(2.5, 10) : 1) * kS16 * 10;
        EXPECT_NEAR(total(a) / expected, 1, 1e-4) << number;
    }
}

TEST(SyntheticStars, NoPointFluxLandsInTheLastColumnOrRow) {
    ScriptedUi ui;
    VBArray<float> a = zeros(16, 12);
    addUnblurredStars(a, 3000, 1.6f, 1, -5);
    for (int y = 0; y < 12; ++y) ASSERT_EQ(a(15, y), 0.0f) << y;
    for (int x = 0; x < 16; ++x) ASSERT_EQ(a(x, 11), 0.0f) << x;
    EXPECT_NE(a(14, 10), 0.0f);
    // Blurred, the last column and row receive light by spreading.
    VBArray<float> b = zeros(16, 12);
    Synthetic_AddManyStars(b, 3000, 1.6f, 1, -5);
    EXPECT_GT(b(15, 5), 0.0f);
    EXPECT_GT(b(7, 11), 0.0f);
}

TEST(SyntheticStars, ANegativeNumberAddsNoStarButStillBlurs) {
    VBArray<float> a = zeros(21, 21);
    a(10, 10) = 1000;
    StarDraws draws({{0.5f, 0.5f, 0.5f}});
    Synthetic_AddManyStars(a, -1, 1.6f, 100, -3);
    EXPECT_EQ(draws.count, 0u);
    EXPECT_NEAR(total(a), 1000, 0.01);
    EXPECT_NEAR(a(10, 10), 1000 / kS16, 0.1);  // the delta spread as a sigma 1.6 star
    EXPECT_NEAR(a(11, 10) / a(10, 10), std::exp(-1 / 5.12), 1e-4);
    // Sigma 0: the stars are drawn, carry nothing, and the plane is not blurred.
    VBArray<float> b = zeros(21, 21);
    b(10, 10) = 1000;
    Synthetic_AddManyStars(b, 5, 0, 100, -3);
    EXPECT_EQ(draws.count, 18u);
    EXPECT_EQ(b(10, 10), 1000.0f);
    EXPECT_EQ(nonZero(b), 1);
}

TEST(SyntheticStars, TheSeedFixesTheField) {
    auto field = [](int32_t seed) {
        VBArray<float> a = zeros(96, 64);
        Synthetic_AddManyStars(a, 200, 1.6f, 100, seed);
        return a.vec();
    };
    const std::vector<float> first = field(-12345);
    EXPECT_EQ(field(-12345), first);
    EXPECT_NE(field(-12346), first);
    // Seed 0 continues the sequence: two runs in a row differ.
    const std::vector<float> a = field(0);
    EXPECT_NE(field(0), a);
}

TEST(SyntheticStars, ProgressRunsToNumberOfNumberPlusXmaxPlusYmax) {
    // 32767 stars on 512 x 512: the maximum 32767 + 511 + 511 is no overflow.
    VBArray<float> a = zeros(512, 512);
    RecordedProgress p;
    Synthetic_AddManyStars(a, 32767, 1.6f, 100, -12345, &p);
    EXPECT_EQ(p.caption, "Creating stars...");
    EXPECT_EQ(p.maximum, 33789.0f);
    EXPECT_EQ(p.last, 32767.0f);
    EXPECT_EQ(p.sets, 32768);
    EXPECT_GT(total(a), 32768 * kS16 * 100 * 0.99);
}

// ---- Extended objects ----

TEST(SyntheticObjects, TheDefaultObjectPeaksAtItsCentreAndReachesEveryPixel) {
    VBArray<float> a = zeros(512, 512);
    Synthetic_AddOneObject(a, 340.6837f, 170.3163f, 1000, 102.2f, 51.1f, 60);
    EXPECT_NEAR(a(341, 170), 1000, 10);
    const auto peak = std::max_element(a.vec().begin(), a.vec().end()) - a.vec().begin();
    EXPECT_EQ(peak, 170 * 512 + 341);
    EXPECT_GT(a(0, 511), 0.0f);
    for (float v : a.vec()) ASSERT_GT(v, 0.0f);
}

TEST(SyntheticObjects, HalfMaximumLiesAtScaleOverRootOfEachWeight) {
    // b = 76.65: along the angle b / sqrt(102.2) = 7.58, across b / sqrt(51.1) = 10.72.
    VBArray<float> a = zeros(64, 64);
    Synthetic_AddOneObject(a, 32, 32, 1000, 102.2f, 51.1f, 0);
    EXPECT_EQ(a(32, 32), 1000.0f);
    EXPECT_GT(a(39, 32), 500.0f);
    EXPECT_LT(a(40, 32), 500.0f);
    EXPECT_GT(a(32, 42), 500.0f);
    EXPECT_LT(a(32, 43), 500.0f);
    EXPECT_NEAR(a(32 - 7, 32), a(32 + 7, 32), 1e-3);
}

TEST(SyntheticObjects, APositionAngleOf90TurnsBy90Over57Point3Radians) {
    // 90 / 57.3 is a little less than a right angle: the object leans towards
    // +x, so the two mirror points differ; 57.3 pi / 2 degrees is a right angle.
    VBArray<float> a = zeros(64, 64), b = zeros(64, 64);
    Synthetic_AddOneObject(a, 32, 32, 1000, 102.2f, 51.1f, 90);
    Synthetic_AddOneObject(b, 32, 32, 1000, 102.2f, 51.1f, float(57.3 * std::acos(-1.0) / 2));
    EXPECT_LT(a(52, 52), a(12, 52) * (1 - 1e-4f));
    EXPECT_NEAR(b(52, 52), b(12, 52), b(12, 52) * 1e-6);
    // Along y now falls as fast as along x did at angle 0.
    EXPECT_GT(b(32, 39), 500.0f);
    EXPECT_LT(b(32, 40), 500.0f);
}

TEST(SyntheticObjects, ObjectsAddToWhatIsThere) {
    VBArray<float> a = zeros(20, 10), b = zeros(20, 10);
    a.fill(7);
    Synthetic_AddOneObject(a, 5, 5, 100, 2, 1, 30);
    Synthetic_AddOneObject(b, 5, 5, 100, 2, 1, 30);
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a.vec()[i], b.vec()[i] + 7, 1e-4);
}

TEST(SyntheticObjects, UndefinedProfilesAreRefusedBeforeAnythingChanges) {
    struct Case {
        float Long, Short;
        int error;
    } one[] = {{0, 0, 11}, {3, -3, 11}, {-1, 5, 5}, {5, -0.5f, 5}};
    for (const Case& c : one) {
        VBArray<float> a = zeros(8, 8);
        try {
            Synthetic_AddOneObject(a, 4, 4, 100, c.Long, c.Short, 0);
            ADD_FAILURE() << c.Long << " " << c.Short;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.error) << c.Long << " " << c.Short;
        }
        EXPECT_EQ(nonZero(a), 0);
    }
    struct ManyCase {
        int w, h;
        float Size;
        int32_t Number;
        int error;
    } many[] = {
        {1, 100, 5, 8, 5}, {100, 1, 5, 8, 5}, {1, 1, 5, 8, 5},  // no centre can lie inside
        {10, 10, 0, 8, 11}, {10, 10, -2, 8, 5},                 // the scale 0, negative weights
        {10, 10, 5, 0, 9}, {10, 10, 5, -3, 9},                  // no objects to dimension
    };
    for (const ManyCase& c : many) {
        VBArray<float> a = zeros(c.w, c.h);
        StarDraws draws({{0.5f, 0.5f, 0.5f}});
        try {
            Synthetic_AddManyObjects(a, c.Number, c.Size, 400, -1);
            ADD_FAILURE() << c.w << " x " << c.h << " " << c.Size;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.error) << c.w << " x " << c.h << " " << c.Size;
        }
        EXPECT_EQ(draws.count, 0u);
        EXPECT_EQ(nonZero(a), 0);
    }
}

TEST(SyntheticObjects, ACentreOnTheEdgeIsRejectedAndTheNextCandidateDrawsAnew) {
    // On 7 x 9 (hx 3, hy 4, D 5) a radius draw of 1 gives rho 5, and an angle
    // of asin(0.6) puts the candidate on (6, 8) = (Xmax, Ymax): rejected.
    const float onEdge = float(std::asin(0.6) / 6.2831853);
    const float phi = float(double(onEdge) * 6.2831853);
    ASSERT_EQ(float(3 + 5 * std::sin(double(phi))), 6.0f);
    ASSERT_EQ(float(4 + 5 * std::cos(double(phi))), 8.0f);
    VBArray<float> a = zeros(7, 9);
    FixedDraws draws({onEdge, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.25f});
    Synthetic_AddManyObjects(a, 1, 2, 400, 0);
    // The second candidate sits at the centre (3, 4) with peak 400 (1 - 0.2).
    EXPECT_EQ(a(3, 4), 320.0f);
    EXPECT_NEAR(a(6, 8), 320 / 8.5, 1e-3);  // weights 1.2, scale 2: 1 + 1.2 x 25 / 4
}

TEST(SyntheticObjects, TooManyRejectedCentresEndTheRun) {
    // Every candidate lies beyond the last row.
    std::size_t count = 0;
    Random::SetSource([&] {
        ++count;
        return 0.999f;
    });
    VBArray<float> a = zeros(10, 10);
    try {
        Synthetic_AddManyObjects(a, 2, 5, 400, 0);
        ADD_FAILURE();
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    Random::SetSource({});
    EXPECT_EQ(count, 20000u);
    EXPECT_EQ(nonZero(a), 0);
}

TEST(SyntheticObjects, TheSeedFixesTheObjectsAndZeroContinues) {
    auto objects = [](int32_t seed) {
        VBArray<float> a = zeros(80, 60);
        Synthetic_AddManyObjects(a, 5, 8, 400, seed);
        return a.vec();
    };
    const std::vector<float> first = objects(-12345);
    EXPECT_EQ(objects(-12345), first);
    EXPECT_NE(objects(-12346), first);
    RestartGenerator(-12345);
    EXPECT_EQ(objects(0), first);  // continues from the restart just made
    EXPECT_NE(objects(0), first);
}

TEST(SyntheticObjects, ProgressStepsAHundredPerObject) {
    // 400 objects: 400 x 100 + Xmax is no overflow.
    VBArray<float> a = zeros(8, 6);
    RecordedProgress p;
    Synthetic_AddManyObjects(a, 400, 2, 10, -9, &p);
    EXPECT_EQ(p.caption, "Creating objects...");
    EXPECT_EQ(p.maximum, 40007.0f);
    EXPECT_EQ(p.last, 40000.0f);
    EXPECT_EQ(p.sets, 400);
}

}  // namespace
