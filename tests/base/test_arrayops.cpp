/*
 * Checks the ArrayOps helpers on small VBArray inputs whose results can be worked out by hand:
 * decimation, nearest resampling, three-point smoothing, histogram rebinning, building and
 * combining, and sorted sample statistics. The local helpers vec and ramp build one- and
 * two-dimensional arrays. Each ramp value encodes its pixel's position, so a test can tell which
 * source pixel landed where. Tests of helpers that sort or take histogram statistics first ask
 * hasExport whether libkor32fp.so has the function, and skip when it does not. Failures are
 * checked by the error number that errorOf reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "binder/binder.h"
#include "error/korerror.h"
#include "shelltest.h"
#include "base/arrayops.h"

namespace {

// The helpers that sort or take histogram statistics call kor32fp.
bool hasExport(const char* name) {
    // A lookup that throws KorError counts as a missing export; any other exception still
    // propagates out of the test.
    try {
        binder::resolve("libkor32fp.so", name);
        return true;
    } catch (const KorError&) {
        return false;
    }
}
// The name is pasted into the skip message by string-literal concatenation, so the argument must
// be a literal.
#define REQUIRE_EXPORT(name) \
    if (!hasExport(name)) GTEST_SKIP() << "libkor32fp.so has no " name " yet"

// Builds a one-dimensional array with bounds lower .. lower + size - 1. For example, vec({1, 3},
// 5) gives two elements at indices 5 and 6.
template <typename T>
VBArray<T> vec(std::initializer_list<T> v, int lower = 0) {
    VBArray<T> a(lower, lower + int(v.size()) - 1);
    int i = lower;
    for (T x : v) a(i++) = x;
    return a;
}

// Pixel (x, y) holds 1 + x + 1000 * y, so (2, 3) holds 3003 and no two pixels share a value. For
// uint8_t the cast reduces values modulo 256, but the 5 x 4 ramp used below still has distinct
// values.
template <typename T>
VBArray<T> ramp(int w, int h) {
    VBArray<T> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a(x, y) = static_cast<T>(1 + x + 1000 * y);
    return a;
}

}  // namespace

// Steps 2 and 3 over 100 x 80 give upper bounds 50 and 27. Only columns 0 .. 49 (source column 98)
// and rows 0 .. 26 (source row 78) are sampled. The extra column 50 and row 27 must hold 0.
TEST(ArrayOps, DecimateSingleLeavesTheRoundingColumnAndRowZero) {
    VBArray<float> image = ramp<float>(100, 80), out;
    ArrayOps::DecimateSingle(image, out, 2, 3);
    ASSERT_EQ(out.ubound(1), 50);
    ASSERT_EQ(out.ubound(2), 27);
    for (int r = 0; r <= 27; ++r)
        for (int c = 0; c <= 50; ++c) {
            float expect = (c <= 49 && r <= 26) ? image(2 * c, 3 * r) : 0.0f;
            ASSERT_EQ(out(c, r), expect) << c << "," << r;
        }
}

// 101 / 2 = 50.5 rounds to 50, so all 51 columns are sampled, and the last one reads source column
// 100, which is inside the image.
TEST(ArrayOps, DecimateOddWidthSamplesEveryColumn) {
    VBArray<float> image = ramp<float>(101, 3), out;
    ArrayOps::DecimateSingle(image, out, 2, 1);
    ASSERT_EQ(out.ubound(1), 50);  // nearest(50.5) is 50: 51 columns
    for (int c = 0; c <= 50; ++c) EXPECT_EQ(out(c, 2), image(2 * c, 2));

    // The uint8_t overload follows the same rule: 5 / 2 = 2.5 gives bound 2 in both directions.
    // Output row 2 would read source row 4, which lies past the last source row 3, so it stays 0.
    VBArray<uint8_t> bytes = ramp<uint8_t>(5, 4), small;
    ArrayOps::DecimateBytes(bytes, small, 2, 2);
    ASSERT_EQ(small.ubound(1), 2);  // nearest(2.5) = 2
    ASSERT_EQ(small.ubound(2), 2);
    EXPECT_EQ(small(2, 1), bytes(4, 2));
    EXPECT_EQ(small(1, 2), 0);
    // A step of 0 is refused with error 11.
    EXPECT_EQ(errorOf([&] { ArrayOps::DecimateBytes(bytes, small, 0, 2); }), 11);
}

// Shrinking 4 x 2 to 2 x 2 keeps source columns 0 and 2.
TEST(ArrayOps, ResampleNearest) {
    VBArray<float> image = ramp<float>(4, 2);
    VBArray<float> original = image;
    ArrayOps::ResampleNearest(image, 2, 2);
    ASSERT_EQ(image.ubound(1), 1);
    EXPECT_EQ(image(0, 1), original(0, 1));
    EXPECT_EQ(image(1, 1), original(2, 1));

    // Enlarging threefold rounds the last column to 100 on a source 100 wide:
    // it repeats the edge column.
    VBArray<float> wide = ramp<float>(100, 1);
    VBArray<float> src = wide;
    ArrayOps::ResampleNearest(wide, 300, 3);
    ASSERT_EQ(wide.ubound(1), 299);
    ASSERT_EQ(wide.ubound(2), 2);
    EXPECT_EQ(wide(299, 2), src(99, 0));
    // Output column 3 maps to source column 3 / 3 = 1.
    EXPECT_EQ(wide(3, 0), src(1, 0));
}

// Ends average with their one neighbour: (3 + 6) / 2 = 4.5 and (9 + 12) / 2 = 10.5. Inner points
// average three: (3 + 6 + 9) / 3 = 6.
TEST(ArrayOps, Smooth3) {
    VBArray<float> v = vec<float>({3, 6, 9, 12});
    ArrayOps::Smooth3(v);
    EXPECT_EQ(v.vec(), (std::vector<float>{4.5f, 6, 9, 10.5f}));
    // With two elements both ends average the same pair, (1 + 3) / 2 = 2. The lower bound of 5
    // makes no difference.
    VBArray<float> two = vec<float>({1, 3}, 5);
    ArrayOps::Smooth3(two);
    EXPECT_EQ(two.vec(), (std::vector<float>{2, 2}));
    VBArray<float> one = vec<float>({1});
    // A single element cannot be smoothed and raises error 9.
    EXPECT_EQ(errorOf([&] { ArrayOps::Smooth3(one); }), 9);
}

TEST(ArrayOps, RebinHistogram) {
    VBArray<int32_t> counts = vec<int32_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    VBArray<float> bins(0, 10);
    // Filling with 99 shows that each bin is overwritten, not added to.
    bins.fill(99);
    ArrayOps::RebinHistogram(counts, bins, 0, 100, 0, 100);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(bins(k), counts(k)) << k;

    // The window 0 .. 50 stretches the lower half over every bin.
    ArrayOps::RebinHistogram(counts, bins, 0, 100, 0, 50);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(bins(k), k % 2 ? 0.0f : float(counts(k / 2))) << k;

    // A single value: everything in the middle bin.
    VBArray<float> seven(0, 6);
    // The range 5 .. 5 has no width, so the whole total 1 + 2 + ... + 11 = 66 goes into bin 3 of
    // the seven.
    ArrayOps::RebinHistogram(counts, seven, 5, 5, 0, 10);
    EXPECT_EQ(seven.vec(), (std::vector<float>{0, 0, 0, 66, 0, 0, 0}));

    // A window narrower than a count's step still spans two bins.
    ArrayOps::RebinHistogram(counts, bins, 0, 100, 50, 50.1f);
    EXPECT_EQ(bins(0), counts(4));
    EXPECT_EQ(bins(5), counts(5));
    EXPECT_EQ(bins(10), counts(6));
}

TEST(ArrayOps, SortedMinimumAndMaximum) {
    // SortedMinimum and SortedMaximum sort a copy: the input order must survive.
    REQUIRE_EXPORT("fpQSort");
    VBArray<float> v = vec<float>({5, -3, 9, 1, 3});
    EXPECT_EQ(ArrayOps::SortedMinimum(v), -3);
    EXPECT_EQ(ArrayOps::SortedMaximum(v), 9);
    EXPECT_EQ(v.vec(), (std::vector<float>{5, -3, 9, 1, 3}));  // unchanged
}

// The variance divides by n - 1. For 1 .. 5 the squared deviations sum to 10, and 10 / 4 = 2.5.
// For 1 .. 8 they sum to 42, and 42 / 7 = 6.
TEST(ArrayOps, SampleStatistics) {
    REQUIRE_EXPORT("fpQSort");
    struct Case {
        VBArray<float> v;
        float min, mean, max, median, quartileMean, variance;
    } cases[] = {
        {vec<float>({5, 1, 4, 2, 3}), 1, 3, 5, 3, 3, 2.5f},
        {vec<float>({7, 6, 5, 4, 3, 2, 1}), 1, 4, 7, 4, 3.5f, 14.0f / 3},     // odd count: the middle element
        {vec<float>({8, 7, 6, 5, 4, 3, 2, 1}), 1, 4.5f, 8, 5, 4, 6},    // even count: the upper middle
        {vec<float>({5, 1, 4, 2, 3}, 1), 1, 3, 5, 3, 3, 2.5f},             // counted from the lower bound
        {vec<float>({2, 2}), 2, 2, 2, 2, 2, 0},
    };
    for (auto& c : cases) {
        float mn, mean, mx, median, qm, var, sd;
        ArrayOps::SampleStatistics(c.v, mn, mean, mx, median, qm, var, sd);
        EXPECT_EQ(mn, c.min);
        EXPECT_FLOAT_EQ(mean, c.mean);
        EXPECT_EQ(mx, c.max);
        EXPECT_EQ(median, c.median);
        EXPECT_FLOAT_EQ(qm, c.quartileMean);
        EXPECT_FLOAT_EQ(var, c.variance);
        EXPECT_FLOAT_EQ(sd, std::sqrt(c.variance));
        // The sample is left sorted in place.
        EXPECT_TRUE(std::is_sorted(c.v.vec().begin(), c.v.vec().end()));
    }
    VBArray<float> one = vec<float>({4});
    float a, b, c, d, e, f, g;
    // One value leaves n - 1 = 0 and raises error 11.
    EXPECT_EQ(errorOf([&] { ArrayOps::SampleStatistics(one, a, b, c, d, e, f, g); }), 11);
}

// The median of a sample's finite values: blanks take no place in the order,
// and a sample without blanks gives the bits OrderStatistic gives.
TEST(ArrayOps, FiniteOrderStatistic) {
    // Index maps the count of finite values to a zero-based position. halfEven uses nearbyint,
    // which in the default rounding mode takes halves to even: six finite values give 2.5, which
    // becomes 2.
    REQUIRE_EXPORT("fpQSort");
    using Index = int32_t (*)(int32_t);
    const Index upper = [](int32_t m) { return m / 2; };
    const Index halfEven = [](int32_t m) { return int32_t(std::nearbyint(double(m - 1) / 2)); };
    const float nan = NAN, inf = INFINITY;
    struct Case {
        VBArray<float> v;
        Index index;
        float expected;
    } cases[] = {
        {vec<float>({5, nan, 1, 4, 2, 3}), upper, 3},             // 1 2 3 4 5: index 2
        {vec<float>({6, 1, nan, 5, 2, 4, 3}), halfEven, 3},       // six finite: index nearest(2.5) = 2
        {vec<float>({6, 1, nan, 5, 2, 4, 3}), upper, 4},          // index 3
        {vec<float>({-inf, 8, nan, 7, inf, 9}, 1), upper, 8},     // 7 8 9 from lower bound 1: index 1
        {vec<float>({nan, inf, -inf, 7}), halfEven, 7},
    };
    for (auto& c : cases) EXPECT_EQ(ArrayOps::FiniteOrderStatistic(c.v, c.index), c.expected);
    VBArray<float> blank = vec<float>({nan, inf, nan});
    // With no finite value at all, the result is NaN.
    EXPECT_TRUE(std::isnan(ArrayOps::FiniteOrderStatistic(blank, upper)));

    // Without blanks: OrderStatistic's element, to the bit (signed zeros too).
    for (auto values : {vec<float>({3, 9, -1, 4, 2.5f, 7}), vec<float>({0.0f, -0.0f, -0.0f, 0.0f, 1}),
                        vec<float>({-0.0f, 2, 0.0f, -3})})
        for (Index index : {upper, halfEven}) {
            // Both helpers reorder their input, so each call gets its own copy.
            VBArray<float> a = values, b = values;
            const float got = ArrayOps::FiniteOrderStatistic(a, index);
            // OrderStatistic gets its index from the full size, which equals the finite count when
            // there are no blanks.
            const float before = ArrayOps::OrderStatistic(b, index(int32_t(values.size())));
            uint32_t g, e;
            // Comparing bit patterns tells -0.0 from 0.0, which a float comparison would treat as
            // equal.
            std::memcpy(&g, &got, 4);
            std::memcpy(&e, &before, 4);
            EXPECT_EQ(g, e);
        }
}

TEST(ArrayOps, CentralHistogram) {
    VBArray<float> image(0, 10, 0, 10);
    for (int y = 0; y <= 10; ++y)
        for (int x = 0; x <= 10; ++x) image(x, y) = float(x);
    VBArray<int32_t> counts(0, 10);
    float border = 0.5f;
    // Each pixel holds its x, so bin k of 0 .. 10 counts the pixels of column k.
    ArrayOps::CentralHistogram(image, counts, border, 0, 10);
    EXPECT_EQ(border, 0.2f);  // limited, and the caller sees it
    // x and y run 2 .. 8: seven rows of each column 2 .. 8.
    EXPECT_EQ(counts.vec(), (std::vector<int32_t>{0, 0, 7, 7, 7, 7, 7, 7, 7, 0, 0}));
    // Counts are not cleared between calls: the same central area adds 7 again to bin 5.
    ArrayOps::CentralHistogram(image, counts, border, 0, 10);
    EXPECT_EQ(counts(5), 14);  // calls add up

    // Values outside lo .. hi count in the end bins.
    VBArray<int32_t> clipped(0, 10);
    border = 0;
    // With no border the whole 11 x 11 image is counted. Columns 0 .. 3 land in bin 0 and columns
    // 7 .. 10 in bin 10, 11 rows each.
    ArrayOps::CentralHistogram(image, clipped, border, 3, 7);
    EXPECT_EQ(clipped(0), 4 * 11);   // x 0 .. 3
    EXPECT_EQ(clipped(10), 4 * 11);  // x 7 .. 10
    // lo equal to hi gives no range and raises error 11.
    EXPECT_EQ(errorOf([&] { ArrayOps::CentralHistogram(image, clipped, border, 3, 3); }), 11);
}

TEST(ArrayOps, CumulativeHistogram) {
    VBArray<float> cum(0, 2);
    // The running sums 1, 2, 4 are divided by the total 4.
    ArrayOps::CumulativeHistogram(cum, vec<int32_t>({1, 1, 2}));
    EXPECT_EQ(cum.vec(), (std::vector<float>{0.25f, 0.5f, 1.0f}));
    // An all-zero histogram has no total to divide by and raises error 11. A result array shorter
    // than the counts raises error 9.
    EXPECT_EQ(errorOf([&] { ArrayOps::CumulativeHistogram(cum, vec<int32_t>({0, 0, 0})); }), 11);
    VBArray<float> shortCum(0, 1);
    EXPECT_EQ(errorOf([&] { ArrayOps::CumulativeHistogram(shortCum, vec<int32_t>({1, 1, 2})); }), 9);
}

TEST(ArrayOps, CombineChannelHistograms) {
    VBArray<int32_t> red = vec<int32_t>({1, 2, 3, 4, 5}), grn = vec<int32_t>({10, 20, 30, 40, 50}),
                     blu = vec<int32_t>({100, 200, 300, 400, 500});
    // Index 0 of lo and hi goes unused. Indices 1 .. 3 hold one channel's level range each, and 0
    // .. 4 matches the five bins, so the first call adds the channels bin by bin.
    VBArray<float> lo = vec<float>({0, 0, 0, 0}), hi = vec<float>({0, 4, 4, 4});
    VBArray<int32_t> out(0, 4);
    // Filling with 7 shows that out is overwritten: 1 + 10 + 100 = 111, not 118.
    out.fill(7);
    ArrayOps::CombineChannelHistograms(red, grn, blu, lo, hi, out);
    EXPECT_EQ(out.vec(), (std::vector<int32_t>{111, 222, 333, 444, 555}));

    // Red's levels 1 .. 3 stretch its bins: 0 and 1 to bin 0, 2 to 2, 3 and 4 to 4.
    lo(1) = 1;
    hi(1) = 3;
    ArrayOps::CombineChannelHistograms(red, grn, blu, lo, hi, out);
    EXPECT_EQ(out.vec(), (std::vector<int32_t>{110 + 1 + 2, 220, 330 + 3, 440, 550 + 4 + 5}));

    hi(2) = 0;
    lo(2) = 0;
    // Channel 2's range 0 .. 0 has no width and raises error 11.
    EXPECT_EQ(errorOf([&] { ArrayOps::CombineChannelHistograms(red, grn, blu, lo, hi, out); }), 11);
}

TEST(ArrayOps, HistogramEndpoints) {
    REQUIRE_EXPORT("fpStats_BigHisto");
    VBArray<float> image(0, 99, 0, 99);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) image(x, y) = float(x + 100 * y);
    // Starting at -1 shows that both endpoints are written.
    float lo = -1, hi = -1;
    ArrayOps::HistogramEndpoints(image, lo, hi, 0.01f, 0.99f);
    // Border 0.05 leaves columns and rows 2 .. 97 (values 202 .. 9797, 9216
    // pixels); 92 of them lie at or below the low point, 92 above the high one.
    const float bin = (9797.0f - 202.0f) / 100000.0f;
    EXPECT_NEAR(lo, 293, 2 * bin);
    EXPECT_NEAR(hi, 9706, 2 * bin);
}

#undef REQUIRE_EXPORT
