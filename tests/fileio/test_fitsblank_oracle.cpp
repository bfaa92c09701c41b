// Undefined and infinite pixels in FITS files, against astropy and
// fitsverify: an integer save stores NaN as its BLANK and the infinities at
// the ends of the finite range, and an integer file's BLANK pixels load as
// NaN, so statistics and a float re-save treat them as a float file's NaN.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdidocinformation.h"
#include "document/openimagedocs.h"
#include "fileio/filetype.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitsload.h"
#include "fileio/fitswrite.h"
#include "fileio/mdifitssave.h"
#include "fileio/planesource.h"
#include "fileio/savefitsas.h"
#include "fitsfixture.h"
#include "shell/dispatch.h"
#include "shell/imagecommands.h"
#include "userclick.h"

using namespace fitstest;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qApp ? qApp : new QApplication(argc, argv);
    return *a;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

double number(const std::string& tok) {
    if (tok == "nan") return kNaN;
    if (tok == "inf") return INFINITY;
    if (tok == "-inf") return -INFINITY;
    return std::stod(tok);
}

// A file as astropy sees it: its BLANK card, the stored values as they are
// (integers exactly), and the physical values read with uint=False, so that
// BLANK is honoured whatever BZERO is.
struct AstropyView {
    std::optional<long long> blank;
    std::vector<long long> stored;  // integer files only
    std::vector<double> physical;
};

std::vector<AstropyView> astropyView(const std::vector<QString>& paths) {
    std::string list;
    for (const QString& p : paths) list += "'" + p.toStdString() + "',";
    std::istringstream lines(oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "for p in [" + list + "]:\n"
        "    with fits.open(p, uint=False, do_not_scale_image_data=True) as f:\n"
        "        h = f[0].header\n"
        "        print(h['BLANK'] if 'BLANK' in h else 'none')\n"
        "        d = f[0].data\n"
        "        print(' '.join(str(int(v)) for v in d.ravel()) if d.dtype.kind in 'iu' else '-')\n"
        "    with fits.open(p, uint=False) as f:\n"
        "        print(' '.join(repr(float(v)) for v in f[0].data.astype(np.float64).ravel()))\n"));
    std::vector<AstropyView> out;
    std::string blank, stored, physical;
    while (std::getline(lines, blank) && std::getline(lines, stored) && std::getline(lines, physical)) {
        AstropyView v;
        if (blank != "none") v.blank = std::stoll(blank);
        std::istringstream s(stored), p(physical);
        std::string tok;
        while (s >> tok)
            if (tok != "-") v.stored.push_back(std::stoll(tok));
        while (p >> tok) v.physical.push_back(number(tok));
        out.push_back(v);
    }
    return out;
}

void expectFitsverifyClean(const QString& path) {
    const std::string out = oracle::fitsverify(path.toStdString());
    EXPECT_NE(out.find("0 warning(s) and 0 error(s)"), std::string::npos) << out;
}

class FITSBlank : public FITSTest {
protected:
    void SetUp() override {
        FITSTest::SetUp();
        app();
        KOR::ImagePath = dir_;
        KOR::ProgramPath = QStringLiteral("/prog");
        KOR::FITSSaveFormat = 16;
        KOR::FITSCoersion = 0;
        savedShow_ = FileIO::ShowFITSSaveWindow;
        FileIO::ShowFITSSaveWindow = [this](const std::function<void()>& onWritten) {
            window = std::make_unique<mdiFITSsave>(nullptr, onWritten);
            window->show();
        };
    }
    void TearDown() override {
        FileIO::ShowFITSSaveWindow = savedShow_;  // the hook points at this fixture
        window.reset();
        DocManagement::CloseAllDocs();
        FITSTest::TearDown();
    }
    // File > Save as FITS on the current document: the file chosen, then
    // the format and the mode clicked (below 0: left as the window opens)
    // and Save File.
    void saveFromMenu(const QString& target, int format, int mode) {
        ui.saves.push_back({target, 1});
        KOR::SaveAsFITSMenu();
        ASSERT_TRUE(window);
        if (format >= 0) {
            ASSERT_TRUE(userclick::On(window->findChild<QRadioButton*>(QStringLiteral("optFormat_%1").arg(format))));
        }
        if (mode >= 0) {
            ASSERT_TRUE(userclick::On(window->findChild<QRadioButton*>(QStringLiteral("optCoerce_%1").arg(mode))));
        }
        ASSERT_TRUE(userclick::On(window->findChild<QPushButton*>(QStringLiteral("cmdSaveFile"))));
        ASSERT_TRUE(QFile::exists(target));
    }
    std::unique_ptr<mdiFITSsave> window;

private:
    decltype(FileIO::ShowFITSSaveWindow) savedShow_;
};

}  // namespace

// A float image with NaN at (0,0) and (20,10), +inf at (5,5) and -inf at
// (7,3), saved through the save window in every integer format: the NaN
// pixels, and only they, hold BLANK (the type's lowest value, 255 for
// BITPIX 8, which astropy honours where it ignores a BLANK of 0) and read as
// NaN; the finite pixels keep their values or their stretch; +inf reads as
// the top of what the finite pixels read, -inf as the bottom. A float save
// keeps all four as they are, with no BLANK.
TEST_F(FITSBlank, IntegerSavesStoreNaNAsTheBlankAndInfinitiesAtTheRangeEnds) {
    const int W = 30, H = 12;
    const size_t nanA = 0, nanB = 10 * W + 20, posInf = 5 * W + 5, negInf = 3 * W + 7;
    VBArray<float> plane(0, W - 1, 0, H - 1);
    double lo = INFINITY, hi = -INFINITY;
    for (size_t k = 0; k < plane.size(); ++k) {
        plane.data()[k] = float(-200 + double((k * 7 + 100) % 360) * 168);
        if (k != nanA && k != nanB && k != posInf && k != negInf) {
            lo = std::min(lo, double(plane.data()[k]));
            hi = std::max(hi, double(plane.data()[k]));
        }
    }
    plane.data()[nanA] = plane.data()[nanB] = float(kNaN);
    plane.data()[posInf] = kInf;
    plane.data()[negInf] = -kInf;
    ASSERT_EQ(lo, -200);
    ASSERT_EQ(hi, -200 + 359 * 168);

    struct Case {
        int format, bitpix, mode;  // mode -1: the format takes none
        long long blank;
        double span;  // stored values left once BLANK is taken
    };
    const Case cases[] = {{0, 8, 0, 255, 254},
                          {1, 16, 0, -32768, 65534},
                          {2, 32, 0, -2147483648LL, 4294967294.0},
                          {3, 64, -1, std::numeric_limits<long long>::min(), 0},
                          {0, 8, 1, 255, 254},
                          {1, 16, 1, -32768, 65534},
                          {2, 32, 1, -2147483648LL, 4294967294.0},
                          {1, 16, 3, -32768, 65534},  // user range 0 ... 65535: one more than fits
                          {4, -32, -1, 0, 0}};
    DocManagement::CreateNewDocument(W, H, 0, 1);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    std::vector<QString> paths;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "BITPIX " << c.bitpix << " mode " << c.mode);
        ASSERT_TRUE(d.PutWholeImage(plane));
        paths.push_back(path(QStringLiteral("s%1_%2.fits").arg(c.bitpix + 100).arg(c.mode + 1)));
        saveFromMenu(paths.back(), c.format, c.mode);
    }
    EXPECT_TRUE(ui.messages().empty());

    const std::vector<AstropyView> back = astropyView(paths);
    ASSERT_EQ(back.size(), std::size(cases));
    for (size_t i = 0; i < back.size(); ++i) {
        const Case& c = cases[i];
        const AstropyView& v = back[i];
        SCOPED_TRACE(testing::Message() << "BITPIX " << c.bitpix << " mode " << c.mode);
        ASSERT_EQ(v.physical.size(), plane.size());
        expectFitsverifyClean(paths[i]);
        for (size_t k = 0; k < plane.size(); ++k)
            EXPECT_EQ(std::isnan(v.physical[k]), k == nanA || k == nanB) << k;
        if (c.bitpix < 0) {
            EXPECT_FALSE(v.blank);
            EXPECT_EQ(v.physical[posInf], INFINITY);
            EXPECT_EQ(v.physical[negInf], -INFINITY);
            continue;
        }
        ASSERT_EQ(v.blank, c.blank);
        ASSERT_EQ(v.stored.size(), plane.size());
        for (size_t k = 0; k < plane.size(); ++k) EXPECT_EQ(v.stored[k] == c.blank, k == nanA || k == nanB) << k;

        // The finite pixels: kept (clipped into the stored range), or
        // stretched from the finite range onto the mode's target.
        double readLo = INFINITY, readHi = -INFINITY;
        for (size_t k = 0; k < plane.size(); ++k) {
            if (k == nanA || k == nanB || k == posInf || k == negInf) continue;
            const double value = plane.data()[k], t = (value - lo) / (hi - lo);
            const double read = v.physical[k];
            readLo = std::min(readLo, read);
            readHi = std::max(readHi, read);
            if (c.mode <= 0) {
                const double top = c.bitpix == 8 ? lo + c.span : INFINITY;
                EXPECT_EQ(read, std::min(value, top)) << k;
            } else {
                const double target = c.mode == 1 ? c.span * t : std::min(65535 * t, c.span);
                // A float holds the 32-bit stretch to 24 bits.
                EXPECT_NEAR(read, target, c.bitpix == 32 ? c.span * 0x1p-24 + 1 : 0.5 + 1e-3) << k;
            }
        }
        if (c.mode >= 1) {
            EXPECT_EQ(readLo, 0);
            EXPECT_EQ(readHi, c.span);
        }
        EXPECT_EQ(v.physical[posInf], readHi);
        EXPECT_EQ(v.physical[negInf], readLo);
    }
}

// An image without NaN writes no BLANK and keeps the whole stored range:
// the 16-bit stretch still reaches -32768.
TEST_F(FITSBlank, ImagesWithoutNaNWriteNoBlank) {
    DocManagement::CreateNewDocument(4, 3, 0, 1);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    VBArray<float> plane(0, 3, 0, 2);
    for (size_t k = 0; k < plane.size(); ++k) plane.data()[k] = float(k) * 10;
    plane(1, 1) = kInf;
    ASSERT_TRUE(d.PutWholeImage(plane));
    const QString p = path("finite.fits");
    saveFromMenu(p, 1, 1);
    const AstropyView v = astropyView({p}).at(0);
    EXPECT_FALSE(v.blank);
    EXPECT_EQ(*std::min_element(v.stored.begin(), v.stored.end()), -32768);
    EXPECT_EQ(v.stored[5], 32767);  // +inf: the top, as the largest finite value
    EXPECT_EQ(v.stored[11], 32767);
    expectFitsverifyClean(p);
}

// Integer files with BLANK, of astropy's making: the BLANK pixels load as
// NaN, every other pixel with astropy's value (uint=False), and the plane
// read again from the file agrees bit for bit. Without BLANK the same stored
// value is an ordinary number.
TEST_F(FITSBlank, BlankPixelsOfIntegerFilesLoadAsNaN) {
    const std::string dir = dir_.toStdString();
    oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "y, x = np.mgrid[0:6, 0:9]\n"
        "def save(name, raw, bzero, blank):\n"
        "    h = fits.PrimaryHDU(raw)\n"
        "    h.header['BZERO'] = bzero\n"
        "    h.header['BSCALE'] = 1\n"
        "    if blank is not None: h.header['BLANK'] = blank\n"
        "    h.writeto('" + dir + "/' + name)\n"
        "for name, dtype, bzero, blank, marked in [('b8.fits', 'uint8', -10, 255, 255),\n"
        "        ('b16.fits', 'int16', 0, -32768, -32768), ('b16u.fits', 'int16', 32768, -32768, -32768),\n"
        "        ('b32.fits', 'int32', 2147483648, -2147483648, -2147483648), ('plain16.fits', 'int16', 0, None, -32768)]:\n"
        "    raw = (x * 7 + y * 3 + 1).astype(dtype)\n"
        "    raw[4, 3] = marked\n"
        "    raw[0, 8] = marked\n"
        "    save(name, raw, bzero, blank)\n");
    const std::vector<QString> names = {"b8.fits", "b16.fits", "b16u.fits", "b32.fits", "plain16.fits"};
    std::vector<QString> paths;
    for (const QString& n : names) paths.push_back(path(n));
    const std::vector<AstropyView> ref = astropyView(paths);
    ASSERT_EQ(ref.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        ASSERT_TRUE(FileIO::LoadImage(paths[i]));
        const VBArray<float>& got = KOR::CCDImage.FPDImage;
        ASSERT_EQ(got.size(), ref[i].physical.size());
        const bool blank = ref[i].blank.has_value();
        for (size_t k = 0; k < got.size(); ++k) {
            const bool undefined = k == 4 * 9 + 3 || k == 8;
            EXPECT_EQ(std::isnan(ref[i].physical[k]), blank && undefined) << k;  // the oracle itself
            if (blank && undefined)
                EXPECT_TRUE(std::isnan(got.data()[k])) << k;
            else
                EXPECT_EQ(got.data()[k], float(ref[i].physical[k])) << k;
        }
        const std::unique_ptr<FileIO::PlaneSource> source = FileIO::PlaneSource::Of(paths[i], 0, got);
        ASSERT_TRUE(source);
        std::vector<float> again(got.size());
        ASSERT_TRUE(source->Read(0, again.size(), again.data()));
        EXPECT_EQ(std::memcmp(again.data(), got.data(), again.size() * sizeof(float)), 0);
    }
    EXPECT_TRUE(ui.messages().empty());
}

// A 16-bit file with BLANK -32768 at (3,4) and (8,0), opened as a document:
// Measure > Statistics reports what it reports for the float file with NaN
// there (Minimum 0.0, not -32768.0), and a 32-bit float save has NaN at
// those pixels, and only there.
TEST_F(FITSBlank, StatisticsAndAFloatSaveTreatBlankPixelsAsNaN) {
    const std::string dir = dir_.toStdString();
    oracle::runPython(
        "import numpy as np\nfrom astropy.io import fits\n"
        "y, x = np.mgrid[0:6, 0:9]\n"
        "raw = (x * 70 + y * 30).astype('int16')\n"
        "raw[4, 3] = -32768\n"
        "raw[0, 8] = -32768\n"
        "h = fits.PrimaryHDU(raw)\n"
        "h.header['BLANK'] = -32768\n"
        "h.writeto('" + dir + "/blank16.fits')\n"
        "f = raw.astype('float32')\n"
        "f[raw == -32768] = np.nan\n"
        "fits.PrimaryHDU(f).writeto('" + dir + "/nan32.fits')\n");
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Available(QStringLiteral("mnuInfo")));
    QString statistics[2];
    VBArray<uint8_t> view[2];
    const char* names[2] = {"blank16.fits", "nan32.fits"};
    for (int i = 0; i < 2; ++i) {
        const DocHandle h = FileIO::OpenImageAsDocument(dir_, QString::fromLatin1(names[i]));
        ASSERT_TRUE(h.alive());
        h.require().CopyFromViewArray(view[i]);
        ASSERT_TRUE(Dispatch::Run(QStringLiteral("mnuInfo")));
        statistics[i] = mdiDocInformation::get().lblImageStats->text();
    }
    EXPECT_TRUE(statistics[0].contains(QStringLiteral("Minimum:      0.0\n"))) << statistics[0].toStdString();
    EXPECT_FALSE(statistics[0].contains(QStringLiteral("-32768")));
    EXPECT_EQ(statistics[0], statistics[1]);
    // The display shows both alike.
    ASSERT_EQ(view[0].size(), view[1].size());
    EXPECT_EQ(std::memcmp(view[0].data(), view[1].data(), view[0].size()), 0);

    // The 16-bit document again, saved as the window opens (16-bit integers,
    // no coercion) and as 32-bit floats: NaN where BLANK stood, every other
    // pixel as it was.
    const DocHandle h = FileIO::OpenImageAsDocument(dir_, QStringLiteral("blank16.fits"));
    ASSERT_TRUE(h.alive());
    saveFromMenu(path("plain.fits"), -1, -1);
    saveFromMenu(path("resaved.fits"), 4, -1);
    const std::vector<AstropyView> views = astropyView({path("plain.fits"), path("resaved.fits")});
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].blank, -32768);
    EXPECT_FALSE(views[1].blank);
    for (const AstropyView& v : views) {
        ASSERT_EQ(v.physical.size(), size_t(9 * 6));
        for (size_t k = 0; k < v.physical.size(); ++k) {
            const size_t x = k % 9, y = k / 9;
            if ((x == 3 && y == 4) || (x == 8 && y == 0))
                EXPECT_TRUE(std::isnan(v.physical[k])) << k;
            else
                EXPECT_EQ(v.physical[k], double(x * 70 + y * 30)) << k;
        }
    }
    expectFitsverifyClean(path("resaved.fits"));
    expectFitsverifyClean(path("plain.fits"));
}

// A colour image with NaN in one plane, saved as 16-bit integers: BLANK in
// that plane's pixel only, and the colour load reads NaN there again.
TEST_F(FITSBlank, ColourSavesAndLoadsKeepNaNInItsPlane) {
    const int W = 5, H = 4;
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = itColorDark;  // the three planes are filled already
    r.ImageWidth = W;
    r.ImageHeight = H;
    r.Xmax = W - 1;
    r.Ymax = H - 1;
    r.FileName = path("colour.fts");
    r.FITSSaveBitpix = 16;
    r.FITSSaveCoerce = 0;
    r.FITSSaveBZero = 0;
    r.FITSSaveBScale = 1;
    VBArray<float>* planes[3] = {&r.RedImage, &r.GrnImage, &r.BluImage};
    for (int k = 0; k < 3; ++k) {
        planes[k]->redim2(0, W - 1, 0, H - 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) (*planes[k])(x, y) = float(1000 * (k + 1) + x + 10 * y);
    }
    r.GrnImage(2, 3) = float(kNaN);
    FileIO::CoerceFITSData();
    ASSERT_TRUE(FileIO::WriteFITSColor());
    const AstropyView v = astropyView({r.FileName}).at(0);
    ASSERT_EQ(v.blank, -32768);
    ASSERT_EQ(v.physical.size(), size_t(3 * W * H));
    const size_t undefined = size_t((1 * H + 3) * W + 2);
    for (size_t i = 0; i < v.physical.size(); ++i) {
        EXPECT_EQ(v.stored[i] == -32768, i == undefined) << i;
        if (i == undefined) continue;
        const size_t k = i / (W * H), y = i % (W * H) / W, x = i % W;
        EXPECT_EQ(v.physical[i], double(1000 * (k + 1) + x + 10 * y)) << i;
    }
    EXPECT_TRUE(std::isnan(v.physical[undefined]));
    expectFitsverifyClean(r.FileName);

    const QString saved = r.FileName;
    FileIO::InitCCDImage();
    ASSERT_TRUE(FileIO::LoadColorFITS(saved));
    EXPECT_TRUE(std::isnan(r.GrnImage(2, 3)));
    EXPECT_EQ(r.GrnImage(1, 3), 2031.0f);
    EXPECT_EQ(r.RedImage(2, 3), 1032.0f);
    EXPECT_EQ(r.BluImage(2, 3), 3032.0f);
}
