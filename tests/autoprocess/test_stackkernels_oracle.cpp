// The median kernel over random frames with random factors beside numpy:
// element (n - 1) // 2 of the factored values sorted along the frame axis.
#include <cstdio>
#include <random>
#include <string>

#include "../document/windowfixture.h"
#include "autoprocess/stackkernels.h"
#include "oracle.h"

namespace {

using namespace MultiProc;

class StackKernelsOracle : public WindowTest {};

TEST_F(StackKernelsOracle, MediansMatchNumpy) {
    constexpr int W = 37, H = 11;
    std::mt19937 gen(51);
    std::uniform_real_distribution<float> value(-200.0f, 60000.0f), factor(0.5f, 2.0f);
    for (int n : {1, 2, 6, 7}) {
        SCOPED_TRACE(n);
        VBArray<float> f(1, n);
        std::string script = "import numpy as np\nW, H = " + std::to_string(W) + ", " + std::to_string(H) + "\nfiles = [";
        for (int j = 1; j <= n; ++j) {
            std::vector<float> frame(size_t(W * H));
            for (float& v : frame) v = value(gen);
            f(j) = factor(gen);
            const std::string path = TempFiles.Add().path().toStdString();
            oracle::writeFloats(path, frame);
            script += "'" + path + "',";
        }
        // The factors as the kernel holds them: the same float32 numbers.
        script += "]\nf = np.zeros(" + std::to_string(n) + ", dtype=np.float32)\n";
        for (int j = 1; j <= n; ++j) {
            char exact[64];
            std::snprintf(exact, sizeof exact, "f[%d] = np.float32(%.9g)\n", j - 1, double(f(j)));
            script += exact;
        }
        const std::string out = oracle::tempPath("median.raw");
        script += "cube = np.array([np.fromfile(p, dtype=np.float32) for p in files]) * f[:, None]\n";
        script += "m = np.sort(cube, axis=0)[(len(files) - 1) // 2].astype(np.float32)\n";
        script += "m.tofile('" + out + "')\n";
        oracle::runPython(script);
        const std::vector<float> ref = oracle::readFloats(out, size_t(W * H));
        std::remove(out.c_str());

        CCDImageRecord r;
        r.ImageWidth = W, r.ImageHeight = H;
        ASSERT_TRUE(TempFileMedian(r, f));
        for (int i = 0; i < W * H; ++i) ASSERT_EQ(r.FPDImage(i % W, i / W), ref[size_t(i)]) << i;
    }
}

}  // namespace
