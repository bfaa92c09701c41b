// A loaded FITS plane read again from its file: every depth and scaling the
// loader converts gives back the loaded plane's very bits, and a plane or
// file that differs is refused.
#include <QFile>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

#include "fileio/filetype.h"
#include "fileio/fitsload.h"
#include "fileio/planesource.h"
#include "fitsfixture.h"

using namespace fitstest;

namespace {

constexpr int W = 700, H = 300;  // several pieces of the check on every core

// Sample i of plane k as raw big-endian bytes of the given BITPIX, with the
// values each depth finds hard: extremes, values a float cannot hold, and
// NaN, -0, infinities and subnormals in floats.
QByteArray samples(int bitpix, int planes) {
    QByteArray out;
    const size_t n = size_t(W) * H * size_t(planes);
    auto put = [&](uint64_t bits, int bytes) {
        for (int b = bytes - 1; b >= 0; --b) out += char((bits >> (8 * b)) & 0xff);
    };
    const float oddF[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 3.4e38f};
    for (size_t i = 0; i < n; ++i) {
        const uint64_t h = (i * 2654435761u) >> 7;
        switch (bitpix) {
        case 8: put(h & 0xff, 1); break;
        case 16: put(i % 97 == 0 ? 0x8000 : h & 0xffff, 2); break;
        case 32: put(i % 89 == 0 ? 0x7fffffff : uint32_t(h * 40503u), 4); break;
        case -32: {
            const float v = i % 53 < 6 ? oddF[i % 53] : float(int64_t(h % 200001) - 100000) / 7.0f;
            uint32_t u;
            std::memcpy(&u, &v, 4);
            put(u, 4);
            break;
        }
        default: {
            const double v = i % 61 == 0 ? 1e300 : double(int64_t(h % 2000001) - 1000000) / 3.0;
            uint64_t u;
            std::memcpy(&u, &v, 8);
            put(u, 8);
            break;
        }
        }
    }
    return out;
}

bool sameBits(const float* a, const float* b, size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

}  // namespace

class PlaneSourceTest : public FITSTest {};

TEST_F(PlaneSourceTest, EveryDepthAndScalingReadsBackTheLoadedPlaneBitForBit) {
    struct Case {
        int bitpix;
        const char* scale;
        const char* zero;
    };
    const Case cases[] = {{8, nullptr, nullptr},    {16, nullptr, nullptr}, {16, "1", "32768"},
                          {16, "0.1", "-3.7"},      {32, nullptr, nullptr}, {32, "2.5", "1000"},
                          {-32, nullptr, nullptr},  {-32, "0.5", "7.25"},   {-64, nullptr, nullptr},
                          {-64, "3.0D0", "1.0D0"}};
    for (const Case& c : cases) {
        for (const int planes : {0, 3}) {
            SCOPED_TRACE(std::to_string(c.bitpix) + " " + (c.scale ? c.scale : "-") + " planes " +
                         std::to_string(planes));
            QStringList cards = imageCards(c.bitpix, W, H, planes);
            if (c.scale) cards << QStringLiteral("BSCALE  = %1").arg(QLatin1String(c.scale), 20);
            if (c.zero) cards << QStringLiteral("BZERO   = %1").arg(QLatin1String(c.zero), 20);
            const QString p = file("s.fits", fitsFile(cards, samples(c.bitpix, planes ? planes : 1)));
            std::vector<const VBArray<float>*> loaded;
            if (planes) {
                ASSERT_TRUE(FileIO::LoadColorFITS(p));
                loaded = {&KOR::CCDImage.RedImage, &KOR::CCDImage.GrnImage, &KOR::CCDImage.BluImage};
            } else {
                ASSERT_TRUE(FileIO::LoadImage(p));
                loaded = {&KOR::CCDImage.FPDImage};
            }
            for (int k = 0; k < int(loaded.size()); ++k) {
                const VBArray<float>& plane = *loaded[size_t(k)];
                const std::unique_ptr<FileIO::PlaneSource> source = FileIO::PlaneSource::Of(p, k, plane);
                ASSERT_TRUE(source) << k;
                ASSERT_EQ(source->Count(), plane.size());
                std::vector<float> back(plane.size());
                ASSERT_TRUE(source->Read(0, back.size(), back.data()));
                EXPECT_TRUE(sameBits(back.data(), plane.data(), back.size())) << k;
                // A band from the middle: rows 101 to 250.
                std::vector<float> band(size_t(150) * W);
                ASSERT_TRUE(source->Read(size_t(101) * W, band.size(), band.data()));
                EXPECT_TRUE(sameBits(band.data(), plane.data() + size_t(101) * W, band.size())) << k;
                EXPECT_FALSE(source->Read(plane.size() - 10, 11, band.data()));
            }
            if (planes) { EXPECT_FALSE(FileIO::PlaneSource::Of(p, 1, *loaded[0])); }
        }
    }
}

TEST_F(PlaneSourceTest, APlaneOrFileThatDiffersIsRefused) {
    const QString p = file("d.fits", fitsFile(imageCards(16, W, H), samples(16, 1)));
    ASSERT_TRUE(FileIO::LoadImage(p));
    VBArray<float> plane = KOR::CCDImage.FPDImage;
    ASSERT_TRUE(FileIO::PlaneSource::Of(p, 0, plane));

    // The last sample changed, or only its sign (+0 and -0 differ in bits).
    VBArray<float> changed = plane;
    changed.data()[changed.size() - 1] += 1.0f;
    EXPECT_FALSE(FileIO::PlaneSource::Of(p, 0, changed));
    VBArray<float> zero(0, 1, 0, 0);
    const QString z = file("z.fits", fitsFile(imageCards(-32, 2, 1), QByteArray("\x80\0\0\0\0\0\0\0", 8)));
    ASSERT_TRUE(FileIO::LoadImage(z));
    zero = KOR::CCDImage.FPDImage;
    ASSERT_TRUE(FileIO::PlaneSource::Of(z, 0, zero));
    zero.data()[0] = 0.0f;
    EXPECT_FALSE(FileIO::PlaneSource::Of(z, 0, zero));

    // Another size, a plane past the file's, a file that is no FITS image.
    EXPECT_FALSE(FileIO::PlaneSource::Of(p, 0, VBArray<float>(0, W - 1, 0, H - 2)));
    EXPECT_FALSE(FileIO::PlaneSource::Of(p, 1, plane));
    EXPECT_FALSE(FileIO::PlaneSource::Of(file("n.fits", QByteArray(8000, 'x')), 0, plane));
    for (const char* axis : {"1E30", "NaN", "700.5"}) {
        QStringList cards = imageCards(16, W, H);
        cards[3] = QStringLiteral("NAXIS1  = %1").arg(QLatin1String(axis), 20);
        EXPECT_FALSE(FileIO::PlaneSource::Of(file("b.fits", fitsFile(cards, samples(16, 1))), 0, plane)) << axis;
    }
    EXPECT_FALSE(FileIO::PlaneSource::Of(path("missing.fits"), 0, plane));

    // A file changed after the plane was taken is no longer read, even with
    // the same bytes.
    const std::unique_ptr<FileIO::PlaneSource> source = FileIO::PlaneSource::Of(p, 0, plane);
    ASSERT_TRUE(source);
    std::vector<float> back(plane.size());
    ASSERT_TRUE(source->Read(0, back.size(), back.data()));
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.toLocal8Bit().constData(), times, 0), 0);
    EXPECT_FALSE(source->Read(0, back.size(), back.data()));
}
