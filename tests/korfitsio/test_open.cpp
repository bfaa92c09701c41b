// Opening and creating: plain disk paths only, and the data and image opens
// step past an empty primary array.
#include <gtest/gtest.h>

#include <fstream>

#include "fitstest.h"

using namespace fitstest;

namespace {

Scratch openScratch("open");

// An empty primary array, then a binary table, then a 4 x 1 image extension.
std::string writeExtensions() {
    std::string path = openScratch.path("ext.fits");
    std::filesystem::remove(path);
    fitsfile* f = nullptr;
    int status = 0;
    fits_create_file(&f, path.c_str(), &status);
    fits_create_img(f, 8, 0, nullptr, &status);
    char* ttype[] = {const_cast<char*>("X")};
    char* tform[] = {const_cast<char*>("1E")};
    fits_create_tbl(f, BINARY_TBL, 0, 1, ttype, tform, nullptr, "STARS", &status);
    long axes[1] = {4};
    fits_create_img(f, -32, 1, axes, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return path;
}

// Which HDU an open lands on (1 = primary).
int landing(int32_t (*open)(int32_t*, const char*, int32_t, int32_t*), const std::string& path) {
    int32_t fptr = 0, status = 0, naxis = -1, type = -1;
    open(&fptr, path.c_str(), 0, &status);
    EXPECT_EQ(status, 0);
    FITSGetHDUType(fptr, &type, &status);
    FITSGetImgDim(fptr, &naxis, &status);
    FITSCloseFile(fptr, &status);
    return type == BINARY_TBL ? 2 : naxis == 1 ? 3 : 1;
}

}  // namespace

TEST(Open, DataAndImageOpensStepPastAnEmptyPrimary) {
    std::string path = writeExtensions();
    EXPECT_EQ(landing(FITSOpenFile, path), 1);
    EXPECT_EQ(landing(FITSOpenData, path), 2);
    EXPECT_EQ(landing(FITSOpenImage, path), 3);
    // A primary image with data is where all three stay.
    std::string sample = openScratch.path("sample.fits");
    ASSERT_EQ(writeSample(sample), 0);
    for (auto open : {FITSOpenFile, FITSOpenData, FITSOpenImage}) {
        int32_t fptr = 0, status = 0, naxis = 0;
        open(&fptr, sample.c_str(), 0, &status);
        FITSGetImgDim(fptr, &naxis, &status);
        FITSCloseFile(fptr, &status);
        EXPECT_EQ(naxis, 2);
        EXPECT_EQ(status, 0);
    }
}

TEST(Open, NamesAreTakenAsPlainPaths) {
    std::string sample = openScratch.path("plain.fits");
    ASSERT_EQ(writeSample(sample), 0);
    // Each would reach something other than the named disk file through
    // CFITSIO's extended file-name syntax.
    const std::string names[] = {sample + "[0]", sample + "[1:2,1:1]", sample + "+0", "mem://plain",
                                 "-", "http://localhost/plain.fits", "file://" + sample, "!" + sample};
    for (auto open : {FITSOpenFile, FITSOpenData, FITSOpenImage}) {
        for (const auto& name : names) {
            SCOPED_TRACE(name);
            int32_t fptr = 77, status = 0;
            EXPECT_EQ(open(&fptr, name.c_str(), 0, &status), FILE_NOT_OPENED);
            EXPECT_EQ(status, FILE_NOT_OPENED);
            EXPECT_EQ(fptr, 0);
        }
    }
    // A file whose name looks like the syntax opens as itself.
    std::string odd = openScratch.path("odd[1].fits");
    ASSERT_EQ(writeSample(odd), 0);
    int32_t fptr = 0, status = 0;
    FITSOpenImage(&fptr, odd.c_str(), 0, &status);
    EXPECT_EQ(status, 0);
    FITSCloseFile(fptr, &status);
    EXPECT_TRUE(std::filesystem::exists(odd));
}

TEST(Open, CreateRefusesAnExistingFileAndOpenFailsWithStatus) {
    std::string path = openScratch.path("exists.fits");
    ASSERT_EQ(writeSample(path), 0);
    int32_t fptr = 5, status = 0;
    EXPECT_EQ(FITSCreateFile(&fptr, path.c_str(), &status), FILE_NOT_CREATED);
    EXPECT_EQ(fptr, 0);
    status = 0;
    FITSOpenFile(&fptr, openScratch.path("missing.fits").c_str(), 0, &status);
    EXPECT_EQ(status, FILE_NOT_OPENED);
    EXPECT_EQ(fptr, 0);
    // Entered with an error, an open does nothing.
    fptr = 5;
    status = KEY_NO_EXIST;
    EXPECT_EQ(FITSOpenFile(&fptr, path.c_str(), 0, &status), KEY_NO_EXIST);
    EXPECT_EQ(fptr, 5);
}
