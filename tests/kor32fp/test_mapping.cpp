// Mapping of float planes to 8-bit grey and colour views.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "fptest.h"

using fptest::Inf;
using fptest::NaN;
using fptest::plane;

namespace {

// Maps one value through a 1 x 1 plane.
int mapOne(float v, float black, float white, float exponent = 1) {
    // An exponent of 1 selects the linear mapping, and any other selects the gamma variant.
    auto img = plane(1, 1, {v});
    auto view = plane<uint8_t>(1, 1);
    int32_t st = exponent == 1 ? saMapImage2View(img.ppsa(), view.ppsa(), black, white)
                               : saMapImage2ViewWithGamma(img.ppsa(), view.ppsa(), black, white, exponent);
    EXPECT_EQ(st, 0);
    return view(0, 0);
}

// The view field holds the grey byte, which only the gamma colour variant writes.
struct RGB {
    int r, g, b, view;
};

RGB mapColour(float lum, float sat, float hue, bool gamma) {
    auto l = plane(1, 1, {lum}), s = plane(1, 1, {sat}), h = plane(1, 1, {hue});
    auto v = plane<uint8_t>(1, 1), r = plane<uint8_t>(1, 1), g = plane<uint8_t>(1, 1), b = plane<uint8_t>(1, 1);
    // The preset 77 shows whether a call writes the grey view; saMapColor2View takes no view, so
    // it should stay 77.
    v(0, 0) = 77;
    int32_t st = gamma ? saMapColor2ViewWithGamma(l.ppsa(), s.ppsa(), h.ppsa(), v.ppsa(), r.ppsa(), g.ppsa(),
                                                  b.ppsa(), 0, 100, 1.0f)
                       : saMapColor2View(l.ppsa(), s.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa(), 0, 100);
    EXPECT_EQ(st, 0);
    return {r(0, 0), g(0, 0), b(0, 0), v(0, 0)};
}

}  // namespace

TEST(Mapping, GreyValues) {
    struct Row {
        float v, black, white, exponent;
        int expected;
    };
    // The linear case truncates: 50 gives 127.5, which becomes 127. With exponent 0.5: 50 gives
    // sqrt(0.5) x 255 = 180.3, which becomes 180, and 25 gives 0.5 x 255 = 127.5, which becomes
    // 127. With 1 / 1.8: 50 gives 0.5^0.556 x 255 = 173.5, which becomes 173. With exponent 2:
    // 0.001 gives 1e-10 x 255, which becomes 0.
    const Row rows[] = {
        {0, 0, 100, 1, 0},       {100, 0, 100, 1, 255},     {50, 0, 100, 1, 127},  // 127.5 truncated
        {-1, 0, 100, 1, 0},      {1e30f, 0, 100, 1, 255},   {NaN, 0, 100, 1, 0},
        {Inf, 0, 100, 1, 255},   {-Inf, 0, 100, 1, 0},      {99.99f, 0, 100, 1, 254},
        {50, 0, 100, 0.5f, 180}, {25, 0, 100, 0.5f, 127},   {50, 0, 100, 1 / 1.8f, 173},
        {NaN, 0, 100, 0.5f, 0},  {Inf, 0, 100, 0.5f, 255},  {0.001f, 0, 100, 2, 0},
        // Black above white: a hard threshold at black.
        {100, 100, 0, 1, 0},     {100.5f, 100, 0, 1, 255},  {100.5f, 100, 0, 0.5f, 255},
    };
    for (const Row& r : rows)
        EXPECT_EQ(mapOne(r.v, r.black, r.white, r.exponent), r.expected)
            << r.v << " in " << r.black << ".." << r.white << " ^" << r.exponent;
}

TEST(Mapping, NonFinitePlaneMapsWithoutFault) {
    // Linear maps 25 to 63.75, which becomes 63, and gamma 0.5 maps it to 127. NaN and -Inf give 0
    // and Inf gives 255 in both.
    auto img = plane(4, 2, {NaN, Inf, -Inf, 50, 0, 100, NaN, 25});
    auto view = plane<uint8_t>(4, 2);
    EXPECT_EQ(saMapImage2ViewWithGamma(img.ppsa(), view.ppsa(), 0, 100, 0.5f), 0);
    EXPECT_EQ(view.vec(), (std::vector<uint8_t>{0, 255, 0, 180, 0, 255, 0, 127}));
    EXPECT_EQ(saMapImage2View(img.ppsa(), view.ppsa(), 0, 100), 0);
    EXPECT_EQ(view.vec(), (std::vector<uint8_t>{0, 255, 0, 127, 0, 255, 0, 63}));
}

TEST(Mapping, RefusedCalls) {
    auto img = plane(3, 2, {1, 2, 3, 4, 5, 6});
    auto view = plane<uint8_t>(3, 2);
    view.fill(9);
    // Equal black and white give status 7 for both grey variants and for colour.
    EXPECT_EQ(saMapImage2View(img.ppsa(), view.ppsa(), 5, 5), 7);
    EXPECT_EQ(saMapImage2ViewWithGamma(img.ppsa(), view.ppsa(), 5, 5, 0.5f), 7);
    auto narrow = plane<uint8_t>(2, 2);
    EXPECT_EQ(saMapImage2View(img.ppsa(), narrow.ppsa(), 0, 10), 3);
    auto floats = plane(3, 2);
    EXPECT_EQ(saMapImage2View(img.ppsa(), floats.ppsa(), 0, 10), 2);
    // Refused calls write nothing: the view keeps its 9s and the narrow view its zeros.
    EXPECT_EQ(view.vec(), std::vector<uint8_t>(6, 9));
    EXPECT_EQ(narrow.vec(), std::vector<uint8_t>(4, 0));

    auto s = plane(3, 2), h = plane(3, 2), thin = plane(3, 1);
    auto r = plane<uint8_t>(3, 2), g = plane<uint8_t>(3, 2), b = plane<uint8_t>(3, 2);
    EXPECT_EQ(saMapColor2View(img.ppsa(), s.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa(), 1, 1), 7);
    EXPECT_EQ(saMapColor2View(img.ppsa(), thin.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa(), 0, 1), 3);
    EXPECT_EQ(saMapColor2ViewWithGamma(img.ppsa(), s.ppsa(), h.ppsa(), narrow.ppsa(), r.ppsa(), g.ppsa(), b.ppsa(),
                                       0, 1, 1),
              3);
    EXPECT_EQ(r.vec(), std::vector<uint8_t>(6, 0));
}

TEST(Mapping, ColourValues) {
    struct Row {
        float lum, sat, hue;
        RGB expected;
    };
    // Saturation 0 or NaN gives grey lum x 255 / 100, so 40 gives 102. A NaN luminance gives
    // black. Exponent 1 makes the plain and gamma variants agree on r, g and b.
    const Row rows[] = {
        {100, 1, 0, {255, 0, 0, 255}},     {100, 1, 360, {255, 0, 0, 255}},
        {100, 1, 90, {127, 255, 0, 255}},  {100, 0.5f, 240, {127, 127, 255, 255}},
        {100, 0, 123, {255, 255, 255, 255}}, {40, 0, 300, {102, 102, 102, 102}},
        {40, NaN, 300, {102, 102, 102, 102}}, {NaN, 1, 120, {0, 0, 0, 0}},
        {100, 1, 300, {255, 0, 255, 255}},  {100, 1, -30, {255, 129, 0, 255}},  // sector 0, f < 0: t = -127 wraps
        {100, 2, 0, {255, 1, 1, 255}},      // saturation above 1 wraps: -255 keeps its low byte
        {100, 1, 400, {255, 255, 255, 255}}, // no sector: grey
    };
    for (const Row& r : rows) {
        for (bool gamma : {false, true}) {
            RGB c = mapColour(r.lum, r.sat, r.hue, gamma);
            EXPECT_EQ(c.r, r.expected.r) << r.lum << " " << r.sat << " " << r.hue;
            EXPECT_EQ(c.g, r.expected.g) << r.lum << " " << r.sat << " " << r.hue;
            EXPECT_EQ(c.b, r.expected.b) << r.lum << " " << r.sat << " " << r.hue;
            // The plain variant leaves the preset 77 in the view.
            EXPECT_EQ(c.view, gamma ? r.expected.view : 77);
        }
    }
}

// The gamma mapping of large planes goes through a table; it must give the
// power formula's bytes for every value, most of all next to each step.
TEST(Mapping, GammaOfLargePlanesMatchesThePowerFormula) {
    struct Case {
        float black, white, exponent;
    };
    const Case cases[] = {
        {0, 100, 0.5f},       {0, 100, 1 / 1.8f}, {0, 1, 1 / 2.2f},  {-1000, 1e-3f, 0.45f},
        {123.4f, 65535, 2.5f}, {-1, 1, 1 / 64.f},  {0, 1, 64},        {1e-30f, 3e-30f, 0.7f},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        // The range is rounded to float before widening, and the expected bytes below use the same
        // rounded range.
        const double range = double(float(double(c.white) - double(c.black)));
        std::vector<float> values;
        // Value k crosses into byte k where pow(k / 255, 1 / exponent) x range lies above black.
        // The test takes 64 floats upward and 64 downward from each of those points, so any step
        // put one float off shows up.
        for (int k = 1; k < 256; ++k) {
            float at = float(double(c.black) + std::pow(k / 255.0, 1.0 / c.exponent) * range);
            for (int s = 0; s < 64; ++s) {
                values.push_back(at);
                at = std::nextafter(at, Inf);
            }
            at = float(double(c.black) + std::pow(k / 255.0, 1.0 / c.exponent) * range);
            for (int s = 0; s < 64; ++s) values.push_back(at = std::nextafter(at, -Inf));
        }
        std::uniform_real_distribution<double> u(-0.1, 1.1);
        while (values.size() < 100000) values.push_back(float(double(c.black) + u(rng) * range));
        values.insert(values.end(), {c.black, c.white, std::nextafter(c.black, Inf), std::nextafter(c.white, -Inf),
                                     NaN, Inf, -Inf, 0.0f, -0.0f});

        auto img = plane(int(values.size()), 1);
        std::copy(values.begin(), values.end(), img.data());
        auto view = plane<uint8_t>(int(values.size()), 1);
        ASSERT_EQ(saMapImage2ViewWithGamma(img.ppsa(), view.ppsa(), c.black, c.white, c.exponent), 0);
        int mismatches = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const float v = values[i];
            int expected;
            // The test !(v > black) sends NaN and -Inf to 0 as well as values at or below black.
            if (!(v > c.black))
                expected = 0;
            else if (v >= c.white)
                expected = 255;
            else
                expected = uint8_t(int64_t(std::pow((double(v) - c.black) / range, double(c.exponent)) * 255.0));
            // Only the first four mismatches are reported; the count still covers all of them.
            if (view.vec()[i] != expected && ++mismatches < 5)
                ADD_FAILURE() << "v " << v << " in " << c.black << ".." << c.white << " ^" << c.exponent << ": "
                              << int(view.vec()[i]) << " instead of " << expected;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Mapping, LargePlanesOfWholeNumbersMapAsSmallPlanesOfTheSameValues) {
    // A plane of a million values or more that starts with whole numbers is
    // mapped through a table of them; fractions, -0, NaN, infinities and
    // whole numbers outside 16 bits among them must still map as they do on
    // a small plane, linear and bent.
    const int w = 2048, h = 1024;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> whole(-40000, 70000);
    std::vector<float> values(size_t(w) * h);
    for (float& v : values) v = float(whole(rng));
    const float odd[] = {0.5f, -0.0f, NaN, Inf, -Inf, 65535.5f, -32768.5f, 1e9f, -1e9f, 1e-30f, 65535, -32768};
    // Every 97th value is replaced by one of the odd values in turn, so they fall on every row and
    // column band.
    for (size_t i = 0; i < values.size(); i += 97) values[i] = odd[(i / 97) % std::size(odd)];
    auto img = plane(w, h);
    std::copy(values.begin(), values.end(), img.data());
    for (const float exponent : {1.0f, 1 / 1.8f, 2.5f}) {
        SCOPED_TRACE(exponent);
        auto view = plane<uint8_t>(w, h);
        const auto map = [&](auto& in, auto& out) {
            return exponent == 1 ? saMapImage2View(in.ppsa(), out.ppsa(), -40000, 80000)
                                 : saMapImage2ViewWithGamma(in.ppsa(), out.ppsa(), -40000, 80000, exponent);
        };
        ASSERT_EQ(map(img, view), 0);
        // The reference: the same values a quarter of the rows at a time.
        for (int part = 0; part < 4; ++part) {
            // A quarter is 2048 x 256 = 524288 values, below the million, so it is mapped the
            // small-plane way and serves as the reference.
            auto small = plane(w, h / 4);
            auto out = plane<uint8_t>(w, h / 4);
            const size_t first = size_t(part) * w * (h / 4);
            std::copy_n(values.begin() + ptrdiff_t(first), small.size(), small.data());
            ASSERT_EQ(map(small, out), 0);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(int(view.vec()[first + i]), int(out.vec()[i])) << values[first + i];
        }
    }
}
