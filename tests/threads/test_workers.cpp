// The one worker count (the CPUs of the affinity mask, or KORVANE_THREADS)
// and the pieces run side by side on kept threads.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "korthreads.h"

namespace {

// Counts the CPUs in the calling thread's affinity mask (pid 0 means the caller). It uses EXPECT
// rather than ASSERT because gtest's ASSERT macros only work in functions that return void.
size_t AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    return size_t(CPU_COUNT(&set));
}

TEST(Workers, FollowsTheEnvironmentOrTheAffinityMask) {
    const size_t cpus = AllowedCpus();
    struct Case { const char* env; size_t expected; };
    // These cases expect WorkersFor to fall back to the mask count when the value is unset, empty,
    // zero, negative, non-numeric, fractional or overflowing. Leading or trailing spaces are
    // accepted, and a huge value such as 100000 is expected to be capped at 4096.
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
    // Takes the lowest-numbered CPU in the saved mask, so the narrowed mask is one this thread is
    // surely allowed to use.
    for (int c = 0; c < CPU_SETSIZE && first < 0; ++c)
        if (CPU_ISSET(c, &saved)) first = c;
    ASSERT_GE(first, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const size_t narrowed = KorThreads::WorkersFor(nullptr);
    // An explicit value overrides even a one-CPU mask.
    const size_t overridden = KorThreads::WorkersFor("6");
    // The full mask is restored before the EXPECTs run, so the tests that follow see every CPU
    // again.
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_EQ(overridden, 6u);
}

TEST(Workers, TheProcessCountIsReadOnce) {
    const size_t first = KorThreads::Workers();
    EXPECT_GE(first, 1u);
    // A second call must return the same value, not read the environment again.
    EXPECT_EQ(KorThreads::Workers(), first);
    const char* env = std::getenv("KORVANE_THREADS");
    EXPECT_EQ(first, KorThreads::WorkersFor(env));
}

// Every task runs exactly once, however the calls come: one after another,
// more tasks than kept threads, a task that calls again, two callers at once.
TEST(SideBySide, EveryTaskRunsOnceInEveryShapeOfCall) {
    const size_t workers = KorThreads::Workers();
    auto once = [](size_t count) {
        // One counter per index: a value of 2 shows a doubled run and a value of 0 shows a missed
        // one.
        std::vector<std::atomic<int>> runs(count);
        KorThreads::RunSideBySide(count, [&](size_t k) { runs[k].fetch_add(1); });
        for (size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k].load(), 1) << k << " of " << count;
    };
    // Fifty repeats at exactly the worker count give races a chance to show.
    for (int round = 0; round < 50; ++round) once(workers);
    for (const size_t count : {size_t(1), size_t(2), workers + 3, 4 * workers}) once(count);

    // Each outer task writes slot outer*16+k, so all 64 slots are distinct. For example, outer 2
    // with k 5 hits slot 37.
    std::vector<std::atomic<int>> inner(16 * 4);
    KorThreads::RunSideBySide(4, [&](size_t outer) {
        KorThreads::RunSideBySide(16, [&](size_t k) { inner[outer * 16 + k].fetch_add(1); });
    });
    for (size_t i = 0; i < inner.size(); ++i) EXPECT_EQ(inner[i].load(), 1) << i;

    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    // Three threads each make 30 overlapping calls. With 4 workers the total must be 360.
    for (int c = 0; c < 3; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 30; ++round)
                KorThreads::RunSideBySide(workers, [&](size_t) { total.fetch_add(1); });
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(total.load(), int(3 * 30 * workers));
}

TEST(SideBySide, TheFirstErrorComesBackAfterEveryTaskHasRun) {
    for (const size_t count : {size_t(1), KorThreads::Workers(), KorThreads::Workers() + 5}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(KorThreads::RunSideBySide(count,
                                               [&](size_t k) {
                                                   ran.fetch_add(1);
                                                   // Only the last index throws. The check below it
                                                   // shows that the other tasks still ran rather than
                                                   // being skipped.
                                                   if (k == count - 1) throw std::runtime_error("piece");
                                               }),
                     std::runtime_error);
        EXPECT_EQ(ran.load(), int(count));
    }
    // The kept threads serve the next call as before.
    std::atomic<int> after{0};
    // The [b,e) lengths only sum to 1000 if the pieces cover the range with no gaps or overlaps.
    KorThreads::ForPieces(1000, KorThreads::Workers(), [&](size_t, size_t b, size_t e) { after += int(e - b); });
    EXPECT_EQ(after.load(), 1000);
}

}  // namespace

