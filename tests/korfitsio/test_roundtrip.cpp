// A small image and its cards go out and come back through the exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fitstest.h"

using namespace fitstest;

namespace {
Scratch roundTripScratch("roundtrip");
}

TEST(RoundTrip, ImageAndCardsReadBackThroughTheExports) {
    std::string path = roundTripScratch.path("sample.fits");
    ASSERT_EQ(writeSample(path), 0);

    int32_t fptr = 0, status = 0;
    FITSOpenFile(&fptr, path.c_str(), 0, &status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(fptr, 0);

    int32_t naxis = 0, bitpix = 0, hdus = 0, type = -1;
    FITSGetImgDim(fptr, &naxis, &status);
    FITSGetImgType(fptr, &bitpix, &status);
    FITSGetNumHDUs(fptr, &hdus, &status);
    FITSGetHDUType(fptr, &type, &status);
    EXPECT_EQ(naxis, 2);
    EXPECT_EQ(bitpix, -32);
    EXPECT_EQ(hdus, 1);
    EXPECT_EQ(type, IMAGE_HDU);

    // As the reader asks: MaxDim = NAXIS with a vector of NAXIS + 1 elements.
    auto axes = vec({0, 0, 77});
    EXPECT_EQ(FITSGetImgSize(fptr, naxis, axes.ppsa(), &status), 0);
    EXPECT_EQ(axes(0), 3);
    EXPECT_EQ(axes(1), 2);
    EXPECT_EQ(axes(2), 77);

    auto param = vec({0, 0});
    FITSGetImgParam(fptr, 2, &bitpix, &naxis, param.ppsa(), &status);
    EXPECT_EQ(param(0), 3);
    EXPECT_EQ(param(1), 2);

    auto pixels = plane(3, 2);
    auto first = vec({1, 1});
    float nul = 0;
    int32_t anynul = -1;
    EXPECT_EQ(FITSReadPix(fptr, TFLOAT, first.ppsa(), 6, &nul, pixels.ppsa(), &anynul, &status), 0);
    EXPECT_EQ(anynul, 0);
    EXPECT_EQ(std::memcmp(pixels.data(), kPixels, sizeof kPixels), 0);  // bit for bit, -0 included
    EXPECT_EQ(pixels(2, 0), 3.0f);  // x varies fastest: FITS order
    EXPECT_EQ(pixels(1, 1), 65535.0f);

    auto cards = readCards(fptr, &status);
    ASSERT_EQ(status, 0);
    ASSERT_GE(cards.size(), 9u);
    EXPECT_EQ(cards[0].substr(0, 30), "SIMPLE  =                    T");
    EXPECT_EQ(cards[1].substr(0, 30), "BITPIX  =                  -32");
    EXPECT_EQ(cards[3].substr(0, 30), "NAXIS1  =                    3");
    // Records come back without their trailing blanks.
    EXPECT_EQ(cards[cards.size() - 3], "OBJECT  = 'M 42    '           / object name");
    EXPECT_EQ(cards.back(), "HISTORY Korvane test image");

    char found[FLEN_CARD] = "";
    FITSReadCard(fptr, "EXPTIME", found, &status);
    EXPECT_STREQ(found, "EXPTIME =                 30.0 / exposure in seconds");
    EXPECT_EQ(FITSCloseFile(fptr, &status), 0);
    EXPECT_EQ(status, 0);
}

TEST(RoundTrip, KeysAreWrittenUpdatedAndDeleted) {
    std::string path = roundTripScratch.path("keys.fits");
    ASSERT_EQ(writeSample(path), 0);
    int32_t fptr = 0, status = 0;
    FITSOpenFile(&fptr, path.c_str(), 1, &status);
    float gain = 2.5f;
    FITSWriteKey(fptr, TFLOAT, "EGAIN", &gain, "electrons per ADU", &status);
    int32_t binning = 2;
    FITSUpdateKey(fptr, TINT, "XBINNING", &binning, "binning", &status);
    binning = 3;
    FITSUpdateKey(fptr, TINT, "XBINNING", &binning, "binning", &status);
    int32_t before = 0, more = 0;
    FITSGetHdrspace(fptr, &before, &more, &status);
    FITSDeleteRecord(fptr, before - 2, &status);  // the HISTORY card
    auto cards = readCards(fptr, &status);
    FITSCloseFile(fptr, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(int32_t(cards.size()), before - 1);
    EXPECT_EQ(cards[cards.size() - 2], "EGAIN   =                  2.5 / electrons per ADU");
    EXPECT_EQ(cards.back(), "XBINNING=                    3 / binning");
    for (const auto& c : cards) EXPECT_NE(c.rfind("HISTORY", 0), 0u) << c;
}

TEST(RoundTrip, ColourCubeUsesAThreeElementFirstPixel) {
    std::string path = roundTripScratch.path("cube.fits");
    int32_t fptr = 0, status = 0;
    FITSCreateFile(&fptr, path.c_str(), &status);
    auto axes = vec({2, 1, 3});
    FITSCreateImg(fptr, -32, 3, axes.ppsa(), &status);
    VBArray<float> cube(0, 1, 0, 0, 0, 2);
    for (int i = 0; i < 6; ++i) cube.data()[i] = float(10 * i);
    auto first = vec({1, 1, 1});
    FITSWritePix(fptr, TFLOAT, first.ppsa(), 6, cube.ppsa(), &status);
    FITSCloseFile(fptr, &status);
    ASSERT_EQ(status, 0);

    FITSOpenFile(&fptr, path.c_str(), 0, &status);
    VBArray<float> back(0, 1, 0, 0, 0, 2);
    FITSReadPix(fptr, TFLOAT, first.ppsa(), 6, nullptr, back.ppsa(), nullptr, &status);
    // The second plane alone, starting at its first pixel.
    auto plane2 = plane(2, 1);
    auto start2 = vec({1, 1, 2});
    FITSReadPix(fptr, TFLOAT, start2.ppsa(), 2, nullptr, plane2.ppsa(), nullptr, &status);
    FITSCloseFile(fptr, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(back.vec(), cube.vec());
    EXPECT_EQ(plane2(0, 0), 20.0f);
    EXPECT_EQ(plane2(1, 0), 30.0f);
}

TEST(RoundTrip, StatusTextAndVersion) {
    char text[41] = "";
    EXPECT_EQ(FITSGetErrstatus(FILE_NOT_OPENED, text), 0);
    EXPECT_STREQ(text, "could not open the named file");
    EXPECT_EQ(FITSGetErrstatus(9999, text), 0);
    EXPECT_STREQ(text, "unknown error status");
    float v = 0;
    float r = FITSGetVersion(&v);
    EXPECT_EQ(r, v);
    EXPECT_GE(v, 3.0f);
}

namespace {

// A new file at path holding an empty w x h image of the given BITPIX, open
// through the exports.
int32_t newImage(const std::string& path, int bitpix, int w, int h, int32_t& status) {
    std::remove(path.c_str());
    int32_t fptr = 0;
    FITSCreateFile(&fptr, path.c_str(), &status);
    auto axes = vec({w, h});
    FITSCreateImg(fptr, bitpix, 2, axes.ppsa(), &status);
    return fptr;
}

// A w x h image of BITPIX 16 or -32 whose raw values are written before its
// BSCALE and BZERO cards, so that they are stored as given.
void writeRaw(const std::string& path, int bitpix, int w, int h, double bscale, double bzero,
              const long* blank = nullptr) {
    fitsfile* f = nullptr;
    int s = 0;
    std::remove(path.c_str());
    long axes[2] = {w, h};
    fits_create_file(&f, path.c_str(), &s);
    fits_create_img(f, bitpix, 2, axes, &s);
    const size_t n = size_t(w) * size_t(h);
    if (bitpix == SHORT_IMG) {
        std::vector<short> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = short(uint16_t((i * 2654435761u) >> 13));
        fits_write_img(f, TSHORT, 1, LONGLONG(n), v.data(), &s);
    } else {
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::denorm_min(), 3.4e38f, -1e-20f, 0.1f};
        std::vector<float> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = i % 101 < 7 ? odd[i % 101] : float(int64_t(i * 2654435761u) % 200001) / 7.0f - 9000;
        fits_write_img(f, TFLOAT, 1, LONGLONG(n), v.data(), &s);
    }
    fits_write_key(f, TDOUBLE, "BSCALE", &bscale, "", &s);
    fits_write_key(f, TDOUBLE, "BZERO", &bzero, "", &s);
    if (blank) fits_write_key(f, TLONG, "BLANK", const_cast<long*>(blank), "", &s);
    fits_close_file(f, &s);
    ASSERT_EQ(s, 0);
}

}  // namespace

TEST(RoundTrip, LargeFloatReadsAreTheValuesOfSmallOnesBitForBit) {
    // A million pixels or more are read a block of raw bytes at a time and
    // converted on the workers; a row at a time goes through CFITSIO's own
    // element loop. Both give the same floats, scaled or not, NaN and -0
    // included, from the first pixel and from a later one, and the same
    // null flag: with a null value, a 16-bit image's BLANK samples (some
    // seventy of each value here) read as it, an image without BLANK reads
    // as without one, and a float image's NaN and infinities become it. The
    // image spans several blocks (8 MB each) in both depths.
    struct Case {
        int bitpix;
        double bscale, bzero;
        std::optional<long> blank;
        float nul;
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const int w = 1024, h = 4500;
    for (const Case c : {Case{SHORT_IMG, 1, 0, {}, 0}, Case{SHORT_IMG, 1, 32768, {}, 0},
                         Case{SHORT_IMG, 0.1, -3.7, {}, 0}, Case{SHORT_IMG, 2.5, 1000, {}, 0},
                         Case{FLOAT_IMG, 1, 0, {}, 0}, Case{FLOAT_IMG, 0.5, 7.25, {}, 0},
                         Case{SHORT_IMG, 1, 0, -32768L, NaN}, Case{SHORT_IMG, 1, 32768, 5L, NaN},
                         Case{SHORT_IMG, 0.1, -3.7, 77L, -1.5f}, Case{SHORT_IMG, 1, 0, {}, NaN},
                         Case{SHORT_IMG, 1, 0, 40000L, NaN}, Case{FLOAT_IMG, 1, 0, {}, NaN}}) {
        SCOPED_TRACE(std::to_string(c.bitpix) + " " + std::to_string(c.bscale) + " " + std::to_string(c.bzero) +
                     " blank " + (c.blank ? std::to_string(*c.blank) : "none") + " nul " + std::to_string(c.nul));
        const std::string path = roundTripScratch.path("large.fits");
        writeRaw(path, c.bitpix, w, h, c.bscale, c.bzero, c.blank ? &*c.blank : nullptr);
        int32_t fptr = 0, status = 0, anynul = -1, rowsNul = 0;
        FITSOpenFile(&fptr, path.c_str(), 0, &status);
        ASSERT_EQ(status, 0);
        float nul = c.nul;
        auto whole = plane(w, h), rows = plane(w, h);
        auto first = vec({1, 1});
        ASSERT_EQ(FITSReadPix(fptr, TFLOAT, first.ppsa(), w * h, &nul, whole.ppsa(), &anynul, &status), 0);
        auto row = plane(w, 1);
        for (int y = 0; y < h; ++y) {
            first(1) = y + 1;
            int32_t rowNul = -1;
            ASSERT_EQ(FITSReadPix(fptr, TFLOAT, first.ppsa(), w, &nul, row.ppsa(), &rowNul, &status), 0);
            rowsNul |= rowNul;
            std::memcpy(rows.data() + size_t(y) * w, row.data(), size_t(w) * 4);
        }
        EXPECT_EQ(std::memcmp(whole.data(), rows.data(), size_t(w) * h * 4), 0);
        EXPECT_EQ(anynul, rowsNul);
        EXPECT_EQ(anynul, c.nul != 0 && (c.bitpix == FLOAT_IMG || (c.blank && *c.blank < 32768)) ? 1 : 0);
        // From the third row on: the rest of the image.
        auto rest = plane(w, h - 2);
        first(1) = 3;
        ASSERT_EQ(FITSReadPix(fptr, TFLOAT, first.ppsa(), w * (h - 2), &nul, rest.ppsa(), &anynul, &status), 0);
        EXPECT_EQ(std::memcmp(rest.data(), rows.data() + 2 * w, size_t(w) * (h - 2) * 4), 0);
        FITSCloseFile(fptr, &status);
    }
}

TEST(RoundTrip, ALargeReadSeesRowsJustWrittenThroughTheSameFile) {
    // A file opened for writing: rows changed a few at a time wait in the
    // library's buffers; a large read of the same file made before closing
    // it reads them as written.
    const std::string path = roundTripScratch.path("rewrite.fits");
    const int w = 1024, h = 1100;
    int32_t status = 0;
    int32_t fptr = newImage(path, FLOAT_IMG, w, h, status);
    auto whole = plane(w, h);
    for (size_t i = 0; i < whole.size(); ++i) whole.data()[i] = float(i % 1000);
    auto first = vec({1, 1});
    FITSWritePix(fptr, TFLOAT, first.ppsa(), w * h, whole.ppsa(), &status);
    FITSCloseFile(fptr, &status);
    FITSOpenFile(&fptr, path.c_str(), 1, &status);
    auto row = plane(w, 1);
    for (int x = 0; x < w; ++x) row.data()[x] = -1.5f;
    for (const int y : {1, 500, 1100}) {
        first(1) = y;
        FITSWritePix(fptr, TFLOAT, first.ppsa(), w, row.ppsa(), &status);
        for (int x = 0; x < w; ++x) whole.data()[size_t(y - 1) * w + size_t(x)] = -1.5f;
    }
    ASSERT_EQ(status, 0);
    auto back = plane(w, h);
    float nul = 0;
    int32_t anynul = -1;
    first(1) = 1;
    ASSERT_EQ(FITSReadPix(fptr, TFLOAT, first.ppsa(), w * h, &nul, back.ppsa(), &anynul, &status), 0);
    FITSCloseFile(fptr, &status);
    EXPECT_EQ(std::memcmp(back.data(), whole.data(), whole.size() * 4), 0);
}

TEST(RoundTrip, AnUnsignedImageStoresWhatIsWrittenThroughItsZero) {
    // An unsigned 16-bit image carries BZERO 32768: its values are written
    // less the zero and read back as given, a large write too.
    const std::string path = roundTripScratch.path("unsigned.fits");
    const int w = 1024, h = 1100;
    int32_t status = 0;
    const int32_t fptr = newImage(path, USHORT_IMG, w, h, status);
    VBArray<int16_t> values(0, w - 1, 0, h - 1);
    for (size_t i = 0; i < values.size(); ++i) values.data()[i] = int16_t(i % 32768);
    auto first = vec({1, 1});
    FITSWritePix(fptr, TSHORT, first.ppsa(), w * h, values.ppsa(), &status);
    FITSCloseFile(fptr, &status);
    ASSERT_EQ(status, 0);

    fitsfile* f = nullptr;
    int s = 0;
    fits_open_file(&f, path.c_str(), READONLY, &s);
    std::vector<short> back(values.size());
    fits_read_img(f, TSHORT, 1, LONGLONG(back.size()), nullptr, back.data(), nullptr, &s);
    fits_close_file(f, &s);
    ASSERT_EQ(s, 0);
    EXPECT_EQ(std::memcmp(back.data(), values.data(), back.size() * 2), 0);
}
