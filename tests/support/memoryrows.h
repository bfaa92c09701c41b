// Frames held in memory for the banded combiner, handed over where they lie.
#pragma once
#include <vector>

#include "combine/framefiles.h"

class MemoryRows : public Median::FrameRows {
public:
    explicit MemoryRows(const std::vector<std::vector<float>>& Frames) : frames_(Frames) {}
    int Frames() const override { return int(frames_.size()); }
    const float* Rows(int K, size_t First, size_t, VBArray<float>&) const override {
        return frames_[size_t(K)].data() + First;
    }

private:
    const std::vector<std::vector<float>>& frames_;
};
