// The export: argument checks, locks, the per-colour scale and the dispatch
// to one interpolation, all under an exception guard.
#include <algorithm>
#include <new>

#include "mosaic.h"
#include "safearray/safearray.h"

using namespace debayer;

namespace {

// A null handle gives null, which shapeStatus then rejects.
SAFEARRAY* desc(SAFEARRAY** pp) { return pp ? *pp : nullptr; }

// The product of every dimension's count, or 0 when the descriptor has no dimensions.
size_t elements(const SAFEARRAY* s) {
    if (s->cDims == 0) return 0;
    size_t n = 1;
    for (int d = 0; d < s->cDims; ++d) n *= s->rgsabound[d].cElements;
    return n;
}

// The mosaic and the four planes must be 2-D and Scale 1-D, all with 4-byte (float) elements.
int32_t shapeStatus(const SAFEARRAY* s, uint16_t dims) {
    if (!s || s->cDims != dims) return dbsWrongDimensions;
    if (s->cbElements != 4) return dbsWrongElementSize;
    return dbsOK;
}

// The highest colour code the descriptor uses: Scale needs one more element.
int highestCode(uint32_t filters) {
    int top = 0;
    // Sixteen 2-bit codes; if any is 3, Scale needs 4 elements.
    for (int k = 0; k < 16; ++k) top = std::max(top, int((filters >> (2 * k)) & 3));
    return top;
}

}  // namespace

DEBAYER_API int32_t DeBayer(SAFEARRAY** Bayer, SAFEARRAY** Ch0, SAFEARRAY** Ch1, SAFEARRAY** Ch2,
                            SAFEARRAY** Ch3, int32_t DoScale, SAFEARRAY** Scale, int32_t Colors,
                            uint32_t Filters, int32_t Method, SAFEARRAY** Matrix) {
    SAFEARRAY* sa[6] = {desc(Bayer), desc(Ch0), desc(Ch1), desc(Ch2), desc(Ch3), desc(Scale)};
    // The first array that fails decides the status, in the order Bayer, Ch0 to Ch3, Scale.
    for (int i = 0; i < 6; ++i)
        if (int32_t s = shapeStatus(sa[i], i < 5 ? 2 : 1)) return s;

    // Bounds are stored last dimension first: the first (x) count is last.
    const uint32_t W = sa[0]->rgsabound[1].cElements, H = sa[0]->rgsabound[0].cElements;
    // Each output plane must have exactly the mosaic's sides.
    for (int i = 1; i < 5; ++i)
        if (sa[i]->rgsabound[1].cElements != W || sa[i]->rgsabound[0].cElements != H) return dbsWrongElementCount;

    // Counts the interpolations index by: refused rather than read past.
    if (Colors < 1 || Colors > 4) return dbsWrongElementCount;
    // With three colours the Scale check and every interpolation see codes 0 to 2 only.
    const uint32_t filters = Colors == 3 ? mergeSecondGreen(Filters) : Filters;
    if (DoScale > 0 && elements(sa[5]) < size_t(highestCode(filters)) + 1) return dbsWrongElementCount;
    // With diAHD and another colour count, the AHD case below skips interpolation, and the planes
    // keep whatever they held.
    const bool ahd = Method == diAHD && Colors == 3;
    const SAFEARRAY* matrix = desc(Matrix);
    if (ahd) {
        if (!matrix || matrix->cDims == 0) return dbsWrongDimensions;
        if (matrix->cbElements != 4) return dbsWrongElementSize;
        // Twelve floats are needed for the 3 x 4 matrix built below.
        if (elements(matrix) < 12) return dbsWrongElementCount;
    }

    for (int i = 0; i < 6; ++i) {
        // On a failed lock, only the arrays already locked are unlocked, so none stays locked.
        if (SafeArrayLock(sa[i]) != 0) {
            for (int j = 0; j < i; ++j) SafeArrayUnlock(sa[j]);
            return dbsLockFailed;
        }
    }
    // Tries every unlock even after one fails, and reports whether any failed.
    auto unlockAll = [&] {
        bool failed = false;
        for (SAFEARRAY* s : sa)
            if (SafeArrayUnlock(s) != 0) failed = true;
        return failed;
    };

    try {
        Mosaic m{static_cast<float*>(sa[0]->pvData),
                 {static_cast<float*>(sa[1]->pvData), static_cast<float*>(sa[2]->pvData),
                  static_cast<float*>(sa[3]->pvData), static_cast<float*>(sa[4]->pvData)},
                 ptrdiff_t(H), ptrdiff_t(W), int(Colors), filters};
        // Scaling changes the caller's Bayer array in place, before any interpolation reads it.
        if (DoScale > 0) scaleByColour(m, static_cast<const float*>(sa[5]->pvData));
        switch (Method) {
        case diBilinear: bilinearInterpolate(m); break;
        case diVNG: vngInterpolate(m); break;
        case diAHD:
            if (ahd) {
                const float* mv = static_cast<const float*>(matrix->pvData);
                float cam[3][4];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 4; ++j) cam[i][j] = mv[i + 3 * j];
                ahdInterpolate(m, cam);
            }
            break;
        case diPPG: pixelGroupingInterpolate(m); break;
        // An unknown Method leaves the planes as they were, and the call still returns dbsOK if
        // the unlocks succeed.
        default: break;
        }
    } catch (const std::bad_alloc&) {
        // The arrays are unlocked before the error code is returned, and an unlock failure is not
        // reported here.
        unlockAll();
        return dbsNoMemory;
    } catch (...) {
        unlockAll();
        return dbsException;
    }
    // After a normal run a failed unlock turns success into dbsUnlockFailed.
    return unlockAll() ? dbsUnlockFailed : dbsOK;
}
