// The filter file reader on damaged input: every truncation of a good file
// and random bytes of every length up to past the longest file.
#include <gtest/gtest.h>

#include <random>

#include "filters/customfilter.h"

using namespace Filters;

TEST(FilterFileAsan, TruncatedAndRandomFiles) {
    for (int16_t size : {int16_t(3), int16_t(5), int16_t(-1)}) {
        FilterFile f;
        f.Size = size;
        f.Multiplier = 2;
        for (int i = 0; i < f.Count(); ++i) f.Kernel[size_t(i)] = float(i);
        const QByteArray whole = FilterFileBytes(f);
        for (qsizetype n = 0; n <= whole.size(); ++n) {
            const auto parsed = ParseFilterFile(whole.left(n));
            EXPECT_EQ(parsed.has_value(), n == whole.size()) << size << " cut at " << n;
        }
        EXPECT_EQ(ParseFilterFile(whole)->Kernel, f.Kernel);
    }
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 140; ++n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b.append(char(byte(gen)));
        const auto parsed = ParseFilterFile(b);
        if (parsed) { EXPECT_GE(n, 12 + 4 * parsed->Count()); }
    }
}
