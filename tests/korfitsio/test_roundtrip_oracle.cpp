// Files written through the exports read as other FITS tools expect them, and
// a file another tool wrote reads back through the exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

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

// Large planes go to CFITSIO in blocks of megabytes when BITPIX is the pixel
// type's own and nothing is scaled; a scaled type takes CFITSIO's own road.
// Each plane is written in two calls (the second from a first pixel inside
// the image) and must read back in astropy bit for bit; fitsverify checks the
// padding of the data unit. Calls of a few megabytes and more have their
// next blocks' bytes swapped on the workers while a block is written; every
// type's second call is one of them, and the first calls of its narrow types
// are not.
TEST(Oracle, LargePlanesWrittenInTwoCallsReadBackBitForBit) {
    const int W = 1201, H = 5003, split = 1397;  // 48 MB of doubles: many blocks
    struct Case { int bitpix, datatype; const char* dtype; size_t bytes; };
    const Case cases[] = {{-32, TFLOAT, "float32", 4}, {16, TSHORT, "int16", 2}, {8, TBYTE, "uint8", 1},
                          {32, TINT, "int32", 4}, {-64, TDOUBLE, "float64", 8}, {20, TUSHORT, "uint16", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dtype);
        const size_t n = size_t(W) * H;
        std::vector<unsigned char> raw(n * c.bytes);
        uint64_t s = 88172645463325252ull;
        for (auto& b : raw) {
            s ^= s << 13; s ^= s >> 7; s ^= s << 17;
            b = uint8_t(s);
        }
        if (c.datatype == TFLOAT) {  // a NaN and the signed zeros among the random bits
            const float special[] = {NAN, -0.0f, 0.0f, -INFINITY};
            std::memcpy(raw.data(), special, sizeof special);
        }
        const std::string path = scratch.path(std::string("large_") + c.dtype + ".fits");
        const std::string rawPath = scratch.path(std::string("large_") + c.dtype + ".raw");
        {
            FILE* f = std::fopen(rawPath.c_str(), "wb");
            ASSERT_TRUE(f);
            std::fwrite(raw.data(), 1, raw.size(), f);
            std::fclose(f);
        }
        std::remove(path.c_str());
        int32_t fptr = 0, status = 0;
        FITSCreateFile(&fptr, path.c_str(), &status);
        auto axes = vec({W, H});
        FITSCreateImg(fptr, c.bitpix, 2, axes.ppsa(), &status);
        // The two halves as planes of the pixel type the datatype moves.
        auto writeRows = [&](int y0, int rows) {
            auto typed = [&](auto zero) {
                using T = decltype(zero);
                VBArray<T> part(0, W - 1, 0, rows - 1);
                std::memcpy(part.data(), raw.data() + size_t(y0) * W * c.bytes, part.size() * sizeof(T));
                auto first = vec({1, y0 + 1});
                FITSWritePix(fptr, c.datatype, first.ppsa(), W * rows, part.ppsa(), &status);
            };
            switch (c.datatype) {
            case TFLOAT: typed(float()); break;
            case TSHORT: typed(int16_t()); break;
            case TUSHORT: typed(uint16_t()); break;
            case TBYTE: typed(uint8_t()); break;
            case TINT: typed(int32_t()); break;
            default: typed(double()); break;
            }
        };
        writeRows(0, split);
        writeRows(split, H - split);
        FITSCloseFile(fptr, &status);
        ASSERT_EQ(status, 0);
        const std::string out = oracle::runPython(R"(
from astropy.io import fits
import numpy as np
d = fits.getdata(')" + path + R"(')
want = np.fromfile(')" + rawPath + R"(', dtype=np.)" + c.dtype + R"().reshape()" + std::to_string(H) + ", " +
                                                  std::to_string(W) + R"()
print(d.dtype.name, np.array_equal(d.astype(want.dtype).view(np.uint8), want.view(np.uint8)))
)");
        EXPECT_EQ(out, std::string(c.dtype) + " True\n");
        int rc = -1;
        const std::string verify = run("fitsverify -q -e " + path, &rc);
        EXPECT_EQ(rc, 0) << verify;
        std::remove(rawPath.c_str());
        std::remove(path.c_str());
    }
}
