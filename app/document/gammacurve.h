// The colour view's brightness curve: p[i] = float(black + range * pow(p[i], exponent))
// for a plane already scaled into 0..1, giving exactly the floats the
// library's pow gives, at several times its speed.
#pragma once

#include <cstddef>

namespace GammaCurve {

void Apply(float* p, size_t n, double black, double range, double exponent);

}  // namespace GammaCurve
