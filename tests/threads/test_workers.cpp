// The one worker count: the CPUs of the affinity mask, or KORVANE_THREADS.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "korthreads.h"

namespace {

size_t AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return size_t(CPU_COUNT(&set));
}

TEST(Workers, FollowsTheEnvironmentOrTheAffinityMask) {
    const size_t cpus = AllowedCpus();
    struct Case { const char* env; size_t expected; };
    const Case cases[] = {
        {nullptr, cpus}, {"", cpus}, {"1", 1}, {"3", 3}, {" 2", 2}, {"5 ", 5},
        {"64", 64}, {"0", cpus}, {"-2", cpus}, {"two", cpus}, {"4x", cpus},
        {"2.5", cpus}, {"99999999999999999999", cpus}, {"100000", 4096},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorThreads::WorkersFor(c.env), c.expected) << (c.env ? c.env : "(unset)");
}

TEST(Workers, ANarrowedMaskGivesFewerWorkers) {
    // As taskset does: this thread may run on one CPU only.
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = -1;
    for (int c = 0; c < CPU_SETSIZE && first < 0; ++c)
        if (CPU_ISSET(c, &saved)) first = c;
    ASSERT_GE(first, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const size_t narrowed = KorThreads::WorkersFor(nullptr);
    const size_t overridden = KorThreads::WorkersFor("6");
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_EQ(overridden, 6u);
}

TEST(Workers, TheProcessCountIsReadOnce) {
    const size_t first = KorThreads::Workers();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(KorThreads::Workers(), first);
    const char* env = std::getenv("KORVANE_THREADS");
    EXPECT_EQ(first, KorThreads::WorkersFor(env));
}

}  // namespace
