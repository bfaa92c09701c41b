// Sorting many pixels' values at once: one network of compare-exchanges run
// on lanes of neighbouring pixels side by side, each lane a pixel, each
// network input a frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Median {

class LaneSorter {
public:
    // Pixels sorted together by one call.
    static constexpr size_t kLanes = 16;
    // Frames the network is built for at most; a pixel of more frames goes
    // one at a time.
    static constexpr int kMaxFrames = 64;

    // The network for N values (1 .. kMaxFrames).
    explicit LaneSorter(int N);

    int Frames() const { return n_; }

    // Out[k * kLanes + p] = the k-th smallest of pixel I + p's N values,
    // Rows[j][I + p] (times Factors[j] when Factors is not null). False, Out
    // undefined, when one of those values is a NaN or -0: only among numbers
    // other than -0 are equal values the same bits, so that the sorted
    // values are those of any other sort.
    bool Sort(const float* const* Rows, const float* Factors, size_t I, float* Out) const;

private:
    int n_ = 0;
    std::vector<std::pair<uint8_t, uint8_t>> net_;
};

}  // namespace Median
