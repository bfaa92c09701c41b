// The sky reading of a click shared by the magnitude extraction tool and the
// extractive photometry window: the sample of a disc and its level and noise.
#pragma once
#include <cstdint>
#include <vector>

class mdiDoc;

namespace SkySample {

// The finite pixels of d whose distance from (xc, yc) is at most r, x across
// nearest(xc - r) .. nearest(xc + r) clipped to the image and, within each x,
// y likewise. A blank (NaN) or infinite pixel is no sky: it is left out, so
// the sample's size counts sky pixels only.
std::vector<float> Gather(const mdiDoc& d, int32_t xc, int32_t yc, float r);

struct Levels {
    float Level = 0;  // the median (ArrayOps::SampleStatistics)
    float Noise = 0;  // the standard deviation, divisor n - 1
};

// The level and noise of a sample of at least two values (ArrayOps raises 11
// for one).
Levels Statistics(const std::vector<float>& sample);

}  // namespace SkySample
