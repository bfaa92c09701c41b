#include "frame.h"

#include <mutex>
#include <utility>

KOR32FP_API int16_t GetKorFPDllVer(void) { return 6; }

namespace kfp {

namespace {

// One block: a grey transform and its coverage, or a run of them, reuse it.
struct KeptBlock {
    std::mutex lock;
    void* block = nullptr;
    size_t bytes = 0;
};

KeptBlock& kept() {
    static KeptBlock k;
    return k;
}

}  // namespace

void* takeWorkBlock(size_t bytes) {
    KeptBlock& k = kept();
    const std::lock_guard<std::mutex> hold(k.lock);
    if (!k.block || k.bytes != bytes) return nullptr;
    return std::exchange(k.block, nullptr);
}

void keepWorkBlock(void* p, size_t bytes) {
    KeptBlock& k = kept();
    void* old = nullptr;
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        old = std::exchange(k.block, p);
        k.bytes = bytes;
    }
    std::free(old);
}

namespace {
using Lanes = float __attribute__((vector_size(kWholeLanes * sizeof(float))));
using Ints = int32_t __attribute__((vector_size(kWholeLanes * sizeof(float))));
using Bits = uint32_t __attribute__((vector_size(kWholeLanes * sizeof(float))));
}  // namespace

// As wholeIndex: the value clamped to the range (NaN to its top), truncated,
// and whole when the truncation's float has the value's very bits (-0 has
// not those of 0). The tests are arithmetic on the bits, which every clone
// keeps in vectors.
__attribute__((target_clones("avx512f", "avx2", "default"))) uint32_t wholeIndices(const float* in, int32_t* out) {
    Lanes v;
    std::memcpy(&v, in, sizeof v);
    const Lanes lo = Lanes{} + float(kWholeLo), hi = Lanes{} + float(kWholeHi);
    Lanes c = v < hi ? v : hi;
    c = c > lo ? c : lo;
    const Ints k = __builtin_convertvector(c, Ints);
    const Lanes back = __builtin_convertvector(k, Lanes);
    Bits a, b;
    std::memcpy(&a, &back, sizeof a);
    std::memcpy(&b, &v, sizeof b);
    const Bits x = a ^ b;
    const Bits bad = (x | (0u - x)) >> 31;
    const Ints index = (k - kWholeLo) | Ints(0u - bad);
    std::memcpy(out, &index, sizeof index);
    uint32_t any = 0;
    for (size_t l = 0; l < kWholeLanes; ++l) any |= bad[l];
    return any;
}

}  // namespace kfp
