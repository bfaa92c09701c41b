// Truncated and corrupted FITS files read through the exports as the program's
// reader does: every call must end with a status, never out of bounds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "fitstest.h"

using namespace fitstest;

namespace {

Scratch scratch("asan");

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of the sample with one header card replaced.
std::string withCard(std::string bytes, const std::string& keyword, const std::string& replacement) {
    // Scans only the first 2880-byte header block in 80-byte steps and replaces the first card
    // that starts with keyword. "NAXIS " with its blank does not match NAXIS1. If no card matches,
    // the bytes come back unchanged.
    for (size_t at = 0; at + 80 <= 2880; at += 80)
        if (bytes.compare(at, keyword.size(), keyword) == 0) {
            // card() pads the text to 80 bytes, so the file keeps its length; an empty replacement
            // becomes an all-blank card.
            bytes.replace(at, 80, card(replacement));
            break;
        }
    return bytes;
}

// Reads everything the program reads; returns the final status.
int32_t readLikeTheProgram(const std::string& path, int32_t (*open)(int32_t*, const char*, int32_t, int32_t*)) {
    int32_t fptr = 0, status = 0, naxis = 0;
    open(&fptr, path.c_str(), 0, &status);
    // A failed open leaves no handle to close.
    if (status) return status;
    // Status is cleared after the card reads, so the dimensions are still tried even if a card
    // read failed.
    for (const auto& c : readCards(fptr, &status)) EXPECT_LE(c.size(), 80u);
    status = 0;
    FITSGetImgDim(fptr, &naxis, &status);
    if (status == 0 && naxis >= 2 && naxis <= 3) {
        // Has one element more than naxis; GetImgSize accepts a vector longer than MaxDim, and the
        // extra element is left unread.
        VBArray<int32_t> axes(0, naxis);
        FITSGetImgSize(fptr, naxis, axes.ppsa(), &status);
        int64_t w = axes(0), h = axes(1), planes = naxis == 3 ? axes(2) : 1;
        // Products are taken in int64 so that axes near 2^31 cannot overflow. The 1 << 20 cap,
        // 1048576 pixels, keeps the plane allocation small.
        if (status == 0 && w > 0 && h > 0 && planes > 0 && w * h * planes <= 1 << 20) {
            VBArray<float> pixels(0, int32_t(w - 1), 0, int32_t(h - 1), 0, int32_t(planes - 1));
            VBArray<int32_t> first(0, naxis - 1);
            first.fill(1);
            float nul = 0;
            int32_t anynul = 0;
            FITSReadPix(fptr, TFLOAT, first.ppsa(), int32_t(w * h * planes), &nul, pixels.ppsa(), &anynul, &status);
        }
    }
    // Close is entered with the current error; it still releases the handle, and the status from
    // before the close is returned.
    int32_t closing = status;
    FITSCloseFile(fptr, &closing);
    return status;
}

int32_t readAllWays(const std::string& path) {
    // Only the plain open's status is returned; the data and image opens only have to finish
    // without a fault.
    int32_t s = readLikeTheProgram(path, FITSOpenFile);
    readLikeTheProgram(path, FITSOpenData);
    readLikeTheProgram(path, FITSOpenImage);
    return s;
}

}  // namespace

TEST(Malformed, TruncatedFilesFailWithAStatus) {
    std::string good = scratch.path("good.fits");
    ASSERT_EQ(writeSample(good), 0);
    std::string bytes = readAll(good);
    // Two 2880-byte blocks: the header and the 24 bytes of pixel data padded to a full block.
    ASSERT_EQ(bytes.size(), 5760u);
    for (size_t len : {size_t(0), size_t(1), size_t(79), size_t(80), size_t(800), size_t(2879), size_t(2880),
                       size_t(2881), size_t(2880 + 23), size_t(5759)}) {
        SCOPED_TRACE(len);
        std::string path = scratch.path("cut.fits");
        writeAll(path, bytes.substr(0, len));
        int32_t status = readAllWays(path);
        // Any cut shorter than the header block must fail. Longer cuts only need to finish without
        // a fault.
        if (len < 2880) {
            EXPECT_GT(status, 0);
        }
    }
}

TEST(Malformed, CorruptedHeadersFailWithAStatus) {
    std::string good = scratch.path("good.fits");
    ASSERT_EQ(writeSample(good), 0);
    std::string bytes = readAll(good);
    struct Case {
        const char* keyword;
        const char* card;
    };
    // Covers axes that are huge, overflowing, negative or not numeric, a NAXIS out of range, an
    // invalid BITPIX, a wrong first card and a missing or damaged END. Any status is acceptable.
    const Case cases[] = {
        {"NAXIS1", "NAXIS1  =           2147483647"},
        {"NAXIS1", "NAXIS1  =          99999999999"},
        {"NAXIS1", "NAXIS1  =                   -3"},
        {"NAXIS1", "NAXIS1  =                  abc"},
        {"NAXIS2", "NAXIS2  =               100000"},
        {"NAXIS ", "NAXIS   =                  999"},
        {"NAXIS ", "NAXIS   =                    3"},
        {"NAXIS ", "NAXIS   =                   -1"},
        {"BITPIX", "BITPIX  =                    7"},
        {"SIMPLE", "SIMPLE  =                    F"},
        {"SIMPLE", "XTENSION= 'BINTABLE'"},
        {"END", ""},
        {"END", "END     garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        std::string path = scratch.path("bad.fits");
        writeAll(path, withCard(bytes, c.keyword, c.card));
        readAllWays(path);
    }
}

TEST(Malformed, AxisLongerThanThirtyTwoBitsIsReportedNotCut) {
    std::string good = scratch.path("good.fits");
    ASSERT_EQ(writeSample(good), 0);
    std::string path = scratch.path("wide.fits");
    // 4294967299 is 2^32 + 3, which would read as 3 if it were cut to 32 bits.
    writeAll(path, withCard(readAll(good), "NAXIS1", "NAXIS1  =           4294967299"));
    int32_t fptr = 0, status = 0;
    FITSOpenFile(&fptr, path.c_str(), 0, &status);
    if (status == 0) {
        // The -5 sentinels reveal any partial copy before the error is reported.
        auto axes = vec({-5, -5});
        FITSGetImgSize(fptr, 2, axes.ppsa(), &status);
        EXPECT_EQ(status, BAD_NAXES);
        EXPECT_EQ(axes(0), -5);  // nothing half-copied
        int32_t closing = 0;
        FITSCloseFile(fptr, &closing);
    }
    // Either the open or the size query must end with a positive status.
    EXPECT_GT(status, 0);
}

TEST(Malformed, RandomByteDamage) {
    std::string good = scratch.path("good.fits");
    ASSERT_EQ(writeSample(good), 0);
    const std::string bytes = readAll(good);
    // A fixed seed makes every run damage the same bytes.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<size_t> pos(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    std::string path = scratch.path("damaged.fits");
    for (int round = 0; round < 200; ++round) {
        std::string damaged = bytes;
        // Each round damages between 1 and 8 bytes, cycling with the round number.
        for (int k = 0; k < 1 + round % 8; ++k) {
            // Mostly the header, where the structure is.
            size_t at = round % 4 ? pos(rng) % 2880 : pos(rng);
            damaged[at] = char(value(rng));
        }
        writeAll(path, damaged);
        readAllWays(path);
    }
}
