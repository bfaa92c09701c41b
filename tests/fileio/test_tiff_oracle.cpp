// Our TIFF files checked by libtiff (tiffinfo) and tifffile, and files that
// tifffile and libtiff's tiffcp write, in their own strip layouts, loaded by
// the 16-bit colour loader.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <sstream>

#include "fileio/ccdimage.h"
#include "fileio/tiffreader.h"
#include "fileio/tiffwriter.h"
#include "oracle.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"

namespace {

// rc holds pclose's status, or -1 when popen fails; out holds stdout and stderr together.
struct Shell {
    int rc;
    std::string out;
};

Shell shell(const std::string& cmd) {
    Shell r{-1, {}};
    // Appending 2>&1 lets tiffinfo's warnings, which go to stderr, reach complaints().
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    r.rc = pclose(p);
    return r;
}

// Lines of tiffinfo's report that say something is wrong. libtiff does not
// know the Predictor tag of an uncompressed file and warns about it; that
// warning is the only one our writers cause.
std::vector<std::string> complaints(const std::string& report) {
    // Keeps every line that contains Error or Warning, except those naming tag 317, so a clean
    // report yields an empty list.
    std::vector<std::string> bad;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if ((line.find("Error") != std::string::npos || line.find("Warning") != std::string::npos) &&
            line.find("tag 317") == std::string::npos)
            bad.push_back(line);
    return bad;
}

// The same samples as tifftest::pattern, for numpy.
const char* kPatternPy = R"(
import numpy as np
def pattern(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(np.uint64)
    r = (x * 257 + y * 31) & 0xFFFF
    g = (65535 - x * 13 - y * 1001) & 0xFFFF
    b = (x * y * 7919) & 0xFFFF
    return np.stack([r, g, b], axis=-1).astype(np.uint16)
)";

struct TiffOracle : ::testing::Test {
    QTemporaryDir dir;
    ScriptedUi ui;
    void SetUp() override { FileIO::InitCCDImage(); }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Resets the record, then requires the depth probe to report 16 and the load to succeed before
    // comparing every pixel with tifftest::pattern. Pattern values are whole numbers below 65536,
    // so comparing float samples with uint16_t ones is exact.
    void expectLoadsPattern(const std::string& file, uint32_t w, uint32_t h) {
        FileIO::InitCCDImage();
        ASSERT_EQ(FileIO::GetTIFFBitDepth(QString::fromStdString(file)), 16);
        ASSERT_TRUE(FileIO::LoadTIFF16Color(QString::fromStdString(file)));
        std::vector<uint16_t> s = tifftest::pattern(w, h);
        const CCDImageRecord& r = KOR::CCDImage;
        ASSERT_EQ(r.ImageWidth, int16_t(w));
        ASSERT_EQ(r.ImageHeight, int16_t(h));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                size_t i = (size_t(y) * w + x) * 3;
                ASSERT_EQ(r.RedImage(x, y), s[i]) << x << "," << y;
                ASSERT_EQ(r.GrnImage(x, y), s[i + 1]) << x << "," << y;
                ASSERT_EQ(r.BluImage(x, y), s[i + 2]) << x << "," << y;
            }
    }
};

TEST_F(TiffOracle, TiffinfoReadsOurFilesWithoutError) {
    // A 1x1 grey file holding 9, plus 5x3 colour files in 8 and 16 bits, covering all three
    // writers.
    VBArray<uint8_t> one(0, 0, 0, 0);
    one(0, 0) = 9;
    FileIO::WriteTIFF8Mono(QString::fromStdString(path("g.tif")), one);
    VBArray<uint8_t> v(0, 4, 0, 2);
    FileIO::WriteTIFF8RGB(QString::fromStdString(path("c8.tif")), v, v, v);
    VBArray<float> f(0, 4, 0, 2);
    FileIO::WriteTIFF16RGB(QString::fromStdString(path("c16.tif")), f, f, f);
    struct Case {
        const char* file;
        const char* photometric;
        const char* bits;
    } cases[] = {{"g.tif", "min-is-black", "Bits/Sample: 8"},
                 {"c8.tif", "RGB color", "Bits/Sample: 8"},
                 {"c16.tif", "RGB color", "Bits/Sample: 16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // tiffinfo is run from its fixed path in /usr/bin; a nonzero exit status or any complaint
        // fails the case, with the full report printed.
        Shell r = shell("/usr/bin/tiffinfo -D " + path(c.file));
        EXPECT_EQ(r.rc, 0) << r.out;
        EXPECT_EQ(complaints(r.out), std::vector<std::string>{}) << r.out;
        EXPECT_NE(r.out.find(c.photometric), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.bits), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Resolution: 72, 72 pixels/inch"), std::string::npos) << r.out;
    }
    // The same 211 bytes that test_tiff.cpp expects, so the file checked here is the one whose
    // layout is pinned there.
    EXPECT_EQ(tifftest::readBytes(path("g.tif")).size(), 211u);
}

TEST_F(TiffOracle, TifffileReadsOurSixteenBitFile) {
    const uint32_t w = 37, h = 11;
    std::vector<uint16_t> s = tifftest::pattern(w, h);
    // Fills the planes from the interleaved pattern, the same pattern kPatternPy rebuilds in numpy
    // for the comparison.
    VBArray<float> r(0, w - 1, 0, h - 1), g(0, w - 1, 0, h - 1), b(0, w - 1, 0, h - 1);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            size_t i = (size_t(y) * w + x) * 3;
            r(x, y) = s[i];
            g(x, y) = s[i + 1];
            b(x, y) = s[i + 2];
        }
    FileIO::WriteTIFF16RGB(QString::fromStdString(path("ours.tif")), r, g, b);
    // runPython returns the script's output; the script prints the shape, dtype, photometric,
    // compression, and whether every sample equals the pattern.
    std::string out = oracle::runPython(std::string(kPatternPy) + R"(
import tifffile
a = tifffile.imread(')" + path("ours.tif") + R"(')
with tifffile.TiffFile(')" + path("ours.tif") + R"(') as t:
    p = t.pages[0]
    print(a.shape, a.dtype, p.photometric.name, p.compression.name, bool((a == pattern(37, 11)).all()))
)");
    // tifffile reports the shape as rows, columns, samples, so (11, 37, 3) for a 37x11 image.
    EXPECT_EQ(out, "(11, 37, 3) uint16 RGB NONE True\n");
}

TEST_F(TiffOracle, FilesOfTifffileAndTiffcpLoadEqual) {
    const uint32_t w = 100, h = 50;  // 600-byte rows: libtiff's default makes strips of 13 rows
    oracle::runPython(std::string(kPatternPy) + R"(
import tifffile
a = pattern(100, 50)
tifffile.imwrite(')" + path("one.tif") + R"(', a, photometric='rgb', rowsperstrip=50)
tifffile.imwrite(')" + path("rows.tif") + R"(', a, photometric='rgb', rowsperstrip=1)
)");
    // -r 1 makes tiffcp rewrite the file as single-row strips.
    Shell strips = shell("/usr/bin/tiffcp -r 1 " + path("one.tif") + " " + path("cp1.tif"));
    ASSERT_EQ(strips.rc, 0) << strips.out;
    Shell dflt = shell("/usr/bin/tiffcp " + path("one.tif") + " " + path("cpdefault.tif"));
    ASSERT_EQ(dflt.rc, 0) << dflt.out;
    // Confirms the default layout, so the case covers a short last strip: 50 = 3*13 + 11.
    Shell info = shell("/usr/bin/tiffinfo " + path("cpdefault.tif"));
    ASSERT_NE(info.out.find("Rows/Strip: 13"), std::string::npos) << info.out;
    for (const char* f : {"one.tif", "rows.tif", "cp1.tif", "cpdefault.tif"}) {
        SCOPED_TRACE(f);
        expectLoadsPattern(path(f), w, h);
    }
    // Compressed by libtiff: refused with the message, not misread.
    Shell lzw = shell("/usr/bin/tiffcp -c lzw " + path("one.tif") + " " + path("lzw.tif"));
    ASSERT_EQ(lzw.rc, 0) << lzw.out;
    // The depth probe gives 0 for an LZW file, and the loader returns false rather than decoding
    // compressed bytes as samples.
    EXPECT_EQ(FileIO::GetTIFFBitDepth(QString::fromStdString(path("lzw.tif"))), 0);
    EXPECT_FALSE(FileIO::LoadTIFF16Color(QString::fromStdString(path("lzw.tif"))));
}

}  // namespace
