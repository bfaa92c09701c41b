// "No Alignment" average and median stacks against numpy over the same
// random frames: the mean within float rounding, the median
// np.sort(axis=0)[(N-1)//2] exactly; and the median of 5 frames against
// siril-cli's median stack of the same files.
#include <QDir>
#include <QFile>
#include <random>

#include "oracle.h"
#include "stackfixture.h"

namespace {

class StackOracle : public StackTest {
protected:
    static constexpr int W = 23, H = 17;
    // N random 16-bit frames from low up written as FITS; their values in
    // file order.
    std::vector<float> frames(int n, QStringList& names, int low = -2000) {
        std::mt19937 rng(uint32_t(1234 + n));
        std::uniform_int_distribution<int> pick(low, 30000);
        std::vector<float> all;
        for (int k = 0; k < n; ++k) {
            std::vector<int16_t> v(size_t(W * H));
            for (int16_t& x : v) x = int16_t(pick(rng));
            names << QStringLiteral("r%1.fts").arg(k);
            fitstest::writeBytes(path(names.back()),
                                 fitstest::fitsFile(fitstest::imageCards(16, W, H), fitstest::int16Data(v)));
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }
    // numpy's mean and median of the frames, in file order.
    static void reference(const std::vector<float>& all, int n, std::vector<float>& mean, std::vector<float>& median) {
        const std::string in = oracle::tempPath("stack_in"), m = oracle::tempPath("stack_mean"),
                          d = oracle::tempPath("stack_median");
        oracle::writeFloats(in, all);
        oracle::runPython("import numpy as np\n"
                          "a = np.fromfile('" + in + "', dtype=np.float32).reshape(" + std::to_string(n) + ", -1)\n"
                          "a.mean(axis=0, dtype=np.float64).astype(np.float32).tofile('" + m + "')\n"
                          "np.sort(a, axis=0)[(" + std::to_string(n) + " - 1) // 2].tofile('" + d + "')\n");
        mean = oracle::readFloats(m, size_t(W * H));
        median = oracle::readFloats(d, size_t(W * H));
    }
    // The stacked plane in file order (the reader may turn the rows over).
    std::vector<float> stacked(const mdiMultiProc& w, const QString& first, float firstValue) {
        const VBArray<float> r = result(w);
        EXPECT_TRUE(FileIO::LoadImage(path(first)));
        const bool flipped = KOR::CCDImage.FPDImage(0, 0) != firstValue;
        std::vector<float> out(size_t(W * H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) out[size_t(y * W + x)] = r(x, flipped ? H - 1 - y : y);
        return out;
    }
};

TEST_F(StackOracle, AverageAndMedianOfNineAndEightFramesAgreeWithNumpy) {
    for (int n : {9, 8}) {
        SCOPED_TRACE(n);
        QStringList names;
        const std::vector<float> all = frames(n, names);
        std::vector<float> mean, median;
        reference(all, n, mean, median);
        for (int mode : {MultiProc::pmAverageStack, MultiProc::pmMedianStack}) {
            mdiMultiProc& w = setUp(names, mode);
            w.cmdOK_Click();
            const std::vector<float> got = stacked(w, names[0], all[0]);
            for (size_t i = 0; i < got.size(); ++i) {
                if (mode == MultiProc::pmAverageStack)
                    ASSERT_NEAR(got[i], mean[i], 1e-5 * std::max(1.0f, std::abs(mean[i]))) << i;
                else
                    ASSERT_EQ(got[i], median[i]) << i;
            }
            mdiMultiProc::unload();
        }
    }
}

// Siril stacks the same five files ("link", then "stack ... median
// -nonorm": no normalisation, no rejection). It writes 16-bit input as 32-bit
// floats scaled to 0..1 (value / 65535) in the files' row order, so what is
// compared is its value times 65535, rounded to the whole number it lies
// within float rounding of, against our median pixel for pixel. Values are
// kept from 0 up: Siril's reading of negative 16-bit values without BZERO is
// not comparable.
TEST_F(StackOracle, MedianOfFiveFramesAgreesWithSiril) {
    QStringList names;
    const std::vector<float> all = frames(5, names, 0);
    const QString siril = dir.filePath("siril");
    ASSERT_TRUE(QDir().mkpath(siril));
    for (const QString& n : names) ASSERT_TRUE(QFile::copy(path(n), siril + "/" + n));
    const std::string script = (siril + "/run.ssf").toStdString();
    std::ofstream(script) << "requires 1.0.0\nlink seq\nstack seq_ median -nonorm -out=sirilmedian\n";
    const std::string log = oracle::commandOutput("siril-cli -d " + siril.toStdString() + " -s " + script + " 2>&1");
    const std::string result = (siril + "/sirilmedian.fit").toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(result))) << log;
    ASSERT_NE(log.find("5 images have been stacked"), std::string::npos) << log;

    const std::string scaled = oracle::tempPath("siril_scaled");
    const std::string check = oracle::runPython(
        "import numpy as np\n"
        "from astropy.io import fits\n"
        "d = fits.getdata('" + result + "').astype(np.float64) * 65535\n"
        "r = np.rint(d)\n"
        "print(d.shape, np.abs(d - r).max() < 0.01)\n"
        "r.astype(np.float32).tofile('" + scaled + "')\n");
    EXPECT_EQ(check, "(17, 23) True\n");
    const std::vector<float> theirs = oracle::readFloats(scaled, size_t(W * H));

    mdiMultiProc& w = setUp(names, MultiProc::pmMedianStack);
    w.cmdOK_Click();
    const std::vector<float> ours = stacked(w, names[0], all[0]);
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << i;
}

}  // namespace
