// A small image and its cards go out and come back through the exports.
#include <gtest/gtest.h>

#include <cstring>

#include "fitstest.h"

using namespace fitstest;

namespace {
Scratch scratch("roundtrip");
}

TEST(RoundTrip, ImageAndCardsReadBackThroughTheExports) {
    std::string path = scratch.path("sample.fits");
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
    std::string path = scratch.path("keys.fits");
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
    std::string path = scratch.path("cube.fits");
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
