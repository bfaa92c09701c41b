// What the Edge passes share: the inner rows of a plane spread over the cores.
#pragma once
#include <cstddef>

#include "safearray/vbarray.h"
#include "base/overcores.h"

namespace EdgePlane {

// The eight neighbour values of element i of a plane w wide, clockwise from
// the top: up, up-right, right, down-right, down, down-left, left, up-left.
inline void Neighbours(const float* s, size_t w, size_t i, float n[8]) {
    n[0] = s[i - w];
    n[1] = s[i - w + 1];
    n[2] = s[i + 1];
    n[3] = s[i + w + 1];
    n[4] = s[i + w];
    n[5] = s[i + w - 1];
    n[6] = s[i - 1];
    n[7] = s[i - w - 1];
}

// Runs f(y0, y1) over the rows 1 .. height - 2 of S in contiguous pieces,
// one per core for a large plane; each pixel of a pass is computed alone,
// so the pieces give the serial result.
template <typename F>
void OverInnerRows(const VBArray<float>& S, F f) {
    const size_t h = S.count(2), w = S.count(1);
    if (h < 3 || w < 3) return;
    const size_t rows = h - 2;
    const size_t pieces = w * h < 65536 ? 1 : Parallel::CoreCount();
    Parallel::ForPieces(rows, pieces, [&](size_t, size_t b, size_t e) { f(b + 1, e + 1); });
}

}  // namespace EdgePlane
