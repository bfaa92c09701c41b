#include "safearray.h"

#include <algorithm>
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

}  // namespace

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
