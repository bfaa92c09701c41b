// Small planes for the calibration tests.
#pragma once
#include "safearray/vbarray.h"

namespace caltest {

// A plane (0..w-1, 0..h-1) of one value.
inline VBArray<float> filled(int w, int h, float v) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    p.fill(v);
    return p;
}

inline bool allEqual(const VBArray<float>& p, float v) {
    for (float x : p.vec())
        if (x != v) return false;
    return true;
}

}  // namespace caltest
