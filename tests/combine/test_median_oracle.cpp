// Medians of random BITPIX -32 frames with NaNs beside numpy's sort along
// the frame axis (NaNs last): element (N - 1) // 2 for the file command,
// N // 2 for open images, element for element.
#include <QStringList>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "combine/median.h"
#include "combinefixture.h"
#include "pickimages.h"
#include "fileio/filetype.h"
#include "oracle.h"

namespace {

// numpy's values at one element of the sorted cube, in the files' pixel order.
std::vector<float> numpyMedian(const QStringList& paths, const char* element) {
    std::string script =
        "import warnings\nwarnings.simplefilter('ignore')\nimport numpy as np\nfrom astropy.io import fits\nfiles = [";
    for (const QString& p : paths) script += "'" + p.toStdString() + "',";
    script += "]\ncube = np.array([fits.getdata(f).astype(np.float32) for f in files])\nN = len(files)\n";
    script += std::string("m = np.sort(cube, axis=0)[") + element + "]\n";
    script += "print(' '.join(repr(float(v)) for v in m.ravel()))\n";
    std::istringstream in(oracle::runPython(script));
    std::vector<float> out;
    std::string word;
    while (in >> word) out.push_back(word == "nan" ? std::nanf("") : std::stof(word));
    return out;
}

void expectSame(const std::vector<float>& ours, const std::vector<float>& ref) {
    ASSERT_EQ(ours.size(), ref.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        if (std::isnan(ref[i])) EXPECT_TRUE(std::isnan(ours[i])) << i;
        else EXPECT_EQ(ours[i], ref[i]) << i;
    }
}

}  // namespace

TEST_F(CombineTest, MediansMatchNumpyWithNaNs) {
    constexpr int W = 23, H = 17;
    std::mt19937 gen(38);
    std::uniform_real_distribution<float> value(-500.0f, 60000.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int N : {6, 7}) {
        SCOPED_TRACE(N);
        DocManagement::ResetForStartup();
        QStringList paths;
        for (int i = 0; i < N; ++i) {
            std::vector<float> v(W * H);
            for (float& x : v) x = pick(gen) == 0 ? std::nanf("") : value(gen);
            const QString p = floatFits(QString("n%1_%2.fts").arg(N).arg(i), W, H, v);
            paths << p;
            KOR::SelectedFileName = p;
            ASSERT_TRUE(FileIO::LoadImage(p));
            const int16_t s = create(itImageFrame, W, H);
            doc(s).CopyToFPDImage(KOR::CCDImage.FPDImage);
        }
        // Open images first: the file median's window would join the picker's list.
        pickimages::All();
        ASSERT_TRUE(Median::MedianCombineImages());
        expectSame(pixels(DocManagement::Docs(DocManagement::CurrentDoc)), numpyMedian(paths, "N // 2"));

        choose(paths);
        ASSERT_TRUE(Median::MedianCombineFiles());
        expectSame(pixels(DocManagement::Docs(DocManagement::CurrentDoc)), numpyMedian(paths, "(N - 1) // 2"));
    }
}
