// The Pixel Tool's annulus sample and its statistics against numpy: the ring
// 9 <= d <= 15 chosen by numpy's own distances on the same random plane.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "oracle.h"
#include "pixeltools/pixelsample.h"

namespace {

// A fixed seed makes the 64 x 64 normal sky (mean 1000, sd 40) repeatable. Each value goes into
// the plane and into the text list in the same y-then-x order, matching numpy's reshape to [y, x].
TEST(PixelSampleOracle, AnnulusStatisticsMatchNumpy) {
    VBArray<float> plane(0, 63, 0, 63);
    std::mt19937 gen(7);
    std::normal_distribution<float> sky(1000, 40);
    std::ostringstream list;
    // Nine significant digits carry every float32 through text and back unchanged, so numpy sees
    // the same values.
    list.precision(9);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            plane(x, y) = sky(gen);
            list << plane(x, y) << ",";
        }
    PixelTools::SampleRegion r;
    // Press and release both round to centre (32, 32), and the radii 15 and 9 give the same ring
    // as numpy's 9 <= d <= 15.
    PixelTools::ComputeRegion(PixelTools::shAnnulus, 31.6f, 32.4f, 31.6f, 32.4f, 15, 9, 63, 63, r);
    VBArray<float> sample;
    const int64_t n = PixelTools::GatherSample(plane, PixelTools::shAnnulus, r, sample);
    const PixelTools::SampleStats s = PixelTools::ComputeStatistics(sample, n);

    std::ostringstream py;
    py.precision(9);
    py << "import numpy as np\n"
          "p = np.array([" << list.str() << "], np.float32).reshape(64, 64)\n"  // [y, x]
          "Y, X = np.mgrid[0:64, 0:64]\n"
          "d = np.hypot(X - 32, Y - 32)\n"
          "v = np.sort(p[(d >= 9) & (d <= 15)].astype(np.float64))\n"
          "print(v.size, v.min(), v.max(), v.mean(), v.std(ddof=1), v[v.size // 2])\n";
    std::istringstream out(oracle::runPython(py.str()));
    int64_t count = 0;
    double min = 0, max = 0, mean = 0, sd = 0, middle = 0;
    // The script prints its six numbers in the same order they are read here.
    out >> count >> min >> max >> mean >> sd >> middle;
    EXPECT_EQ(n, count);
    EXPECT_EQ(s.Min, float(min));
    EXPECT_EQ(s.Max, float(max));
    EXPECT_NEAR(s.Mean, mean, 1e-6 * mean);
    EXPECT_NEAR(s.StdDev, sd, 1e-5 * sd);
    // The median is v[n // 2], which for an even count such as this one is the upper of the two
    // middle values. It is compared exactly.
    EXPECT_EQ(s.Median, float(middle));
}

}  // namespace
