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

// The clones differ only in the instructions the shared body compiles to.
__attribute__((target_clones("avx512f", "avx2", "default"))) uint32_t wholeIndices(const float* in, int32_t* out) {
    return wholeIndicesInline(in, out);
}

}  // namespace kfp
