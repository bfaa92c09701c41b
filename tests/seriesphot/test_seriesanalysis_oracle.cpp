// The series statistics against numpy: whole planes and regions with NaN
// pixels (over the numbers only), and the file statistics report's median,
// which the 100001-bin histogram resolves to one bin of the value range.
#include <QStringList>
#include <cmath>
#include <sstream>

#include "seriesanalysisfixture.h"
#include "seriesphot/filestatistics.h"

namespace {

struct Expected {
    double min, max, mean, std, median, mmh;
};

// Statistics of the numbers of v with numpy, at the positions a sort gives.
Expected NumpyOf(const std::vector<float>& values) {
    const std::string file = oracle::tempPath("sample.f32");
    oracle::writeFloats(file, values);
    // The script drops NaN before sorting, so every statistic covers the numbers only. The median
    // is v[n // 2], the upper middle for an even count (n = 4 gives v[2]). Mmh averages v[q0..q1]
    // inclusive: for n = 5, that is v[1], v[2] and v[3].
    std::istringstream out(oracle::runPython(R"(
import numpy as np
v = np.fromfile(')" + file + R"(', dtype=np.float32)
v = np.sort(v[~np.isnan(v)])
n = len(v)
q0, q1 = (n - 1) // 4, 3 * (n - 1) // 4
print(repr(float(v[0])), repr(float(v[-1])), repr(float(np.mean(v, dtype=np.float64))),
      repr(float(np.std(v, ddof=1, dtype=np.float64))), repr(float(v[n // 2])),
      repr(float(np.mean(v[q0:q1 + 1], dtype=np.float64))))
)"));
    std::remove(file.c_str());
    Expected e{};
    out >> e.min >> e.max >> e.mean >> e.std >> e.median >> e.mmh;
    return e;
}

// Min, Max and Median are picked from the float data, so they must match exactly. Mean and Mmh get
// a relative 2e-7 and StdDev 1e-6, which allows for a different summation order.
void ExpectClose(const SeriesAnalysis::SampleStats& s, const Expected& e) {
    ASSERT_TRUE(s.Valid);
    EXPECT_EQ(double(s.Min), e.min);
    EXPECT_EQ(double(s.Max), e.max);
    EXPECT_EQ(double(s.Median), e.median);
    EXPECT_NEAR(s.Mean, e.mean, std::abs(e.mean) * 2e-7);
    EXPECT_NEAR(s.Mmh, e.mmh, std::abs(e.mmh) * 2e-7);
    EXPECT_NEAR(s.StdDev, e.std, e.std * 1e-6);
}

TEST(SeriesStatisticsOracle, PlanesAndRegionsWithNaNMatchNumpy) {
    struct Case {
        int w, h;
        unsigned seed;
    };
    for (const Case c : {Case{301, 203, 1}, Case{64, 1, 2}, Case{2, 2, 3}, Case{1000, 999, 4}}) {
        // Sky near 1000 with noise, a few bright pixels, about 1 % NaN.
        VBArray<float> plane(0, c.w - 1, 0, c.h - 1);
        // An odd multiplier keeps the state nonzero for any nonzero seed. Xorshift needs this,
        // since a state of 0 stays 0.
        uint64_t state = c.seed * 0x9E3779B97F4A7C15ull;
        auto next = [&] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // Maps the state to one of 1000003 steps in [0, 1).
            return double(state % 1000003) / 1000003.0;
        };
        for (size_t i = 0; i < plane.size(); ++i) {
            const double u = next();
            // Three uniforms minus 1.5 span -1.5..1.5, so pixels lie between 880 and 1120 before
            // the bright ones are added.
            float v = float(1000 + 80 * (u + next() + next() - 1.5));
            // About 0.2 % of pixels gain up to 30000.
            if (next() < 0.002) v += 30000 * float(next());
            if (next() < 0.01) v = std::nanf("");
            plane.data()[i] = v;
        }
        // A 2 x 2 plane may draw no NaN by chance, so one pixel is forced to NaN.
        if (c.w * c.h == 4) plane(1, 1) = std::nanf("");
        const std::vector<float> all(plane.data(), plane.data() + plane.size());
        ExpectClose(SeriesAnalysis::PlaneStatistics(plane), NumpyOf(all));

        // A region as the region process takes it: x outer, y inner.
        std::vector<float> region;
        // For 301 x 203 this takes x 75..225 and y 0..101; a 2 x 2 plane yields the whole plane.
        for (int x = c.w / 4; x <= 3 * c.w / 4; ++x)
            for (int y = 0; y <= c.h / 2; ++y) region.push_back(plane(x, y));
        const Expected e = NumpyOf(region);
        if (std::isnan(e.min)) continue;
        std::vector<float> copy = region;
        ExpectClose(SeriesAnalysis::Statistics(copy), e);
    }
}

TEST_F(SeriesAnalysisTest, FileStatisticsAgainstNumpy) {
    QTemporaryDir dir;
    // Numpy's median here is v[(n - 1) // 2], the lower middle: for 150 x 200 pixels, v[14999].
    std::istringstream ref(oracle::runPython(R"(
import numpy as np
from astropy.io import fits
rng = np.random.default_rng(7)
p = (rng.gamma(3.0, 150.0, (150, 200)) + 200).astype(np.float32)
fits.PrimaryHDU(p).writeto(')" + dir.path().toStdString() + R"(/gamma.fits')
v = np.sort(p.ravel())
print(repr(float(v[0])), repr(float(v[-1])), repr(float(v.mean(dtype=np.float64))),
      repr(float(v[(len(v) - 1) // 2])), repr(float(v.std(ddof=1, dtype=np.float64))))
)"));
    double lo, hi, mean, median, sd;
    ref >> lo >> hi >> mean >> median >> sd;
    ScriptedUi ui;
    Ui::OpenResult chosen;
    chosen.paths << dir.filePath("gamma.fits");
    chosen.folder = dir.path();
    ui.opens.push_back(chosen);
    // The scripted answers feed the open and save dialogs that MeasureFileStatistics shows.
    ui.saves.push_back({dir.filePath("Statistics.txt"), 1});
    MultiStat::MeasureFileStatistics();
    QFile f(dir.filePath("Statistics.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second CRLF line is the data row; cells 6 to 10 hold min, max, mean, median and standard
    // deviation.
    const QStringList cells = QString::fromUtf8(f.readAll()).split("\r\n")[1].split('\t');
    ASSERT_EQ(cells.size(), 12);
    auto value = [&](int i) { return cells[i].trimmed().toDouble(); };
    // The texts keep six or seven significant digits.
    auto text = [](double x) { return 5e-6 * std::abs(x) + 5e-4; };
    EXPECT_NEAR(value(6), lo, text(lo));
    EXPECT_NEAR(value(7), hi, text(hi));
    EXPECT_NEAR(value(8), mean, text(mean));
    // The histogram median may miss by one bin, (hi - lo) / 100000; a range of 3000 allows 0.03.
    EXPECT_NEAR(value(9), median, (hi - lo) / 100000 + text(median));
    EXPECT_NEAR(value(10), sd, text(sd) + sd * 1e-5);
}

}  // namespace
