// Random: the program's one source of uniform random numbers (VB's Rnd and
// Randomize). Every user draws from it, so a test can seed it or replace it.
#pragma once
#include <cstdint>
#include <functional>

namespace Random {

// The next uniform number in [0, 1), single precision.
float Rnd();
// Seeds the generator from the clock (Randomize) or with a given seed.
void Randomize();
void Seed(uint32_t seed);
// Tests: draw from source instead of the generator; an empty function puts the
// generator back.
void SetSource(std::function<float()> source);

}  // namespace Random
