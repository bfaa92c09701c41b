// "No Alignment" colour FITS series against numpy, plane by plane: the average
// within float rounding, the median np.sort(axis=0)[(N-1)//2]; the master
// window's planes are read back through its colour model.
#include <random>

#include "colourfixture.h"
#include "oracle.h"

namespace {

// Fixture that writes seeded random three-plane float frames and has numpy compute the reference
// average and median over the same values.
class ColourStackOracle : public ColourStackTest {
protected:
    static constexpr int W = 23, H = 17;
    // N random three-plane frames; their values in file order (frame, plane, row, column).
    std::vector<float> frames(int n, QStringList& names) {
        // The seed depends on n, so the 5-frame and 4-frame series differ, and each rerun writes
        // the same values.
        std::mt19937 rng(uint32_t(4321 + n));
        std::uniform_real_distribution<float> pick(1.0f, 30000.0f);
        std::vector<float> all;
        for (int k = 0; k < n; ++k) {
            // Each frame holds 3 × 23 × 17 = 1173 values, plane after plane, in the order they are
            // written to the file.
            std::vector<float> v(size_t(3 * W * H));
            for (float& x : v) x = pick(rng);
            names << QStringLiteral("c%1.fts").arg(k);
            writeFloatFits(names.back(), W, H, v);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }
    static void reference(const std::vector<float>& all, int n, std::vector<float>& mean, std::vector<float>& median) {
        const std::string in = oracle::tempPath("colour_in"), m = oracle::tempPath("colour_mean"),
                          d = oracle::tempPath("colour_median");
        oracle::writeFloats(in, all);
        // reshape(n, -1) makes each row one frame, so axis=0 runs across frames at each value. The
        // mean is summed in float64 and cast back to float32. The median row is index (n-1)//2: 2
        // for n = 5, the true middle, and 1 for n = 4, the lower of the two middle values.
        oracle::runPython("import numpy as np\n"
                          "a = np.fromfile('" + in + "', dtype=np.float32).reshape(" + std::to_string(n) + ", -1)\n"
                          "a.mean(axis=0, dtype=np.float64).astype(np.float32).tofile('" + m + "')\n"
                          "np.sort(a, axis=0)[(" + std::to_string(n) + " - 1) // 2].tofile('" + d + "')\n");
        mean = oracle::readFloats(m, size_t(3 * W * H));
        median = oracle::readFloats(d, size_t(3 * W * H));
    }
};

TEST_F(ColourStackOracle, AverageAndMedianPerPlaneAgreeWithNumpy) {
    // An odd and an even count, so the median's lower-middle choice is checked as well as the true
    // middle.
    for (int n : {5, 4}) {
        SCOPED_TRACE(n);
        QStringList names;
        const std::vector<float> all = frames(n, names);
        std::vector<float> mean, median;
        reference(all, n, mean, median);
        for (int mode : {MultiProc::pmAverageStack, MultiProc::pmMedianStack}) {
            SCOPED_TRACE(mode);
            mdiMultiProc& w = setUp(names, mode);
            w.cmdOK_Click();
            ASSERT_EQ(w.lblStat->text(), "Done");
            const auto p = colours(w);
            const std::vector<float>& want = mode == MultiProc::pmAverageStack ? mean : median;
            for (int c = 0; c < 3; ++c)
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        // (c * H + y) * W + x is the file's plane, row, column order. For example,
                        // plane 1, row 2, column 3 gives (17 + 2) × 23 + 3 = 440.
                        const float e = want[size_t((c * H + y) * W + x)];
                        // The tolerance is relative. Values lie in 1..30000, so it runs from 2e-5
                        // up to 0.6.
                        ASSERT_NEAR(p[size_t(c)](x, y), e, 2e-5 * e) << c << " " << x << " " << y;
                    }
            // Unloading lets the next mode's setUp build a fresh window.
            mdiMultiProc::unload();
        }
    }
}

}  // namespace
