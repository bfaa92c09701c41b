// The colour view's brightness curve must write exactly the floats of
// float(black + range * std::pow(double(x), e)), element by element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "document/gammacurve.h"

namespace {

struct Curve {
    double black, range, exponent;
};

void expectSameAsPow(std::vector<float> in, const Curve& c) {
    std::vector<float> got = in;
    GammaCurve::Apply(got.data(), got.size(), c.black, c.range, c.exponent);
    size_t differ = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const float want = float(c.black + c.range * std::pow(double(in[i]), c.exponent));
        if (std::memcmp(&want, &got[i], sizeof want) != 0 && ++differ <= 5)
            ADD_FAILURE() << "x = " << in[i] << " (" << std::hexfloat << in[i] << std::defaultfloat << "), black "
                          << c.black << ", range " << c.range << ", exponent " << c.exponent << ": " << got[i]
                          << " instead of " << want;
    }
    EXPECT_EQ(differ, 0u);
}

TEST(GammaCurve, SameFloatsAsPowOverTheUnitInterval) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> decades(-45.0f, 0.0f);
    std::vector<float> in;
    for (int i = 0; i < 200000; ++i) in.push_back(unit(rng));
    // Small values down to the smallest float.
    for (int i = 0; i < 50000; ++i) in.push_back(std::pow(10.0f, decades(rng)));
    in.push_back(std::numeric_limits<float>::denorm_min());
    in.push_back(std::numeric_limits<float>::min());
    in.push_back(std::nextafter(1.0f, 0.0f));
    in.push_back(1.0f);
    in.push_back(0.5f);
    in.push_back(0.0f);
    in.push_back(-0.0f);
    in.push_back(3.0f);  // outside the clip, still a power
    const Curve curves[] = {
        {0, 65535, 1 / 1.8},       {0, 65535, 1 / 2.2},      {-100, 3000.5, 0.3},     {1000, 1e-3, 2.0},
        {500, -400, 1 / 1.8},      {0, 1, 3.7},              {12.5, 255, 1.0 / 64},   {0, 65535, 64},
        {0, 65535, float(1 / 1.8)}, {32767.25, 1.5, 0.9999}, {0, 1e30, 0.05},
    };
    for (const Curve& c : curves) expectSameAsPow(in, c);
}

TEST(GammaCurve, SpecialValuesAndExponentsGoThroughPow) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in = {0.0f, -0.0f, nan, 1.0f, inf, -inf, -0.25f, 0.75f, 1e-30f, 0.0f, 0.2f};
    for (const Curve& c : {Curve{0, 100, 0.5}, Curve{0, 100, -0.5}, Curve{7, 100, 0.0}, Curve{0, 100, 2000.0},
                           Curve{-3, 100, -2000.0}})
        expectSameAsPow(in, c);
    // pow(-0, e) is -0 for an odd e, which a black of -0 keeps; the other
    // values of its group are ordinary.
    for (const Curve& c : {Curve{-0.0, 1, 3.0}, Curve{-0.0, 1, 31.0}})
        expectSameAsPow({0.5f, -0.0f, 0.25f, 0.125f, -0.0f, 0.75f, 0.0f, 0.375f}, c);
}

TEST(GammaCurve, LengthsThatAreNotWholeGroups) {
    // Every length from 0 to 600 ends in a partial group or block somewhere.
    std::vector<float> in(600);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i) / 599.0f;
    for (size_t n : {0, 1, 3, 4, 5, 255, 256, 257, 259, 511, 513, 600})
        expectSameAsPow(std::vector<float>(in.begin(), in.begin() + n), Curve{10, 5000, 1 / 1.8});
}

}  // namespace
