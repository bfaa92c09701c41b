// fpStats and fpCalcHist against numpy on a random plane: the unit histogram,
// middle value, mode, mean and population deviation.
#include <gtest/gtest.h>

#include <random>

#include "fporacle.h"
#include "fptest.h"

using fptest::plane;

TEST(StatisticsOracle, FullStatisticsMatchNumpy) {
    constexpr int W = 301, H = 200;
    auto img = plane(W, H);
    std::mt19937 rng(31);
    std::normal_distribution<float> sky(1200.f, 300.f);
    std::uniform_real_distribution<float> stars(-100.f, 70000.f);
    // Every 97th pixel, from i = 0, comes from a wide uniform range. Some values therefore fall
    // below 0 or above 65535 and exercise the clamping into the end bins.
    for (size_t i = 0; i < img.size(); ++i) img.data()[i] = i % 97 ? sky(rng) : stars(rng);

    // Bins are floor(value) clamped to 0..65535. The median is the lower-middle sorted bin index,
    // so it is a whole number. argmax picks the lowest bin among equal counts, and the deviation
    // divides by the count.
    auto ref = fporacle::run(img.vec(), R"(
v = np.fromfile(IN, dtype=np.float32)
bins = np.clip(np.floor(v.astype(np.float64)), 0, 65535).astype(np.int64)
hist = np.bincount(bins, minlength=65536).astype(np.float64)
order = np.sort(bins)
median = order[(len(v) - 1) // 2]
mode = np.argmax(hist)
x = v.astype(np.float64)
mean = x.mean()
std = np.sqrt(np.mean((mean - x) ** 2))
np.concatenate([hist, [v.min(), v.max(), mean, median, mode, std]]).tofile(OUT)
)");
    ASSERT_EQ(ref.size(), 65536u + 6);

    VBArray<float> hist(0, 65535);
    float mn, mx, black, white, mean, median, mode, sd, lo = 0.02f, hi = 0.98f;
    ASSERT_EQ(fpStats(img.ppsa(), hist.ppsa(), &mn, &mx, &black, &white, &mean, &median, &mode, &sd, &lo, &hi), 0);
    // With 60200 pixels every count is exact in single precision, so each bin must match exactly.
    for (int b = 0; b < 65536; ++b) ASSERT_EQ(hist(b), float(ref[size_t(b)])) << "bin " << b;
    const double* r = ref.data() + 65536;
    EXPECT_EQ(mn, float(r[0]));
    EXPECT_EQ(mx, float(r[1]));
    // The reference mean is summed in double while fpStats sums in single, hence the tolerant
    // comparison.
    EXPECT_FLOAT_EQ(mean, float(r[2]));
    EXPECT_EQ(median, float(r[3]));
    EXPECT_EQ(mode, float(r[4]));
    EXPECT_FLOAT_EQ(sd, float(r[5]));

    VBArray<float> hist2(0, 65535);
    ASSERT_EQ(fpCalcHist(img.ppsa(), hist2.ppsa(), &mn, &mx), 0);
    // fpCalcHist must give the very histogram fpStats built.
    EXPECT_EQ(hist2.vec(), hist.vec());
    EXPECT_EQ(mx, float(r[1]));
}
