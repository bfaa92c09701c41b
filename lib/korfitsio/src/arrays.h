// The one checking helper of the array exports: descriptor checks, the locks
// around the CFITSIO call, and the copies between the caller's 32-bit vectors
// and CFITSIO's 64-bit ones.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <fitsio.h>

#include "safearray/safearray.h"

namespace korfits {

inline SAFEARRAY* desc(SAFEARRAY** pp) { return pp ? *pp : nullptr; }

inline uint64_t elementCount(const SAFEARRAY* s) {
    uint64_t n = 1;
    for (int d = 0; d < s->cDims; ++d) n *= s->rgsabound[d].cElements;
    return n;
}

// A refused call: result -1, and Status tells the caller unless it already
// holds an error of its own.
inline int32_t refuse(int32_t* Status, int code) {
    if (*Status <= 0) *Status = code;
    return -1;
}

// 0 when s is a one-dimensional vector of 4-byte integers with at least
// minCount elements, else the CFITSIO status that names the fault.
inline int checkVector(const SAFEARRAY* s, uint32_t minCount) {
    if (!s || s->cDims != 1) return BAD_DIMEN;
    if (s->cbElements != 4) return BAD_ELEM_NUM;
    if (s->rgsabound[0].cElements < minCount) return BAD_ELEM_NUM;
    return 0;
}

// Locks arrays in order and releases them in the same order, also when a lock
// fails part-way or the scope is left early.
template <size_t N>
class ArrayLocks {
public:
    explicit ArrayLocks(const std::array<SAFEARRAY*, N>& a) : a_(a) {}
    ~ArrayLocks() { unlock(); }
    ArrayLocks(const ArrayLocks&) = delete;
    ArrayLocks& operator=(const ArrayLocks&) = delete;

    bool lock() {
        for (; held_ < N; ++held_)
            if (SafeArrayLock(a_[held_]) != 0) {
                unlock();
                return false;
            }
        return true;
    }
    // Every held array is unlocked even when one unlock fails.
    bool unlock() {
        bool ok = true;
        for (size_t i = 0; i < held_; ++i) ok = SafeArrayUnlock(a_[i]) == 0 && ok;
        held_ = 0;
        return ok;
    }

private:
    std::array<SAFEARRAY*, N> a_;
    size_t held_ = 0;
};

// Runs call() with the arrays locked. A failed lock refuses the call; a failed
// unlock returns -1 after CFITSIO has run; otherwise call()'s result.
template <size_t N, typename Call>
int32_t lockedCall(const std::array<SAFEARRAY*, N>& arrays, int32_t* Status, Call&& call) {
    ArrayLocks<N> locks(arrays);
    if (!locks.lock()) return refuse(Status, MEMORY_ALLOCATION);
    int32_t r;
    try {
        r = call();
    } catch (...) {  // only allocation can throw; nothing may cross the C boundary
        return refuse(Status, MEMORY_ALLOCATION);
    }
    if (!locks.unlock()) return -1;
    return r;
}

// The caller's 32-bit vector as CFITSIO's longs, padded with fill to size.
inline std::vector<long> widen(const SAFEARRAY* s, size_t size, long fill) {
    const auto* p = static_cast<const int32_t*>(s->pvData);
    size_t n = std::min<size_t>(size, s->rgsabound[0].cElements);
    std::vector<long> v(size, fill);
    std::copy(p, p + n, v.begin());
    return v;
}

// Copies CFITSIO's longs back into the caller's vector. A value that does not
// fit in 32 bits is an axis length the caller cannot hold: BAD_NAXES.
inline void narrow(const std::vector<long>& v, SAFEARRAY* s, int32_t* Status) {
    auto fits = [](long x) {
        return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
    };
    if (!std::all_of(v.begin(), v.end(), fits)) {
        if (*Status <= 0) *Status = BAD_NAXES;
        return;
    }
    std::copy(v.begin(), v.end(), static_cast<int32_t*>(s->pvData));
}

}  // namespace korfits
