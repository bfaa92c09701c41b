// The benchmarks' 6000 x 4000 source plane (or another size): normally
// distributed values from a fixed seed, made once per program and copied into
// each round.
#pragma once
#include <random>

#include "safearray/vbarray.h"

constexpr int kBenchW = 6000, kBenchH = 4000;

inline VBArray<float> normalPlane(float mean, float sigma, int w = kBenchW, int h = kBenchH) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    std::mt19937 gen(1);
    std::normal_distribution<float> d(mean, sigma);
    for (float& v : p.vec()) v = d(gen);
    return p;
}
