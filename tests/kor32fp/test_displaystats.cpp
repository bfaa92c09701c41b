// Display statistics: extremes, histogram points, median and moments of a
// plane's central region.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

#include "fptest.h"

using fptest::Inf;
using fptest::NaN;
using fptest::plane;

namespace {

// Every output of one BigHisto call, with the bin counts copied out.
struct Histo {
    int32_t status;
    float min, max, median, lo, hi;
    std::vector<int32_t> bins;
};

// Presets each float output to -777 so a test can see which outputs the call left alone. The
// histogram has the requested number of bins, indexed 0 .. bins - 1. The arguments are plane,
// border, low and high fractions, histogram, then minimum, maximum, median, low point and high
// point.
Histo bigHisto(VBArray<float>& img, int bins, float border, float loFrac, float hiFrac) {
    VBArray<int32_t> h(0, bins - 1);
    Histo r{};
    r.min = r.max = r.median = r.lo = r.hi = -777;
    r.status = fpStats_BigHisto(img.ppsa(), border, loFrac, hiFrac, h.ppsa(), &r.min, &r.max, &r.median, &r.lo, &r.hi);
    r.bins = h.vec();
    return r;
}

struct Moments {
    int32_t status;
    float mean, avgDev, variance, sd, skew;
};

// Outputs start at zero. After the border come mean, average deviation, variance, standard
// deviation and skew.
Moments moments(VBArray<float>& img, float border) {
    Moments m{};
    m.status = fpStats_Moments(img.ppsa(), border, &m.mean, &m.avgDev, &m.variance, &m.sd, &m.skew);
    return m;
}

// A 3 x 3 plane holding 0 .. 8 in storage order.
VBArray<float> zeroToEight() { return plane(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}); }

}  // namespace

// With nine bins spanning 0 .. 8, each value falls in its own bin. Fractions of 0.5 and 0.5 give
// points on either side of the median, 3 and 5, rather than one shared point.
TEST(DisplayStats, NineValuesInNineBins) {
    auto img = zeroToEight();
    Histo h = bigHisto(img, 9, 0, 0.01f, 0.995f);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.min, 0);
    EXPECT_EQ(h.max, 8);
    EXPECT_EQ(h.lo, 0);
    EXPECT_EQ(h.hi, 8);
    EXPECT_EQ(h.median, 4);  // the middle value, not one rank below it
    EXPECT_EQ(h.bins, std::vector<int32_t>(9, 1));

    h = bigHisto(img, 9, 0, 0.5f, 0.5f);
    EXPECT_EQ(h.lo, 3);
    EXPECT_EQ(h.hi, 5);
}

// Of 10, 20, 30, 40 the median is 20, the lower middle value, not 30 or the mean of the two.
TEST(DisplayStats, MedianOfEvenCountIsTheLowerMiddle) {
    auto img = plane(4, 1, {10, 20, 30, 40});
    Histo h = bigHisto(img, 31, 0, 0.01f, 0.995f);
    EXPECT_EQ(h.median, 20);
}

// One repeated value gives no range, so the points are widened on each side by 1e-4 of the value
// (5 gives 4.9995 .. 5.0005), or by 1e-4 itself at 0. All nine pixels land in bin 0.
TEST(DisplayStats, FlatRegionsWidenByTheirMagnitude) {
    struct Row {
        float value, lo, hi;
    };
    const Row rows[] = {
        {5, 4.9995f, 5.0005f},
        {0, -0.0001f, 0.0001f},
        {-5, -5.0005f, -4.9995f},  // black stays below white
    };
    for (const Row& r : rows) {
        auto img = plane(3, 3);
        img.fill(r.value);
        Histo h = bigHisto(img, 2, 0, 0.01f, 0.995f);
        EXPECT_EQ(h.status, 0) << r.value;
        EXPECT_EQ(h.min, r.value);
        EXPECT_EQ(h.max, r.value);
        EXPECT_EQ(h.median, r.value);
        EXPECT_FLOAT_EQ(h.lo, r.lo) << r.value;
        EXPECT_FLOAT_EQ(h.hi, r.hi) << r.value;
        EXPECT_EQ(h.bins, (std::vector<int32_t>{9, 0}));
    }
}

// The border fraction is split between both sides: border * 10 / 2 columns and rows are dropped on
// each, so 0.2 drops 1 and 0.8 drops 4. For 0.1 that is 0.5, which drops none. The whole-plane
// mean is (36 * 100 + 576) / 100 = 41.76, where 576 is the 64 inner pixels averaging 9.
TEST(DisplayStats, BorderSelectsTheCentralRegion) {
    // A 10 x 10 plane whose outer ring holds 100 and whose inside holds x + y.
    auto img = plane(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img(x, y) = (x == 0 || y == 0 || x == 9 || y == 9) ? 100.f : float(x + y);
    struct Row {
        float border, min, max, mean;
        int count;
    };
    const Row rows[] = {
        {0.2f, 2, 16, 9, 64},        // columns and rows 1 .. 8
        {0.6f, 6, 12, 9, 16},        // 3 .. 6
        {0.8f, 8, 10, 9, 4},         // 4 .. 5, the last two
        {0.1f, 2, 100, 41.76f, 100}, // nothing left out
        {1, 2, 100, 41.76f, 100},    // no column would remain: the whole plane
        {10, 2, 100, 41.76f, 100},
    };
    for (const Row& r : rows) {
        Histo h = bigHisto(img, 256, r.border, 0.01f, 0.995f);
        Moments m = moments(img, r.border);
        EXPECT_EQ(h.min, r.min) << r.border;
        EXPECT_EQ(h.max, r.max) << r.border;
        EXPECT_EQ(std::accumulate(h.bins.begin(), h.bins.end(), 0), r.count) << r.border;
        EXPECT_FLOAT_EQ(m.mean, r.mean) << r.border;
    }
    auto small = zeroToEight();
    // Border 1 on a 3 x 3 plane still reports 8, so the whole plane is taken here too.
    EXPECT_EQ(bigHisto(small, 9, 1, 0.01f, 0.995f).max, 8);
}

// Variance divides by n - 1: the squared deviations of 0 .. 8 sum to 60, and 60 / 8 = 7.5. Average
// deviation divides by n: 20 / 9. For the spike, eight -1s and one 8 give 72 / 8 = 9. Skew is the
// mean of (deviation / sd) cubed: (8 * (-1/3)^3 + (8/3)^3) / 9 = 504 / 243.
TEST(DisplayStats, MomentsOfSmallPlanes) {
    auto img = zeroToEight();
    Moments m = moments(img, 0);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.mean, 4);
    EXPECT_EQ(m.variance, 7.5f);
    EXPECT_FLOAT_EQ(m.sd, 2.7386128f);
    EXPECT_FLOAT_EQ(m.avgDev, 2.2222223f);
    EXPECT_NEAR(m.skew, 0, 1e-7);

    auto spike = plane(3, 3, {0, 0, 0, 0, 9, 0, 0, 0, 0});
    m = moments(spike, 0);
    EXPECT_EQ(m.mean, 1);
    EXPECT_EQ(m.variance, 9);
    EXPECT_EQ(m.sd, 3);
    EXPECT_FLOAT_EQ(m.avgDev, 1.7777778f);
    EXPECT_FLOAT_EQ(m.skew, 2.0740741f);
}

// One pixel makes n - 1 = 0, yet variance, sd and skew come back as 0.
TEST(DisplayStats, MomentsWithoutSpread) {
    auto one = plane(1, 1, {3});
    Moments m = moments(one, 0);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.mean, 3);
    EXPECT_EQ(m.variance, 0);
    EXPECT_EQ(m.sd, 0);
    EXPECT_EQ(m.skew, 0);
    // A flat row whose sums round: sum of squares - sum^2 / n comes out
    // slightly negative, which must not give a NaN deviation.
    auto flat = plane(100, 1);
    flat.fill(3.3f);
    m = moments(flat, 0);
    EXPECT_EQ(m.variance, 0);
    EXPECT_EQ(m.sd, 0);
    EXPECT_NEAR(m.avgDev, 0, 1e-6);
    EXPECT_EQ(m.skew, 0);
}

// The nine finite values are those of zeroToEight, so the results match it. NaN and the infinities
// count in neither the bins nor the moments.
TEST(DisplayStats, NonFinitePixelsAreLeftOut) {
    auto img = plane(4, 3, {0, 1, 2, NaN, 3, 4, Inf, 5, 6, 7, 8, -Inf});
    Histo h = bigHisto(img, 9, 0, 0.01f, 0.995f);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.min, 0);
    EXPECT_EQ(h.max, 8);
    EXPECT_EQ(h.median, 4);
    EXPECT_EQ(h.bins, std::vector<int32_t>(9, 1));
    Moments m = moments(img, 0);
    EXPECT_EQ(m.mean, 4);
    EXPECT_EQ(m.variance, 7.5f);

    auto none = plane(2, 2, {NaN, Inf, -Inf, NaN});
    h = bigHisto(none, 4, 0, 0.01f, 0.995f);
    // Status 7 when the region has no finite pixel; the -777 shows no output was written.
    EXPECT_EQ(h.status, 7);
    EXPECT_EQ(h.min, -777);  // outputs untouched
    EXPECT_EQ(h.bins, std::vector<int32_t>(4, 0));
    EXPECT_EQ(moments(none, 0).status, 7);
}

// Max minus min is about 6e38, beyond the float range, yet each of the three pixels is counted
// exactly once.
TEST(DisplayStats, BinsStayInsideTheHistogram) {
    // Extremes far apart: every pixel still lands in one of the bins.
    auto img = plane(3, 1, {-3e38f, 1, 3e38f});
    for (int bins : {2, 3, 1000}) {
        Histo h = bigHisto(img, bins, 0, 0.01f, 0.995f);
        EXPECT_EQ(h.status, 0);
        EXPECT_EQ(std::accumulate(h.bins.begin(), h.bins.end(), 0), 3) << bins;
    }
}

// A low fraction above 1 and a high fraction below 0 are not refused: the low point goes to the
// top value and the high point to the bottom one.
TEST(DisplayStats, FractionsOutsideZeroToOne) {
    auto img = zeroToEight();
    Histo h = bigHisto(img, 9, 0, 2.0f, -1.0f);  // thresholds no sum reaches
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.lo, 8);
    EXPECT_EQ(h.hi, 0);
}

// The kept histogram with its min and max gives the same 3 and 5 that fractions of 0.5 gave in
// BigHisto. Passing 7 and 7 as the extremes puts both points at 7, and the histogram itself is
// left unchanged.
TEST(DisplayStats, NewBlackAndWhiteFromAKeptHistogram) {
    auto img = zeroToEight();
    VBArray<int32_t> h(0, 8);
    float mn, mx, md, lo, hi;
    ASSERT_EQ(fpStats_BigHisto(img.ppsa(), 0, 0.01f, 0.995f, h.ppsa(), &mn, &mx, &md, &lo, &hi), 0);
    float black = -1, white = -1;
    EXPECT_EQ(fpStats_GetNewBlackAndWhite(0.5f, 0.5f, h.ppsa(), mn, mx, &black, &white), 0);
    EXPECT_EQ(black, 3);
    EXPECT_EQ(white, 5);
    EXPECT_EQ(fpStats_GetNewBlackAndWhite(0.5f, 0.5f, h.ppsa(), 7, 7, &black, &white), 0);
    EXPECT_EQ(black, 7);
    EXPECT_EQ(white, 7);
    EXPECT_EQ(h.vec(), std::vector<int32_t>(9, 1));
}

// Each call runs as the table is built, in order. Status 1 is wrong dimensions, 2 a histogram of
// the wrong element type, and 3 a negative border or a single bin. a still at -1 and the empty
// histogram show that a refused call writes nothing.
TEST(DisplayStats, RefusedArguments) {
    auto img = zeroToEight();
    VBArray<int32_t> h(0, 8), one(0, 0);
    VBArray<int16_t> shorts(0, 8);
    auto vec = VBArray<float>(0, 8);
    float a = -1, b = -1, c = -1, d = -1, e = -1;
    struct Row {
        const char* what;
        int32_t status;
        int32_t expected;
    };
    const Row rows[] = {
        {"plane 1-D", fpStats_BigHisto(vec.ppsa(), 0, 0, 1, h.ppsa(), &a, &b, &c, &d, &e), 1},
        {"histogram 2-D", fpStats_BigHisto(img.ppsa(), 0, 0, 1, img.ppsa(), &a, &b, &c, &d, &e), 1},
        {"histogram of shorts", fpStats_BigHisto(img.ppsa(), 0, 0, 1, shorts.ppsa(), &a, &b, &c, &d, &e), 2},
        {"negative border", fpStats_BigHisto(img.ppsa(), -0.5f, 0, 1, h.ppsa(), &a, &b, &c, &d, &e), 3},
        {"one bin", fpStats_BigHisto(img.ppsa(), 0, 0, 1, one.ppsa(), &a, &b, &c, &d, &e), 3},
        {"moments 1-D", fpStats_Moments(vec.ppsa(), 0, &a, &b, &c, &d, &e), 1},
        {"moments negative border", fpStats_Moments(img.ppsa(), -1, &a, &b, &c, &d, &e), 3},
        {"new points 2-D", fpStats_GetNewBlackAndWhite(0, 1, img.ppsa(), 0, 1, &a, &b), 1},
        {"new points one bin", fpStats_GetNewBlackAndWhite(0, 1, one.ppsa(), 0, 1, &a, &b), 3},
    };
    for (const Row& r : rows) EXPECT_EQ(r.status, r.expected) << r.what;
    EXPECT_EQ(a, -1);
    EXPECT_EQ(h.vec(), std::vector<int32_t>(9, 0));
}

// Status 4 when locking the histogram fails and 5 when unlocking the plane fails; lock counts of
// zero show the other array was released either way.
TEST(DisplayStats, LockFailuresReleaseTheOtherArray) {
    auto img = zeroToEight();
    VBArray<int32_t> h(0, 8);
    float a, b, c, d, e;
    safearray_test::failNextLock(h.psa());
    EXPECT_EQ(fpStats_BigHisto(img.ppsa(), 0, 0, 1, h.ppsa(), &a, &b, &c, &d, &e), 4);
    EXPECT_EQ(img.psa()->cLocks, 0u);
    safearray_test::failNextUnlock(img.psa());
    EXPECT_EQ(fpStats_BigHisto(img.ppsa(), 0, 0, 1, h.ppsa(), &a, &b, &c, &d, &e), 5);
    EXPECT_EQ(h.psa()->cLocks, 0u);
}

TEST(DisplayStats, LargePlaneSpreadOverThreads) {
    // k / 1024 for k = 0 .. 1024, a thousand times each, in 1025 bins: every
    // value falls exactly into bin k.
    const int w = 1025, hgt = 1000;
    auto img = plane(w, hgt);
    // 7 and 1025 share no factor, so (i * 7) % 1025 cycles through every k, and the 1,025,000
    // pixels hold each value exactly 1000 times. With min 0, max 1 and 1024 bin steps, k / 1024
    // lands on bin k with no rounding.
    for (int i = 0; i < w * hgt; ++i) img.data()[i] = float((i * 7) % 1025) / 1024;
    Histo h = bigHisto(img, 1025, 0, 0.01f, 0.995f);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.bins, std::vector<int32_t>(1025, 1000));
    EXPECT_EQ(h.median, 0.5f);
    EXPECT_EQ(h.lo, 10.f / 1024);
    EXPECT_EQ(h.hi, 1019.f / 1024);
    Moments m = moments(img, 0);
    const double n = double(w) * hgt;
    EXPECT_FLOAT_EQ(m.mean, 0.5f);
    // The population variance of k / 1024 is (1025^2 - 1) / 12 / 1024^2, scaled by n / (n - 1) to
    // get the sample variance. The average deviation is twice the sum 1 .. 512, divided by 1025
    // pixels and by 1024.
    EXPECT_FLOAT_EQ(m.variance, float((1025.0 * 1025 - 1) / 12 / (1024.0 * 1024) * n / (n - 1)));
    EXPECT_FLOAT_EQ(m.avgDev, float(512.0 * 513 / 1025 / 1024));
    EXPECT_NEAR(m.skew, 0, 1e-6);
}

TEST(DisplayStats, LargePlanesOfWholeNumbersBinEveryValueByTheFormula) {
    // A large region of whole 16-bit numbers is binned through a table; the
    // values it does not hold (fractions, -0, out of range, not finite)
    // among them, and every whole one, land where the formula puts them.
    const int w = 2048, h = 1024, bins = 65536;
    std::vector<float> values(size_t(w) * h);
    // Whole numbers from -40000 to 70000, partly outside the 16-bit range.
    for (size_t i = 0; i < values.size(); ++i) values[i] = float(int((i * 2654435761u) % 110001) - 40000);
    const float odd[] = {0.5f, -0.0f, NaN, Inf, -Inf, 65535.5f, -32768.5f, 1e6f, -1e6f, 65535, -32768};
    // Every 97th pixel from index 300 gets an odd value: fractions, -0, NaN, infinities, values
    // just past the 16-bit range, its two ends, and plus and minus 1e6, which become the extremes.
    for (size_t i = 300; i < values.size(); i += 97) values[i] = odd[(i / 97) % std::size(odd)];
    auto img = plane(w, h);
    std::copy(values.begin(), values.end(), img.data());
    const Histo got = bigHisto(img, bins, 0, 0.01f, 0.99f);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(got.min, -1e6f);
    EXPECT_EQ(got.max, 1e6f);
    std::vector<int32_t> expected(bins, 0);
    const double range = double(got.max) - double(got.min), last = bins - 1;
    for (const float v : values) {
        if (!std::isfinite(v)) continue;
        // The bin formula puts v's position between min and max on a scale of 0 .. bins - 1 and
        // truncates it. The top value goes to the last bin, and anything at or below 0, -0
        // included, goes to bin 0.
        const double x = (double(v) - got.min) / range * last;
        ++expected[x >= last ? bins - 1 : (x > 0 ? size_t(x) : 0)];
    }
    EXPECT_EQ(got.bins, expected);
}

TEST(DisplayStats, RegionsOfWholeNumbersAloneGiveTheFormulasHistogramAndExtremes) {
    // A region that holds whole 16-bit numbers only is counted in one pass;
    // one other value anywhere in it, the last pixel too, sends it back to
    // the pixels. Either way the extremes are the region's and every value
    // lands in the formula's bin.
    const int w = 1500, h = 1400, bins = 4096;
    struct Case {
        const char* name;
        float border;
        size_t oddAt;  // index of a fraction; past the end for none
    };
    // One past the last pixel, so no fraction is written.
    const size_t none = size_t(w) * h;
    for (const Case& c : {Case{"whole plane", 0, none}, Case{"central region", 0.1f, none},
                          Case{"a fraction in the last pixel", 0, none - 1},
                          Case{"a fraction in the middle row", 0, size_t(w) * (h / 2) + 7}}) {
        auto img = plane(w, h);
        for (size_t i = 0; i < none; ++i)
            img.data()[i] = float(int((i * 2654435761u) % 3001) + (i % 5000 == 0 ? 60000 : -20));
        if (c.oddAt < none) img.data()[c.oddAt] = 1234.25f;
        const Histo got = bigHisto(img, bins, c.border, 0.01f, 0.99f);
        ASSERT_EQ(got.status, 0) << c.name;
        // Pixels dropped per side: 0.1 gives int(1500 * 0.05) = 75 columns and 70 rows.
        const int bx = int(double(w) * c.border / 2), by = int(double(h) * c.border / 2);
        float mn = INFINITY, mx = -INFINITY;
        for (int y = by; y < h - by; ++y)
            for (int x = bx; x < w - bx; ++x) {
                mn = std::min(mn, img(x, y));
                mx = std::max(mx, img(x, y));
            }
        EXPECT_EQ(got.min, mn) << c.name;
        EXPECT_EQ(got.max, mx) << c.name;
        std::vector<int32_t> expected(bins, 0);
        // The range is narrowed to float, as the library holds it.
        const double range = float(double(mx) - double(mn)), last = bins - 1;
        for (int y = by; y < h - by; ++y)
            for (int x = bx; x < w - bx; ++x) {
                const double v = (double(img(x, y)) - mn) / range * last;
                ++expected[v >= last ? bins - 1 : (v > 0 ? size_t(v) : 0)];
            }
        EXPECT_EQ(got.bins, expected) << c.name;
    }
}

TEST(DisplayStats, MomentsAreEachRowsSumsInColumnOrderAddedRowByRow) {
    // Whatever the threads and however rows are grouped, each row's sums run
    // over its finite pixels from left to right and the rows' sums are added
    // from the top: the same bits as that serial reckoning.
    const int w = 701, h = 1503;
    auto img = plane(w, h);
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (size_t i = 0; i < img.size(); ++i) {
        const uint32_t u = next();
        // u >> 8 is below 2^24, so v lies in 0 .. 99999 / 7.
        float v = float(int32_t(u >> 8) % 100000) / 7.0f;
        // Later tests override earlier ones, so -0 wins over infinity, which wins over NaN.
        if (u % 97 == 0) v = NaN;
        if (u % 89 == 0) v = (u & 1) ? Inf : -Inf;
        if (u % 83 == 0) v = -0.0f;
        img.data()[i] = v;
    }
    for (const float border : {0.0f, 0.1f}) {
        // The same border rule as above: int(size * border / 2) pixels dropped per side.
        const int bx = int(double(w) * border / 2), by = int(double(h) * border / 2);
        double a = 0, b = 0;
        int64_t n = 0;
        // Reference sums: each row adds its finite pixels left to right in double, and the row
        // sums are added top to bottom.
        for (int y = by; y < h - by; ++y) {
            double ra = 0, rb = 0;
            for (int x = bx; x < w - bx; ++x) {
                const double v = img(x, y);
                if (!std::isfinite(v)) continue;
                ra += v;
                rb += v * v;
                ++n;
            }
            a += ra;
            b += rb;
        }
        const double mean = a / double(n);
        // Sample variance, clamped at 0 against the rounding that MomentsWithoutSpread checks.
        const double variance = std::max(0.0, (b - a * a / double(n)) / (double(n) - 1));
        const double sd = std::sqrt(variance);
        double dev = 0, skew = 0;
        // A second pass in the same order sums absolute deviations from the mean and cubes of
        // deviation over sd; each sum is divided by n at the end.
        for (int y = by; y < h - by; ++y) {
            double ra = 0, rb = 0;
            for (int x = bx; x < w - bx; ++x) {
                const double v = img(x, y);
                if (!std::isfinite(v)) continue;
                const double d = v - mean, z = d / sd;
                ra += std::fabs(d);
                rb += z * z * z;
            }
            dev += ra;
            skew += rb;
        }
        const Moments m = moments(img, border);
        ASSERT_EQ(m.status, 0);
        // Each output must be the single-precision rounding of the double reference, bit for bit.
        EXPECT_EQ(std::bit_cast<uint32_t>(m.mean), std::bit_cast<uint32_t>(float(mean))) << border;
        EXPECT_EQ(std::bit_cast<uint32_t>(m.variance), std::bit_cast<uint32_t>(float(variance))) << border;
        EXPECT_EQ(std::bit_cast<uint32_t>(m.sd), std::bit_cast<uint32_t>(float(sd))) << border;
        EXPECT_EQ(std::bit_cast<uint32_t>(m.avgDev), std::bit_cast<uint32_t>(float(dev / double(n)))) << border;
        EXPECT_EQ(std::bit_cast<uint32_t>(m.skew), std::bit_cast<uint32_t>(float(skew / double(n)))) << border;
    }
}

TEST(DisplayStats, TheExtremeZeroIsTheFirstOneMet) {
    // Rows wide enough to be taken sixteen pixels at a time: among equal
    // extremes -0 and 0 the minimum (or the maximum) is the first one met.
    for (const bool minusFirst : {false, true}) {
        auto img = plane(40, 2);
        img.fill(5);
        // The two zeros sit in row 1 at columns 10 and 18, in either order, with a NaN at column
        // 35.
        img(10, 1) = minusFirst ? -0.0f : 0.0f;
        img(18, 1) = minusFirst ? 0.0f : -0.0f;
        img(35, 1) = NaN;
        Histo h = bigHisto(img, 4, 0, 0.01f, 0.995f);
        ASSERT_EQ(h.status, 0);
        // signbit shows which of the two zeros was reported.
        EXPECT_EQ(std::signbit(h.min), minusFirst);
        EXPECT_EQ(h.max, 5);
        // Every 5 becomes -5, so the zeros are now the maximum.
        for (float& v : img.vec()) v = v == 5 ? -5.0f : v;
        h = bigHisto(img, 4, 0, 0.01f, 0.995f);
        EXPECT_EQ(std::signbit(h.max), minusFirst);
        EXPECT_EQ(h.min, -5);
        // 80 pixels less the NaN.
        EXPECT_EQ(std::accumulate(h.bins.begin(), h.bins.end(), 0), 79);
    }
}

TEST(DisplayStats, LargePlanesOfFractionsBinEveryValueByTheFormula) {
    // Fractions, as a calibrated or colour plane holds, taken sixteen at a
    // time: every finite value lands in the bin of the formula, the extremes
    // and values next to them too; NaN and infinities in no bin.
    const int w = 1501, h = 700;
    std::vector<float> values(size_t(w) * h);
    uint32_t seed = 3;
    for (float& v : values) {
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 is below 2^24, so values run from -1.5e6 to about 3.03e6 and are mostly
        // fractions.
        v = float(seed >> 8) / 3.7f - 1.5e6f;
    }
    // The float just above -1.5e6 sits at the bottom end of the generated values and 3e6 near the
    // top; a subnormal and -0 sit in the middle.
    const float odd[] = {NaN, Inf, -Inf, -0.0f, 1e-40f, std::nextafter(-1.5e6f, 0.0f), 3e6f};
    for (size_t i = 77; i < values.size(); i += 101) values[i] = odd[(i / 101) % std::size(odd)];
    auto img = plane(w, h);
    std::copy(values.begin(), values.end(), img.data());
    for (const int bins : {100001, 4096, 2}) {
        const Histo got = bigHisto(img, bins, 0, 0.01f, 0.99f);
        ASSERT_EQ(got.status, 0);
        std::vector<int32_t> expected(size_t(bins), 0);
        // The range as the library holds it, in single precision.
        const double range = float(double(got.max) - double(got.min)), last = bins - 1;
        for (const float v : values) {
            if (!std::isfinite(v)) continue;
            const double x = (double(v) - got.min) / range * last;
            ++expected[x >= last ? size_t(bins - 1) : (x > 0 ? size_t(x) : 0)];
        }
        EXPECT_EQ(got.bins, expected) << bins;
    }
}
