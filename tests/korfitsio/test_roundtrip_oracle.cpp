// Files written through the exports read as other FITS tools expect them, and
// a file another tool wrote reads back through the exports.
#include <gtest/gtest.h>

#include <cstdio>

#include "fitstest.h"
#include "oracle.h"

using namespace fitstest;

namespace {

Scratch scratch("oracle");

std::string run(const std::string& cmd, int* rc) {
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        *rc = pclose(p);
    }
    return out;
}

}  // namespace

TEST(Oracle, AstropyReadsTheImageAndCards) {
    std::string path = scratch.path("sample.fits");
    ASSERT_EQ(writeSample(path), 0);
    std::string out = oracle::runPython(R"(
from astropy.io import fits
import numpy as np
with fits.open(')" + path + R"(') as h:
    d = h[0].data
    hdr = h[0].header
    want = np.array([[1.5, -2.25, 3.0], [1e-3, 65535.0, -0.0]], dtype=np.float32)
    print(d.dtype.name, d.shape, hdr['BITPIX'])
    print(np.array_equal(d.astype(np.float32).view(np.uint32), want.view(np.uint32)))
    print(repr(hdr['OBJECT']), hdr['EXPTIME'], hdr.comments['EXPTIME'])
    print(list(hdr['HISTORY']))
)");
    EXPECT_EQ(out,
              "float32 (2, 3) -32\n"
              "True\n"
              "'M 42' 30.0 exposure in seconds\n"
              "['Korvane test image']\n");
}

TEST(Oracle, FitsverifyFindsNoError) {
    std::string path = scratch.path("verify.fits");
    ASSERT_EQ(writeSample(path), 0);
    int rc = -1;
    std::string out = run("fitsverify -q -e " + path, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("verification OK"), std::string::npos) << out;
}

TEST(Oracle, AnAstropyFileReadsBackThroughTheExports) {
    std::string path = scratch.path("astropy.fits");
    oracle::runPython(R"(
from astropy.io import fits
import numpy as np
d = (np.arange(12, dtype=np.int16).reshape(3, 4) * 1000 - 3000)
h = fits.PrimaryHDU(d)
h.header['BZERO'] = 32768
h.header['TELESCOP'] = 'C14'
h.writeto(')" + path + R"(', overwrite=True)
)");
    int32_t fptr = 0, status = 0, naxis = 0, bitpix = 0;
    FITSOpenFile(&fptr, path.c_str(), 0, &status);
    FITSGetImgDim(fptr, &naxis, &status);
    FITSGetImgType(fptr, &bitpix, &status);
    auto axes = vec({0, 0, 0});
    FITSGetImgSize(fptr, naxis, axes.ppsa(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(naxis, 2);
    EXPECT_EQ(bitpix, 16);
    ASSERT_EQ(axes(0), 4);
    ASSERT_EQ(axes(1), 3);
    auto pixels = plane(4, 3);
    auto first = vec({1, 1});
    float nul = 0;
    int32_t anynul = 0;
    FITSReadPix(fptr, TFLOAT, first.ppsa(), 12, &nul, pixels.ppsa(), &anynul, &status);
    char c[FLEN_CARD] = "";
    FITSReadCard(fptr, "TELESCOP", c, &status);
    FITSCloseFile(fptr, &status);
    ASSERT_EQ(status, 0);
    // The stored integers plus BZERO, first index x.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels(x, y), float((y * 4 + x) * 1000 - 3000 + 32768)) << x << "," << y;
    EXPECT_EQ(std::string(c).substr(0, 20), "TELESCOP= 'C14     '");
}
