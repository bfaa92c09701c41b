// The library publishes exactly the exports its header declares: no C++ symbol.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> declaredExports() {
    // The header is read from the source tree named by KOR_SOURCE_DIR; if the file is absent the
    // set stays empty.
    std::ifstream h(std::string(std::getenv("KOR_SOURCE_DIR")) + "/lib/kor32fp/include/kor32fp.h");
    std::set<std::string> names;
    // Captures the identifier directly before the first '(' on a line beginning KOR32FP_API. Lines
    // with ';' before any '(' do not match, and only one-line declarations are counted.
    std::regex decl(R"(^KOR32FP_API[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::string line;
    std::smatch m;
    while (std::getline(h, line))
        if (std::regex_search(line, m, decl)) names.insert(m[1]);
    return names;
}

std::set<std::string> publishedSymbols() {
    std::string cmd = std::string("nm -D --defined-only ") + std::getenv("KORVANE_LIBDIR") + "/libkor32fp.so";
    FILE* p = popen(cmd.c_str(), "r");
    std::set<std::string> names;
    char line[1024];
    // nm prints an address, a type and a name for each defined dynamic symbol. Lines with fewer
    // fields leave name empty and are dropped.
    while (p && fgets(line, sizeof line, p)) {
        std::istringstream is(line);
        std::string addr, type, name;
        is >> addr >> type >> name;
        if (!name.empty()) names.insert(name);
    }
    if (p) pclose(p);
    return names;
}

}  // namespace

TEST(Exports, LibraryPublishesExactlyTheDeclaredExports) {
    auto declared = declaredExports();
    // Guards against an unread header, since two empty sets would compare equal.
    ASSERT_FALSE(declared.empty());
    EXPECT_EQ(publishedSymbols(), declared);
}
