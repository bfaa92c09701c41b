// UCAC2 extraction on a mini catalogue: which stars a field lists, in which
// order and under which running numbers, and the exact columns of a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fptest.h"
#include "readerfiles.h"
#include "ucac2catalogue.h"

using readerfiles::TempDir;
using ucac2test::at;
using ucac2test::Star;

namespace {

// Main catalogue: zone 200 (declination 9.5 to 10) and zone 201 (10 to 10.5);
// the supplement: one star in zone 20 and one in zone 21. Running numbers:
//   zone 200: 1 RA 0.5 | 2 RA 2.0 (declination 9.7) | 3 RA 359.0 | 4 RA 359.5
//   zone 201: 5 RA 1.6 | 6 RA 3.0 | 7 RA 3.0 + 1 mas | 8 RA 100
//   supplement: 90000001 RA 50 (zone 20) | 90000002 RA 2.5 (zone 21)
Star detailed() {
    Star s = at(0.5, 9.9);
    s.mag = 1234;
    s.epochRa = 1234;
    s.epochDec = -500;
    s.raErr = -100;
    s.decErr = -127;
    s.nObs = 5;
    s.posErr = 3;
    s.nCat = 7;
    s.flags = 0xAB;
    s.pmRa = -1234;
    s.pmDec = 56789;
    s.pmRaErr = 0;
    s.pmDecErr = -27;
    s.gofRa = 10;
    s.gofDec = 20;
    s.id2m = 123456789;
    s.j = 12345;
    s.h = -30;
    s.ks = 9876;
    s.quality = 0;
    s.confusion = -127;
    return s;
}

void writeMiniCatalogue(const std::string& folder, bool withSupplement = true) {
    ucac2test::Catalogue main(false);
    main.add(detailed());
    main.add(at(2.0, 9.7));
    main.add(at(359.0, 9.9));
    main.add(at(359.5, 9.9));
    Star g = at(1.6, 10.1);
    g.mag = -30;
    g.gofRa = 73;
    g.gofDec = 0;
    main.add(g);
    main.add(at(3.0, 10.1));
    Star f = at(3.0, 10.1);
    f.ra += 1;
    main.add(f);
    main.add(at(100.0, 10.1));
    main.write(folder);
    if (!withSupplement) return;
    ucac2test::Catalogue sup(true);
    sup.add(at(50.0, 7.0));
    Star b = at(2.5, 10.05);
    b.epochRa = 1551;
    b.epochDec = 1000;
    sup.add(b);
    sup.write(folder);
}

struct Result {
    int32_t count;
    std::vector<std::string> lines;  // without their CR LF
    bool allEndInCrLf = true;
};

Result run(const TempDir& d, double ra, double dec, double width, double height, const std::string& folder) {
    std::string out = d / "stars.txt";
    Result r;
    r.count = GetUCAC2Stars(out.c_str(), ra, dec, width, height, folder.c_str());
    auto bytes = readerfiles::readFile(out);
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            r.allEndInCrLf = false;
            end = text.size();
        }
        r.lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return r;
}

std::vector<std::string> numbers(const Result& r) {
    std::vector<std::string> n;
    for (const auto& l : r.lines) n.push_back(l.substr(1, 8));
    return n;
}

using Numbers = std::vector<std::string>;

}  // namespace

TEST(Ucac2, FieldAcrossZeroHoursListsBothSidesInSearchOrder) {
    TempDir d;
    writeMiniCatalogue(d.path());
    // RA 1, width 4: 359 to 3 degrees, declination 9.8 to 10.2.
    Result r = run(d, 1, 10, 4, 0.4, d.path());
    EXPECT_EQ(r.count, 5);
    EXPECT_TRUE(r.allEndInCrLf);
    // The star at exactly 3 degrees is in, one milliarcsecond more is not;
    // exactly 359 (the lower limit) is out; 359.5 follows the first search.
    EXPECT_EQ(numbers(r), (Numbers{"00000001", "00000005", "00000006", "00000004", "90000002"}));
}

TEST(Ucac2, LineColumns) {
    TempDir d;
    writeMiniCatalogue(d.path());
    Result r = run(d, 1, 10, 4, 0.4, d.path());
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0],
              " 00000001   0.50000000   9.90000000 12.34 1976.234 1974.500"
              "  27   0  5 130  7 ab   -1234   56789 127 100 "
              " 685  735 "
              " 123456789 12.345 -0.030  9.876 127 000");
    // Columns the astrometry tool reads, counted from 1.
    const std::string& a = r.lines[0];
    EXPECT_EQ(a.substr(10, 12), "  0.50000000");
    EXPECT_EQ(a.substr(36, 5), "12.34");
    EXPECT_EQ(a.substr(42, 8), "1976.234");
    EXPECT_EQ(a.substr(81, 7), "  -1234");
    EXPECT_EQ(a.substr(115, 10), " 123456789");
    EXPECT_EQ(a.size(), 154u);
    // Magnitude -0.30; a goodness of fit of 73 stored takes the four-digit form.
    const std::string& g = r.lines[1];
    EXPECT_EQ(g.substr(36, 5), "-0.30");
    EXPECT_EQ(g.substr(105, 10), "1000  635 ");
    EXPECT_EQ(g.size(), 154u);
    // The supplement's epochs show two decimals and a blank.
    const std::string& s = r.lines[4];
    EXPECT_EQ(s.substr(42, 8), "1990.51 ");
    EXPECT_EQ(s.substr(51, 8), "1985.00 ");
}

TEST(Ucac2, WrapAroundFromEitherSide) {
    TempDir d;
    writeMiniCatalogue(d.path());
    struct Row {
        double ra;
        Numbers expected;
    };
    const Row rows[] = {
        {0, {"00000001", "00000005", "00000003", "00000004"}},  // centre exactly at 0
        {359, {"00000003", "00000004", "00000001"}},
        {180, {}},
    };
    for (const Row& row : rows) {
        Result r = run(d, row.ra, 10, 4, 0.4, d.path());
        EXPECT_EQ(numbers(r), row.expected) << "RA " << row.ra;
        EXPECT_EQ(r.count, int32_t(row.expected.size())) << "RA " << row.ra;
    }
}

TEST(Ucac2, FolderWithOrWithoutTrailingSeparatorAndAnyCase) {
    TempDir d;
    std::filesystem::create_directory(d / "cat");
    writeMiniCatalogue(d / "cat");
    Result plain = run(d, 1, 10, 4, 0.4, d / "cat");
    Result slash = run(d, 1, 10, 4, 0.4, d / "cat/");
    EXPECT_EQ(plain.lines, slash.lines);
    EXPECT_EQ(plain.lines.size(), 5u);
    // The catalogue as copied from a medium with upper-case names.
    const std::pair<const char*, const char*> renames[] = {{"u2index.da", "U2INDEX.DA"}, {"z200", "Z200"}};
    for (const auto& [from, to] : renames) std::filesystem::rename(d / "cat" + "/" + from, d / "cat" + "/" + to);
    Result upper = run(d, 1, 10, 4, 0.4, d / "cat");
    EXPECT_EQ(upper.lines, plain.lines);
}

TEST(Ucac2, MissingCatalogueFiles) {
    TempDir d;
    std::filesystem::create_directory(d / "cat");
    writeMiniCatalogue(d / "cat", false);
    // Without a supplement: the main stars alone.
    Result r = run(d, 1, 10, 4, 0.4, d / "cat");
    EXPECT_EQ(r.count, 4);
    EXPECT_EQ(numbers(r), (Numbers{"00000001", "00000005", "00000006", "00000004"}));
    // A missing zone file is skipped.
    std::filesystem::remove(d / "cat/z201");
    r = run(d, 1, 10, 4, 0.4, d / "cat");
    EXPECT_EQ(numbers(r), (Numbers{"00000001", "00000004"}));

    // No main index: -1 and an empty list, even with a supplement there.
    TempDir e;
    writeMiniCatalogue(e.path());
    std::filesystem::remove(e / "u2index.da");
    r = run(e, 1, 10, 4, 0.4, e.path());
    EXPECT_EQ(r.count, -1);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_TRUE(readerfiles::exists(e / "stars.txt"));
    // An empty folder text never means the current folder.
    EXPECT_EQ(run(e, 1, 10, 4, 0.4, "").count, -1);
}

TEST(Ucac2, StarListThatCannotBeCreatedGivesMinus2) {
    TempDir d;
    writeMiniCatalogue(d.path());
    EXPECT_EQ(GetUCAC2Stars((d / "no/such/folder/stars.txt").c_str(), 1, 10, 4, 0.4, d.path().c_str()), -2);
    EXPECT_EQ(GetUCAC2Stars(d.path().c_str(), 1, 10, 4, 0.4, d.path().c_str()), -2);  // a folder
    EXPECT_EQ(GetUCAC2Stars(nullptr, 1, 10, 4, 0.4, d.path().c_str()), -2);
}

TEST(Ucac2, FirstZoneCountsFromZero) {
    TempDir d;
    ucac2test::Catalogue main(false);
    main.add(at(10.0, -89.9));
    main.add(at(20.0, -89.8));
    main.add(at(20.0, -89.4));  // zone 2
    main.write(d.path());
    struct Row {
        double ra;
        Numbers expected;
    };
    const Row rows[] = {{10, {"00000001"}}, {20, {"00000002"}}, {15, {"00000001", "00000002"}}};
    for (const Row& row : rows) {
        Result r = run(d, row.ra, -89.85, 12, 0.2, d.path());
        EXPECT_EQ(numbers(r), row.expected) << "RA " << row.ra;
    }
    // Zone 2 starts after the two stars of zone 1.
    EXPECT_EQ(numbers(run(d, 20, -89.4, 1, 0.2, d.path())), (Numbers{"00000003"}));
}
