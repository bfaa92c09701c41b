// numpy as the reference for Constant Sigma Scaling: frames of Poisson
// electrons plus Gaussian read noise, drawn with a fixed seed at three signal
// levels, come out of the window's Apply with the chosen sigma at every level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "filterfixture.h"
#include "filters/mdiconstantsigmascaling.h"
#include "oracle.h"

namespace {

constexpr int kFrameW = 200, kFrameH = 150;
// These must stay the same levels, in the same order, as the tuple in the Python script.
constexpr double kLevels[] = {100, 1000, 10000};

class ConstantSigmaOracle : public FilterTest {
protected:
    void TearDown() override {
        mdiConstantSigmaScaling::unload();
        FilterTest::TearDown();
    }
};

TEST_F(ConstantSigmaOracle, OutputSigmaIsTheChosenOneAtEveryLevel) {
    const std::string out = oracle::tempPath("sigma_frames.raw");
    // Each frame is Poisson counts at level L, plus normal noise of sd 10, plus an offset of 100.
    // Frames are written as float32 one after another, so frame k starts at k·W·H floats.
    oracle::runPython(
        "import numpy as np\n"
        "rng = np.random.default_rng(20261213)\n"
        "frames = [rng.poisson(L, (" + std::to_string(kFrameH) + ", " + std::to_string(kFrameW) +
        ")) + rng.normal(0, 10, (" + std::to_string(kFrameH) + ", " + std::to_string(kFrameW) +
        ")) + 100 for L in (100, 1000, 10000)]\n"
        "np.concatenate([f.astype(np.float32).ravel() for f in frames]).tofile('" + out + "')\n");
    // The file is removed once read, so repeated runs do not pick up a stale file.
    const std::vector<float> frames = oracle::readFloats(out, size_t(3) * kFrameW * kFrameH);
    std::remove(out.c_str());

    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(kLevels[level]);
        const float* f = frames.data() + size_t(level) * kFrameW * kFrameH;
        source(planeOf(kFrameW, kFrameH, [&](int x, int y) { return f[y * kFrameW + x]; }));
        mdiConstantSigmaScaling::showForm();
        mdiConstantSigmaScaling* w = mdiConstantSigmaScaling::ifLoaded();
        // Bias 100 and read noise 10 match the script's offset and normal term. Gain 1 treats the
        // counts as electrons, and the requested output sigma is 10.
        w->txtCCDBias->setText("100");
        w->txtCCDGain->setText("1");
        w->txtCCDNoise->setText("10");
        w->txtImageBias->setText("0");
        w->txtImageNoise->setText("10");
        w->txtNumberStacked->setText("1");
        w->cmdScale->click();
        // A successful Scale closes the window, so a null pointer shows the run went through.
        ASSERT_EQ(mdiConstantSigmaScaling::ifLoaded(), nullptr);
        const VBArray<float> scaled = planeOfDoc(DocManagement::CurrentDoc);
        double sum = 0, sum2 = 0;
        for (float v : scaled.vec()) sum += v;
        const double mean = sum / scaled.size();
        for (float v : scaled.vec()) sum2 += (v - mean) * (v - mean);
        // This is the sample deviation with n − 1. With 30000 pixels its scatter is about 10 /
        // sqrt(60000) ≈ 0.04, so 0.3 allows for about seven such units.
        const double sigma = std::sqrt(sum2 / (scaled.size() - 1));
        EXPECT_NEAR(sigma, 10, 0.3);
    }
}

}  // namespace
