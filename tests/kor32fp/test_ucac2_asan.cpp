// UCAC2 extraction on hostile catalogues and field values: a count or -1/-2,
// never a crash, and as many lines as the count says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "fptest.h"
#include "readerfiles.h"
#include "ucac2catalogue.h"

using readerfiles::Bytes;
using readerfiles::randomBytes;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

size_t lineCount(const std::string& path) {
    // Only '\n' bytes are counted, so a last line without one would not match the count.
    auto b = readerfiles::readFile(path);
    return size_t(std::count(b.begin(), b.end(), '\n'));
}

// A catalogue whose stars sit in the zones around declination 10.
void writeGoodCatalogue(const std::string& folder, std::mt19937& rng) {
    ucac2test::Catalogue main(false), sup(true);
    for (int i = 0; i < 200; ++i) {
        ucac2test::Star s;
        // rng() % 1296000000u spreads RA over its whole range, and the declination offset keeps
        // stars near 10 degrees.
        s.ra = int32_t(rng() % 1296000000u);
        s.dec = int32_t(ucac2test::mas(9.5) + int32_t(rng() % 3600000u));
        // Only some of the 44 random bytes are copied, into a few fields of different widths and
        // signs.
        auto r = randomBytes(rng, 44);  // every other field random
        std::memcpy(&s.mag, &r[8], 2);
        s.raErr = int8_t(r[10]);
        s.gofRa = int8_t(r[30]);
        s.gofDec = int8_t(r[31]);
        s.j = int16_t(r[36] | r[37] << 8);
        s.epochRa = int16_t(r[16] | r[17] << 8);
        // Casting the top byte to uint32_t before shifting it by 24 avoids signed overflow when
        // that byte is 128 or more.
        s.pmRa = int32_t(r[20] | r[21] << 8 | r[22] << 16 | uint32_t(r[23]) << 24);
        (i % 4 ? main : sup).add(s);
    }
    main.write(folder);
    sup.write(folder);
}

}  // namespace

TEST(Ucac2Asan, RandomIndexAndZoneFiles) {
    std::mt19937 rng(1142);
    for (int round = 0; round < 30; ++round) {
        TempDir d;
        writeGoodCatalogue(d.path(), rng);
        // Spoil some of it.
        switch (round % 5) {
            // round % 5 chooses which file to spoil: an index of the full size with random
            // content, a random length of index, either zone file, or the supplement index. Even
            // so, the call must return a count, not -1.
            case 0: writeFile(d / "u2index.da", randomBytes(rng, 360 * 240 * 4)); break;
            case 1: writeFile(d / "u2index.da", randomBytes(rng, rng() % 200000)); break;
            case 2: writeFile(d / "z200", randomBytes(rng, rng() % 5000)); break;
            case 3: writeFile(d / "z201", randomBytes(rng, 44 * 10 + rng() % 44)); break;
            case 4: writeFile(d / "bsindex.da", randomBytes(rng, rng() % 40000)); break;
        }
        std::string out = d / "stars.txt";
        // Declination 10 and height 0.8 keep the field over the spoiled zones; RA 0 to 359 and
        // width 1 to 20 vary where it falls.
        int32_t n = GetUCAC2Stars(out.c_str(), double(rng() % 360), 10, 1 + rng() % 20, 0.8, d.path().c_str());
        ASSERT_GE(n, 0) << "round " << round;
        EXPECT_EQ(lineCount(out), size_t(n)) << "round " << round;
    }
}

TEST(Ucac2Asan, OddFieldValues) {
    std::mt19937 rng(3);
    TempDir d;
    writeGoodCatalogue(d.path(), rng);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {0, -0.0, 1e-300, -1, 360, 720, -720, 90, -90, 1e10, -1e10, 1e300, inf, -inf, nan};
    std::string out = d / "stars.txt";
    for (int round = 0; round < 200; ++round) {
        // Each field value is drawn from the list independently, so NaN, infinities and
        // out-of-range values meet in every mix.
        double ra = values[rng() % 15], dec = values[rng() % 15], w = values[rng() % 15], h = values[rng() % 15];
        int32_t n = GetUCAC2Stars(out.c_str(), ra, dec, w, h, d.path().c_str());
        ASSERT_GE(n, 0) << ra << " " << dec << " " << w << " " << h;
        EXPECT_EQ(lineCount(out), size_t(n));
    }
    // The whole sky in one field.
    EXPECT_GT(GetUCAC2Stars(out.c_str(), 180, 0, 360, 180, d.path().c_str()), 0);
    // Hostile folder texts.
    EXPECT_EQ(GetUCAC2Stars(out.c_str(), 1, 10, 1, 1, std::string(5000, 'q').c_str()), -1);
    // A folder of bytes that are not valid text, and a null folder, must both give -1.
    EXPECT_EQ(GetUCAC2Stars(out.c_str(), 1, 10, 1, 1, "\xff\xfe"), -1);
    EXPECT_EQ(GetUCAC2Stars(out.c_str(), 1, 10, 1, 1, nullptr), -1);
}
