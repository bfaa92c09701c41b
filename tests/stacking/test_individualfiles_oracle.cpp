// Individual-files outputs against Debian's fitsverify and astropy: each
// output passes fitsverify, and astropy reads it back as the frame it came
// from (astropy reading the source file too), with its own HISTORY.
#include <random>

#include "document/batchfits.h"
#include "individualfixture.h"
#include "oracle.h"

namespace {

class IndividualFilesOracle : public IndividualFiles {
protected:
    void SetUp() override {
        IndividualFiles::SetUp();
        savedBitpix = MultiProc::FITSSaveBitpix, savedCoercion = MultiProc::FITSSaveCoersion;
        savedScale = MultiProc::FITSSaveBScale, savedZero = MultiProc::FITSSaveBZero;
    }
    void TearDown() override {
        MultiProc::FITSSaveBitpix = savedBitpix, MultiProc::FITSSaveCoersion = savedCoercion;
        MultiProc::FITSSaveBScale = savedScale, MultiProc::FITSSaveBZero = savedZero;
        IndividualFiles::TearDown();
    }
    int32_t savedBitpix = 0, savedCoercion = 0;
    float savedScale = 1, savedZero = 0;
};

TEST_F(IndividualFilesOracle, OutputsPassFitsverifyAndReadBackInAstropyAsTheirFrames) {
    constexpr int W = 31, H = 19;
    QStringList names;
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> pick(-3000, 30000);
    for (int i = 0; i < 5; ++i) {
        std::vector<int16_t> v(size_t(W * H));
        for (int16_t& x : v) x = int16_t(pick(rng));
        names << QStringLiteral("f%1.fit").arg(i);
        fitstest::writeBytes(path(names.back()), fitstest::fitsFile(fitstest::imageCards(16, W, H), fitstest::int16Data(v)));
    }
    for (int bitpix : {16, -32}) {
        SCOPED_TRACE(bitpix);
        for (const QString& f : outputs()) QFile::remove(out() + "/" + f);
        mdiMultiProc& w = prepare(names, 0);
        // What the FITS preference window, shown once at the start, sets.
        MultiProc::SavePreferencesDialog() = [bitpix](int32_t) {
            MultiProc::FITSSaveBitpix = bitpix;
            MultiProc::FITSSaveCoersion = 0;
            MultiProc::FITSSaveBScale = 1;
            MultiProc::FITSSaveBZero = 0;
        };
        w.cmdOK_Click();
        ASSERT_EQ(w.lblStat->text(), "Done");
        ASSERT_EQ(outputs(), QStringList({"f0.fts", "f1.fts", "f2.fts", "f3.fts", "f4.fts"}));
        std::string pairs;
        for (int i = 0; i < 5; ++i) {
            const std::string src = path(names[i]).toStdString(), dst = (out() + "/" + outputs()[i]).toStdString();
            const std::string verified = oracle::fitsverify(dst);
            EXPECT_NE(verified.find("0 warning(s) and 0 error(s)"), std::string::npos) << verified;
            pairs += "('" + src + "', '" + dst + "'),";
        }
        // Per file: shape, BITPIX, pixels equal to the source's, whether a
        // HISTORY line names the source.
        const std::string got = oracle::runPython(
            "import numpy as np\n"
            "from astropy.io import fits\n"
            "for src, dst in [" + pairs + "]:\n"
            "    a = fits.getdata(src).astype(np.float64)\n"
            "    with fits.open(dst) as h:\n"
            // BITPIX before the data: astropy's scaling turns it to -32.
            "        bitpix = h[0].header['BITPIX']\n"
            "        b = h[0].data.astype(np.float64)\n"
            "        hist = ''.join(str(x) for x in h[0].header.get('HISTORY', []))\n"
            "        print(b.shape, bitpix, np.array_equal(a, b), ('Original image: ' + src) in hist)\n");
        const std::string b = std::to_string(bitpix);
        EXPECT_EQ(got, "(19, 31) " + b + " True False\n" + "(19, 31) " + b + " True True\n" + "(19, 31) " + b +
                           " True True\n" + "(19, 31) " + b + " True True\n" + "(19, 31) " + b + " True True\n");
        mdiMultiProc::unload();
    }
}

}  // namespace
