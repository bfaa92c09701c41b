// Small planes with Gaussian stars for the star measurement tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "fileio/photometry.h"
#include "safearray/vbarray.h"

namespace photfix {

// A w x h plane (x 0..w-1, y 0..h-1) of one value.
inline VBArray<float> Plane(int w, int h, float value = 0) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    p.fill(value);
    return p;
}

// Adds amp x exp(-(u^2 / (2 su^2) + v^2 / (2 sv^2))) where u, v are the pixel
// offsets from (x0, y0) turned by angle (radians, u along x at 0).
inline void AddStar(VBArray<float>& p, double x0, double y0, double amp, double su, double sv, double angle = 0) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int y = 0; y <= p.ubound(2); ++y)
        for (int x = 0; x <= p.ubound(1); ++x) {
            const double dx = x - x0, dy = y - y0;
            const double u = c * dx + s * dy, v = -s * dx + c * dy;
            p(x, y) += float(amp * std::exp(-(u * u / (2 * su * su) + v * v / (2 * sv * sv))));
        }
}

}  // namespace photfix
