// The program's bound declarations of the FITS bridge match the library's
// header and reach the library through the binder.
#include <gtest/gtest.h>

#include <type_traits>

#include "fileio/fitsbridge.h"
#include "korfitsio.h"

// The macro strips const and volatile from each FITSIO declaration and requires it to be the same
// type binder::Export gives for the library header's declaration of that name, so a mismatch fails
// the build instead of a call.
#define SAME_SIGNATURE(name) \
    static_assert(std::is_same_v<std::remove_cv_t<decltype(FITSIO::name)>, binder::Export<decltype(::name)>>)
SAME_SIGNATURE(FITSOpenFile);
SAME_SIGNATURE(FITSOpenData);
SAME_SIGNATURE(FITSOpenImage);
SAME_SIGNATURE(FITSCreateFile);
SAME_SIGNATURE(FITSCloseFile);
SAME_SIGNATURE(FITSGetNumHDUs);
SAME_SIGNATURE(FITSGetHDUType);
SAME_SIGNATURE(FITSGetImgType);
SAME_SIGNATURE(FITSGetImgDim);
SAME_SIGNATURE(FITSGetImgSize);
SAME_SIGNATURE(FITSGetImgParam);
SAME_SIGNATURE(FITSCreateImg);
SAME_SIGNATURE(FITSWritePix);
SAME_SIGNATURE(FITSReadPix);
SAME_SIGNATURE(FITSGetHdrspace);
SAME_SIGNATURE(FITSReadRecord);
SAME_SIGNATURE(FITSWriteRecord);
SAME_SIGNATURE(FITSWriteKey);
SAME_SIGNATURE(FITSUpdateKey);
SAME_SIGNATURE(FITSGetErrstatus);
SAME_SIGNATURE(FITSGetVersion);
SAME_SIGNATURE(FITSDeleteRecord);
#undef SAME_SIGNATURE

// Code 104 must come back with the library's own text for a missing file, and opening a path that
// cannot exist must set status 104 and overwrite the handle preset to 9 with 0, so the call really
// reached the library.
TEST(FITSBridge, BoundExportsReachTheLibrary) {
    char text[41] = "";
    EXPECT_EQ(FITSIO::FITSGetErrstatus(104, text), 0);
    EXPECT_STREQ(text, "could not open the named file");
    int32_t fptr = 9, status = 0;
    FITSIO::FITSOpenFile(&fptr, "/nonexistent/none.fits", 0, &status);
    EXPECT_EQ(status, 104);
    EXPECT_EQ(fptr, 0);
    float v = 0;
    EXPECT_GT(FITSIO::FITSGetVersion(&v), 3.0f);
}
