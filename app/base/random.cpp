/*
 * One mt19937 engine lives in a function-local static with a fixed seed of 5489, so every run
 * draws the same sequence until Randomize or Seed is called. A test source, while one is set,
 * takes precedence over the engine.
 */
#include "base/random.h"

#include <chrono>
#include <random>

namespace Random {

namespace {
std::mt19937& engine() {
    static std::mt19937 e{5489u};
    return e;
}
std::function<float()>& testSource() {
    static std::function<float()> s;
    return s;
}
}  // namespace

float Rnd() {
    if (testSource()) return testSource()();
    // 24 random bits: every float of the form k / 2^24, never 1.
    return static_cast<float>(engine()() >> 8) * (1.0f / 16777216.0f);
}

void Randomize() {
    // The steady clock's tick count is cut to its low 32 bits to make the seed.
    Seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void Seed(uint32_t seed) { engine().seed(seed); }

void SetSource(std::function<float()> s) { testSource() = std::move(s); }

}  // namespace Random
