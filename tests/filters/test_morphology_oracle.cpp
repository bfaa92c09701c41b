// scipy.ndimage as the reference for the morphology rules on random
// non-negative planes with patches of zeros: the exact-zero erosion is the
// plane masked by binary_erosion of its non-zero pixels (3 x 3), and the
// dilation is the sum of the eight neighbours over the count of positive
// ones (correlate with a ring), 0 where that sum is not positive.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "filterfixture.h"
#include "filters/edge.h"
#include "oracle.h"

namespace {

constexpr int kMorphologyW = 53, kMorphologyH = 41;

const char* kMorphologyScript = R"(
import numpy as np, scipy.ndimage as nd
p = np.fromfile(PLANE, dtype=np.float32).reshape(HEIGHT, WIDTH).astype(np.float64)
ring = np.ones((3, 3)); ring[1, 1] = 0
eroded = p * nd.binary_erosion(p != 0, structure=np.ones((3, 3), dtype=bool))
s = nd.correlate(p, ring, mode='constant')
k = nd.correlate((p > 0).astype(np.float64), ring, mode='constant')
dilated = np.where(s > 0, s / np.maximum(k, 1), 0)
np.concatenate([eroded.ravel(), dilated.ravel()]).astype(np.float32).tofile(OUT)
)";

void fillMorphologyScript(std::string& s, const std::string& from, const std::string& to) {
    for (size_t i; (i = s.find(from)) != std::string::npos;) s.replace(i, from.size(), to);
}

class MorphologyOracle : public FilterTest {};

TEST_F(MorphologyOracle, ErosionAndDilationMatchScipy) {
    for (unsigned seed : {3u, 29u, 101u}) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> value(0.001f, 5000);
        std::uniform_int_distribution<int> coin(0, 9);
        // Zeros alone and in small patches, so that both rules meet them.
        const VBArray<float> plane = planeOf(kMorphologyW, kMorphologyH, [&](int x, int y) {
            const bool patch = ((x / 5) * 7 + (y / 4) * 3) % 11 == 0;
            return patch || coin(gen) == 0 ? 0.0f : value(gen);
        });
        const std::string planePath = oracle::tempPath("morph_plane.raw"), outPath = oracle::tempPath("morph_out.raw");
        oracle::writeFloats(planePath, plane.vec());
        std::string script = kMorphologyScript;
        fillMorphologyScript(script, "PLANE", "'" + planePath + "'");
        fillMorphologyScript(script, "OUT", "'" + outPath + "'");
        fillMorphologyScript(script, "WIDTH", std::to_string(kMorphologyW));
        fillMorphologyScript(script, "HEIGHT", std::to_string(kMorphologyH));
        oracle::runPython(script);
        const std::vector<float> ref = oracle::readFloats(outPath, size_t(2 * kMorphologyW * kMorphologyH));
        std::remove(planePath.c_str());
        std::remove(outPath.c_str());

        VBArray<float> eroded = plane;
        Edge::ErodeArray(eroded);
        const VBArray<float> dilated = Edge::Dilated(plane);
        int positive = 0;
        for (int y = 1; y < kMorphologyH - 1; ++y)
            for (int x = 1; x < kMorphologyW - 1; ++x) {
                ASSERT_EQ(eroded(x, y), ref[size_t(y * kMorphologyW + x)]) << x << "," << y;
                const float e = ref[size_t(kMorphologyW * kMorphologyH + y * kMorphologyW + x)];
                ASSERT_NEAR(dilated(x, y), e, 1e-6 * std::fabs(e)) << x << "," << y;
                positive += dilated(x, y) > 0;
            }
        EXPECT_GT(positive, (kMorphologyW - 2) * (kMorphologyH - 2) / 2);
    }
}

}  // namespace
