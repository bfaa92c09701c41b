// Zhang-Suen thinning against the centre value, and skeleton pruning.
#include <vector>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "filters/edge.h"
#include "filters/edgeplane.h"
#include "filters/kernelfilters.h"
#include "ui/ui.h"

namespace Edge {

namespace {

// Marks the positive inner pixels one sub-pass deletes: 2..6 neighbours at
// least as bright as the centre, one dark-to-bright step round the ring,
// and the sub-pass's two products of bits 0. Marking reads only S.
void markPass(const VBArray<float>& S, std::vector<uint8_t>& M, bool second) {
    const float* s = S.data();
    uint8_t* m = M.data();
    const size_t w = S.count(1);
    EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t i = y * w + x;
                const float c = s[i];
                if (!(c > 0)) continue;
                float n[8];
                EdgePlane::Neighbours(s, w, i, n);
                int p[8], B = 0;
                for (int k = 0; k < 8; ++k) B += p[k] = n[k] >= c;
                if (B == 1 || B == 7) continue;
                int A = 0;
                for (int k = 0; k < 8; ++k) A += !p[k] && p[(k + 1) % 8];
                if (A != 1) continue;
                // p[0] = P2 (up), p[2] = P4 (right), p[4] = P6 (down), p[6] = P8 (left).
                const bool del = second ? (p[0] * p[2] * p[6] == 0 && p[0] * p[4] * p[6] == 0)
                                        : (p[0] * p[2] * p[4] == 0 && p[2] * p[4] * p[6] == 0);
                if (del) m[i] = 1;
            }
    });
}

// Deletes the marked pixels and clears their marks; how many there were.
int64_t deleteMarked(VBArray<float>& S, std::vector<uint8_t>& M) {
    float* s = S.data();
    uint8_t* m = M.data();
    const size_t w = S.count(1);
    std::vector<int64_t> counts(S.count(2), 0);
    EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y) {
            int64_t n = 0;
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t i = y * w + x;
                if (m[i]) {
                    m[i] = 0;
                    s[i] = 0;
                    ++n;
                }
            }
            counts[y] = n;
        }
    });
    int64_t total = 0;
    for (int64_t n : counts) total += n;
    return total;
}

}  // namespace

int32_t ThinPlane(VBArray<float>& S) {
    std::vector<uint8_t> M(S.size(), 0);
    int32_t iterations = 0;
    for (;;) {
        ++iterations;
        markPass(S, M, false);
        int64_t deleted = deleteMarked(S, M);
        markPass(S, M, true);
        deleted += deleteMarked(S, M);
        if (deleted == 0) return iterations;
    }
}

VBArray<float> PrunedPlane(const VBArray<float>& S, int32_t Count) {
    VBArray<float> read = S;
    const size_t w = S.count(1);
    for (int32_t pass = 0; pass < Count; ++pass) {
        VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
        const float* s = read.data();
        float* r = R.data();
        EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
            for (size_t y = y0; y < y1; ++y)
                for (size_t x = 1; x + 1 < w; ++x) {
                    const size_t i = y * w + x;
                    float n[8];
                    EdgePlane::Neighbours(s, w, i, n);
                    int k = 0;
                    for (float v : n) k += v > 0;
                    r[i] = k >= 2 ? s[i] : 0.0f;
                }
        });
        read = std::move(R);
    }
    return read;
}

void Skeletonize() {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    VBArray<float> S;
    {
        BusyCursor hourglass;
        DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
        ThinPlane(S);
    }
    Filters::ShowFilteredDocument(source, S, QStringLiteral("Skeletonized"), QStringLiteral("Skeletonization applied"));
}

void PruneSkeleton(int16_t& Count) {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    VBArray<float> R;
    {
        BusyCursor hourglass;
        VBArray<float> S;
        DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
        R = PrunedPlane(S, Count);
    }
    Filters::ShowFilteredDocument(source, R, QStringLiteral("Skeleton Pruning"),
                                  QStringLiteral("Skeleton pruning applied"));
}

}  // namespace Edge
