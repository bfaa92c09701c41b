// Small helpers for calling kor32fp exports on planes built in a test.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <vector>

#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace fptest {

// A W x H plane Img(0..W-1, 0..H-1) filled row by row from the list.
template <typename T = float>
VBArray<T> plane(int w, int h, std::type_identity_t<std::initializer_list<T>> values = {}) {
    VBArray<T> a(0, w - 1, 0, h - 1);
    size_t i = 0;
    for (T v : values) a.data()[i++] = v;
    return a;
}

inline uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline const float NaN = std::numeric_limits<float>::quiet_NaN();
inline const float Inf = std::numeric_limits<float>::infinity();

// One pixel of the colour model: luminance, saturation and hue.
struct LSH {
    float lum, sat, hue;
};

}  // namespace fptest
