#include "safearray.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "korthreads.h"
#include "vbarray.h"

namespace {
constexpr int32_t E_UNEXPECTED_ = static_cast<int32_t>(0x8000FFFFu);
constexpr int32_t E_INVALIDARG_ = static_cast<int32_t>(0x80070057u);
}  // namespace

extern "C" int32_t SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG_;
    if (psa->fFeatures & KOR_FADF_FAIL_NEXT_LOCK) {
        psa->fFeatures &= ~KOR_FADF_FAIL_NEXT_LOCK;
        return E_UNEXPECTED_;
    }
    if (psa->cLocks == 0xFFFFFFFFu) return E_UNEXPECTED_;
    ++psa->cLocks;
    return 0;
}

extern "C" int32_t SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG_;
    if (psa->fFeatures & KOR_FADF_FAIL_NEXT_UNLOCK) {
        psa->fFeatures &= ~KOR_FADF_FAIL_NEXT_UNLOCK;
        // The lock is still released: a failed unlock must not leave the
        // caller's array pinned for ever.
        if (psa->cLocks > 0) --psa->cLocks;
        return E_UNEXPECTED_;
    }
    if (psa->cLocks == 0) return E_UNEXPECTED_;
    --psa->cLocks;
    return 0;
}

namespace vbarray_detail {

namespace {

constexpr size_t kParallelFrom = size_t(16) << 20;

// Runs piece(b, e) over [0, bytes) cut into one piece per worker.
template <typename Piece>
void overWorkers(size_t bytes, Piece piece) {
    KorThreads::ForPieces(bytes, std::min<size_t>(KorThreads::Workers(), 16),
                          [&piece](size_t, size_t b, size_t e) { piece(b, e); });
}

constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kSmallPage = 4096;

void touch(char* p) { *static_cast<volatile char*>(p) = 1; }

// Faults in two fresh 2 MiB pages, then the same 4 MiB in 4 KiB pages until
// they cost more. Where the kernel gives no 2 MiB page (they are switched
// off, or none is free) the answer is no.
bool measureLargePages() {
    const size_t span = 2 * kLargePage, length = 2 * span + kLargePage;
    void* m = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return false;
    char* large = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m) + kLargePage - 1) & ~(kLargePage - 1));
    char* small = large + span;
    bool pays = false;
    if (madvise(large, span, MADV_HUGEPAGE) == 0 && madvise(small, span, MADV_NOHUGEPAGE) == 0) {
        using Clock = std::chrono::steady_clock;
        Clock::time_point t = Clock::now();
        for (size_t o = 0; o < span; o += kLargePage) touch(large + o);
        const Clock::duration largeTime = Clock::now() - t;
        // A 2 MiB page was given when the page beside the one written came
        // with it.
        unsigned char resident = 0;
        if (mincore(large + kSmallPage, kSmallPage, &resident) == 0 && (resident & 1)) {
            t = Clock::now();
            for (size_t o = 0; o < span && !pays; o += kSmallPage) {
                touch(small + o);
                pays = Clock::now() - t > largeTime;
            }
        }
    }
    munmap(m, length);
    return pays;
}

}  // namespace

bool largePagesPay() {
    static const bool pays = measureLargePages();
    return pays;
}

void onLargePages(void* p, size_t bytes) {
    if (bytes < kLargePagesFrom || !p || !largePagesPay()) return;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLargePage - 1);
    // Advice only: where it is refused the block keeps its 4 KiB pages.
    if (e > b) madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
}

void zeroInParallel(void* p, size_t bytes) {
    if (bytes == 0) return;
    if (bytes < kParallelFrom || KorThreads::Workers() < 2) {
        std::memset(p, 0, bytes);
        return;
    }
    char* c = static_cast<char*>(p);
    overWorkers(bytes, [c](size_t b, size_t e) { std::memset(c + b, 0, e - b); });
}

void faultInParallel(void* p, size_t bytes) {
    if (bytes >= kParallelFrom && KorThreads::Workers() >= 2 && p) zeroInParallel(p, bytes);
}

void copyInParallel(void* dst, const void* src, size_t bytes) {
    if (bytes == 0) return;
    if (bytes < kParallelFrom || KorThreads::Workers() < 2) {
        std::memmove(dst, src, bytes);
        return;
    }
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    overWorkers(bytes, [d, s](size_t b, size_t e) { std::memcpy(d + b, s + b, e - b); });
}

}  // namespace vbarray_detail
