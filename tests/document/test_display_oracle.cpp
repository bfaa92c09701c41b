// The 8-bit view of a random plane against numpy's evaluation of the mapping:
// 0 at or below Black, 255 at or above White, between them
// floor(((v - Black) / (White - Black)) ^ e x 255) with e = 1 / (1.8 x 1).
#include <random>
#include <sstream>

#include "docfixture.h"
#include "oracle.h"

TEST_F(DocTest, ViewAtMonitorGammaMatchesNumpy) {
    constexpr int N = 64;
    std::mt19937 rng(20240613);
    std::uniform_real_distribution<float> pick(0.0f, 65535.0f);
    VBArray<float> plane(0, N - 1, 0, N - 1);
    for (float& v : plane.vec()) v = pick(rng);

    KOR::MonitorGamma = 1.8f;
    panel.DefaultDisplayMode = dmAutoScale;  // levels inside the range: both clamps are met
    DocManagement::CreateNewDocument(N, N, 0, itImageFrame);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.CopyToFPDImage(plane);
    d.DisplayImage(true, false, false, 0, 0);
    VBArray<uint8_t> view;
    d.CopyFromViewArray(view);

    std::ostringstream script;
    script.precision(9);
    script << "import numpy as np\n"
           << "v = np.array([";
    for (float v : plane.vec()) script << v << ",";
    script << "], dtype=np.float32)\n"
           << "black = np.float32(" << d.Black << ")\n"
           << "white = np.float32(" << d.White << ")\n"
           << "e = float(np.float32(1.0 / (1.8 * 1.0)))\n"
           << "r = float(white - black)\n"
           << "t = (v.astype(np.float64) - float(black)) / r\n"
           << "mid = np.floor(np.power(np.clip(t, 0, 1), e) * 255.0)\n"
           << "out = np.where(v <= black, 0, np.where(v >= white, 255, mid)).astype(np.uint8)\n"
           << "print(' '.join(str(int(b)) for b in out))\n";
    std::istringstream expected(oracle::runPython(script.str()));
    ASSERT_GT(d.White, d.Black);
    int zeros = 0, full = 0;
    for (size_t i = 0; i < view.size(); ++i) {
        int want = -1;
        expected >> want;
        ASSERT_EQ(int(view.vec()[i]), want) << "pixel " << i << " value " << plane.vec()[i];
        zeros += want == 0;
        full += want == 255;
    }
    EXPECT_GT(zeros, 0);
    EXPECT_GT(full, 0);
}
