#include "safearray.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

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

void faultInParallel(void* p, size_t bytes) {
    constexpr size_t kFrom = size_t(16) << 20;
    const size_t pieces = std::min<size_t>(KorThreads::Workers(), 16);
    if (bytes < kFrom || pieces < 2 || !p) return;
    char* c = static_cast<char*>(p);
    const auto clear = [c, bytes, pieces](size_t k) {
        const size_t b = bytes * k / pieces, e = bytes * (k + 1) / pieces;
        std::memset(c + b, 0, e - b);
    };
    std::vector<std::thread> pool;
    for (size_t k = 1; k < pieces; ++k) pool.emplace_back(clear, k);
    clear(0);
    for (std::thread& t : pool) t.join();
}

}  // namespace vbarray_detail
