// The library publishes exactly the exports its header declares: no C++ symbol.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Collects the names of functions declared with DEBAYER_API in the public header, taking the
// identifier just before the first parenthesis on each matching line, and expects that set to hold
// only DeBayer. It then lists the shared library's defined dynamic symbols with nm and requires
// them to equal the declared names. Both environment variables must be set.
TEST(Exports, LibraryPublishesExactlyTheDeclaredExports) {
    std::ifstream h(std::string(std::getenv("KOR_SOURCE_DIR")) + "/lib/debayer/include/debayer.h");
    std::set<std::string> declared;
    std::regex decl(R"(^DEBAYER_API[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    std::smatch m;
    for (std::string line; std::getline(h, line);)
        if (std::regex_search(line, m, decl)) declared.insert(m[1]);
    EXPECT_EQ(declared, std::set<std::string>{"DeBayer"});

    std::string cmd = std::string("nm -D --defined-only ") + std::getenv("KORVANE_LIBDIR") + "/libdebayer.so";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::set<std::string> published;
    char line[1024];
    while (fgets(line, sizeof line, p)) {
        std::istringstream is(line);
        std::string addr, type, name;
        is >> addr >> type >> name;
        // Lines that nm prints with fewer than three fields leave name empty and are skipped.
        if (!name.empty()) published.insert(name);
    }
    pclose(p);
    EXPECT_EQ(published, declared);
}
