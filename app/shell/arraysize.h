// KOR::SameArraySize: whether two planes can be combined pixel by pixel.
#pragma once
#include "safearray/vbarray.h"

namespace KOR {

// True when the largest x indexes and the largest y indexes agree; the lower
// bounds are not compared.
template <typename A, typename B>
bool SameArraySize(const VBArray<A>& a, const VBArray<B>& b) {
    return a.ubound(1) == b.ubound(1) && a.ubound(2) == b.ubound(2);
}

}  // namespace KOR
