// libkorfitsio.so publishes exactly the exports its header declares, under
// their plain names, and none of CFITSIO's or our own C++ symbols.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Takes the identifier just before the first '(' on each line that starts with KORFITSIO_API. For
// example, "KORFITSIO_API int32_t FITSOpenFile(" yields FITSOpenFile.
std::set<std::string> headerExports() {
    std::ifstream h(std::string(std::getenv("KOR_SOURCE_DIR")) + "/lib/korfitsio/include/korfitsio.h");
    std::regex decl(R"(^KORFITSIO_API\s+[\w\s\*]*?\b(\w+)\s*\()");
    std::set<std::string> names;
    std::smatch m;
    for (std::string line; std::getline(h, line);)
        if (std::regex_search(line, m, decl)) names.insert(m[1]);
    return names;
}

// With -D --defined-only, nm lists the defined dynamic symbols as address, type and name. Lines
// with fewer than three fields are skipped. If popen fails, the result is an empty set, which
// cannot equal the expected set.
std::set<std::string> libraryExports() {
    std::string cmd = std::string("nm -D --defined-only ") + std::getenv("KORVANE_LIBDIR") + "/libkorfitsio.so";
    std::set<std::string> names;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[1024];
        while (fgets(line, sizeof line, p)) {
            std::istringstream is(line);
            std::string addr, type, name;
            if (is >> addr >> type >> name) names.insert(name);
        }
        pclose(p);
    }
    return names;
}

}  // namespace

TEST(Exports, ExactlyTheTwentyThreeDeclaredExports) {
    const std::set<std::string> expected = {
        "FITSOpenFile", "FITSOpenData", "FITSOpenImage", "FITSCreateFile", "FITSCloseFile",
        "FITSGetNumHDUs", "FITSGetHDUType", "FITSGetImgType", "FITSGetImgDim", "FITSGetImgSize",
        "FITSGetImgParam", "FITSCreateImg", "FITSWritePix", "FITSReadPix", "FITSGetHdrspace",
        "FITSReadRecord", "FITSReadCard", "FITSWriteRecord", "FITSWriteKey", "FITSUpdateKey",
        "FITSGetErrstatus", "FITSGetVersion", "FITSDeleteRecord"};
    EXPECT_EQ(headerExports(), expected);
    // Comparing whole sets catches both missing exports and extra ones, in either the header or
    // the library.
    EXPECT_EQ(libraryExports(), expected);
}
