// The constant-sigma transform on hand-worked values and its faults.
#include <gtest/gtest.h>

#include "filters/constantsigma.h"
#include "error/korerror.h"
#include "planefixture.h"

using BrightnessOps::ConstantSigmaTransform;

namespace {

TEST(ConstantSigmaTransform, HandWorkedValues) {
    // Gain 1, noise 0, bias 100: at or below the bias sqrt(1.5), 100 above it 2 sqrt(100.375).
    VBArray<float> p = row({50, 100, 200});
    ConstantSigmaTransform(p, 100, 1, 0, 0, 1);
    EXPECT_FLOAT_EQ(p(0, 0), 1.2247449f);
    EXPECT_FLOAT_EQ(p(1, 0), 1.2247449f);
    EXPECT_FLOAT_EQ(p(2, 0), 20.037465f);

    // Gain 2, noise 3: (2/2) sqrt(9 + 1.5 + 50 * 2) = sqrt(110.5); doubling Scale
    // doubles the distance from Shift.
    p = row({150, 150});
    ConstantSigmaTransform(p, 100, 2, 3, 1000, 1);
    EXPECT_FLOAT_EQ(p(0, 0), 1000 + 10.511898f);
    p = row({150});
    ConstantSigmaTransform(p, 100, 2, 3, 1000, 2);
    EXPECT_FLOAT_EQ(p(0, 0), 1000 + 2 * 10.511898f);
}

TEST(ConstantSigmaTransform, FaultsLeaveThePlaneUnchanged) {
    const struct {
        float gain;
        int number;
    } cases[] = {{0, 11}, {-1, 5}};
    for (const auto& c : cases) {
        const VBArray<float> before = row({100, 300});
        VBArray<float> p = before;
        try {
            ConstantSigmaTransform(p, 100, c.gain, 0, 0, 1);
            ADD_FAILURE() << "gain " << c.gain;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.number) << "gain " << c.gain;
        }
        EXPECT_EQ(p.vec(), before.vec());
    }
    // A negative gain that keeps every radicand positive is no fault: -(2) sqrt(0.375 + 4).
    VBArray<float> p = row({100});
    ConstantSigmaTransform(p, 100, -1, 2, 0, 1);
    EXPECT_FLOAT_EQ(p(0, 0), -2 * 2.0916500f);
}

}  // namespace
