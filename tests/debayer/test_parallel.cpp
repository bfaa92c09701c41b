// Work spread over cores gives bit for bit the result of one core: each
// method on the same mosaic with the process pinned to one CPU and then free.
#include <gtest/gtest.h>

#include <sched.h>

#include <random>
#include <string>

#include "dbtest.h"

using dbtest::Call;

namespace {

// Runs the call with the calling thread (and so the library's view of the
// cores it may use) pinned to its first CPU.
int32_t runOnOneCore(Call& c) {
    cpu_set_t all, one;
    sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&one);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &all)) {
            CPU_SET(i, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    int32_t s = c.run();
    sched_setaffinity(0, sizeof all, &all);
    return s;
}

}  // namespace

TEST(DeBayerParallel, EveryMethodMatchesTheSingleCoreResult) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one CPU only";

    struct Case {
        int32_t method;
        int colors;
        uint32_t filters;
    };
    // The last descriptor changes layout every two rows: PPG's green pass
    // then runs in row order and AHD's tiles start from cleared estimates.
    const Case cases[] = {
        {diBilinear, 3, dbtest::RGGB}, {diVNG, 3, dbtest::GBRG}, {diVNG, 4, 0xB4B4B4B4u},
        {diPPG, 3, dbtest::GRBG},      {diAHD, 3, dbtest::BGGR}, {diPPG, 3, 0x16496194u},
        {diAHD, 3, 0x16496194u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.method) + " " + std::to_string(k.filters));
        Call one(523, 331), many(523, 331);
        std::mt19937 rng(k.method * 7 + k.colors);
        std::uniform_real_distribution<float> d(0, 65535);
        for (float& v : one.bayer.vec()) v = d(rng);
        many.bayer = one.bayer;
        for (Call* c : {&one, &many}) {
            c->method = k.method;
            c->colors = k.colors;
            c->filters = k.filters;
        }
        ASSERT_EQ(runOnOneCore(one), 0);
        ASSERT_EQ(many.run(), 0);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(one.ch[c].vec(), many.ch[c].vec()) << "plane " << c;
    }
}
