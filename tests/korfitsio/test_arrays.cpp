// The array checks, locks and handle rules of the exports: a refused call
// returns -1, tells Status, and leaves the file and the arrays alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fitstest.h"

using namespace fitstest;

namespace {

// A single folder serves every test in this file; it is created before any test runs and removed
// when the program exits.
Scratch arraysScratch("arrays");

// A fresh 3 x 2 float image open read-write, closed at the end.
struct OpenSample {
    // Tests that close the handle themselves set this to 0, so the destructor's close is refused
    // as a bad handle and does not reach the file again.
    int32_t fptr = 0;
    std::string path;
    explicit OpenSample(const std::string& name) : path(arraysScratch.path(name)) {
        std::filesystem::remove(path);
        EXPECT_EQ(writeSample(path), 0);
        int32_t status = 0;
        // Mode 1 opens the file read-write so that write calls can be tried against it.
        FITSOpenFile(&fptr, path.c_str(), 1, &status);
        EXPECT_EQ(status, 0);
    }
    ~OpenSample() {
        int32_t status = 0;
        FITSCloseFile(fptr, &status);
    }
    // Reopens the file read-only under a separate handle, so the result shows what is on disk.
    // Tests close fptr before calling this.
    std::vector<float> pixels() {
        int32_t f = 0, status = 0;
        FITSOpenFile(&f, path.c_str(), 0, &status);
        auto p = plane(3, 2);
        auto first = vec({1, 1});
        FITSReadPix(f, TFLOAT, first.ppsa(), 6, nullptr, p.ppsa(), nullptr, &status);
        FITSCloseFile(f, &status);
        EXPECT_EQ(status, 0);
        return p.vec();
    }
};

// The pixels that writeSample puts on disk, which a refused write must leave unchanged.
std::vector<float> samplePixels() { return std::vector<float>(kPixels, kPixels + 6); }

}  // namespace

TEST(Arrays, WritePixRefusesMisshapenArraysAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<VBArray<int32_t>()> first;
        std::function<VBArray<float>()> pixels;
        int32_t nElements;
        int32_t status;
    };
    // The element count must equal the plane's 3 x 2 size exactly. The first-pixel vector must
    // have as many elements as NAXIS, which is 2 here. A pixel array of the wrong rank, or an
    // erased one, is refused as BAD_DIMEN.
    const Case cases[] = {
        {"one element too many", [] { return vec({1, 1}); }, [] { return plane(3, 2); }, 7, BAD_ELEM_NUM},
        {"one element too few", [] { return vec({1, 1}); }, [] { return plane(3, 2); }, 5, BAD_ELEM_NUM},
        {"negative count", [] { return vec({1, 1}); }, [] { return plane(3, 2); }, -6, BAD_ELEM_NUM},
        {"four-element first pixel", [] { return vec({1, 1, 1, 1}); }, [] { return plane(3, 2); }, 6, BAD_ELEM_NUM},
        {"one-dimensional pixels", [] { return vec({1, 1}); }, [] { return VBArray<float>(0, 5); }, 6, BAD_DIMEN},
        {"two-dimensional first pixel", [] { return VBArray<int32_t>(0, 0, 0, 1); }, [] { return plane(3, 2); }, 6,
         BAD_DIMEN},
        {"erased pixels", [] { return vec({1, 1}); }, [] { return VBArray<float>(); }, 6, BAD_DIMEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenSample s("refuse.fits");
        auto first = c.first();
        auto pixels = c.pixels();
        // Filled with 99 so that any pixel written despite the refusal would show up in the
        // read-back.
        pixels.fill(99.0f);
        int32_t status = 0;
        EXPECT_EQ(FITSWritePix(s.fptr, TFLOAT, first.ppsa(), c.nElements, pixels.ppsa(), &status), -1);
        EXPECT_EQ(status, c.status);
        int32_t closing = 0;
        FITSCloseFile(s.fptr, &closing);
        // Zeroed after the early close so the destructor's close is refused harmlessly.
        s.fptr = 0;
        EXPECT_EQ(s.pixels(), samplePixels());
    }
}

TEST(Arrays, ReadPixRefusalLeavesThePlaneAsItWas) {
    OpenSample s("read.fits");
    auto first = vec({1, 1});
    auto pixels = plane(3, 2);
    pixels.fill(7.0f);
    int32_t status = 0;
    // Seven elements asked of a six-element plane.
    EXPECT_EQ(FITSReadPix(s.fptr, TFLOAT, first.ppsa(), 7, nullptr, pixels.ppsa(), nullptr, &status), -1);
    EXPECT_EQ(status, BAD_ELEM_NUM);
    EXPECT_EQ(pixels.vec(), std::vector<float>(6, 7.0f));
    // Doubles asked into a float plane would run past its end.
    status = 0;
    // Six doubles need 48 bytes, but the float plane holds only 24, so the element count is
    // checked against the byte size of the requested type.
    EXPECT_EQ(FITSReadPix(s.fptr, TDOUBLE, first.ppsa(), 6, nullptr, pixels.ppsa(), nullptr, &status), -1);
    EXPECT_EQ(status, BAD_ELEM_NUM);
    EXPECT_EQ(pixels.vec(), std::vector<float>(6, 7.0f));
}

TEST(Arrays, AnEarlierErrorInStatusIsKept) {
    OpenSample s("earlier.fits");
    auto first = vec({1, 1});
    auto pixels = plane(3, 2);
    // The call is refused and returns -1, but the earlier error stays in status.
    int32_t status = KEY_NO_EXIST;
    EXPECT_EQ(FITSWritePix(s.fptr, TFLOAT, first.ppsa(), 7, pixels.ppsa(), &status), -1);
    EXPECT_EQ(status, KEY_NO_EXIST);
    // A call entered with an error does nothing and passes it back.
    EXPECT_EQ(FITSReadPix(s.fptr, TFLOAT, first.ppsa(), 6, nullptr, pixels.ppsa(), nullptr, &status), KEY_NO_EXIST);
    // The zero-filled fresh plane is still all zeros, so the read wrote nothing into it.
    EXPECT_EQ(pixels.vec(), std::vector<float>(6, 0.0f));
}

TEST(Arrays, AxisVectorChecks) {
    OpenSample s("axes.fits");
    struct Case {
        int32_t maxDim;
        VBArray<int32_t> axes;
        int32_t result;
        int32_t status;
    };
    // MaxDim is compared with the vector's element count: 2 against 2 passes and 3 against 2
    // fails. A -1 taken as unsigned is larger than any count. A two-dimensional vector or an
    // erased one is BAD_DIMEN.
    Case cases[] = {
        {0, VBArray<int32_t>(0, -1), 0, 0},            // MaxDim 0 passes even with an empty vector
        {2, vec({0, 0}), 0, 0},
        {3, vec({0, 0}), -1, BAD_ELEM_NUM},
        {-1, vec({0, 0}), -1, BAD_ELEM_NUM},          // compared as unsigned numbers
        {1, VBArray<int32_t>(0, 0, 0, 0), -1, BAD_DIMEN},
        {1, VBArray<int32_t>(), -1, BAD_DIMEN},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.maxDim);
        int32_t status = 0;
        EXPECT_EQ(FITSGetImgSize(s.fptr, c.maxDim, c.axes.ppsa(), &status), c.result);
        EXPECT_EQ(status, c.status);
        status = 0;
        int32_t bitpix = 0, naxis = 0;
        EXPECT_EQ(FITSGetImgParam(s.fptr, c.maxDim, &bitpix, &naxis, c.axes.ppsa(), &status), c.result);
        EXPECT_EQ(status, c.status);
    }
    auto shorts = vec({0, 0});
    // Claims 2-byte elements, so the vector is refused even though its count matches.
    shorts.psa()->cbElements = 2;
    int32_t status = 0;
    EXPECT_EQ(FITSGetImgSize(s.fptr, 2, shorts.ppsa(), &status), -1);
    EXPECT_EQ(status, BAD_ELEM_NUM);
}

TEST(Arrays, CreateImgNeedsTwoAxesAndEveryAxisItNames) {
    struct Case {
        VBArray<int32_t> axes;
        int32_t naxis;
        int32_t result;
        int32_t status;
    };
    // The axis vector needs at least two elements whatever NAXIS is. NAXIS 3 with two elements
    // fails as BAD_DIMEN, while NAXIS 1 with two elements is accepted.
    Case cases[] = {
        {vec({5}), 1, -1, BAD_ELEM_NUM},  // one element fails even for NAXIS 1
        {vec({5, 4}), 3, -1, BAD_DIMEN},  // the third length is not there to read
        {vec({5, 4}), 1, 0, 0},
        {vec({5, 4}), 2, 0, 0},
    };
    int i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.naxis);
        std::string path = arraysScratch.path("create" + std::to_string(i++) + ".fits");
        int32_t fptr = 0, status = 0;
        FITSCreateFile(&fptr, path.c_str(), &status);
        EXPECT_EQ(FITSCreateImg(fptr, 16, c.naxis, c.axes.ppsa(), &status), c.result);
        EXPECT_EQ(status, c.status);
        int32_t closing = 0;
        FITSCloseFile(fptr, &closing);
    }
}

TEST(Arrays, LockFailureRefusesAndUnlockFailureReportsAfterTheWrite) {
    OpenSample s("locks.fits");
    auto first = vec({1, 1});
    auto pixels = plane(3, 2, {9, 9, 9, 9, 9, 9});

    int32_t status = 0;
    // The first-pixel array is locked first, then locking the pixels fails. The test checks that
    // the lock already taken is released.
    safearray_test::failNextLock(pixels.psa());
    EXPECT_EQ(FITSWritePix(s.fptr, TFLOAT, first.ppsa(), 6, pixels.ppsa(), &status), -1);
    EXPECT_EQ(status, MEMORY_ALLOCATION);
    EXPECT_EQ(first.psa()->cLocks, 0u);  // the first array was released again
    EXPECT_EQ(pixels.psa()->cLocks, 0u);

    status = 0;
    // Here the write itself succeeds and only the later unlock fails. The call returns -1 while
    // status stays 0, and the file holds the nines.
    safearray_test::failNextUnlock(first.psa());
    EXPECT_EQ(FITSWritePix(s.fptr, TFLOAT, first.ppsa(), 6, pixels.ppsa(), &status), -1);
    EXPECT_EQ(status, 0);  // CFITSIO wrote the pixels
    EXPECT_EQ(first.psa()->cLocks, 0u);
    EXPECT_EQ(pixels.psa()->cLocks, 0u);
    int32_t closing = 0;
    FITSCloseFile(s.fptr, &closing);
    s.fptr = 0;
    EXPECT_EQ(s.pixels(), std::vector<float>(6, 9.0f));
}

TEST(Arrays, ClosedUnknownAndZeroHandlesAreRefused) {
    std::string path = arraysScratch.path("handles.fits");
    ASSERT_EQ(writeSample(path), 0);
    int32_t fptr = 0, status = 0;
    FITSOpenFile(&fptr, path.c_str(), 0, &status);
    FITSCloseFile(fptr, &status);
    ASSERT_EQ(status, 0);

    // A closed handle, zero, -1 and an arbitrary number each give BAD_FILEPTR. No output is
    // touched and no array stays locked.
    for (int32_t handle : {fptr, 0, -1, 123456789}) {
        SCOPED_TRACE(handle);
        int32_t naxis = -7;
        status = 0;
        EXPECT_EQ(FITSGetImgDim(handle, &naxis, &status), BAD_FILEPTR);
        EXPECT_EQ(status, BAD_FILEPTR);
        EXPECT_EQ(naxis, -7);
        status = 0;
        EXPECT_EQ(FITSCloseFile(handle, &status), BAD_FILEPTR);
        auto first = vec({1, 1});
        auto pixels = plane(3, 2);
        status = 0;
        EXPECT_EQ(FITSWritePix(handle, TFLOAT, first.ppsa(), 6, pixels.ppsa(), &status), BAD_FILEPTR);
        EXPECT_EQ(first.psa()->cLocks, 0u);
    }
    // A new file never takes the number of a closed one.
    int32_t again = 0;
    status = 0;
    FITSOpenFile(&again, path.c_str(), 0, &status);
    // Handle numbers are not reused, so a stale handle cannot reach a file opened later.
    EXPECT_NE(again, fptr);
    FITSCloseFile(again, &status);
}

TEST(Arrays, CloseReleasesTheFileEvenAfterAnError) {
    std::string path = arraysScratch.path("close.fits");
    ASSERT_EQ(writeSample(path), 0);
    int32_t fptr = 0, status = 0;
    FITSOpenFile(&fptr, path.c_str(), 0, &status);
    // Close is entered with an error already set. It returns that error, and the handle is still
    // released, as the BAD_FILEPTR below shows.
    status = KEY_NO_EXIST;
    EXPECT_EQ(FITSCloseFile(fptr, &status), KEY_NO_EXIST);
    int32_t naxis = 0;
    status = 0;
    EXPECT_EQ(FITSGetImgDim(fptr, &naxis, &status), BAD_FILEPTR);
}
