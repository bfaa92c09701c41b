// Whole-plane loops spread over the cores. Each piece is a contiguous run of
// elements and each element is computed alone, so the result is the same as
// one pass whatever the split.
#pragma once
#include <algorithm>
#include <cstddef>

#include "korthreads.h"

namespace Parallel {

// The number of pieces a whole-plane loop is cut into: one per core, 1 .. 16.
inline size_t CoreCount() { return std::clamp<size_t>(KorThreads::Workers(), 1, 16); }

// Cuts [0, n) into `pieces` contiguous pieces and runs f(piece, begin, end)
// for each on its own thread (the first on the caller's).
using KorThreads::ForPieces;

// Runs f(begin, end) over [0, n) on the cores; below `minimum` elements in
// one piece on the caller's thread.
template <typename F>
void OverCores(size_t n, F f, size_t minimum = 65536) {
    const size_t pieces = n < minimum ? 1 : CoreCount();
    ForPieces(n, pieces, [&f](size_t, size_t b, size_t e) { f(b, e); });
}

}  // namespace Parallel
