/*
 * Tests that binder::Export objects resolve their symbol from a shared library in the folder named
 * by KORVANE_LIBDIR and can be called like functions. A library that cannot be found raises
 * KorError 53, naming the library, and an absent export raises 453. The fixture resets the binder
 * around every test, so each test's first call looks the library up anew under that test's
 * environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "binder/binder.h"
#include "error/korerror.h"
#include "safearray/vbarray.h"

namespace {

// Restores KORVANE_LIBDIR and forgets loaded libraries around each test.
class BinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("KORVANE_LIBDIR");
        saved_ = d ? d : "";
        // Without this, a library bound by an earlier test would be reused, and the empty-folder
        // test could not fail.
        binder::resetForTests();
    }
    void TearDown() override {
        // If the variable was unset before the test, it comes back set to an empty string.
        setenv("KORVANE_LIBDIR", saved_.c_str(), 1);
        binder::resetForTests();
    }
    std::string saved_;
};

binder::Export<int16_t()> GetKorFPDllVer{"libkor32fp.so", "GetKorFPDllVer"};
binder::Export<int32_t(SAFEARRAY**, float)> fpFillSingle{"libkor32fp.so", "fpFillSingle"};
binder::Export<int32_t()> fpNoSuchExport{"libkor32fp.so", "fpNoSuchExport"};
binder::Export<int32_t()> missingLib{"libkornosuch.so", "Anything"};

}  // namespace

TEST_F(BinderTest, BindsFromTheLibraryFolderOnFirstCall) {
    ASSERT_FALSE(saved_.empty()) << "ctest sets KORVANE_LIBDIR";
    EXPECT_EQ(GetKorFPDllVer(), 6);
    EXPECT_EQ(binder::loadedPath("libkor32fp.so"), saved_ + "/libkor32fp.so");
    // (0 To 2, 0 To 1) is 3 x 2 floats, and (2, 1) is its last element.
    VBArray<float> a(0, 2, 0, 1);
    EXPECT_EQ(fpFillSingle(a.ppsa(), 2.5f), 0);
    EXPECT_EQ(a(2, 1), 2.5f);
}

TEST_F(BinderTest, MissingLibraryRaises53) {
    try {
        missingLib();
        FAIL() << "no error raised";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found: libkornosuch.so");
    }
}

TEST_F(BinderTest, LibraryOnlyInTheLibraryFolderIsMissingWhenTheFolderIsEmpty) {
    auto empty = std::filesystem::temp_directory_path() / "kor_binder_empty";
    // create_directories does not fail when the folder is left over from an earlier run.
    std::filesystem::create_directories(empty);
    setenv("KORVANE_LIBDIR", empty.c_str(), 1);
    // The test program's own folder does not hold the library, nor does the system path.
    try {
        GetKorFPDllVer();
        FAIL() << "no error raised";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found: libkor32fp.so");
    }
}

TEST_F(BinderTest, MissingExportRaises453) {
    try {
        fpNoSuchExport();
        FAIL() << "no error raised";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 453);
    }
}
