// Opening and creating: plain disk paths only, and the data and image opens
// step past an empty primary array.
#include <gtest/gtest.h>

#include <cmath>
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

namespace {

// A 1 x 1 image of value v, created through the exports under name.
int32_t writeOne(const std::string& name, float v) {
    int32_t fptr = 0, status = 0;
    FITSCreateFile(&fptr, name.c_str(), &status);
    auto axes = vec({1, 1});
    FITSCreateImg(fptr, -32, 2, axes.ppsa(), &status);
    auto pixel = plane(1, 1, {v});
    auto first = vec({1, 1});
    FITSWritePix(fptr, TFLOAT, first.ppsa(), 1, pixel.ppsa(), &status);
    FITSCloseFile(fptr, &status);
    return status;
}

// The one pixel of the file opened under name; NaN when the open fails.
float readOne(const std::string& name) {
    int32_t fptr = 0, status = 0;
    auto pixel = plane(1, 1, {std::nanf("")});
    auto first = vec({1, 1});
    FITSOpenFile(&fptr, name.c_str(), 0, &status);
    FITSReadPix(fptr, TFLOAT, first.ppsa(), 1, nullptr, pixel.ppsa(), nullptr, &status);
    FITSCloseFile(fptr, &status);
    return status == 0 ? pixel(0, 0) : std::nanf("");
}

// Runs body with the current folder set to dir.
template <class F>
void inFolder(const std::filesystem::path& dir, F body) {
    const auto was = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    body();
    std::filesystem::current_path(was);
}

}  // namespace

TEST(Open, EveryCharacterOfARelativeOrAbsoluteNameIsTheName) {
    Scratch s("names");
    const std::filesystem::path dir = s.path("");
    // Each beside the decoy a misreading would reach: the name without its
    // leading blank, the home folder's file, a folder "a" holding "b.fits".
    std::filesystem::create_directories(dir / "a");
    ASSERT_EQ(writeOne(s.path("blank.fits"), -1), 0);
    ASSERT_EQ(writeOne(s.path("a/b.fits"), -2), 0);
    const std::string names[] = {"~tilde.fits", "~/t.fits", " blank.fits", "!bang.fits", "a\\b.fits",
                                 "M42 (2).fits", "NGC 7000 [Ha].fits", "#3 flat.fits", "-dark.fits",
                                 "q\"q.fits", "Съёмка 観測.fits"};
    inFolder(dir, [&] {
        std::filesystem::create_directories("~");
        float v = 1;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(writeOne(name, v), 0);
            EXPECT_TRUE(std::filesystem::is_regular_file(dir / name));
            EXPECT_EQ(readOne(name), v);
            EXPECT_EQ(readOne(s.path(name)), v);
            ++v;
        }
    });
    EXPECT_EQ(readOne(s.path("blank.fits")), -1);
    EXPECT_EQ(readOne(s.path("a/b.fits")), -2);
    EXPECT_FALSE(std::filesystem::exists(dir / "bang.fits"));
}

TEST(Open, AMissingNameIsNotReadFromItsCompressedNeighbour) {
    Scratch s("gz");
    ASSERT_EQ(writeOne(s.path("gone.fits"), 7), 0);
    std::filesystem::rename(s.path("gone.fits"), s.path("gone.fits.gz"));
    for (auto open : {FITSOpenFile, FITSOpenData, FITSOpenImage}) {
        int32_t fptr = 5, status = 0;
        EXPECT_EQ(open(&fptr, s.path("gone.fits").c_str(), 0, &status), FILE_NOT_OPENED);
        EXPECT_EQ(fptr, 0);
    }
    EXPECT_EQ(readOne(s.path("gone.fits.gz")), 7);
}

TEST(Open, APathLongerThanTheLibraryTakesFailsAndLeavesNothing) {
    Scratch s("long");
    // Folders of 200 bytes until the path passes the limit by one byte.
    std::filesystem::path dir = s.path("");
    while (dir.string().size() < KORFITSIO_MAX_PATH - 220) dir /= std::string(200, 'd');
    std::filesystem::create_directories(dir);
    const std::string longest = (dir / "").string();
    const std::string fits = longest + std::string(KORFITSIO_MAX_PATH - longest.size(), 'x');
    const std::string over = fits + "y";
    ASSERT_EQ(fits.size(), size_t(KORFITSIO_MAX_PATH));
    ASSERT_EQ(writeOne(fits, 3), 0);
    EXPECT_EQ(readOne(fits), 3);
    int32_t fptr = 0, status = 0;
    EXPECT_EQ(FITSCreateFile(&fptr, over.c_str(), &status), FILE_NOT_CREATED);
    EXPECT_FALSE(std::filesystem::exists(over));
    std::ofstream(over) << "x";
    status = 0;
    EXPECT_EQ(FITSOpenFile(&fptr, over.c_str(), 0, &status), FILE_NOT_OPENED);
    EXPECT_EQ(fptr, 0);
    size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 2u);
}
