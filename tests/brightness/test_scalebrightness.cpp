// The brightness transfer kernel: each transfer function on hand-worked
// values, the clipping rules, the parameter written back, and the faults found
// before any pixel changes; the planes every engine refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "filters/constantsigma.h"
#include "document/scalebrightness.h"
#include "document/shapehistogram.h"
#include "error/korerror.h"
#include "planefixture.h"

using Photometry::ScaleBrightness;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Transfer {
    int32_t code;
    float p1;
    bool clip;
    float in;        // pixel, window 0..1 onto output 0..1
    float expected;  // worked out by hand
};

TEST(ScaleBrightness, TransferFunctionsOnHandWorkedValues) {
    const Transfer cases[] = {
        {1, 0, true, 0.25f, 0.25f},
        {2, 2, true, 0.25f, 0.5f},                    // 0.25 ^ (1/2)
        {3, 1, false, 99.0f / 999.0f, 0.6666667f},    // log10(100) / 3
        {3, 1, false, 1, 1},                          // 1.0000001 clipped although Clip is off
        {4, 0, true, 0.5f, 0.25f},
        {5, 0, true, 0.25f, 0.5f},
        {6, 0, true, 0.125f, 0.5f},
        {9, 5, true, 0.5f, 0.5f},                     // 2.5 - 2
        {9, 5, true, 1, 0},                           // the fifth tooth ends at 0
        {12, 0.25f, true, 0.25f, 0.5f},               // half way where the pixel equals P1
        {12, 0.25f, true, 1, 0.8f},                   // 1 / (1 + h)
        {13, 1, true, 1, 0.8813736f},                 // asinh(1)
        {13, 1, false, -1, -0.8813736f},              // below InputMin keeps its sign
        {13, 1, false, 0, 0},
        {7, 3, false, -0.5f, -0.5f},                  // no function: straight line beyond the window
        {1, 0, true, kNaN, 0},                        // clipping turns a NaN into OutputMin
    };
    for (const Transfer& c : cases) {
        VBArray<float> p = row({c.in});
        float p1 = c.p1;
        ScaleBrightness(p, 0, 1, 0, 1, c.code, c.clip, false, p1, 0);
        EXPECT_NEAR(p(0, 0), c.expected, 1e-7) << "code " << c.code << " pixel " << c.in;
    }
}

TEST(ScaleBrightness, QuantizeGivesSixLevels) {
    VBArray<float> p = row({0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1});
    float q = 5;
    ScaleBrightness(p, 0, 1, 0, 1, 10, true, false, q, 0);
    const float levels[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p(x, 0), levels[x]) << x;
}

TEST(ScaleBrightness, WindowsInvertAndExtrapolation) {
    VBArray<float> p = row({10, 20, 15});
    float p1 = 0;
    ScaleBrightness(p, 10, 20, 100, 200, 1, true, true, p1, 0);
    EXPECT_EQ(p(0, 0), 200);
    EXPECT_EQ(p(1, 0), 100);
    EXPECT_EQ(p(2, 0), 150);

    p = row({-5, 15});
    ScaleBrightness(p, 0, 10, 0, 100, 1, false, false, p1, 0);
    EXPECT_EQ(p(0, 0), -50);
    EXPECT_EQ(p(1, 0), 150);
}

TEST(ScaleBrightness, EmptyInputWindowLeavesPixelsUnnormalised) {
    VBArray<float> p = row({0.5f, 2, -1});
    float p1 = 0;
    ScaleBrightness(p, 7, 7, 0, 65535, 1, false, false, p1, 0);
    EXPECT_EQ(p(0, 0), 32767.5f);
    EXPECT_EQ(p(1, 0), 131070);
    EXPECT_EQ(p(2, 0), -65535);

    p = row({0.5f, 2, -1});
    ScaleBrightness(p, 7, 7, 0, 65535, 1, true, false, p1, 0);
    EXPECT_EQ(p(0, 0), 32767.5f);
    EXPECT_EQ(p(1, 0), 65535);
    EXPECT_EQ(p(2, 0), 0);
}

// Gamma, Gammalog and Sigmoid clip whatever the caller passes, and their
// parameters are raised to their minimums and left in the caller's P1.
TEST(ScaleBrightness, ForcedClipAndParameterMinimums) {
    const struct {
        int32_t code;
        float p1;
        uint32_t p1Bits;
    } cases[] = {{2, 0, 0x3A83126F}, {3, -4, 0x3A83126F}, {12, 0, 0x358637BD}, {12, -30, 0x358637BD}};
    for (const auto& c : cases) {
        VBArray<float> p = row({-50, 0, 50, 99, 100, 200, kNaN});
        float p1 = c.p1;
        ScaleBrightness(p, 0, 100, 0, 1000, c.code, false, false, p1, 0);
        EXPECT_EQ(bitsOf(p1), c.p1Bits) << "code " << c.code;
        for (int x = 0; x < 7; ++x) {
            EXPECT_GE(p(x, 0), 0) << "code " << c.code << " x " << x;
            EXPECT_LE(p(x, 0), 1000) << "code " << c.code << " x " << x;
        }
        EXPECT_NEAR(p(4, 0), 1000, 0.002) << "code " << c.code;  // Sigmoid: 1000 / (1 + h)
        EXPECT_EQ(p(1, 0), 0) << "code " << c.code;
        if (c.code == 12)  // h = 1e-6: anything clearly above InputMin goes almost to OutputMax
            EXPECT_NEAR(p(2, 0), 1000, 0.01) << "code " << c.code;
        else  // gamma 0.001: anything clearly below InputMax goes almost to OutputMin
            EXPECT_LT(p(2, 0), 1e-30) << "code " << c.code;
    }
}

TEST(ScaleBrightness, CodesWithoutFunctionEqualLinear) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(-200, 1200);
    VBArray<float> plane(0, 31, 0, 23);
    for (float& v : plane.vec()) v = d(gen);
    VBArray<float> linear = plane;
    float p1 = 3;
    ScaleBrightness(linear, 100, 900, 0, 255, 1, false, true, p1, 0);
    for (int32_t code : {7, 8, 11}) {
        VBArray<float> p = plane;
        ScaleBrightness(p, 100, 900, 0, 255, code, false, true, p1, 0);
        EXPECT_EQ(p.vec(), linear.vec()) << "code " << code;
    }
}

// Faults are found before any pixel changes; the first pixel visited decides
// between 11 (x / 0) and 6 (0 / 0).
TEST(ScaleBrightness, FaultsLeaveThePlaneUnchanged) {
    const struct {
        int32_t code;
        float inMin, inMax, p1;
        bool clip;
        std::initializer_list<float> pixels;
        int number;
    } cases[] = {
        {5, 0, 10, 0, false, {5, -1}, 5},          // square root below InputMin
        {6, 0, 10, 0, false, {5, -1}, 5},          // cube root below InputMin
        {2, 3, 3, 0.3f, false, {1, -1}, 5},        // raw negative value, exponent 3.33
        {3, 3, 3, 0.3f, true, {-0.0005f}, 5},      // log10 of 0.5 is negative
        {12, 3, 3, 5, false, {1}, 11},             // (P1 - InputMin) / 0
        {12, 3, 3, 3, false, {1}, 6},              // 0 / 0
        {13, 0, 10, 0, false, {4, 0}, 11},         // h = 0
        {13, 0, 10, 0, false, {0, 4}, 6},          // h = 0 and the first pixel at InputMin
    };
    for (const auto& c : cases) {
        const VBArray<float> before = row(c.pixels);
        VBArray<float> p = before;
        float p1 = c.p1;
        try {
            Photometry::CheckScaleBrightness(p, c.inMin, c.inMax, c.code, c.clip, p1);
            ADD_FAILURE() << "check of code " << c.code << " passed";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.number) << "check of code " << c.code;
        }
        try {
            ScaleBrightness(p, c.inMin, c.inMax, 0, 100, c.code, c.clip, false, p1, 0);
            ADD_FAILURE() << "code " << c.code << " passed";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.number) << "code " << c.code;
        }
        EXPECT_EQ(p.vec(), before.vec()) << "code " << c.code;
    }
}

TEST(ScaleBrightness, WholeExponentOfNegativeValueIsNoFault) {
    VBArray<float> p = row({-1});
    float p1 = 0.5f;  // exponent 2
    ScaleBrightness(p, 3, 3, 0, 10, 2, false, false, p1, 0);
    EXPECT_EQ(p(0, 0), 10);
}

// An erased plane and one without elements: VB's UBound fails with 9.
TEST(ScaleBrightness, EveryEngineRefusesAPlaneWithoutElements) {
    for (VBArray<float> p : {VBArray<float>(), VBArray<float>(0, -1, 0, 3)}) {
        float p1 = 1, p2 = 1, p3 = 0;
        const std::function<void()> engines[] = {
            [&] { ScaleBrightness(p, 0, 1, 0, 1, 1, false, false, p1, 0); },
            [&] { BrightnessOps::ShapeHistogram(p, 0, 1, 0, 1, 2, false, false, p1, p2, p3); },
            [&] { BrightnessOps::ConstantSigmaTransform(p, 0, 1, 0, 0, 1); },
        };
        for (const auto& run : engines) {
            try {
                run();
                ADD_FAILURE() << "no error";
            } catch (const KorError& e) {
                EXPECT_EQ(e.number(), 9);
            }
        }
    }
}

}  // namespace
