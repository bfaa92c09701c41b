/*
 * Tests the unsharp-mask code in UMask at two levels: the one-dimensional profiles from
 * BuildProfile (weights, sum and half-width by type, radius, aspect and plane size) and the
 * whole-plane ApplyUnsharpMask built on them. The plane tests pin down that a constant plane stays
 * constant, that contrast 0 gives the blur, 1 gives the input and 2 gives twice the input minus
 * the blur, and that edge pixels divide by the weights actually applied. They also cover the
 * threshold rule and the fault numbers raised before any pixel changes. The fixture starts the
 * document application with no active tool and a scripted UI, and the last test checks the status
 * caption chosen for each tool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "error/korerror.h"
#include "errorof.h"
#include "filters/umask.h"
#include "../document/windowfixture.h"
#include "settings/toolregistry.h"
#include "ui/scriptedui.h"

namespace {

class UMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        documentApp();
        // Each test starts with no active tool, so the caption and filter calls do not depend on
        // an earlier test.
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    }
    ScriptedUi ui;
};

// A plane with some structure: a ramp and a bright spot.
VBArray<float> sample(int w, int h) {
    // A ramp of 10x + 3y plus 500 at (4,3), so the blur has both a smooth region and a sharp spot
    // to act on.
    return planeOf(w, h, [](int x, int y) { return float(10 * x + 3 * y + (x == 4 && y == 3 ? 500 : 0)); });
}

TEST_F(UMaskTest, BoxcarKernelHasItsStretchedEnds) {
    struct Case {
        float r;
        std::vector<float> weights;
        float sum;
    };
    // A boxcar of radius r has 2r + 1 weights, with 1 inside and a stretched weight at each end.
    // The sum is the inner count plus both ends: 7 + 2 x 1.23 = 9.46 and 5 + 2 x 0.82 = 6.64.
    // Radius 0.2 gives one weight of 1.282.
    const Case cases[] = {
        {3, {1.23f, 1, 1, 1, 1, 1, 1, 1, 1.23f}, 9.46f},
        {2, {0.82f, 1, 1, 1, 1, 1, 0.82f}, 6.64f},
        {0.2f, {1.282f}, 1.282f},
    };
    for (const Case& c : cases) {
        const UMask::Profile p = UMask::BuildProfile(UMask::umBoxcar, c.r, 1, 1000);
        ASSERT_EQ(p.Weights.size(), c.weights.size()) << c.r;
        for (size_t i = 0; i < c.weights.size(); ++i) EXPECT_NEAR(p.Weights[i], c.weights[i], 1e-5) << c.r;
        EXPECT_NEAR(p.Sum, c.sum, 1e-4) << c.r;
    }
}

TEST_F(UMaskTest, ProfileHalfWidths) {
    struct Case {
        int32_t type;
        float r, aspect;
        int32_t half;
    };
    // Half-widths: Gaussian radius 2 gives 8, or 15 at aspect 2, radius 1 gives 4, 0.2 gives 1 and
    // 32 gives 119. Parabolic radius 2 gives 5, and 0.2 gives 0, a single weight.
    const Case cases[] = {
        {UMask::umGaussian, 2, 1, 8},   {UMask::umGaussian, 2, 2, 15}, {UMask::umGaussian, 0.2f, 1, 1},
        {UMask::umGaussian, 1, 1, 4},   {UMask::umGaussian, 32, 1, 119}, {UMask::umParabolic, 2, 1, 5},
        {UMask::umParabolic, 0.2f, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UMask::BuildProfile(c.type, c.r, c.aspect, 1000).HalfWidth, c.half) << c.type << " " << c.r;
    // Parabolic end weights may be negative and are kept.
    const UMask::Profile p = UMask::BuildProfile(UMask::umParabolic, 0.3f, 1, 1000);
    ASSERT_EQ(p.Weights.size(), 3u);
    // The end weight at radius 0.3 is 1 - 1/0.72^2, about -0.929.
    EXPECT_NEAR(p.Weights[0], 1 - 1 / (0.72 * 0.72), 1e-5);
    // A huge radius stops at the plane's longer side.
    EXPECT_EQ(UMask::BuildProfile(UMask::umGaussian, 1e30f, 1, 7).HalfWidth, 7);
    // The last argument, 7 here, caps the half-width for both Gaussian and cosine profiles.
    EXPECT_EQ(UMask::BuildProfile(UMask::umCosine, 1e30f, 1, 7).HalfWidth, 7);
}

TEST_F(UMaskTest, ConstantPlaneStaysConstantForEveryProfile) {
    // All six types and all three contrasts keep a plane of 7s at 7 within 7e-5, edges included.
    for (int32_t type = 1; type <= 6; ++type) {
        for (float contrast : {0.0f, 1.0f, 2.5f}) {
            VBArray<float> p = planeOf(5, 4, [](int, int) { return 7.0f; });
            UMask::ApplyUnsharpMask(p, 1.5f, type, 32, contrast, -1);
            for (float v : p.vec()) ASSERT_NEAR(v, 7.0f, 7e-5) << type << " " << contrast;
        }
    }
}

TEST_F(UMaskTest, ContrastMixesBlurAndInput) {
    const VBArray<float> input = sample(12, 9);
    VBArray<float> blur = input;
    // Contrast 0 returns the blurred plane itself, which is used below as the reference blur.
    UMask::ApplyUnsharpMask(blur, 1, UMask::umGaussian, 1.5f, 0, -1);
    // The blur spreads the spot and keeps a linear ramp inside.
    EXPECT_LT(blur(4, 3), 200.0f);
    EXPECT_GT(blur(5, 3), input(5, 3));

    VBArray<float> same = input;
    UMask::ApplyUnsharpMask(same, 1, UMask::umGaussian, 1.5f, 1, -1);
    VBArray<float> sharp = input;
    UMask::ApplyUnsharpMask(sharp, 1, UMask::umGaussian, 1.5f, 2, -1);
    // Contrast 1 gives back the input and contrast 2 gives 2 x input - blur, both within 1e-3.
    for (size_t i = 0; i < input.size(); ++i) {
        EXPECT_NEAR(same.vec()[i], input.vec()[i], 1e-3) << i;
        EXPECT_NEAR(sharp.vec()[i], 2 * input.vec()[i] - blur.vec()[i], 1e-3) << i;
    }
}

TEST_F(UMaskTest, EdgesDivideByTheWeightsApplied) {
    // One row, boxcar radius 1 (b 1.41, h 1, end weight 1.41): x = 0 sees
    // weights 1 and 1.41 over values 0 and 10, x = 1 the whole kernel.
    VBArray<float> p = planeOf(4, 1, [](int x, int) { return float(10 * x); });
    // At x = 0 the result is 14.1 / 2.41, about 5.85. At x = 1 it is (1.41 x 0 + 10 + 1.41 x 20) /
    // 3.82 = 10, so the ramp is kept away from the edge.
    UMask::ApplyUnsharpMask(p, 1, UMask::umBoxcar, 1, 0, -1);
    EXPECT_NEAR(p(0, 0), 1.41 * 10 / 2.41, 1e-5);
    EXPECT_NEAR(p(1, 0), (10 + 1.41 * 20) / 3.82, 1e-4);
}

TEST_F(UMaskTest, ThresholdOfMinusOneOnlyIsPlain) {
    const VBArray<float> input = sample(12, 9);
    VBArray<float> plain = input, hair = input;
    UMask::ApplyUnsharpMask(plain, 1, UMask::umGaussian, 1.5f, 2, -1.0f);
    UMask::ApplyUnsharpMask(hair, 1, UMask::umGaussian, 1.5f, 2, std::nextafter(-1.0f, 0.0f));
    // Every plain pixel changes somewhere; with the threshold near -1 no pixel
    // (all are above it) changes.
    EXPECT_NE(plain.vec(), input.vec());
    EXPECT_EQ(hair.vec(), input.vec());

    // Threshold 100: pixels below it whose sharpened value exceeds 1.2 times
    // theirs take it; the others keep theirs.
    VBArray<float> thr = input;
    UMask::ApplyUnsharpMask(thr, 1, UMask::umGaussian, 1.5f, 2, 100);
    for (size_t i = 0; i < input.size(); ++i) {
        const float v = input.vec()[i], k = plain.vec()[i];
        // A pixel takes the plain sharpened value only when it lies below the threshold and 1.2
        // times its value, computed in float, is below that sharpened value.
        const float expected = (v < 100 && float(v * 1.2) < k) ? k : v;
        EXPECT_FLOAT_EQ(thr.vec()[i], expected) << i;
    }
}

TEST_F(UMaskTest, FaultsBeforeAnyPixelChanges) {
    const VBArray<float> input = sample(6, 5);
    VBArray<float> p = input;
    // Fault numbers: type 7 or 0 gives 9, and a fourth argument of 0 or NaN gives 5.
    EXPECT_EQ(errorOf([&] { UMask::ApplyUnsharpMask(p, 1, 7, 2, 0, -1); }), 9);
    EXPECT_EQ(errorOf([&] { UMask::ApplyUnsharpMask(p, 1, 0, 2, 0, -1); }), 9);
    EXPECT_EQ(errorOf([&] { UMask::ApplyUnsharpMask(p, 1, 3, 0, 0, -1); }), 5);
    EXPECT_EQ(errorOf([&] { UMask::ApplyUnsharpMask(p, 1, 3, NAN, 0, -1); }), 5);
    // The kernel 1, -1, 1 applies 1 + -1 = 0 at x = 0.
    UMask::Profile bad;
    bad.Weights = {1, -1, 1};
    bad.HalfWidth = 1;
    bad.Sum = 1;
    // A single weight of 1 with half-width 0, so the second direction leaves values unchanged.
    const UMask::Profile one{{1}, 0, 1};
    EXPECT_EQ(errorOf([&] { UMask::ConvolveProfiles(p, bad, one, 0, 1, -1); }), 11);
    // After all five faults, p still equals the input.
    EXPECT_EQ(p.vec(), input.vec());
}

TEST_F(UMaskTest, StatusCaptionFollowsTheActiveTool) {
    // BlurUMType appears only in the Blur caption. DDP and no tool each have a fixed caption.
    UMask::BlurUMType = QStringLiteral("Power Law");
    EXPECT_EQ(UMask::StatusCaption(ToolManagement::ttDDP), QStringLiteral("Performing DDP"));
    EXPECT_EQ(UMask::StatusCaption(ToolManagement::ttBlur), QStringLiteral("Applying Power Law Blur"));
    EXPECT_EQ(UMask::StatusCaption(ToolManagement::ttNone), QStringLiteral("Performing Unsharp Mask"));
}

}  // namespace
