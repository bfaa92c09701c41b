// scipy as the reference for the kernel convolution: inside the frame (every
// tap on 1..W-2 x 1..H-2) the result is scipy.ndimage.correlate divided by the
// kernel sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "document/convolutions.h"
#include "oracle.h"

namespace {

// The image and kernel are written as raw float32, Python computes the reference in float64, and
// the result is read back as float32.
TEST(ConvolveWithKernalOracle, InteriorIsNormalisedCorrelation) {
    struct Case {
        int w, h, kw, kh;
    };
    const Case cases[] = {{30, 20, 3, 3}, {25, 31, 5, 3}, {17, 14, 7, 5}};
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> value(10, 500), weight(0.1f, 2);
    for (const Case& c : cases) {
        // x runs fastest in vec(), matching numpy's reshape to (h, w) and the ref index y·w + x.
        VBArray<float> img(0, c.w - 1, 0, c.h - 1), k(0, c.kw - 1, 0, c.kh - 1);
        for (float& v : img.vec()) v = value(rng);
        for (float& v : k.vec()) v = weight(rng);
        const std::string ip = oracle::tempPath("ck_img.raw"), kp = oracle::tempPath("ck_k.raw"),
                          op = oracle::tempPath("ck_out.raw");
        oracle::writeFloats(ip, img.vec());
        oracle::writeFloats(kp, k.vec());
        oracle::runPython("import numpy as np\nfrom scipy import ndimage\n"
                          "a = np.fromfile('" + ip + "', dtype=np.float32).reshape(" + std::to_string(c.h) + ", " +
                          std::to_string(c.w) + ").astype(np.float64)\n"
                          "k = np.fromfile('" + kp + "', dtype=np.float32).reshape(" + std::to_string(c.kh) + ", " +
                          std::to_string(c.kw) + ").astype(np.float64)\n"
                          "(ndimage.correlate(a, k, mode='constant') / k.sum()).astype(np.float32).tofile('" + op +
                          "')\n");
        const std::vector<float> ref = oracle::readFloats(op, img.size());
        // The temporary files are removed before any assertion, so a failing case leaves none
        // behind.
        for (const std::string& p : {ip, kp, op}) std::remove(p.c_str());

        ASSERT_TRUE(Convolutions::ConvolveWithKernal(img, k));
        // cx and cy are the kernel's half sizes. The loop bounds keep every tap of the window on
        // 1..W-2 x 1..H-2, the region the comparison covers.
        const int cx = (c.kw - 1) / 2, cy = (c.kh - 1) / 2;
        for (int y = 1 + cy; y <= c.h - 2 - cy; ++y)
            for (int x = 1 + cx; x <= c.w - 2 - cx; ++x) {
                const float r = ref[size_t(y) * c.w + x];
                // A relative tolerance of 1e-5 absorbs the float32 arithmetic against the float64
                // reference.
                ASSERT_NEAR(img(x, y), r, 1e-5 * std::abs(r)) << c.kw << "x" << c.kh << " at " << x << "," << y;
            }
    }
}

}  // namespace
