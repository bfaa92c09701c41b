// The stack kernels over temporary raw files written here float by float:
// the per-pixel median and sigma-clipped mean with frame factors, colour runs
// per plane, the status caption, and the clean-up after a finished or a
// failed run (no "kor" file left, TempFiles empty, the plane not replaced).
// Then the region mean and the normalisation factors. Last, nights of many
// frames through every command that shares the combining core (file
// combines, the median master, the kernels) against a plain sort of each
// pixel, on both sides of the limit of the sixteen-pixel sorting.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <bit>
#include <span>
#include <sys/resource.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "memoryrows.h"
#include "filesizelimit.h"
#include "../document/windowfixture.h"
#include "../fileio/fitsfixture.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/stackkernels.h"
#include "combine/framefiles.h"
#include "combine/lanesort.h"
#include "combine/median.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "fileio/masterstore.h"
#include "error/korerror.h"
#include "fileio/filetype.h"
#include "base/mdistat.h"

namespace {

using namespace MultiProc;

class StackKernels : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
    }
    void TearDown() override {
        TempFiles.Erase();
        RunTempFiles::UseFreeMemory();
        qputenv("TMPDIR", savedTmp);
        WindowTest::TearDown();
    }
    QStringList leftOver() const { return QDir(tmp.path()).entryList({"kor*"}, QDir::Files); }

    // Writes W x H floats of value(i) (i = x + W y) as the next frame of Colour.
    template <typename F>
    static void addFrame(int Colour, int W, int H, F value) {
        QFile f(TempFiles.Add(Colour).path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        std::vector<float> v(size_t(W * H));
        for (int i = 0; i < W * H; ++i) v[size_t(i)] = value(i);
        f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * 4));
    }
    static CCDImageRecord record(int W, int H, float fill) {
        CCDImageRecord r;
        r.ImageWidth = int16_t(W), r.ImageHeight = int16_t(H);
        r.FPDImage.redim2(0, W - 1, 0, H - 1);
        r.FPDImage.fill(fill);
        return r;
    }
    static VBArray<float> factors(const std::vector<float>& f) {
        VBArray<float> a(1, int32_t(f.size()));
        for (size_t j = 0; j < f.size(); ++j) a(int32_t(j + 1)) = f[j];
        return a;
    }
    // The status caption as the kernel shows it, Cancel marked "+".
    void watchStatus() {
        QTimer::singleShot(0, [this] {
            mdiStat* s = mdiStat::ifLoaded();
            statusSeen = s ? s->windowTitle() + (s->cmdCancel->isVisibleTo(s) ? "+" : "") : "(none)";
        });
    }

    QTemporaryDir tmp;
    QByteArray savedTmp;
    QString statusSeen;
};

constexpr int W = 5, H = 3;

TEST_F(StackKernels, MedianTakesTheLowerMiddleOfTheFactoredValues) {
    struct Case {
        std::vector<float> values, factors;
        float median;  // at pixel 0; pixel i holds value x (1 + i)
    };
    for (const Case& c : {Case{{1, 9, 3, 7}, {1, 1, 1, 1}, 3}, Case{{5}, {2}, 10}, Case{{4, 2}, {1, 1}, 2},
                          Case{{3, 5, 4}, {1, 1, 1}, 4}, Case{{3, 5, 4}, {2, 1, 1}, 5},
                          Case{{1, 9, 3, 7}, {1, 1, 1, 0.25f}, 1.75f}}) {
        SCOPED_TRACE(c.median);
        for (float v : c.values) addFrame(0, W, H, [v](int i) { return v * float(1 + i); });
        CCDImageRecord r = record(W, H, -1);
        watchStatus();
        ASSERT_TRUE(TempFileMedian(r, factors(c.factors)));
        EXPECT_EQ(statusSeen, "Median: Calculating median");
        ASSERT_EQ(r.FPDImage.count(1), uint32_t(W));
        ASSERT_EQ(r.FPDImage.count(2), uint32_t(H));
        for (int i = 0; i < W * H; ++i) {
            std::vector<float> v;
            for (size_t j = 0; j < c.values.size(); ++j) v.push_back(c.values[j] * float(1 + i) * c.factors[j]);
            std::sort(v.begin(), v.end());
            EXPECT_EQ(r.FPDImage(i % W, i / W), v[(v.size() - 1) / 2]) << i;
        }
        EXPECT_EQ(r.FPDImage(0, 0), c.median);
        EXPECT_TRUE(TempFiles.Empty());
        EXPECT_EQ(leftOver(), QStringList{});
    }
}

TEST_F(StackKernels, ColourKernelsCombineEveryFramePerColour) {
    // Five frames whose values 0, 1, 2, 3, 9 (plus 10 x colour) all lie
    // within K = 10 spreads: the clipped mean is their mean, 3 + 10 c, and
    // leaving out any frame would change it.
    const std::vector<float> five{0, 1, 2, 3, 9};
    for (int c = 0; c < 3; ++c)
        for (float v : five) addFrame(c, W, H, [v, c](int) { return v + 10.0f * float(c); });
    VBArray<float> f;
    f.redim2(0, 2, 1, 5);
    f.fill(1);
    VBArray<float> out[3];
    watchStatus();
    ASSERT_TRUE(TempFileSigmaClipRGB(record(W, H, 0), out[0], out[1], out[2], f, 10));
    EXPECT_EQ(statusSeen, "Creating Sigma-Clip Average of 5 images");
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < W * H; ++i) EXPECT_NEAR(out[c](i % W, i / W), 3 + 10.0f * float(c), 1e-5) << c << " " << i;
    EXPECT_TRUE(TempFiles.Empty());
    EXPECT_EQ(leftOver(), QStringList{});

    // The colour median reads each colour's own factors.
    for (int c = 0; c < 3; ++c)
        for (float v : {1.0f, 9.0f, 3.0f, 7.0f}) addFrame(c, W, H, [v](int) { return v; });
    f.redim2(0, 2, 1, 4);
    f.fill(1);
    f(1, 2) = 0.1f;  // green's 9 becomes 0.9: median 1 -> lower middle of 0.9, 1, 3, 7
    f(2, 1) = 8.0f;  // blue's 1 becomes 8: lower middle of 3, 7, 8, 9
    ASSERT_TRUE(TempFileMedianRGB(record(W, H, 0), out[0], out[1], out[2], f));
    EXPECT_EQ(out[0](4, 2), 3.0f);
    EXPECT_EQ(out[1](4, 2), 1.0f);
    EXPECT_EQ(out[2](4, 2), 7.0f);
    EXPECT_EQ(leftOver(), QStringList{});
}

TEST_F(StackKernels, SigmaClipOfOneFrameIsTheFrameTimesItsFactor) {
    addFrame(0, W, H, [](int i) { return float(i) - 3; });
    CCDImageRecord r = record(W, H, 0);
    watchStatus();
    ASSERT_TRUE(TempFileSigmaClip(r, factors({2}), 3));
    EXPECT_EQ(statusSeen, "Creating Sigma-Clip Average of 1 images");
    for (int i = 0; i < W * H; ++i) EXPECT_EQ(r.FPDImage(i % W, i / W), 2 * (float(i) - 3));
    EXPECT_EQ(leftOver(), QStringList{});
}

// Samples marked NaN (outside their frame after alignment) take no part in
// their pixel's median or clipped mean, grey and colour; a pixel that none
// covers is 0. Frames without a mark give what the rule gives over every
// value, bit for bit. The reference is the rule over the marked pixel's
// numbers alone.
TEST_F(StackKernels, MarkedSamplesAreLeftOutOfTheirPixel) {
    constexpr int w = 9, h = 7, n = 7;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> f{1.0f, 1.25f, 0.75f, 1.0f, 2.0f, 0.5f, 1.0f};
    // Frame j's value at pixel i: a spread that the clip trims at some pixels.
    const auto value = [](int j, int i) {
        return float((j * 37 + i * 11) % 29) + (j == 3 && i % 5 == 0 ? 400.0f : 0.0f);
    };
    // Frame j leaves out the first j columns or, for odd j, the last j rows;
    // pixel 0 is marked in every frame.
    const auto marked = [](int j, int i) {
        const int x = i % w, y = i / w;
        return i == 0 || (j > 0 && (j % 2 ? y >= h - j : x < j));
    };
    struct Case {
        const char* name;
        bool colour, sigma, marks;
    } cases[] = {{"grey median", false, false, true},
                 {"grey sigma", false, true, true},
                 {"colour median", true, false, true},
                 {"colour sigma", true, true, true},
                 {"grey median, no marks", false, false, false},
                 {"colour sigma, no marks", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int colours = c.colour ? 3 : 1;
        for (int k = 0; k < colours; ++k)
            for (int j = 0; j < n; ++j)
                addFrame(k, w, h,
                         [&](int i) { return c.marks && marked(j, i) ? nan : value(j, i) + 100.0f * float(k); });
        VBArray<float> out[3];
        VBArray<float> fac;
        if (c.colour) {
            fac.redim2(0, 2, 1, n);
            for (int k = 0; k < 3; ++k)
                for (int j = 1; j <= n; ++j) fac(k, j) = f[size_t(j - 1)];
            ASSERT_TRUE(c.sigma ? TempFileSigmaClipRGB(record(w, h, 0), out[0], out[1], out[2], fac, 1.5f)
                                : TempFileMedianRGB(record(w, h, 0), out[0], out[1], out[2], fac));
        } else {
            CCDImageRecord r = record(w, h, -1);
            ASSERT_TRUE(c.sigma ? TempFileSigmaClip(r, factors(f), 1.5f) : TempFileMedian(r, factors(f)));
            out[0] = r.FPDImage;
        }
        int covered = 0;
        for (int k = 0; k < colours; ++k)
            for (int i = 0; i < w * h; ++i) {
                std::vector<float> v;
                for (int j = 0; j < n; ++j)
                    if (!(c.marks && marked(j, i))) v.push_back((value(j, i) + 100.0f * float(k)) * f[size_t(j)]);
                float want = 0;
                if (!v.empty())
                    want = c.sigma ? Median::SigmaClipMeanOf(v.data(), 0, int(v.size()) - 1, 1.5f)
                                   : Median::LowerMedian(v.data(), int(v.size()));
                covered += int(v.size());
                EXPECT_EQ(out[k](i % w, i / w), want) << k << " " << i;
            }
        if (c.marks) {
            EXPECT_EQ(out[0](0, 0), 0.0f);  // no frame covers it
            EXPECT_LT(covered, colours * n * w * h - colours * n);
        }
        EXPECT_TRUE(TempFiles.Empty());
        EXPECT_EQ(leftOver(), QStringList{});
    }
}

TEST_F(StackKernels, AFailedReadLeavesNoFileAndNoResult) {
    // A short file (the frame's last row missing) and a file that is gone.
    for (int broken = 0; broken < 2; ++broken) {
        SCOPED_TRACE(broken);
        addFrame(0, W, H, [](int) { return 1.0f; });
        addFrame(0, W, broken == 0 ? H - 1 : H, [](int) { return 2.0f; });
        addFrame(0, W, H, [](int) { return 3.0f; });
        if (broken == 1) QFile::remove(TempFiles(0, 3).path());
        CCDImageRecord r = record(W, H, -7);
        EXPECT_FALSE(broken == 0 ? TempFileMedian(r, factors({1, 1, 1})) : TempFileSigmaClip(r, factors({1, 1, 1}), 3));
        EXPECT_EQ(r.FPDImage.count(1), uint32_t(W));
        EXPECT_EQ(r.FPDImage(W - 1, H - 1), -7.0f);
        EXPECT_TRUE(TempFiles.Empty());
        EXPECT_EQ(leftOver(), QStringList{});
        EXPECT_EQ(mdiStat::ifLoaded(), nullptr);
        EXPECT_TRUE(ui.messages().empty());
    }
    // A colour run whose blue frame is short.
    for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 2; ++j) addFrame(c, W, c == 2 && j == 1 ? H - 1 : H, [](int) { return 1.0f; });
    VBArray<float> f;
    f.redim2(0, 2, 1, 2);
    f.fill(1);
    VBArray<float> out[3];
    EXPECT_FALSE(TempFileMedianRGB(record(W, H, 0), out[0], out[1], out[2], f));
    EXPECT_TRUE(TempFiles.Empty());
    EXPECT_EQ(leftOver(), QStringList{});
}

// Frames wide and tall enough for several bands of rows, so that the cores
// share the combination: pseudo-random values over a wide range.
struct WideFrames {
    static constexpr int W = 20000, H = 48, N = 9;
    static float value(int j, int i) {
        const uint32_t h = (uint32_t(i) * 2654435761u) ^ (uint32_t(j + 1) * 40503u * 2246822519u);
        return float(h % 100000) * 0.37f - 5000.0f;
    }
    static VBArray<float> plane(int j) {
        VBArray<float> p(0, W - 1, 0, H - 1);
        for (int i = 0; i < W * H; ++i) p.data()[i] = value(j, i);
        return p;
    }
};

TEST_F(StackKernels, StoredFramesReadBackBitForBitFromMemoryAndFromFiles) {
    // NaN (with its payload), -0, infinities and denormals come back as they
    // went in, whichever road a frame took.
    const float nan = std::bit_cast<float>(0x7fc01234u), den = std::numeric_limits<float>::denorm_min();
    const std::vector<std::vector<float>> frames{{nan, -0.0f, 1.5f, -INFINITY, den, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                                 {INFINITY, 0.0f, -den, nan, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7},
                                                 {1e30f, -1e-30f, 0.1f, 0.2f, 0.3f, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
    const size_t frameBytes = size_t(W * H) * 4;
    struct Road {
        size_t limit;
        int filesMade;
    };
    for (const Road road : {Road{0, 3}, Road{frameBytes, 2}, Road{3 * frameBytes, 0}}) {
        SCOPED_TRACE(road.limit);
        RunTempFiles::SetMemoryLimit(road.limit);
        for (const std::vector<float>& f : frames) {
            VBArray<float> p(0, W - 1, 0, H - 1);
            std::copy(f.begin(), f.end(), p.data());
            ASSERT_TRUE(TempFiles.Store(p));
        }
        EXPECT_EQ(leftOver().size(), size_t(road.filesMade));
        ASSERT_EQ(TempFiles.Frames(), 3);
        for (int j = 0; j < 3; ++j) {
            VBArray<float> out;
            ASSERT_TRUE(Median::CombineRows(TempFiles.Rows(0), W, H, {},
                                            [j](float* v, int) { return v[j]; }, out, nullptr));
            for (int i = 0; i < W * H; ++i)
                EXPECT_EQ(std::bit_cast<uint32_t>(out.data()[i]), std::bit_cast<uint32_t>(frames[size_t(j)][size_t(i)]))
                    << j << " " << i;
        }
        TempFiles.Erase();
        EXPECT_EQ(leftOver(), QStringList{});
    }
    RunTempFiles::UseFreeMemory();
}

TEST_F(StackKernels, WholeNumberFramesTakeTwoBytesASampleInMemoryAndReadBackBitForBit) {
    // Room for two frames in 16 bits, or for one in floats: the unsigned and
    // the signed frame both stay in memory only when each takes two bytes a
    // sample; every frame that is not whole 16-bit numbers goes to a file.
    const float nan = std::bit_cast<float>(0x7fc01234u);
    std::vector<std::vector<float>> frames{
        {0, 1, 65535, 32768, 1000, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {-32768, -1, 0, 32767, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {65536, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {-32769, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {-1, 40000, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {-0.0f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {nan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
    RunTempFiles::SetMemoryLimit(size_t(W * H) * 4);
    for (const std::vector<float>& f : frames) {
        VBArray<float> p(0, W - 1, 0, H - 1);
        std::copy(f.begin(), f.end(), p.data());
        ASSERT_TRUE(TempFiles.Store(p));
    }
    EXPECT_EQ(leftOver().size(), frames.size() - 2);
    for (int j = 0; j < int(frames.size()); ++j) {
        VBArray<float> out;
        ASSERT_TRUE(Median::CombineRows(TempFiles.Rows(0), W, H, {}, [j](float* v, int) { return v[j]; }, out,
                                        nullptr));
        for (int i = 0; i < W * H; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(out.data()[i]), std::bit_cast<uint32_t>(frames[size_t(j)][size_t(i)]))
                << j << " " << i;
    }
    TempFiles.Erase();
    EXPECT_EQ(leftOver(), QStringList{});
}

TEST_F(StackKernels, FramesReadFromTheirFilesHoldAQuarterOfTheOpenFileLimitAtMost) {
    // Forty frames, each still its FITS file's plane: with 64 files allowed
    // open, sixteen are read again from their files and the rest take the
    // other roads. Every frame reads back bit for bit, and the files close
    // with the store.
    const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size(); };
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const qsizetype before = openFiles();
    constexpr int n = 40;
    std::vector<std::vector<float>> frames;
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int j = 0; j < n; ++j) {
        std::vector<float> v(size_t(W * H));
        QByteArray data;
        for (int i = 0; i < W * H; ++i) {
            v[size_t(i)] = float(j) + float(i) * 0.25f;
            const uint32_t u = std::bit_cast<uint32_t>(v[size_t(i)]);
            for (int b = 3; b >= 0; --b) data += char(u >> (8 * b));
        }
        const QString path = tmp.filePath(QStringLiteral("f%1.fts").arg(j));
        fitstest::writeBytes(path, fitstest::fitsFile(fitstest::imageCards(-32, W, H), data));
        ASSERT_TRUE(FileIO::LoadImage(path));
        ASSERT_TRUE(TempFiles.Store(std::move(KOR::CCDImage.FPDImage), 0, path));
        frames.push_back(std::move(v));
    }
    EXPECT_EQ(openFiles() - before, 16);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (int j = 0; j < n; ++j) {
        VBArray<float> out;
        ASSERT_TRUE(Median::CombineRows(TempFiles.Rows(0), W, H, {}, [j](float* v, int) { return v[j]; }, out,
                                        nullptr));
        EXPECT_EQ(std::memcmp(out.data(), frames[size_t(j)].data(), size_t(W * H) * 4), 0) << j;
    }
    TempFiles.Erase();
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(leftOver(), QStringList{});
}

TEST_F(StackKernels, FramesInMemoryAndInFilesGiveTheSamePlanesAsOnePixelAtATime) {
    // The same frames through the temporary files, through memory and half
    // and half, grey and colour, median and sigma-clip: every plane equals
    // the serial reference bit for bit.
    using F = WideFrames;
    std::vector<float> factor(F::N);
    for (int j = 0; j < F::N; ++j) factor[size_t(j)] = 0.75f + 0.0625f * float(j);
    // The reference, one pixel at a time from the values in frame order.
    std::vector<float> median(size_t(F::W) * F::H), clipped(median.size());
    for (size_t i = 0; i < median.size(); ++i) {
        std::vector<float> v(F::N);
        for (int j = 0; j < F::N; ++j) v[size_t(j)] = F::value(j, int(i)) * factor[size_t(j)];
        std::vector<float> c = v;
        median[i] = Median::LowerMedian(v.data(), F::N);
        clipped[i] = Median::SigmaClipMeanOf(c.data(), 0, F::N - 1, 2.5f);
    }
    const auto same = [](const VBArray<float>& plane, const std::vector<float>& ref) {
        if (plane.size() != ref.size()) return false;
        return std::memcmp(plane.data(), ref.data(), ref.size() * 4) == 0;
    };
    const size_t frameBytes = size_t(F::W) * F::H * 4;
    VBArray<float> mono(1, F::N), rgb;
    rgb.redim2(0, 2, 1, F::N);
    for (int j = 1; j <= F::N; ++j) {
        mono(j) = factor[size_t(j - 1)];
        for (int c = 0; c < 3; ++c) rgb(c, j) = factor[size_t(j - 1)];
    }
    for (const size_t limit : {size_t(0), 3 * size_t(F::N) * frameBytes, 4 * frameBytes}) {
        SCOPED_TRACE(limit);
        RunTempFiles::SetMemoryLimit(limit);
        for (bool sigma : {false, true}) {
            for (int j = 0; j < F::N; ++j) ASSERT_TRUE(TempFiles.Store(F::plane(j)));
            CCDImageRecord r = record(F::W, F::H, 0);
            ASSERT_TRUE(sigma ? TempFileSigmaClip(r, mono, 2.5f) : TempFileMedian(r, mono));
            EXPECT_TRUE(same(r.FPDImage, sigma ? clipped : median)) << sigma;
            for (int j = 0; j < F::N; ++j)
                for (int c = 0; c < 3; ++c) ASSERT_TRUE(TempFiles.Store(F::plane(j), c));
            VBArray<float> out[3];
            ASSERT_TRUE(sigma ? TempFileSigmaClipRGB(record(F::W, F::H, 0), out[0], out[1], out[2], rgb, 2.5f)
                              : TempFileMedianRGB(record(F::W, F::H, 0), out[0], out[1], out[2], rgb));
            for (int c = 0; c < 3; ++c) EXPECT_TRUE(same(out[c], sigma ? clipped : median)) << sigma << " " << c;
            EXPECT_TRUE(TempFiles.Empty());
            EXPECT_EQ(leftOver(), QStringList{});
        }
    }
    RunTempFiles::UseFreeMemory();
}

TEST_F(StackKernels, ALargeFrameThatCannotBeWrittenFailsTheNextStoreOrTheKernel) {
    // A frame of megabytes is written while the run goes on: the file-size
    // limit stops that write part-way, and the run learns it at its next
    // frame, or, for the last frame, when the kernel finds it unreadable.
    using F = WideFrames;
    RunTempFiles::SetMemoryLimit(0);
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last);
        ASSERT_TRUE(TempFiles.Store(F::plane(0)));
        TempFiles.Rows(0);  // the first frame's write has ended
        {
            FileSizeLimit full(4096);
            EXPECT_TRUE(TempFiles.Store(F::plane(1)));
            if (last)
                TempFiles.Rows(0);  // the write has ended under the limit
            else
                EXPECT_FALSE(TempFiles.Store(F::plane(2)));
        }
        CCDImageRecord r = record(F::W, F::H, -7);
        VBArray<float> f(1, TempFiles.Frames());
        f.fill(1);
        EXPECT_FALSE(TempFileMedian(r, f));
        EXPECT_EQ(r.FPDImage(0, 0), -7.0f);
        EXPECT_TRUE(TempFiles.Empty());
        EXPECT_EQ(leftOver(), QStringList{});
    }
}

TEST_F(StackKernels, RegionMeanCountsOnlyThePixelsInside) {
    VBArray<float> plane;
    plane.redim2(0, 3, 0, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) plane(x, y) = float(x + 10 * y);
    struct Case {
        int x1, y1, w, h;
        float mean;
    };
    for (const Case& c : {Case{0, 0, 4, 3, 11.5f}, Case{2, 1, 100, 1, 12.5f}, Case{-1, -1, 2, 2, 0.0f},
                          Case{3, 2, 5, 5, 23.0f}}) {
        KOR::ROIX1 = int16_t(c.x1), KOR::ROIY1 = int16_t(c.y1);
        KOR::ROIWidth = int16_t(c.w), KOR::ROIHeight = int16_t(c.h);
        EXPECT_EQ(RoiMean(plane), c.mean) << c.x1 << "," << c.y1;
    }
    for (const Case& c : {Case{4, 0, 10, 10, 0}, Case{0, 0, 0, 3, 0}, Case{-5, 0, 5, 3, 0}}) {
        KOR::ROIX1 = int16_t(c.x1), KOR::ROIY1 = int16_t(c.y1);
        KOR::ROIWidth = int16_t(c.w), KOR::ROIHeight = int16_t(c.h);
        try {
            RoiMean(plane);
            ADD_FAILURE() << "no error for " << c.x1;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
    KOR::ROIX1 = KOR::ROIY1 = KOR::ROIWidth = KOR::ROIHeight = 0;
}

// With an aligned frame's coverage plane only the pixels it covers count
// (any coverage above 0, as MarkUncovered reads it); the zeros the alignment
// brought in elsewhere do not. Fully covered, the mean is the very one
// without coverage; a region it does not reach has the mean 0.
TEST_F(StackKernels, RegionMeanOfAnAlignedFrameCountsTheCoveredPixelsOnly) {
    VBArray<float> plane, coverage;
    plane.redim2(0, 3, 0, 2);
    coverage.redim2(0, 3, 0, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) plane(x, y) = 0.1f * float(x + 10 * y) + 1.0f / 3;
    KOR::ROIX1 = KOR::ROIY1 = 0;
    KOR::ROIWidth = 4, KOR::ROIHeight = 3;
    for (float& c : std::span(coverage.data(), coverage.size())) c = 1;
    const float whole = RoiMean(plane);
    EXPECT_EQ(std::bit_cast<uint32_t>(RoiMean(plane, &coverage)), std::bit_cast<uint32_t>(whole));
    // Shifted right by one and a half pixels: column 0 empty, column 1 half covered.
    for (int y = 0; y < 3; ++y) {
        plane(0, y) = 0, coverage(0, y) = 0;
        coverage(1, y) = 0.5f;
    }
    double sum = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 1; x < 4; ++x) sum += plane(x, y);
    EXPECT_EQ(RoiMean(plane, &coverage), float(sum / 9));
    // The region on the empty column only.
    KOR::ROIWidth = 1;
    EXPECT_EQ(RoiMean(plane, &coverage), 0.0f);
    KOR::ROIX1 = KOR::ROIY1 = KOR::ROIWidth = KOR::ROIHeight = 0;
}

// A blank sample (NaN, as a FITS BLANK loads, or an infinity) takes no part
// in the region mean: the finite samples are summed in the same order as
// ever, so the mean is the very one of those samples, with a coverage plane
// too. A region with no finite sample has the mean 0, which gives factor 1
// and still counts in the level.
TEST_F(StackKernels, RegionMeanCountsOnlyTheFiniteSamples) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto fill = [](VBArray<float>& p) {
        p.redim2(0, 3, 0, 2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) p(x, y) = 0.1f * float(x + 10 * y) + 1.0f / 3;
    };
    // The mean as summed by hand in row order over the samples kept.
    const auto meanOf = [](const VBArray<float>& p, const VBArray<float>* coverage) {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (std::isfinite(p(x, y)) && (!coverage || (*coverage)(x, y) > 0)) sum += p(x, y), ++count;
        return float(sum / count);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> blanks;
        float value;
        bool covered;  // column 0 left uncovered by a coverage plane
    };
    const Case cases[] = {{"NaN", {{2, 1}}, nan, false},
                          {"NaN in the first and last sample", {{0, 0}, {3, 2}}, nan, false},
                          {"+inf", {{1, 2}}, inf, false},
                          {"-inf", {{3, 0}}, -inf, false},
                          {"NaN on a covered pixel", {{2, 1}}, nan, true}};
    KOR::ROIX1 = KOR::ROIY1 = 0;
    KOR::ROIWidth = 4, KOR::ROIHeight = 3;
    VBArray<float> coverage;
    coverage.redim2(0, 3, 0, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) coverage(x, y) = x == 0 ? 0.0f : 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VBArray<float> plane;
        fill(plane);
        for (auto [x, y] : c.blanks) plane(x, y) = c.value;
        const VBArray<float>* cov = c.covered ? &coverage : nullptr;
        const float mean = RoiMean(plane, cov);
        ASSERT_TRUE(std::isfinite(mean));
        EXPECT_EQ(std::bit_cast<uint32_t>(mean), std::bit_cast<uint32_t>(meanOf(plane, cov)));
    }
    // Blank wherever the region lies: mean 0, factor 1, and the 0 is in the level.
    VBArray<float> plane;
    fill(plane);
    for (int x = 0; x < 4; ++x) plane(x, 1) = nan;
    KOR::ROIY1 = 1, KOR::ROIHeight = 1;
    EXPECT_EQ(RoiMean(plane), 0.0f);
    VBArray<float> means = factors({RoiMean(plane), 100, 200}), out;
    NormFactors(means, out);
    EXPECT_EQ(out(1), 1.0f);
    EXPECT_FLOAT_EQ(out(2), 1.0f);
    EXPECT_FLOAT_EQ(out(3), 0.5f);
    KOR::ROIX1 = KOR::ROIY1 = KOR::ROIWidth = KOR::ROIHeight = 0;
}

TEST_F(StackKernels, FactorsBringEveryFrameToTheMeanLevel) {
    struct Case {
        std::vector<float> means, factors;
    };
    // A mean not above 0 keeps factor 1 but still counts in the level.
    const std::vector<Case> cases{{{100, 200, 0}, {1, 0.5f, 1}},
                                  {{100, -5, 200}, {98.33333f / 100, 1, 98.33333f / 200}},
                                  {{50}, {1}},
                                  {{-10, 5}, {1, 1}}};
    for (const Case& c : cases) {
        VBArray<float> means = factors(c.means), out;
        NormFactors(means, out);
        ASSERT_EQ(out.lbound(), 1);
        ASSERT_EQ(out.ubound(), int32_t(c.factors.size()));
        for (size_t i = 0; i < c.factors.size(); ++i) EXPECT_FLOAT_EQ(out(int32_t(i + 1)), c.factors[i]) << i;
    }
    // Per colour: each colour's own level.
    const std::vector<Case> colours{cases[0], cases[1], {{10, 20, 30}, {2, 1, 20.0f / 30}}};
    VBArray<float> means, out;
    means.redim2(0, 2, 1, 3);
    for (int c = 0; c < 3; ++c)
        for (int i = 1; i <= 3; ++i) means(c, i) = colours[size_t(c)].means[size_t(i - 1)];
    NormFactorsRGB(means, out);
    for (int c = 0; c < 3; ++c)
        for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(out(c, i), colours[size_t(c)].factors[size_t(i - 1)]) << c << i;
}

}  // namespace

namespace {

}  // namespace

TEST_F(StackKernels, NightsOfManyFramesCombineAsAPlainSortOfEachPixel) {
    // 37 x 5 pixels: rows 0-2 clean (sixteen pixels at a time but for the
    // last nine, the tail), rows 3-4 holding -0 (never beside +0, so that
    // every sort gives the same bits), a NaN now and then or at every frame.
    // Ties abound. Every command must give the plain sort's result, bit for
    // bit, on both sides of the lanes' limit; past it the lanes refuse.
    constexpr int w = 37, h = 5;
    constexpr float K = 3;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto value = [nan](int j, int i) {
        const uint32_t r = (uint32_t(i) * 2654435761u) ^ (uint32_t(j + 1) * 2246822519u);
        const uint32_t hash = r ^ (r >> 13);
        const int y = i / w;
        if (y < 2) return (hash % 23 == 0 ? 5000.0f : 100.0f) + float(hash % 9);
        const float v = float(hash % 4000) / 16 + (y == 2 ? -100.0f : 1.0f);
        if (y == 2) return v;
        if (i % 5 == 0 && j % 17 == 3) return -0.0f;
        if (i % 5 == 1 && j % 13 == 5) return nan;
        if (i % 5 == 2) return nan;
        return v;
    };
    const auto bitsOf = [](const VBArray<float>& p) {
        std::vector<uint32_t> b;
        for (size_t i = 0; i < p.size(); ++i) b.push_back(std::bit_cast<uint32_t>(p.data()[i]));
        return b;
    };
    const struct {
        int n;
        bool lanes;  // sixteen pixels sorted at once
    } rows[] = {{63, true}, {64, true}, {65, true}, {120, true}, {256, true}, {257, true}, {513, false}};
    QTemporaryDir files;
    for (const auto& row : rows) {
        const int n = row.n;
        SCOPED_TRACE(n);
        std::vector<std::vector<float>> frames(size_t(n), std::vector<float>(size_t(w * h)));
        QStringList paths;
        for (int j = 0; j < n; ++j) {
            QByteArray data;
            for (int i = 0; i < w * h; ++i) {
                frames[size_t(j)][size_t(i)] = value(j, i);
                const uint32_t u = std::bit_cast<uint32_t>(value(j, i));
                for (int s = 24; s >= 0; s -= 8) data += char((u >> s) & 0xff);
            }
            paths << files.filePath(QString("f%1.fts").arg(j));
            fitstest::writeBytes(paths.back(), fitstest::fitsFile(fitstest::imageCards(-32, w, h), data));
        }
        // The reference: each pixel's values sorted alone, over all of them
        // (files, masters) or over the numbers (the stack kernels).
        std::vector<uint32_t> median, clipped, numbersMedian, numbersClipped;
        for (int i = 0; i < w * h; ++i) {
            std::vector<float> v;
            for (int j = 0; j < n; ++j) v.push_back(value(j, i));
            std::sort(v.begin(), v.end(), Median::NumbersFirstOrder{});
            median.push_back(std::bit_cast<uint32_t>(v[size_t(n - 1) / 2]));
            clipped.push_back(std::bit_cast<uint32_t>(Median::SigmaClipMeanOfSorted(v.data(), 0, n - 1, K)));
            const int m = int(std::find_if(v.begin(), v.end(), [](float x) { return x != x; }) - v.begin());
            numbersMedian.push_back(std::bit_cast<uint32_t>(m ? v[size_t(m - 1) / 2] : 0.0f));
            numbersClipped.push_back(
                std::bit_cast<uint32_t>(m ? Median::SigmaClipMeanOfSorted(v.data(), 0, m - 1, K) : 0.0f));
        }

        // Multi-Image > Median Combine and Sigma-Clip Average Combine > Files...
        KOR::SigmaK = K;
        for (const auto how : {Median::FileCombine::Median, Median::FileCombine::SigmaClip}) {
            VBArray<float> result;
            Median::FirstFrame first;
            ASSERT_TRUE(Median::CombineFrameFiles(paths, how, result, first));
            EXPECT_EQ(bitsOf(result), how == Median::FileCombine::Median ? median : clipped);
        }
        // The median master builder.
        QStringList names = QStringList{QString()} + paths;
        ASSERT_TRUE(Median::MedianCombineMaster(names, n, itBiasFrame, false));
        EXPECT_EQ(bitsOf(Calibration::MasterBias), median);
        Calibration::InitializeMasterStore();
        // The Auto-Process stack kernels.
        for (const bool sigma : {false, true}) {
            for (int j = 0; j < n; ++j) addFrame(0, w, h, [&](int i) { return frames[size_t(j)][size_t(i)]; });
            CCDImageRecord r = record(w, h, -1);
            ASSERT_TRUE(sigma ? TempFileSigmaClip(r, factors(std::vector<float>(size_t(n), 1)), K)
                              : TempFileMedian(r, factors(std::vector<float>(size_t(n), 1))));
            EXPECT_EQ(bitsOf(r.FPDImage), sigma ? numbersClipped : numbersMedian);
        }
        EXPECT_EQ(leftOver(), QStringList{});

        // Whether the rows went through the lanes, and past their limit the
        // lanes refuse rather than overrun their arrays.
        std::atomic<int> laneCalls = 0;
        const Median::SortedRule counted{Median::LowerMedianOfSorted, [&](const float* s, int count, float* out) {
                                             ++laneCalls;
                                             Median::LowerMedianLanes(s, count, out);
                                         }};
        VBArray<float> viaRows;
        ASSERT_TRUE(Median::CombineRows(MemoryRows(frames), w, h, {}, Median::LowerMedian, viaRows, nullptr, 0,
                                        nullptr, false, &counted));
        EXPECT_EQ(bitsOf(viaRows), median);
        EXPECT_EQ(laneCalls > 0, row.lanes);
        if (!row.lanes) {
            EXPECT_THROW(Median::LaneSorter{n}, KorError);
            std::vector<float> sorted(size_t(n) * Median::LaneSorter::kLanes, 1.0f), out(Median::LaneSorter::kLanes);
            EXPECT_THROW(Median::SigmaClipMeanLanes(sorted.data(), n, K, out.data()), KorError);
        }
    }
    DocManagement::RecentFiles.clear();
}
