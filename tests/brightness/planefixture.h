// Small planes for the brightness engine tests.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "safearray/vbarray.h"

// A plane of one row holding the values in order (x = 0, 1, ...).
inline VBArray<float> row(std::initializer_list<float> values) {
    VBArray<float> p(0, int32_t(values.size()) - 1, 0, 0);
    std::copy(values.begin(), values.end(), p.vec().begin());
    return p;
}

inline VBArray<float> filled(int w, int h, float v) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    p.fill(v);
    return p;
}

inline uint32_t bitsOf(float f) { return std::bit_cast<uint32_t>(f); }
