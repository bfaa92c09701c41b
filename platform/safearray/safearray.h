// The platform's automation array descriptor and its two lock operations, with
// the field layout the libraries read. Our libraries and the program share it.
#pragma once
#include <cstdint>

extern "C" {

struct SAFEARRAYBOUND {
    uint32_t cElements;
    int32_t lLbound;
};

struct SAFEARRAY {
    uint16_t cDims;
    uint16_t fFeatures;
    uint32_t cbElements;
    uint32_t cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];  // cDims entries, last dimension first
};

// Feature bits of our own (the libraries never read fFeatures): test hooks
// that make the next lock or unlock of this descriptor fail. Kept in the
// descriptor so that they work whichever library the lock code is compiled into.
enum : uint16_t {
    KOR_FADF_FAIL_NEXT_LOCK = 0x4000,
    KOR_FADF_FAIL_NEXT_UNLOCK = 0x8000,
};

// 0 on success. Locks nest; the count lives in cLocks.
int32_t SafeArrayLock(SAFEARRAY* psa);
// 0 on success; unlocking an array that is not locked fails.
int32_t SafeArrayUnlock(SAFEARRAY* psa);

}  // extern "C"

namespace safearray_test {
inline void failNextLock(SAFEARRAY* psa) { psa->fFeatures |= KOR_FADF_FAIL_NEXT_LOCK; }
inline void failNextUnlock(SAFEARRAY* psa) { psa->fFeatures |= KOR_FADF_FAIL_NEXT_UNLOCK; }
}  // namespace safearray_test
