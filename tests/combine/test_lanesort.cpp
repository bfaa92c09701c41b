// Sorting sixteen pixels' values at once must give what one sort a pixel
// gives, and the banded combiner must give the same planes with it as
// without it, bit for bit, whatever NaNs, zeros and infinities the frames
// hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "memoryrows.h"
#include "combine/framefiles.h"
#include "combine/lanesort.h"
#include "combine/median.h"

namespace {

using Median::LaneSorter;
// L is the number of pixels sorted together in one call.
constexpr size_t L = LaneSorter::kLanes;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Results are compared by bit pattern, so -0 and +0, and NaNs with different payloads, count as
// different.
uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// For every frame count up to kMaxFrames, the rounds alternate between a small pool full of ties
// and random multiples of 1/8. Each row holds L+3 values and the sort starts at offset 3. The
// output is frame-major: out[k*L + p] is the k-th smallest value of lane p.
TEST(LaneSorter, SortsEveryLaneAsOneSortOfItsValues) {
    std::mt19937 rng(7);
    // Few distinct values, so that ties abound; infinities and subnormals
    // take part as numbers.
    const float pool[] = {-kInf, -3.5f, -1, 0, 1e-41f, 1, 2, 2.5f, 1000, 65535, kInf};
    for (int n = 1; n <= LaneSorter::kMaxFrames; ++n) {
        SCOPED_TRACE(n);
        const LaneSorter sorter(n);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::vector<float>> frames(size_t(n), std::vector<float>(L + 3));
            for (auto& f : frames)
                for (float& v : f) v = round % 2 ? pool[rng() % std::size(pool)] : float(rng() % 100000) / 8;
            std::vector<const float*> rows;
            for (const auto& f : frames) rows.push_back(f.data());
            std::vector<float> out(size_t(n) * L);
            // Null factors leave the values unscaled; 3 is the start offset into each row.
            ASSERT_TRUE(sorter.Sort(rows.data(), nullptr, 3, out.data()));
            for (size_t p = 0; p < L; ++p) {
                std::vector<float> want;
                for (const auto& f : frames) want.push_back(f[3 + p]);
                std::sort(want.begin(), want.end());
                for (int k = 0; k < n; ++k) ASSERT_EQ(bits(out[size_t(k) * L + p]), bits(want[size_t(k)])) << p;
            }
        }
    }
}

TEST(LaneSorter, RefusesLanesHoldingANaNOrMinusZero) {
    const LaneSorter sorter(3);
    std::vector<float> a(L, 1.0f), b(L, 2.0f), c(L, 0.0f);
    const float* rows[] = {a.data(), b.data(), c.data()};
    std::vector<float> out(3 * L);
    const float factors[] = {1.0f, 1.0f, -1.0f};
    // With no factors, the three rows sort; this is the baseline for the refusals that follow.
    EXPECT_TRUE(sorter.Sort(rows, nullptr, 0, out.data()));
    // +0 times a negative factor is -0.
    EXPECT_FALSE(sorter.Sort(rows, factors, 0, out.data()));
    // -0 and three NaN bit patterns are each put in turn in the last lane of frame b, then removed
    // again.
    for (const float bad : {-0.0f, std::numeric_limits<float>::quiet_NaN(), std::bit_cast<float>(0xffc00001u),
                            std::bit_cast<float>(0x7f800001u)}) {
        b[L - 1] = bad;
        EXPECT_FALSE(sorter.Sort(rows, nullptr, 0, out.data())) << bits(bad);
        b[L - 1] = 2.0f;
    }
    // 1 times 0 is 0, and infinity times 0 a NaN.
    a[5] = kInf;
    const float zero[] = {0.0f, 1.0f, 1.0f};
    EXPECT_FALSE(sorter.Sort(rows, zero, 0, out.data()));
}

// This pairs the one-pixel median of sorted values with its sixteen-lane form.
const Median::SortedRule kMedianLanes{Median::LowerMedianOfSorted, Median::LowerMedianLanes};

// 53 pixels a row, 7 rows, frame counts from 1 to 65, every mix of factors, NaN skipping and
// clipping: each sorted form must match the plain combine bit for bit.
TEST(LaneSorter, CombinedPlanesAreTheSameWithAndWithoutIt) {
    constexpr int16_t W = 53, H = 7;
    std::mt19937 rng(11);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Median::PixelRule median = Median::LowerMedian;
    const Median::PixelRule sigma = [](float* v, int n) { return Median::SigmaClipMeanOf(v, 0, n - 1, 2.5f); };
    const Median::PixelRule sigmaSorted = [](float* v, int n) {
        return Median::SigmaClipMeanOfSorted(v, 0, n - 1, 2.5f);
    };
    // Each sorted form one pixel at a time and sixteen at once.
    const Median::SortedRule medianForms[] = {{Median::LowerMedianOfSorted, {}},
                                              {Median::LowerMedianOfSorted, Median::LowerMedianLanes}};
    const Median::SortedRule sigmaForms[] = {
        {sigmaSorted, {}},
        {sigmaSorted, [](const float* sorted, int n, float* out) { Median::SigmaClipMeanLanes(sorted, n, 2.5f, out); }}};
    for (const int n : {1, 2, 5, 16, 20, 33, 64, 65}) {
        std::vector<std::vector<float>> frames(size_t(n), std::vector<float>(size_t(W) * H));
        for (auto& f : frames)
            for (size_t i = 0; i < f.size(); ++i) {
                // Rows 0-1 whole numbers, 2-3 fractions, 4-6 with the odd
                // NaN (two payloads), -0, +0 and infinity mixed in.
                const size_t row = i / W;
                float v = row < 2 ? float(1000 + rng() % 50) : float(rng() % 4000) / 16 - 100;
                if (row >= 4) {
                    const uint32_t pick = rng() % 40;
                    if (pick == 0) v = nan;
                    if (pick == 1) v = std::bit_cast<float>(0x7fc00123u);
                    if (pick == 2) v = -0.0f;
                    if (pick == 3) v = 0.0f;
                    if (pick == 4) v = kInf;
                }
                f[i] = v;
            }
        std::vector<float> factors;
        // The factors run from 0.75 in steps of 0.0625 and repeat every 9 frames, so no two
        // neighbouring frames have equal weight.
        for (int j = 0; j < n; ++j) factors.push_back(0.75f + 0.0625f * float(j % 9));
        for (const bool factored : {false, true})
            for (const bool skipNaN : {false, true})
                for (const bool clip : {false, true}) {
                    SCOPED_TRACE(testing::Message() << n << " frames, factors " << factored << ", skip NaN "
                                                    << skipNaN << ", sigma clip " << clip);
                    const std::vector<float> f = factored ? factors : std::vector<float>{};
                    VBArray<float> plain;
                    // This is the reference combine, made with no sorted form.
                    ASSERT_TRUE(Median::CombineRows(MemoryRows(frames), W, H, f, clip ? sigma : median, plain,
                                                    nullptr, 0, nullptr, skipNaN));
                    for (const Median::SortedRule& form : clip ? sigmaForms : medianForms) {
                        SCOPED_TRACE(form.Lanes ? "sixteen at once" : "one pixel at a time");
                        VBArray<float> sorted;
                        ASSERT_TRUE(Median::CombineRows(MemoryRows(frames), W, H, f, clip ? sigma : median, sorted,
                                                        nullptr, 0, nullptr, skipNaN, &form));
                        ASSERT_EQ(plain.size(), sorted.size());
                        for (size_t i = 0; i < plain.size(); ++i)
                            ASSERT_EQ(bits(plain.data()[i]), bits(sorted.data()[i])) << "pixel " << i;
                    }
                }
    }
}

TEST(LaneSorter, ANaNLeavesItsPixelWhereverItLies) {
    // One NaN at a time, in a group of sixteen pixels or among the plane's
    // last pixels: with NaNs skipped that pixel's median is over its
    // numbers alone, and every other pixel's over all five frames.
    constexpr int16_t W = 1000, H = 3;
    constexpr int n = 5;
    for (const size_t at : {size_t(0), size_t(17), size_t(1500), size_t(W) * H - 1}) {
        SCOPED_TRACE(at);
        std::vector<std::vector<float>> frames(n, std::vector<float>(size_t(W) * H));
        for (int j = 0; j < n; ++j)
            for (size_t i = 0; i < frames[0].size(); ++i) frames[size_t(j)][i] = float(10 * j) + float(i % 7);
        frames[n - 1][at] = std::numeric_limits<float>::quiet_NaN();
        // Each case runs once without a sorted form and once with the lanes form.
        for (const Median::SortedRule* form : {static_cast<const Median::SortedRule*>(nullptr), &kMedianLanes}) {
            VBArray<float> out;
            ASSERT_TRUE(Median::CombineRows(MemoryRows(frames), W, H, {}, Median::LowerMedian, out, nullptr, 0,
                                            nullptr, true, form));
            for (size_t i = 0; i < frames[0].size(); ++i)
                ASSERT_EQ(out.data()[i], float(i == at ? 10 : 20) + float(i % 7)) << "pixel " << i;
        }
    }
}

}  // namespace
