// FITS files against astropy and fitsverify: astropy's files load with
// astropy's values, and every file we write reads back in astropy with the
// values we meant and passes fitsverify without an error or a warning.
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "fileio/filetype.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitsload.h"
#include "fileio/fitswrite.h"
#include "fitsfixture.h"

using namespace fitstest;

namespace {

// Splits on whitespace. The token "nan" becomes NAN; every other token goes through std::stod.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) v.push_back(tok == "nan" ? NAN : std::stod(tok));
    return v;
}

// astropy's data of a file (scaled), first row stored first, x fastest.
std::vector<double> astropyData(const QString& path) {
    // astropy applies BZERO and BSCALE, and ravel flattens row by row, so value index y*W + x
    // matches pixel (x, y).
    return numbers(oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                                     "d = fits.getdata('" + path.toStdString() + "').astype(np.float64)\n"
                                     "print(' '.join(repr(float(v)) for v in d.ravel()))\n"));
}

// The same for several files in one run of Python.
std::vector<std::vector<double>> astropyData(const std::vector<QString>& paths) {
    // One Python run covers every file. Each file's values come back as one output line, in the
    // order of the paths.
    std::string list;
    for (const QString& p : paths) list += "'" + p.toStdString() + "',";
    std::istringstream lines(oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "for p in [" + list + "]:\n"
        "    d = fits.getdata(p).astype(np.float64)\n"
        "    print(' '.join(repr(float(v)) for v in d.ravel()))\n"));
    std::vector<std::vector<double>> out;
    std::string line;
    while (std::getline(lines, line)) out.push_back(numbers(line));
    return out;
}

void expectVerified(const QString& path) {
    const std::string out = oracle::fitsverify(path.toStdString());
    // Passes only when fitsverify reports no warnings and no errors. Its full output is printed on
    // failure.
    EXPECT_NE(out.find("0 warning(s) and 0 error(s)"), std::string::npos) << out;
}

// The plane of a W x H image with values f(x, y).
template <typename F>
void fillPlane(VBArray<float>& p, int w, int h, F f) {
    p.redim2(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p(x, y) = float(f(x, y));
}

// Sets up the global record for a mono save to path: image type 1, the size and last indexes, the
// target BITPIX and coercion mode, and starting values of BZERO 0 and BSCALE 1.
void stageMono(const QString& path, int w, int h, int bitpix, int mode) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 1;
    r.ImageWidth = int16_t(w);
    r.ImageHeight = int16_t(h);
    r.Xmax = int16_t(w - 1);
    r.Ymax = int16_t(h - 1);
    r.FileName = path;
    r.FITSSaveBitpix = bitpix;
    r.FITSSaveCoerce = mode;
    r.FITSSaveBZero = 0;
    r.FITSSaveBScale = 1;
}

}  // namespace

class FITSOracle : public FITSTest {};

TEST_F(FITSOracle, AstropyFilesOfEveryBitpixLoadWithAstropysValues) {
    const int W = 7, H = 5;
    const std::string dir = dir_.toStdString();
    // Writes six files with values x*3 + y*17, scaled and offset. For the float types 0.3 is
    // subtracted so the values are not whole. Float files get an "m" after ".fits", for example
    // a32.fitsm.
    oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "y, x = np.mgrid[0:5, 0:7]\n"
        "for bitpix, dtype, bzero, bscale in [(8,'uint8',-100,0.5), (16,'int16',32768,1), "
        "(32,'int32',2147483648,1), (64,'int64',1000,1), (-32,'float32',100,2), (-64,'float64',-5,0.25)]:\n"
        "    phys = (x * 3 + y * 17).astype(np.float64) * bscale + bzero - (0 if bitpix > 0 else 0.3)\n"
        "    hdu = fits.PrimaryHDU(phys)\n"
        "    hdu.scale(dtype, bzero=bzero, bscale=bscale)\n"
        "    hdu.writeto('" + dir + "/a%d.fits' % abs(bitpix) + ('m' if bitpix < 0 else ''))\n");
    for (const char* name : {"a8.fits", "a16.fits", "a32.fits", "a64.fits", "a32.fitsm", "a64.fitsm"}) {
        SCOPED_TRACE(name);
        // The suffix key is what makes a FITS file: give the float ones a FITS name.
        QString p = path(QString::fromLatin1(name));
        if (p.endsWith(QLatin1Char('m'))) {
            // Drops the six characters ".fitsm" and adds "f.fits". For example, a32.fitsm becomes
            // a32f.fits, which does not clash with the integer file a32.fits.
            const QString renamed = p.left(p.size() - 6) + QStringLiteral("f.fits");
            QFile::rename(p, renamed);
            p = renamed;
        }
        // astropy's values are read before the load, and each pixel is then compared as a float.
        const std::vector<double> ref = astropyData(p);
        ASSERT_TRUE(FileIO::LoadImage(p));
        const CCDImageRecord& r = KOR::CCDImage;
        ASSERT_EQ(r.ImageWidth, W);
        ASSERT_EQ(r.ImageHeight, H);
        ASSERT_EQ(ref.size(), size_t(W * H));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_FLOAT_EQ(r.FPDImage(x, y), float(ref[size_t(y * W + x)])) << x << "," << y;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FITSOracle, WholeNumbersSavedAsBitpix16ReadBackIdentical) {
    const int W = 256, H = 256;
    const QString p = path("whole.fits");
    stageMono(p, W, H, 16, FileIO::fcClipMinMax);
    // The expression reduces to y*256 + x, so the 256 by 256 plane holds every value from 0 to
    // 65535 once.
    fillPlane(KOR::CCDImage.FPDImage, W, H, [](int x, int y) { return (y * 256 + x) * 65535.0 / 65535.0 + 0 * x; });
    KOR::CCDImage.FPDImage(0, 0) = 0;
    KOR::CCDImage.FPDImage(W - 1, H - 1) = 65535;
    // Only (5, 5) changes, from 1285 to 40000. The two corners already held 0 and 65535.
    KOR::CCDImage.FPDImage(5, 5) = 40000;
    // A copy is taken before coercion, because CoerceFITSData may change FPDImage.
    VBArray<float> original = KOR::CCDImage.FPDImage;
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSMono());
    const std::vector<double> back = astropyData(p);
    ASSERT_EQ(back.size(), size_t(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(back[size_t(y * W + x)], double(original(x, y))) << x << "," << y;
    expectVerified(p);
}

// Every BITPIX and coercion mode: astropy reads what the coercion meant to
// store (nearest integer above BZERO), and fitsverify finds nothing.
TEST_F(FITSOracle, EveryBitpixAndCoercionReadsBackAndVerifies) {
    const int W = 13, H = 9;
    // Coercion modes that use a user range or display levels get fixed values. The display-level
    // hook is put back after the loop.
    FileIO::FITSSaveUserRange = {-50, 1000};
    const auto documentLevels = FileIO::CurrentDisplayLevels;
    FileIO::CurrentDisplayLevels = [](float& b, float& w) { b = 100; w = 5000; };
    // The coerced plane and BZERO are captured right after CoerceFITSData, because they are what
    // each file should hold.
    struct Saved {
        int bitpix, mode;
        QString path;
        VBArray<float> prepared;
        double bzero;
    };
    std::vector<Saved> saved;
    for (int bitpix : {8, 16, 32, 64, -32, -64})
        for (int mode = 0; mode <= 3; ++mode) {
            FileIO::InitCCDImage();
            // Adding 100 keeps minus signs out of the names. For example, BITPIX -32 with mode 0
            // gives m68_0.fits.
            const QString p = path(QStringLiteral("m%1_%2.fits").arg(bitpix + 100).arg(mode));
            stageMono(p, W, H, bitpix, mode);
            // The values run from -120.25 at (0, 0) to 2817.75 at (12, 8), and every one has a
            // fraction, so the integer types must round.
            fillPlane(KOR::CCDImage.FPDImage, W, H, [](int x, int y) { return -120.25 + x * 37.5 + y * 311.0; });
            KOR::CCDImage.FITSObject = QStringLiteral("M 51 'Whirlpool'");
            KOR::CCDImage.FITSDate = QStringLiteral("2004-05-06");
            KOR::CCDImage.FITSTime = QStringLiteral("01:02:03");
            // Extra cards and a history line go into every file, so fitsverify checks them too.
            FileIO::AddCCDImageOther(QStringLiteral("EXTEND  =                    T"));
            FileIO::AddCCDImageOther(QStringLiteral("BLANK   =               -32768"));
            FileIO::AddCCDImageOther(QStringLiteral("FILTER  = 'V       '"));
            FileIO::AddCCDImageHistory(QStringLiteral("  Dark subtracted"));
            FileIO::CoerceFITSData();
            saved.push_back({bitpix, mode, p, KOR::CCDImage.FPDImage, KOR::CCDImage.FITSSaveBZero});
            ASSERT_TRUE(FileIO::WriteFITSMono());
        }
    FileIO::CurrentDisplayLevels = documentLevels;
    std::vector<QString> paths;
    for (const Saved& s : saved) paths.push_back(s.path);
    const auto back = astropyData(paths);
    ASSERT_EQ(back.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        const Saved& s = saved[i];
        SCOPED_TRACE(testing::Message() << "BITPIX " << s.bitpix << " mode " << s.mode);
        ASSERT_EQ(back[i].size(), size_t(W * H));
        // Integers: the nearest integer above BZERO, limited to the type.
        const double lo = s.bitpix == 8 ? 0 : s.bitpix == 16 ? -32768 : -2147483648.0;
        const double hi = s.bitpix == 8 ? 255 : s.bitpix == 16 ? 32767 : 2147483647.0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const double v = s.prepared(x, y);
                // Example: with BZERO 0, v = -120.25 rounds to -120, which is kept for BITPIX 16
                // and 32 but clamped to 0 for BITPIX 8.
                const double want = s.bitpix < 0    ? v
                                    : s.bitpix == 64 ? std::nearbyint(v)
                                                     : std::clamp(std::nearbyint(v - s.bzero), lo, hi) + s.bzero;
                ASSERT_EQ(back[i][size_t(y * W + x)], want) << x << "," << y;
            }
        expectVerified(s.path);
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FITSOracle, ColourFileReadsBackAsThreePlanesAndLoadsAgain) {
    const int W = 6, H = 4;
    const QString p = path("colour.fts");
    stageMono(p, W, H, 16, FileIO::fcClipMinMax);
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 14;  // itColorDark: the three planes are already filled
    fillPlane(r.RedImage, W, H, [](int x, int y) { return 1000 + x + 10 * y; });
    fillPlane(r.GrnImage, W, H, [](int x, int y) { return 2000 + x + 10 * y; });
    fillPlane(r.BluImage, W, H, [](int x, int y) { return 3000 + x + 10 * y; });
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSColor());
    // After writing, the colour writer is expected to leave the red plane empty.
    EXPECT_TRUE(r.RedImage.empty());
    // astropy returns the planes one after another, at index (k*H + y)*W + x. For example, green
    // (k = 1) at (5, 3) is 2035.
    const std::vector<double> back = astropyData(p);
    ASSERT_EQ(back.size(), size_t(3 * W * H));
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) EXPECT_EQ(back[size_t((k * H + y) * W + x)], 1000.0 * (k + 1) + x + 10 * y);
    expectVerified(p);

    // The file type detected and the image type after the colour load are both pinned, and two
    // pixels are checked after reloading.
    EXPECT_EQ(FileIO::GetImageTypeOfFile(p), 13);
    FileIO::InitCCDImage();
    ASSERT_TRUE(FileIO::LoadColorFITS(p));
    EXPECT_EQ(r.ImageType, 7);
    EXPECT_EQ(r.GrnImage(5, 3), 2035.0f);
    EXPECT_EQ(r.BluImage(0, 0), 3000.0f);
}

TEST_F(FITSOracle, HeaderValuesReadBackInAstropy) {
    const QString p = path("header.fits");
    // A 4 by 3 float save at BITPIX -32 with coercion mode 0.
    stageMono(p, 4, 3, -32, 0);
    CCDImageRecord& r = KOR::CCDImage;
    fillPlane(r.FPDImage, 4, 3, [](int x, int y) { return x + y; });
    r.FITSObject = QStringLiteral("NGC 7000 'North America'");
    r.FITSExposure = QStringLiteral("120");
    r.Exposure = 120;
    r.FITSDate = QStringLiteral("2004-05-06");
    r.FITSTime = QStringLiteral("01:02:03.5");
    r.TemperatureSet = true;
    r.Temperature = -20.5f;
    r.FocalLength = 1000;
    r.ImageDateMidpoint = QStringLiteral("2004-05-06");
    r.ImageTimeMidpoint = QStringLiteral("01:03:03.500");
    ASSERT_TRUE(FileIO::WriteFITSMono());
    const std::string out = oracle::runPython(
        "from astropy.io import fits\nh = fits.getheader('" + p.toStdString() + "')\n"
        "for k in ['OBJECT','EXPTIME','DATE-OBS','TIME-OBS','TEMPERAT','FOCALLEN','DATE-AVG','BZERO','BSCALE']:\n"
        "    print(k, '=', repr(h[k]))\n");
    EXPECT_NE(out.find("OBJECT = \"NGC 7000 'North America'\""), std::string::npos) << out;
    EXPECT_NE(out.find("EXPTIME = 120.0"), std::string::npos) << out;
    // DATE-OBS is expected to join the date and the time with a T, keeping the fractional second.
    EXPECT_NE(out.find("DATE-OBS = '2004-05-06T01:02:03.5'"), std::string::npos) << out;
    EXPECT_NE(out.find("TEMPERAT = -20.5"), std::string::npos) << out;
    EXPECT_NE(out.find("FOCALLEN = 1000.0"), std::string::npos) << out;
    // The midpoint date and time are expected in DATE-AVG, in the same joined form.
    EXPECT_NE(out.find("DATE-AVG = '2004-05-06T01:03:03.500'"), std::string::npos) << out;
    EXPECT_NE(out.find("BZERO = 0.0"), std::string::npos) << out;
    expectVerified(p);
}
