// The fixed kernel filters through the menu command: values on flat planes,
// borders, tiny planes, an impulse, the new document's caption and history,
// colour planes, and the errors that end the command before any document.
#include <cmath>
#include <functional>

#include "error/korerror.h"
#include "filterfixture.h"
#include "filters/kernelfilters.h"

using namespace Filters;

namespace {

// These four filters leave the frame and too-small planes equal to the source, per the tests
// below.
constexpr KernelFilter kLibrary[] = {kfCrispen, kfSharpen, kfSmooth, kfBlur};
// These 3 × 3 filters write zeros where the whole neighbourhood is not available.
constexpr KernelFilter kOwn3x3[] = {kfBasRelief, kfFreiChenEdge, kfFreiChenLine, kfFreiChenPoint, kfFreiChenRipple,
                                    kfEmboss3x3,  kfGradient,     kfLaplacian,   kfPrewitt,       kfSobel};

class KernelFilterTest : public FilterTest {
protected:
    // Runs the command on a new document of plane; the result's plane.
    VBArray<float> run(KernelFilter f, const VBArray<float>& plane) {
        source(plane);
        ApplyKernelFilter(f);
        return planeOfDoc(DocManagement::CurrentDoc);
    }
};

// On a flat plane of 100, the edge detectors give 0 and the Laplacian gives only its 32767 offset.
// The gradient's largest difference is the diagonal |v - 1.414·v| = 41.4, and bas relief gives (0
// + 0 + max)/2 = 50.
TEST_F(KernelFilterTest, FlatPlaneInteriorAndBorder) {
    const float v = 100;
    struct Case {
        KernelFilter filter;
        float inside;
        int border;  // 0: the border equals the source; else its width of zeros
    };
    const Case cases[] = {
        {kfCrispen, v, 0},          {kfSharpen, v, 0},          {kfSmooth, v, 0},
        {kfBlur, v, 0},             {kfEmboss3x3, v, 1},        {kfEmboss5x5, v, 2},
        {kfFreiChenEdge, 0, 1},     {kfFreiChenLine, 0, 1},     {kfFreiChenPoint, 0, 1},
        {kfFreiChenRipple, 0, 1},   {kfPrewitt, 0, 1},          {kfSobel, 0, 1},
        {kfLaplacian, 32767, 1},    {kfGradient, 0.414f * v, 1}, {kfBasRelief, v / 2, 1},
    };
    const int w = 7, h = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(KernelHistoryText(c.filter).toStdString());
        const VBArray<float> r = run(c.filter, planeOf(w, h, [&](int, int) { return v; }));
        // The frame is at least one pixel wide, so filters with border 0 are checked there against
        // the source value.
        const int b = std::max(c.border, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= b && y >= b && x < w - b && y < h - b;
                if (inside)
                    EXPECT_NEAR(r(x, y), c.inside, 1e-4) << x << "," << y;
                else
                    EXPECT_EQ(r(x, y), c.border ? 0.0f : v) << x << "," << y;
            }
    }
}

// A 2 × 5 plane is narrower than 3 × 3: the own filters give all zeros and the library filters
// return the source. A 4 × 8 plane is narrower than 5, so Emboss5x5 gives zeros.
TEST_F(KernelFilterTest, PlanesSmallerThanTheNeighbourhood) {
    auto ramp = [](int x, int y) { return 10 + x + 7 * y; };
    for (KernelFilter f : kOwn3x3) {
        const VBArray<float> r = run(f, planeOf(2, 5, ramp));
        for (float p : r.vec()) EXPECT_EQ(p, 0.0f) << KernelHistoryText(f).toStdString();
    }
    for (KernelFilter f : kLibrary) {
        const VBArray<float> src = planeOf(2, 5, ramp);
        EXPECT_EQ(run(f, src).vec(), src.vec()) << KernelHistoryText(f).toStdString();
    }
    const VBArray<float> r = run(kfEmboss5x5, planeOf(4, 8, ramp));
    for (float p : r.vec()) EXPECT_EQ(p, 0.0f);
}

// The centre is 8·50000 + 32767 = 432767, above 32767, and each neighbour is 32767 - 50000 =
// -17233, below 0. Both are kept as computed.
TEST_F(KernelFilterTest, LaplacianOfAnImpulseIsNotClipped) {
    const float p = 50000;
    const VBArray<float> r = run(kfLaplacian, planeOf(5, 5, [&](int x, int y) { return x == 2 && y == 2 ? p : 0.0f; }));
    EXPECT_EQ(r(2, 2), 8 * p + 32767);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            if (x != 2 || y != 2) { EXPECT_EQ(r(x, y), 32767 - p) << x << "," << y; }
}

// There are three sources and the counter is set to 6, so the new document is numbered 7 and names
// source 3. The slot caption must match the window caption, and the source plane must stay
// unchanged.
TEST_F(KernelFilterTest, NewDocumentCaptionHistoryAndUntouchedSource) {
    const VBArray<float> plane = planeOf(5, 4, [](int x, int y) { return 3 * x + 11 * y * y; });
    source(plane);
    source(plane);
    const int16_t third = source(plane);
    ASSERT_EQ(DocManagement::Docs(third).Number, 3);
    DocManagement::DocCounter = 6;

    ApplyKernelFilter(kfSharpen);
    const mdiDoc& made = current();
    EXPECT_NE(DocManagement::CurrentDoc, third);
    EXPECT_EQ(made.Caption(), "[7] Sharpening filter applied: [3]");
    EXPECT_EQ(DocManagement::DocSlots[DocManagement::CurrentDoc].Caption, "[7] Sharpening filter applied: [3]");
    EXPECT_EQ(lastHistory(made), "Sharpening filter applied");
    EXPECT_EQ(planeOfDoc(third).vec(), plane.vec());
    // 9·S minus the eight neighbours at (2, 1).
    const float expect = 9 * plane(2, 1) - (plane(1, 0) + plane(2, 0) + plane(3, 0) + plane(1, 1) + plane(3, 1) +
                                            plane(1, 2) + plane(2, 2) + plane(3, 2));
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc)(2, 1), expect);
}

// Hue and saturation are copied unchanged into the new document, and the result stays a colour
// image.
TEST_F(KernelFilterTest, ColourDocumentKeepsHueAndSaturation) {
    const int16_t slot = source(planeOf(5, 5, [](int x, int y) { return x * y; }), itColor);
    mdiDoc& src = DocManagement::Docs(slot);
    src.CopyToHueImage(planeOf(5, 5, [](int x, int y) { return 100 + x + 10 * y; }));
    src.CopyToSatImage(planeOf(5, 5, [](int x, int y) { return 0.01 * (x + y); }));

    ApplyKernelFilter(kfSobel);
    mdiDoc& made = current();
    VBArray<float> a, b;
    src.CopyFromHueImage(a);
    made.CopyFromHueImage(b);
    EXPECT_EQ(a.vec(), b.vec());
    src.CopyFromSatImage(a);
    made.CopyFromSatImage(b);
    EXPECT_EQ(a.vec(), b.vec());
    EXPECT_EQ(made.ImageType, itColor);
}

// Each case must throw its error number while leaving the counter and the current document as they
// were, so no document is made. The mean of the 3 × 3 plane is -3/9, so 3·mean + 1 = 0. For Sobel,
// ±3e38 times weights summing to 4 exceeds the float range, as does 8·1e38 for the Laplacian.
TEST_F(KernelFilterTest, UnsoundResultsRaiseBeforeAnyDocument) {
    struct Case {
        KernelFilter filter;
        VBArray<float> plane;
        int error;
    };
    // Row means -0.5, -0.5 and 0 make the Frei & Chen divisor exactly 0.
    const Case cases[] = {
        {kfFreiChenEdge, planeOf(3, 3, [](int, int y) { return y < 2 ? -0.5 : 0.0; }), 11},
        {kfFreiChenPoint, planeOf(3, 3, [](int, int y) { return y < 2 ? -0.5 : 0.0; }), 11},
        {kfSobel, planeOf(3, 3, [](int x, int) { return x == 0 ? -3e38 : 3e38; }), 6},
        {kfLaplacian, planeOf(3, 3, [](int x, int y) { return x == 1 && y == 1 ? 1e38 : 0.0; }), 6},
    };
    for (const Case& c : cases) {
        const int16_t slot = source(c.plane);
        const int32_t counter = DocManagement::DocCounter;
        try {
            ApplyKernelFilter(c.filter);
            ADD_FAILURE() << "no error from " << KernelHistoryText(c.filter).toStdString();
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(DocManagement::DocCounter, counter);
        EXPECT_EQ(DocManagement::CurrentDoc, slot);
    }
}

}  // namespace
