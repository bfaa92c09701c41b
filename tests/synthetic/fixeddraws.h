// FixedDraws: the shared generator draws the given numbers, then 0.5 for
// ever; the generator is back when the FixedDraws goes.
#pragma once
#include <deque>

#include "base/random.h"

class FixedDraws {
public:
    explicit FixedDraws(std::deque<float> d) : draws_(std::move(d)) {
        Random::SetSource([this] {
            if (draws_.empty()) return 0.5f;
            const float v = draws_.front();
            draws_.pop_front();
            return v;
        });
    }
    ~FixedDraws() { Random::SetSource({}); }

private:
    std::deque<float> draws_;
};
