// Sorting many pixels' values at once: one network of compare-exchanges run
// on lanes of neighbouring pixels side by side, each lane a pixel, each
// network input a frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace Median {

class LaneSorter {
public:
    // Pixels sorted together by one call.
    static constexpr size_t kLanes = 16;
    // Frames the network is built for at most, and the size of every array
    // of the lane code that holds one entry a frame; a pixel of more frames
    // goes one at a time. A night of a few hundred frames stays on the
    // network, whose comparators per input grow only as the square of
    // log2 N; at 512 a pixel's lanes already fill a core's first-level cache.
    static constexpr int kMaxFrames = 512;
    // A network input's position.
    using Index = std::conditional_t<(kMaxFrames <= 256), uint8_t, uint16_t>;

    // The network for N values (1 .. kMaxFrames; error 5 past it).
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
    std::vector<std::pair<Index, Index>> net_;
};

}  // namespace Median
