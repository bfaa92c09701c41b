// The region statistics window's disc (In 2, Out 6) on a random plane against
// numpy: count, sum, mean and the variance divided by n.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "oracle.h"
#include "pixeltools/regionstats.h"

namespace {

TEST(RegionStatsOracle, DiscWithAHoleMatchesNumpy) {
    VBArray<float> block(0, 12, 0, 12);
    std::mt19937 gen(11);
    std::normal_distribution<float> sky(2500, 90);
    std::ostringstream list;
    // Nine significant digits let each float32 read back exactly, so numpy sees the very values
    // the tool sums.
    list.precision(9);
    // Rows outer and columns inner give a row-major list, which reshape(13, 13) indexes as p[y,
    // x].
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x) {
            block(x, y) = sky(gen);
            list << block(x, y) << ",";
        }
    VBArray<float> sample;
    // The numpy mask keeps pixels with 2 <= distance <= 6 from (6, 6) on the 13 x 13 block.
    const float total = PixelTools::GatherRegion(block, 6, 2, false, sample);
    const PixelTools::RegionStats s = PixelTools::RegionStatistics(sample, total);

    std::ostringstream py;
    py << "import numpy as np\n"
          "p = np.array([" << list.str() << "], np.float32).reshape(13, 13)\n"  // [y, x]
          "Y, X = np.mgrid[0:13, 0:13]\n"
          "d = np.hypot(X - 6, Y - 6).astype(np.float32)\n"
          "v = p[(d >= 2) & (d <= 6)].astype(np.float64)\n"
          "print(v.size, repr(v.sum()), repr(v.mean()), repr(v.var()))\n";
    std::istringstream out(oracle::runPython(py.str()));
    int32_t count = 0;
    double sum = 0, mean = 0, var = 0;
    out >> count >> sum >> mean >> var;
    EXPECT_EQ(s.n, count);
    // Counting lattice points gives 113 within radius 6, less 9 under radius 2, which leaves 104.
    EXPECT_EQ(s.n, 104);
    // About 2e-7 per pixel on values near 2500, over 104 pixels: about 0.052.
    EXPECT_NEAR(s.Total, sum, 2e-7 * 104 * 2500);
    EXPECT_NEAR(s.Mean, mean, 1e-6 * mean);
    // numpy's var defaults to ddof=0, so it also divides by n.
    EXPECT_NEAR(s.Variance, var, 1e-4 * var);
    EXPECT_NEAR(s.StdDev, std::sqrt(var), 1e-4 * std::sqrt(var));
}

}  // namespace
