/*
 * Collects the finite pixels of a disc around a click and reduces them to a median sky level and a
 * standard-deviation noise through ArrayOps::SampleStatistics; Gather feeds Statistics.
 */
#include "extraction/skysample.h"

#include <algorithm>
#include <cmath>

#include "base/arrayops.h"
#include "document/mdidoc.h"

namespace SkySample {

std::vector<float> Gather(const mdiDoc& d, int32_t xc, int32_t yc, float r) {
    // nearbyint under the default mode rounds halves to even: xc 10 with r 2.5 spans x 8..12, then
    // clipped to 0..Xmax.
    const int32_t xs = std::max<int32_t>(0, int32_t(std::nearbyint(double(xc) - r)));
    const int32_t ys = std::max<int32_t>(0, int32_t(std::nearbyint(double(yc) - r)));
    const int32_t xe = std::min<int32_t>(d.Xmax, int32_t(std::nearbyint(double(xc) + r)));
    const int32_t ye = std::min<int32_t>(d.Ymax, int32_t(std::nearbyint(double(yc) + r)));
    std::vector<float> sample;
    for (int32_t x = xs; x <= xe; ++x)
        for (int32_t y = ys; y <= ye; ++y) {
            // The distance is taken from the integer centre, so the disc is centred on a pixel.
            const double dx = x - xc, dy = y - yc;
            if (std::sqrt(dx * dx + dy * dy) > r) continue;
            const float v = d.GetFPDPixel(int16_t(x), int16_t(y));
            if (std::isfinite(v)) sample.push_back(v);
        }
    return sample;
}

Levels Statistics(const std::vector<float>& sample) {
    VBArray<float> values(0, int32_t(sample.size()) - 1);
    std::copy(sample.begin(), sample.end(), values.data());
    float mn = 0, mean = 0, mx = 0, quartile = 0, variance = 0;
    Levels l;
    // Only the median and standard deviation are kept.
    ArrayOps::SampleStatistics(values, mn, mean, mx, l.Level, quartile, variance, l.Noise);
    return l;
}

}  // namespace SkySample
