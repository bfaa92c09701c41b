#include "safearray.h"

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
