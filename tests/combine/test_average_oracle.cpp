// The file average beside ccdproc's Combiner.average_combine on the same
// files: 20 frames of positive random values, BITPIX -32.
#include <QStringList>
#include <cstring>
#include <random>
#include <sstream>

#include "combine/average.h"
#include "combinefixture.h"
#include "oracle.h"

// The twenty 16x12 frames come from a fixed seed, so the files and their reference are the same on
// every run.
TEST_F(CombineTest, FileAverageMatchesCcdproc) {
    constexpr int W = 16, H = 12, N = 20;
    std::mt19937 gen(32);
    std::uniform_real_distribution<float> value(1.0f, 60000.0f);
    QStringList paths;
    for (int i = 0; i < N; ++i) {
        std::vector<float> v(W * H);
        for (float& x : v) x = value(gen);
        const QString p = floatFits(QString("f%1.fts").arg(i, 2, 10, QChar('0')), W, H, v);
        paths << p;
    }
    choose(paths);
    ASSERT_TRUE(Median::AvgCombineFiles());
    const std::vector<float> ours = pixels(DocManagement::Docs(DocManagement::CurrentDoc));

    // The script prints the average with %.9g, which gives enough digits to compare the float
    // results.
    std::string script =
        "import warnings\nwarnings.simplefilter('ignore')\n"
        "from astropy.nddata import CCDData\nimport ccdproc\nfiles = [";
    for (const QString& p : paths) script += "'" + p.toStdString() + "',";
    script +=
        "]\nc = ccdproc.Combiner([CCDData.read(f, unit='adu') for f in files])\n"
        "print(' '.join('%.9g' % v for v in c.average_combine().data.ravel()))\n";
    std::istringstream ref(oracle::runPython(script));
    ASSERT_EQ(ours.size(), size_t(W * H));
    for (size_t i = 0; i < ours.size(); ++i) {
        double r = 0;
        // This fails if the script printed fewer values than there are pixels.
        ASSERT_TRUE(ref >> r) << i;
        // The relative tolerance of 1e-6 allows for rounding differences between the float average
        // here and the reference.
        EXPECT_NEAR(ours[i], r, 1e-6 * r) << i;
    }
}
