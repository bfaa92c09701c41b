// Staged frames with stars for the tracker and the aligners: a flat sky with
// Gaussian stars centred on whole pixels, so each star's core is symmetric
// about its pixel.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "fileio/ccdimage.h"

namespace starfix {

inline constexpr float Sky = 10.0f;

// A w x h plane of Sky with a star of peak 100 and sigma 1.2 at each centre.
inline VBArray<float> sky(int w, int h, const std::vector<std::pair<int, int>>& stars) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = Sky;
            for (auto [cx, cy] : stars) {
                const double r2 = double(x - cx) * (x - cx) + double(y - cy) * (y - cy);
                v += 100.0 * std::exp(-r2 / (2 * 1.2 * 1.2));
            }
            a(x, y) = float(v);
        }
    return a;
}

// Stages Plane in Record as a grey frame with square 6 um pixels.
inline void stage(CCDImageRecord& r, VBArray<float> plane) {
    r.ImageWidth = int16_t(plane.count(1));
    r.ImageHeight = int16_t(plane.count(2));
    r.Xmax = int16_t(r.ImageWidth - 1);
    r.Ymax = int16_t(r.ImageHeight - 1);
    r.FPDImage = std::move(plane);
    r.PixelWidth = r.PixelHeight = 6.0f;
    r.AspectRatio = 1.0f;
}

}  // namespace starfix
