// Four floats at once through the compiler's vector extension. Each lane
// follows IEEE single arithmetic exactly as the scalar code would, so a loop
// written on F4 gives the bits of the same loop written on float.
#pragma once
#include <cstddef>
#include <cstring>

#include "frame.h"

namespace kfp::simd {

typedef float F4 __attribute__((vector_size(16)));

inline F4 load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }
inline F4 splat4(float x) { return F4{x, x, x, x}; }

// Lane masks (all ones where a comparison holds) and the bits of a lane.
typedef int I4 __attribute__((vector_size(16)));
typedef unsigned U4 __attribute__((vector_size(16)));
inline I4 bits4(F4 v) { return (I4)v; }
inline F4 fromBits4(I4 v) { return (F4)v; }
// m ? a : b lane by lane, by bits (a NaN passes through unchanged).
inline F4 select4(I4 m, F4 a, F4 b) { return fromBits4((m & bits4(a)) | (~m & bits4(b))); }
inline bool any4(I4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
inline bool all4(I4 m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }

// Four doubles, for formulas a Single plane forms in double.
typedef double D4 __attribute__((vector_size(32)));

// 0.25 a + 0.5 b + 0.25 c formed in double, rounded once to single.
inline float taps3(float a, float b, float c) { return float(0.25 * a + 0.5 * b + 0.25 * c); }
inline F4 taps3(F4 a, F4 b, F4 c) {
    D4 s = 0.25 * __builtin_convertvector(a, D4) + 0.5 * __builtin_convertvector(b, D4) +
           0.25 * __builtin_convertvector(c, D4);
    return __builtin_convertvector(s, F4);
}

// Rows [0, h) of a plane w wide spread over cores, whole rows per worker:
// f(firstRow, endRow).
template <typename F>
void forRows(size_t h, size_t w, F&& f) {
    parallelFor(h, std::max<size_t>(1, kParallelGrain / std::max<size_t>(w, 1)), f);
}

}  // namespace kfp::simd
